// One document on a reader context of its own, driven through the reader's
// entry points in the host's calling order: allocate a context, open the
// document once, fill buffers until the document is exhausted (reading
// header and footer blocks as secondary streams, embedded graphics through
// their sub-streams and activating hyperlinks in between), free the
// context.  This is the one place that drives that order; each host says
// what it does with the calls' records and when it reads what they
// announce.
//
//   awhost::Host host;                                     // heap, registry, window, session
//   host.session.open(file.stream(), file.size());
//   host.session.readFlow({}, [&](const FillCall &call, const RecordDecoder &records) {
//       for (const RecordView &r : records.records()) ...
//       return Next::Go;
//   });
//   host.session.readBlock(0, number, {}, ...);            // a header/footer block
//   LinkActivation link = host.session.activate(1);        // where link 1 leads
//   GraphicStream graphic(host.session, "0");              // an embedded graphic
//
// Every fill call writes into a buffer of AW_MAX_FILL_BYTES bytes with a
// guard zone behind it; what the call writes beyond the size it reports is
// watched (GuardWatch).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "awreader.h"
#include "fill_area.h"
#include "heap_allocator.h"
#include "records.h"
#include "registry.h"
#include "window.h"

namespace awhost {

// What a session hands the reader.  The allocator is needed; a null
// window or jump entry leaves its slots null; a null registry answers no
// request (and leaves no sub-stream template).
struct SessionParts {
    AllocatorSlots allocator;
    // The request callback and its handle; by default the registry's.
    void *requestHandle = nullptr;
    HostRequest request = nullptr;
    Registry *registry = nullptr;
    RecordingWindow *window = nullptr;
    JumpRecorder *jumps = nullptr;
    GuardWatch guard = GuardWatch::NearTheEnd;
    // The entry points to drive; null: the module's own, from
    // awGetReaderInterface.  (Tests of the session put a stand-in here.)
    const ReaderInterface *reader = nullptr;
};

// What one awFillBuffer call did.
struct FillCall {
    static constexpr int32_t kPercentUntouched = INT32_MIN;

    int number = 0;                      // 1 for the first call of a readFlow, 0 for a call made alone
    int32_t startSize = 0;               // what *size held on entry
    int32_t result = AW_OK;              // awFillBuffer's result
    int32_t size = 0;                    // as the call reported it
    int32_t percent = kPercentUntouched; // kPercentUntouched when the call left it alone
    CallBytes written;                   // the reported bytes, and whether they can be trusted
    bool streamEnd = false;              // no call: the end of a flow decoded AcrossCalls, with what it completes
    bool clean() const { return written.clean(); }
};

// What the callback of a flow tells the loop.
enum class Next { Go, Stop };

// Why a flow's loop ended.
enum class FlowEnd {
    Exhausted,  // a call that began at size 0 wrote nothing
    BlockEnded, // a call reported 100 percent, and the rule ends there
    Failed,     // a call did not return AW_OK
    CallLimit,  // maxCalls calls, and none of the above
    Stopped,    // the host stopped it (the callback, or beforeCall)
};

struct FlowRule {
    int maxCalls = 100000;
    // A header or footer block ends with the call that reports 100 percent;
    // the main flow may go on past it with the footnotes.
    bool endsAtHundred = false;
    Decoding decoding = Decoding::AcrossCalls;
    // Asked before call n (from 1): its start size, or nothing to stop
    // before it.  Null: every call starts at 0.
    std::function<std::optional<int32_t>(int)> beforeCall;
};

// Takes one call's figures and the records its bytes complete.
using CallTaker = std::function<Next(const FillCall &, const RecordDecoder &)>;

struct FlowRead {
    FlowEnd end = FlowEnd::Exhausted;
    int calls = 0;
    bool clean = true; // every call reported a sane size and wrote nothing beyond it
    FillCall last;     // the last call's figures (its bytes are gone)
};

struct BlockRead {
    int32_t openResult = AW_OK;
    FlowRead read;               // no calls when the open failed
    int32_t closeResult = AW_OK; // awCloseStream's result (called also after a failed open)
};

// What activating a hyperlink told the host.
struct LinkActivation {
    int32_t number = 0;
    int32_t result = AW_OK;
    std::string jump;               // handed to the jump entry; empty: none
    std::string file;               // the file the window was asked to open, or the missing one
    bool fileMissing = false;       // the reader reported the file cannot be retrieved
    std::vector<std::string> notes; // message boxes, word for word
};

class Session {
public:
    explicit Session(const SessionParts &parts);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // awAllocateContext alone (open does it when needed).  False when the
    // allocator refused; flag() then still tells what the reader stored.
    bool allocate(uint32_t openFlags = 0);
    // Allocates (if not yet done) and opens the document on the stream:
    // awInitDoc's result, or AW_FAILED when no context could be had.
    int32_t open(InputStream *stream, int32_t documentSize, uint32_t openFlags = 0);

