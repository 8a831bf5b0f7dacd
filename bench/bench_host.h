// A lean host for measuring the reader: the allocator slots over malloc
// (with a count of live and peak bytes), host requests answered without
// logging, and a loop that opens a document and fills one reused buffer
// until the reader has nothing more to give.
//
// The test host kit (awhost::Session, Registry, TrackingAllocator) records
// every call for the tests to inspect; that bookkeeping would be measured
// along with the reader, so the benchmarks use this instead.  The streams
// are the host kit's own: awhost::MemoryStream and awhost::FileStream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "awreader.h"

namespace awbench {

class LeanHost {
public:
    LeanHost();
    LeanHost(const LeanHost &) = delete;
    LeanHost &operator=(const LeanHost &) = delete;

    HostServices *services() { return &services_; }
    void *handle() { return this; }
    static HostRequest callback() { return requestEntry; }

    size_t liveBytes() const { return liveBytes_; }
    size_t peakBytes() const { return peakBytes_; }
    uint64_t allocationCalls() const { return allocationCalls_; }
    uint64_t requests() const { return requests_; }

private:
    static void *allocateEntry(void *context, uint32_t size);
    static void releaseEntry(void *context, void *block);
    static void *reallocateEntry(void *context, void *block, uint32_t newSize);
    static int32_t requestEntry(void *hostHandle, int32_t code, void *payload);

    void grow(size_t added);

    HostServices services_{};
    std::vector<std::string> fonts_;
    int32_t shadings_ = 0;
    int32_t borders_ = 0;
    size_t liveBytes_ = 0;
    size_t peakBytes_ = 0;
    uint64_t allocationCalls_ = 0;
    uint64_t requests_ = 0;
};

// What reading one document through the main stream gave.
struct ReadSummary {
    int32_t openResult = AW_FAILED;
    int32_t lastResult = AW_OK;
    uint64_t fillCalls = 0;
    uint64_t recordBytes = 0; // all bytes the fill calls reported
    uint64_t checksum = 0;    // a cheap running sum, so that nothing is optimised away
    size_t peakHostBytes = 0; // most bytes the reader held at once
};

// Opens the document on `stream` and fills `buffer` (at least
// AW_MAX_FILL_BYTES bytes) until a call writes nothing or fails.
ReadSummary readMainStream(InputStream *stream, int32_t documentSize, std::vector<uint8_t> &buffer);

} // namespace awbench
