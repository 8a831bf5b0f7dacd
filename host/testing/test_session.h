// The product's session (session.h) on the testing kit's parts, for tests
// to set up and inspect: the tracking allocator, the recording registry,
// the recording window and jump entry, documents held in TestStreams, and
// every byte a fill call writes beyond the size it reports noticed.
//
//   awhost::TestSession s;
//   s.open(documentText);               // awAllocateContext + awInitDoc
//   auto all = s.readAll();              // awFillBuffer until the end
//   auto records = awhost::decodeRecords(all.bytes);
//   s.close();                           // awFreeContext
//   EXPECT_EQ(s.allocator.liveBlocks(), 0u);
//
// Every fill call gets a buffer of AW_MAX_FILL_BYTES bytes followed by a
// guard zone; before the call the whole of it holds a pattern, after it
// every byte beyond the size the call reported must still hold it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "awreader.h"
#include "recording_registry.h"
#include "session.h"
#include "test_stream.h"
#include "tracking_allocator.h"
#include "window.h"

namespace awhost {

// What one awFillBuffer call did, its bytes copied.
struct FillResult {
    static constexpr int32_t kPercentUntouched = FillCall::kPercentUntouched;

    int32_t result = 0;
    int32_t size = 0;                    // as the call reported it
    int32_t percent = kPercentUntouched; // kPercentUntouched when the call left it alone
    std::vector<uint8_t> bytes;          // the reported bytes (none when size is out of range)
    std::optional<size_t> strayWriteAt;  // first byte written beyond the reported size
    bool sizeInRange = true;             // 0 <= size <= AW_MAX_FILL_BYTES
    bool clean() const { return !strayWriteAt && sizeInRange; }

    static FillResult of(const FillCall &call);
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

struct TestSessionOptions {
    bool window = true; // a null window in HostServices when false
    bool jump = true;   // a null jump entry when false
    // The entry points to drive; null: the module's own.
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

class TestSession {
public:
    TestSession();
    explicit TestSession(TestSessionOptions options);
    TestSession(const TestSession &) = delete;
    TestSession &operator=(const TestSession &) = delete;

    TrackingAllocator allocator;
    RecordingRegistry registry;
    RecordingWindow window;
    JumpRecorder jumps;

    bool allocate(uint32_t openFlags = 0) { return session_.allocate(openFlags); }
    // Allocates (if not yet done) and opens a document held in memory
    // (kept in memoryStream()), or a stream of the caller's.  The result of
    // awInitDoc, or AW_FAILED when no context could be allocated.
    int32_t open(std::string_view document, uint32_t openFlags = 0);
    int32_t open(InputStream *stream, int32_t documentSize, uint32_t openFlags = 0);

    // One awFillBuffer call; startSize is what *size holds on entry.
    FillResult fill(int32_t startSize = 0) { return FillResult::of(session_.fill(startSize)); }
    ReadResult readAll(ReadRule rule = {});
    // awOpenStream(kind, number), fill until the block ends, awCloseStream.
    StreamRead readStream(int32_t kind, int32_t number, ReadRule rule = {});
    int32_t openStream(int32_t kind, int32_t number) { return session_.openStream(kind, number); }
    int32_t closeStream(int32_t kind) { return session_.closeStream(kind); }
    int32_t hotspot(int32_t linkNumber) { return session_.hotspot(linkNumber); }

    // awFreeContext now (the destructor does it otherwise); its result.
    int32_t close() { return session_.close(); }

    // The product session underneath: its flow loop, blocks, links, graphics.
    Session &session() { return session_; }
    ReaderContext *context() const { return session_.context(); }
    HostServices *services() { return session_.services(); }
    // The stream of the last open(document); earlier ones stay alive as
    // long as the session, since the context may still hold them.
    TestStream *memoryStream() { return memory_.empty() ? nullptr : memory_.back().get(); }
    int32_t flag() const { return session_.flag(); }

private:
    ReadResult readFlow(const FlowRule &rule);

    // Before the session, which frees the context that reads them.
    std::vector<std::unique_ptr<TestStream>> memory_;
    Session session_;
};

} // namespace awhost