    // One awFillBuffer call on the stream in force (the main flow, or the
    // block opened by openStream).  Its bytes stay until the next call on
    // that stream.
    FillCall fill(int32_t startSize = 0);
    // Fill calls on the stream in force until the rule ends them, each
    // handed to take with its records.
    FlowRead readFlow(const FlowRule &rule, const CallTaker &take);

    // A header or footer block as a secondary stream: the fills between the
    // two calls read the block.
    int32_t openStream(int32_t kind, int32_t number);
    int32_t closeStream(int32_t kind);
    // awOpenStream, fill until the block ends (the rule's endsAtHundred is
    // taken as set), awCloseStream.
    BlockRead readBlock(int32_t kind, int32_t number, FlowRule rule, const CallTaker &take);

    // awHotspotHit alone: its result.
    int32_t hotspot(int32_t linkNumber);
    // awHotspotHit, and where the window and jump entry say it led.
    LinkActivation activate(int32_t linkNumber);

    // awFreeContext now (the destructor does it otherwise); its result.
    int32_t close();

    ReaderContext *context() const { return context_; }
    HostServices *services() { return services_.get(); }
    const Registry *registry() const { return parts_.registry; }
    int32_t flag() const { return flag_; }
    // The module's entry-point table, as awGetReaderInterface fills it.
    static const ReaderInterface &entryPoints();

private:
    FillArea &areaInForce();

    SessionParts parts_;
    const ReaderInterface &reader_;
    Services services_;
    ReaderContext *context_ = nullptr;
    int32_t flag_ = 0;
    FillArea main_;
    std::unique_ptr<FillArea> block_; // made when a block is first opened: most documents have none
    bool blockOpen_ = false;
};

// An embedded graphic's sub-stream: a live object made from the template
// the reader handed over at the open, with the graphic's name (as its
// Picture record gives it) and the context.  The sub-stream reads the
// document's own input stream and puts it back after each read, so it may
// be read at any time between fill calls.  Opened, it is to be closed
// (going does not close it: a host that gives up calls nothing more).
class GraphicStream {
public:
    GraphicStream(const Session &session, std::string name);
    GraphicStream(const GraphicStream &) = delete;
    GraphicStream &operator=(const GraphicStream &) = delete;

    // The reader handed over a template (with the operations a host needs).
    bool available() const { return available_; }
    bool hasLineFilter() const { return available_ && object_.filterLine != nullptr; }

    // The sub-stream's operations, with their results: open gives 1 when
    // the graphic exists and was opened, read the bytes read (0 at the
    // end), seek 1 on success, tell the position or -1, close 1.
    int32_t open();
    int32_t read(void *buffer, int32_t count);
    int32_t seek(int32_t offset, int32_t origin);
    int32_t tell();
    // Offers a NUL-terminated line to the line filter, which may rewrite it
    // in place (kind 2: the graphic's page-size line).
    void filterLine(char *line, int32_t kind);
    int32_t close();

    const std::string &name() const { return name_; }

private:
    std::string name_;
    GraphicsSubStream object_{};
    bool available_ = false;
};

// The sub-stream's result of a successful open.
inline constexpr int32_t kGraphicOpened = 1;
// The line kind of a graphic's page-size line, for GraphicStream::filterLine.
inline constexpr int32_t kPageSizeLine = 2;

// A product's host: the heap allocator, the registry, a window and jump
// entry that only record, and a session over them.
class Host {
public:
    explicit Host(GuardWatch guard = GuardWatch::NearTheEnd);
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    HeapAllocator allocator;
    Registry registry;
    RecordingWindow window;
    JumpRecorder jumps;
    Session session;
};

} // namespace awhost
