// One document driven through the host's whole calling order, with every
// rule a host may rely on checked along the way:
//
//   allocate, open, fill until the end (a bounded number of calls), read
//   every announced header/footer block as a secondary stream, read every
//   embedded object through its sub-stream, activate every hyperlink, free.
//
// A plan varies how the host and its stream behave: short reads, open
// flags, an allocation or a stream operation that fails, a document size
// that is wrong, where the secondary streams are read, when the host gives
// up and frees the context.  The fuzz targets take the plan from a few
// input bytes; the robustness sweeps set it field by field.
//
// Whatever the input and the plan, a run must leave these true:
// - every result is one the operation may give (0/4/6 for the open, 0/6
//   for fills and streams, 0 for hotspots and the free);
// - every fill call writes whole records the decoder accepts, no more than
//   AW_MAX_FILL_BYTES bytes and nothing beyond the size it reports;
// - the percentage stays within 0 to 100 and never falls within the main
//   flow;
// - the main flow ends within size / 8 + 16 calls, and so does each block;
// - a sub-stream delivers the object's own bytes (its start line made a
//   document's) and leaves the shared stream where the main flow had it;
// - after the free the allocator holds no block and has seen no foreign
//   release, and every host request was well formed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace awrobust {

struct RunPlan {
    // The stream.
    int32_t maxBytesPerRead = 0; // 0: as many as asked for
    int64_t failReadAtByte = -1; // a read that would deliver this byte fails
    uint64_t failTellCall = 0;   // the n-th tell fails (0: none)
    bool failTellOnwards = false;
    uint64_t failSeekCall = 0; // the n-th seek fails (0: none)
    bool failSeekOnwards = false;

    // The allocator: the n-th allocation call fails (0: none).
    uint64_t failAllocation = 0;
    bool failAllocationOnwards = false;

    // The host.
    uint32_t openFlags = 0;
    enum class DocumentSize : uint8_t { Exact, Zero, Double, Half } documentSize = DocumentSize::Exact;
    bool nullWindow = false;
    bool nullJump = false;
    bool refuseFonts = false;

    // The order of the calls.
    int32_t interleaveAfterCall = -1; // blocks, objects and links read after this main-flow call (-1: after the end)
    int32_t fullStartCall = -1;       // this main-flow call starts with size AW_FILL_THRESHOLD
    uint32_t freeAfterCalls = 0;      // free the context after this many module calls (0: at the end)
    int32_t streamKind = 0;           // kind passed to awOpenStream/awCloseStream
    int32_t subStreamChunk = 4096;    // bytes asked for per sub-stream read
    bool goOnAfterFailure = false;    // a few more fills after a failed one

    // Also run the plan with whole reads and require the same output.
    bool compareWithWholeReads = false;

    // True when no fault is planned: every operation is expected to succeed
    // but what the document itself makes fail.
    bool faultless() const;
};

// Reads a plan from up to kPlanBytes bytes (missing bytes count as 0).
inline constexpr size_t kPlanBytes = 12;
RunPlan planFromBytes(std::span<const uint8_t> bytes);

struct RunReport {
    std::vector<std::string> faults; // empty: every rule held

    // What the run did, for the sweeps and for reading a failure.
    int32_t openResult = -1;
    int mainCalls = 0;
    bool mainFinished = false; // a call wrote nothing after the end
    bool mainFailed = false;   // a call returned AW_FAILED
    uint64_t moduleCalls = 0;
    uint64_t allocationCalls = 0; // made by the module, the context included
    uint64_t tellCalls = 0;
    uint64_t seekCalls = 0;
    int blocksRead = 0;
    int objectsRead = 0;
    int linksActivated = 0;
    // Every byte of every fill call, main flow and blocks, in order, with
    // the failed calls marked; equal transcripts mean equal output.
    std::string transcript;
    std::string mainTranscript; // the main flow's bytes alone
    struct CallStart {
        size_t offset;     // in transcript
        std::string where; // "main call 3", "block 0 (kind 0) call 1", ...
    };
    std::vector<CallStart> callStarts;

    bool ok() const { return faults.empty(); }
    std::string describe() const;
};

RunReport runHostSequence(std::span<const uint8_t> document, const RunPlan &plan);

} // namespace awrobust
