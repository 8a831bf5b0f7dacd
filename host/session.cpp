/*
 * Drives a document reader through a table of function pointers and turns what comes back into
 * plain results. A session holds one context at a time: open allocates it if needed, fill makes a
 * single buffer call, and readFlow repeats fill and hands the results to a callback until a rule
 * ends the loop. Main text and header or footer blocks use separate fill areas, and blockOpen_
 * decides which one a fill writes to. Links are followed by clearing the recorders, hitting the
 * link and reading what was recorded. Embedded graphics run on a copy of the registry's sub-stream
 * template.
 */
#include "session.h"

#include <string_view>

namespace awhost {

namespace {

constexpr std::string_view kMissingFilePrefix = "Unable to retrieve the file: ";

} // namespace

// The table is filled once, on first use, and lives until the program ends, so sessions can hold a
// reference to it.
const ReaderInterface &Session::entryPoints() {
    static const ReaderInterface table = [] {
        ReaderInterface t{};
        awGetReaderInterface(&t);
        return t;
    }();
    return table;
}

// reader_ is a reference, so a table passed in parts.reader must outlive the session.
Session::Session(const SessionParts &parts)
    : parts_(parts), reader_(parts.reader != nullptr ? *parts.reader : entryPoints()),
      services_(parts.allocator, parts.window, parts.jumps), main_(parts.guard) {
    // The handle is replaced together with the callback, because the registry's callback needs the
    // registry's own handle. A caller that sets request keeps both of its own values, and the
    // registry then serves only as the source of the sub-stream template.
    if (parts_.request == nullptr && parts_.registry != nullptr) {
        parts_.requestHandle = parts_.registry->handle();
        parts_.request = Registry::callback();
    }
}

Session::~Session() { close(); }

int32_t Session::close() {
    if (context_ == nullptr) {
        return AW_OK;
    }
    int32_t result = reader_.freeContext(context_);
    // Cleared whatever the result, so a second close, or the destructor after a close, returns
    // AW_OK without freeing again.
    context_ = nullptr;
    return result;
}

// openFlags count only when a context is made: after allocate(1), an open with flags 2 keeps the
// context made with 1.
bool Session::allocate(uint32_t openFlags) {
    if (context_ == nullptr) {
        flag_ = 0;
        context_ = reader_.allocateContext(parts_.requestHandle, parts_.request, &flag_, services_.get(), openFlags);
    }
    return context_ != nullptr;
}

int32_t Session::open(InputStream *stream, int32_t documentSize, uint32_t openFlags) {
    if (!allocate(openFlags)) {
        return AW_FAILED;
    }
    return reader_.initDoc(context_, nullptr, documentSize, stream);
}

// openStream makes block_ before it sets blockOpen_, so the dereference has an area to find.
FillArea &Session::areaInForce() { return blockOpen_ ? *block_ : main_; }

FillCall Session::fill(int32_t startSize) {
    FillArea &area = areaInForce();
    FillCall call;
    call.startSize = startSize;
    // size goes in as the start size and comes back as the reported size; startSize keeps the
    // value from before the call.
    call.size = startSize;
    call.result = reader_.fillBuffer(context_, area.prepare(), &call.size, &call.percent, nullptr);
    call.written = area.afterCall(call.size);
    return call;
}

FlowRead Session::readFlow(const FlowRule &rule, const CallTaker &take) {
    FlowRead out;
    // Stands if the loop condition ends the loop; a maxCalls of 0 gives CallLimit with no call
    // made.
    out.end = FlowEnd::CallLimit;
    while (out.calls < rule.maxCalls) {
        int32_t startSize = 0;
        if (rule.beforeCall) {
            std::optional<int32_t> start = rule.beforeCall(out.calls + 1);
            if (!start) {
                out.end = FlowEnd::Stopped;
                break;
            }
            startSize = *start;
        }
        FillCall call = fill(startSize);
        call.number = ++out.calls;
        // The area is looked up anew in each round, so take may read a whole block in between:
        // once that block is closed, the next fill goes to the main area again.
        const RecordDecoder &records = areaInForce().decode(call.written, rule.decoding);
        out.clean = out.clean && call.clean();
        out.last = call;
        // The next fill reuses the buffer, so the result keeps the figures without the bytes.
        out.last.written.bytes = {};
        // take sees a call before its result is judged, so failed and empty calls reach it too. If
        // it stops on a failed call, the end is Stopped, not Failed.
        if (take(call, records) == Next::Stop) {
            out.end = FlowEnd::Stopped;
            break;
        }
        if (call.result != AW_OK) {
            out.end = FlowEnd::Failed;
            break;
        }
        // A size of 0 ends the flow only if the call also started at 0. This test comes before the
        // percent test, so an empty call at 100 percent gives Exhausted, not BlockEnded.
        if (call.size == 0 && call.startSize == 0) {
            out.end = FlowEnd::Exhausted;
            break;
        }
        if (rule.endsAtHundred && call.percent == 100) {
            out.end = FlowEnd::BlockEnded;
            break;
        }
    }
    // Runs after whichever end was reached, Stopped included, so take may be called once more
    // after it returned Stop. This extra call has number 0, is not counted in out.calls, and its
    // answer is ignored.
    if (rule.decoding == Decoding::AcrossCalls) {
        FillCall end;
        end.streamEnd = true;
        take(end, areaInForce().finish());
    }
    return out;
}

int32_t Session::openStream(int32_t kind, int32_t number) {
    if (!block_) {
        block_ = std::make_unique<FillArea>(parts_.guard);
    }
    // The area is reused from block to block, so what the last one left must go first.
    block_->reset();
    // Set before the reader answers, so fills go to the block area even after a failed open, until
    // closeStream switches back.
    blockOpen_ = true;
    return reader_.openStream(context_, kind, number);
}

int32_t Session::closeStream(int32_t kind) {
    blockOpen_ = false;
    return reader_.closeStream(context_, kind);
}

BlockRead Session::readBlock(int32_t kind, int32_t number, FlowRule rule, const CallTaker &take) {
    BlockRead out;
    out.openResult = openStream(kind, number);
    if (out.openResult == AW_OK) {
        // rule is a by-value copy, so the caller's own rule keeps its setting.
        rule.endsAtHundred = true;
        out.read = readFlow(rule, take);
    }
    out.closeResult = closeStream(kind);
    return out;
}

int32_t Session::hotspot(int32_t linkNumber) { return reader_.hotspotHit(context_, linkNumber, nullptr); }

// The reader carries out a link by handing its targets to the host: the
// jump target to the jump entry, the file to the window (or, for a file
// that does not exist, a message box).  Both only record.
LinkActivation Session::activate(int32_t linkNumber) {
    RecordingWindow *window = parts_.window;
    JumpRecorder *jumps = parts_.jumps;
    // Emptied before the hit so that what is found afterwards comes from this link alone.
    if (jumps != nullptr) {
        jumps->clear();
    }
    if (window != nullptr) {
        window->clear();
    }
    LinkActivation link;
    link.number = linkNumber;
    link.result = hotspot(linkNumber);
    if (jumps != nullptr && !jumps->targets().empty()) {
        link.jump = jumps->targets().front();
    }
    if (window != nullptr) {
        std::vector<std::string> opened = window->openedFiles();
        if (!opened.empty()) {
            link.file = opened.front();
        }
        for (const MessageBoxCall &box : window->messageBoxes()) {
            link.notes.push_back(box.text);
            // A box reading "Unable to retrieve the file: notes.txt" gives file "notes.txt" and
            // fileMissing true. If the window was already asked to open a file, that name stays
            // and the box is just a note.
            if (std::string_view(box.text).starts_with(kMissingFilePrefix) && link.file.empty()) {
                link.file = box.text.substr(kMissingFilePrefix.size());
                link.fileMissing = true;
            }
        }
        window->clear();
    }
    if (jumps != nullptr) {
        jumps->clear();
    }
    return link;
}

// ---- GraphicStream ------------------------------------------------------------------

GraphicStream::GraphicStream(const Session &session, std::string name) : name_(std::move(name)) {
    const Registry *registry = session.registry();
    if (registry == nullptr || !registry->subStreamTemplate()) {
        return;
    }
    object_ = *registry->subStreamTemplate();
    // The object points into name_, so a copied GraphicStream would point at another object's
    // string; copying is deleted. The context is taken here once, so build this after the document
    // is opened and use it before the session closes.
    object_.name = name_.c_str();
    object_.context = session.context();
    // seek, tell and filterLine may be null in the template; their methods test for that
    // themselves.
    available_ = object_.open != nullptr && object_.read != nullptr && object_.close != nullptr;
}

int32_t GraphicStream::open() {
    if (!available_) {
        return 0;
    }
    return object_.open(&object_);
}

int32_t GraphicStream::read(void *buffer, int32_t count) {
    return available_ ? object_.read(&object_, buffer, count) : 0;
}

int32_t GraphicStream::seek(int32_t offset, int32_t origin) {
    return available_ && object_.seek != nullptr ? object_.seek(&object_, offset, origin) : 0;
}

int32_t GraphicStream::tell() { return available_ && object_.tell != nullptr ? object_.tell(&object_) : -1; }

void GraphicStream::filterLine(char *line, int32_t kind) {
    if (hasLineFilter()) {
        object_.filterLine(&object_, line, kind);
    }
}

int32_t GraphicStream::close() {
    if (!available_) {
        return 0;
    }
    return object_.close(&object_);
}

// ---- Host -----------------------------------------------------------------------------

Host::Host(GuardWatch guard)
    : session([&] {
          SessionParts parts;
          parts.allocator = allocator.slots();
          parts.registry = &registry;
          parts.window = &window;
          parts.jumps = &jumps;
          parts.guard = guard;
          return parts;
      }()) {}

} // namespace awhost
