#include "session.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace awhost {

namespace {

constexpr size_t kGuardBytes = 4096;
constexpr uint8_t kGuardByte = 0xEE;

} // namespace

bool ReadResult::clean() const {
    return std::all_of(calls.begin(), calls.end(), [](const Call &c) { return c.clean; });
}

const ReaderInterface &Session::entryPoints() {
    static const ReaderInterface table = [] {
        ReaderInterface t{};
        awGetReaderInterface(&t);
        return t;
    }();
    return table;
}

Session::Session() : Session(SessionOptions{}) {}

// The first byte from `from` on that does not hold the guard pattern.
// Whole stretches are compared with a block of the pattern first.
std::optional<size_t> Session::firstStrayByte(size_t from) const {
    static const std::vector<uint8_t> pattern(kGuardBytes, kGuardByte);
    size_t at = from;
    while (at + pattern.size() <= buffer_.size() &&
           std::memcmp(buffer_.data() + at, pattern.data(), pattern.size()) == 0) {
        at += pattern.size();
    }
    for (; at < buffer_.size(); ++at) {
        if (buffer_[at] != kGuardByte) {
            return at;
        }
    }
    return std::nullopt;
}

Session::Session(SessionOptions options)
    : reader_(options.reader != nullptr ? *options.reader : entryPoints()),
      services_(&allocator, options.window ? &window : nullptr, options.jump ? &jumps : nullptr),
      buffer_(AW_MAX_FILL_BYTES + kGuardBytes), unguarded_(buffer_.size()) {}

Session::~Session() { close(); }

int32_t Session::close() {
    if (context_ == nullptr) {
        return AW_OK;
    }
    int32_t result = reader_.freeContext(context_);
    context_ = nullptr;
    return result;
}

bool Session::allocate(uint32_t openFlags) {
    if (context_ == nullptr) {
        flag_ = 0;
        context_ = reader_.allocateContext(registry.handle(), Registry::callback(), &flag_, services_.get(), openFlags);
    }
    return context_ != nullptr;
}

void Session::connectStream(std::function<uint64_t()> readCount) { registry.watchReads(std::move(readCount)); }

int32_t Session::open(std::string_view document, uint32_t openFlags) {
    memory_.push_back(std::make_unique<MemoryStream>(document));
    MemoryStream *stream = memory_.back().get();
    connectStream([stream] { return stream->readCalls(); });
    if (!allocate(openFlags)) {
        return AW_FAILED;
    }
    return reader_.initDoc(context_, nullptr, stream->size(), stream->stream());
}

int32_t Session::open(InputStream *stream, int32_t documentSize, uint32_t openFlags) {
    if (MemoryStream *memory = MemoryStream::from(stream)) {
        connectStream([memory] { return memory->readCalls(); });
    }
    if (!allocate(openFlags)) {
        return AW_FAILED;
    }
    return reader_.initDoc(context_, nullptr, documentSize, stream);
}

FillResult Session::fill(int32_t startSize) {
    FillResult out;
    // Only what the last call wrote has lost the pattern; the rest was
    // checked to hold it.
    std::fill(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(unguarded_), kGuardByte);
    out.size = startSize;
    out.result = reader_.fillBuffer(context_, buffer_.data(), &out.size, &out.percent, nullptr);
    out.sizeInRange = out.size >= 0 && out.size <= AW_MAX_FILL_BYTES;
    size_t reported = out.sizeInRange ? static_cast<size_t>(out.size) : 0;
    if (std::optional<size_t> stray = firstStrayByte(reported)) {
        out.strayWriteAt = stray;
        unguarded_ = buffer_.size();
    } else {
        unguarded_ = reported;
    }
    out.bytes.assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(reported));
    return out;
}

ReadResult Session::readAll(ReadRule rule) {
    ReadResult out;
    for (int i = 0; i < rule.maxCalls; ++i) {
        FillResult call = fill();
        out.calls.push_back({call.result, call.size, call.percent, call.clean()});
        out.bytes.insert(out.bytes.end(), call.bytes.begin(), call.bytes.end());
        if (call.result != AW_OK || call.size == 0 || (rule.stopAtHundred && call.percent == 100)) {
            break;
        }
    }
    return out;
}

int32_t Session::openStream(int32_t kind, int32_t number) { return reader_.openStream(context_, kind, number); }

int32_t Session::closeStream(int32_t kind) { return reader_.closeStream(context_, kind); }

StreamRead Session::readStream(int32_t kind, int32_t number, ReadRule rule) {
    StreamRead out;
    out.openResult = openStream(kind, number);
    if (out.openResult == AW_OK) {
        // A block ends with 100 percent: that is the block's end whatever
        // the rule says.
        rule.stopAtHundred = true;
        out.read = readAll(rule);
    }
    out.closeResult = closeStream(kind);
    return out;
}

int32_t Session::hotspot(int32_t linkNumber) { return reader_.hotspotHit(context_, linkNumber, nullptr); }

} // namespace awhost
