// One document read through the C interface in the host's calling order:
// allocate a context, open the document once, fill buffers, read header
// and footer blocks, activate hyperlinks, free the context.
//
//   awhost::Session s;
//   s.open(documentText);               // awAllocateContext + awInitDoc
//   auto all = s.readAll();              // awFillBuffer until the end
//   auto records = awhost::decodeRecords(all.bytes);
//   s.close();                           // awFreeContext
//   EXPECT_EQ(s.allocator.liveBlocks(), 0u);
//
// Every fill call gets a buffer of AW_MAX_FILL_BYTES bytes followed by a
// guard zone; before the call the whole of it is filled with a pattern,
// after it every byte beyond the size the call reported must still hold the
// pattern.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "allocator.h"
#include "awreader.h"
#include "memory_stream.h"
#include "registry.h"
#include "window.h"

namespace awhost {

// What one awFillBuffer call did.
struct FillResult {
    static constexpr int32_t kPercentUntouched = INT32_MIN;

    int32_t result = 0;
    int32_t size = 0;                    // as the call reported it
    int32_t percent = kPercentUntouched; // kPercentUntouched when the call left it alone
    std::vector<uint8_t> bytes;          // the reported bytes (none when size is out of range)
    std::optional<size_t> strayWriteAt;  // first byte written beyond the reported size
    bool sizeInRange = true;             // 0 <= size <= AW_MAX_FILL_BYTES
    bool clean() const { return !strayWriteAt && sizeInRange; }
};

// A series of fill calls: every call's figures and all bytes in order.
struct ReadResult {
    struct Call {
        int32_t result;
        int32_t size;
        int32_t percent;
        bool clean;
    };
    std::vector<Call> calls;
    std::vector<uint8_t> bytes;
    bool failed() const { return !calls.empty() && calls.back().result != AW_OK; }
    // Every call reported a sane size and wrote nothing beyond it.
    bool clean() const;
    int32_t lastPercent() const { return calls.empty() ? FillResult::kPercentUntouched : calls.back().percent; }
};

struct StreamRead {
    int32_t openResult = 0;
    ReadResult read;         // empty when the open failed
    int32_t closeResult = 0; // awCloseStream's result (called also after a failed open)
};

struct SessionOptions {
    bool window = true; // a null window in HostServices when false
    bool jump = true;   // a null jump entry when false
    // The entry points to drive; null: the module's own, from
    // awGetReaderInterface.  (Tests of the session put a stand-in here.)
    const ReaderInterface *reader = nullptr;
};

// When reading stops: after a failing call or one that wrote nothing, after
// maxCalls calls, and, with stopAtHundred, after a call that reports 100
// percent.  The default goes on past 100 percent, since the calls that
// write the footnotes after the main flow may follow one that reported it.
struct ReadRule {
    int maxCalls = 100000;
    bool stopAtHundred = false;
};

class Session {
public:
    Session();
    explicit Session(SessionOptions options);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The host's parts, for tests to set up and inspect.
    TrackingAllocator allocator;
    Registry registry;
    RecordingWindow window;
    JumpRecorder jumps;

    // awAllocateContext alone (open does it when needed).  False when the
    // allocator refused; flag() then still tells what the module stored.
    bool allocate(uint32_t openFlags = 0);
    // Allocates (if not yet done) and opens a document held in memory
    // (kept in memoryStream()), or a stream of the caller's.  The result of
    // awInitDoc, or AW_FAILED when no context could be allocated.
    int32_t open(std::string_view document, uint32_t openFlags = 0);
    int32_t open(InputStream *stream, int32_t documentSize, uint32_t openFlags = 0);

    // One awFillBuffer call; startSize is what *size holds on entry.
    FillResult fill(int32_t startSize = 0);
    ReadResult readAll(ReadRule rule = {});
    // awOpenStream(kind, number), fill until the block ends, awCloseStream.
    StreamRead readStream(int32_t kind, int32_t number, ReadRule rule = {});
    int32_t openStream(int32_t kind, int32_t number);
    int32_t closeStream(int32_t kind);
    int32_t hotspot(int32_t linkNumber);

    // awFreeContext now (the destructor does it otherwise); its result.
    int32_t close();

    ReaderContext *context() const { return context_; }
    HostServices *services() { return services_.get(); }
    // The stream of the last open(document); earlier ones stay alive as
    // long as the session, since the context may still hold them.
    MemoryStream *memoryStream() { return memory_.empty() ? nullptr : memory_.back().get(); }
    int32_t flag() const { return flag_; }
    // The module's entry-point table, as awGetReaderInterface fills it.
    static const ReaderInterface &entryPoints();

private:
    void connectStream(std::function<uint64_t()> readCount);
    std::optional<size_t> firstStrayByte(size_t from) const;

    const ReaderInterface &reader_;
    Services services_;
    std::vector<std::unique_ptr<MemoryStream>> memory_;
    ReaderContext *context_ = nullptr;
    int32_t flag_ = 0;
    std::vector<uint8_t> buffer_;
    // The bytes at the buffer's start that may not hold the guard pattern:
    // what the last call reported (or all of it after a stray write).
    size_t unguarded_ = 0;
};

} // namespace awhost
