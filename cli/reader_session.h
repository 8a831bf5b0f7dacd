// One document on a reader context of its own, through the reader's entry
// points, with awconvert's host parts: the C allocator, the request
// answers (host_requests.h), and a window and jump entry that only record
// what the reader asks of them, so that activating a link tells where it
// leads without opening or showing anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document_lookups.h"
#include "host_requests.h"
#include "window.h"

namespace awconvert {

// What one awFillBuffer call reported.
struct FillReport {
    static constexpr int32_t kPercentUntouched = INT32_MIN;
    int32_t result = 0;
    int32_t size = 0;
    int32_t percent = kPercentUntouched; // kPercentUntouched when the call left it alone
};

class ReaderSession {
public:
    ReaderSession();
    ~ReaderSession();
    ReaderSession(const ReaderSession &) = delete;
    ReaderSession &operator=(const ReaderSession &) = delete;

    // awAllocateContext and awInitDoc; the result of awInitDoc, or
    // AW_FAILED when no context could be had.  folder answers the window's
    // folder query: where the document lies.
    int32_t open(InputStream *stream, int32_t size, const std::string &folder);

    // One awFillBuffer call writing into buffer (AW_MAX_FILL_BYTES bytes).
    FillReport fill(uint8_t *buffer);
    int32_t openStream(int32_t kind, int32_t number);
    int32_t closeStream(int32_t kind);
    // awHotspotHit, and where it led.
    LinkTargets activate(int32_t number);

    ReaderContext *context() const { return context_; }
    const HostRequests &requests() const { return requests_; }

    // awFreeContext now (the destructor does it otherwise).
    void close();

private:
    HostRequests requests_;
    awhost::RecordingWindow window_;
    awhost::JumpRecorder jumps_;
    awhost::Services services_;
    ReaderInterface reader_{};
    ReaderContext *context_ = nullptr;
};

} // namespace awconvert
