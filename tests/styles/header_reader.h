// A small stand-in for the host and the header pass, for driving the colour,
// globals and style handlers on real markup: an allocator that counts its
// blocks and can refuse a chosen call, a request callback that records the
// fonts, borders and shadings it registers, and a stream over a string that
// can deliver its bytes a few at a time.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/context.h"

namespace awtest {

class CountingAllocator {
public:
    // The n-th call to allocate or reallocate (1 for the first) returns null.
    void failCall(int32_t n) { failAt_ = n; }
    int32_t calls() const { return calls_; }
    size_t liveBlocks() const { return live_.size(); }
    uint32_t sizeOf(const void *block) const;

    void install(HostServices *services);

private:
    static void *allocate(void *self, uint32_t size);
    static void release(void *self, void *block);
    static void *reallocate(void *self, void *block, uint32_t newSize);
    bool refuseThisCall();

    int32_t calls_ = 0;
    int32_t failAt_ = 0;
    std::map<const void *, uint32_t> live_;
};

class RecordingHost {
public:
    std::vector<std::string> fonts;           // names of request 1, in order
    std::vector<BorderDescription> borders;   // request 11
    std::vector<ShadingDescription> shadings; // request 10
    std::set<std::string> refusedFonts;       // answered with 0

    // Answers: font k (0-based) gets handle k + 1 (so fontHandle k); border
    // k gets kBorderBase + k; shading k gets kShadingBase + k.
    static constexpr int32_t kBorderBase = 500;
    static constexpr int32_t kShadingBase = 700;

    static int32_t request(void *self, int32_t code, void *payload);
};

// An InputStream over a string; read delivers at most `chunk` bytes a call.
struct StringStream {
    InputStream base; // what the module sees; its first slot points back here
    std::string data;
    size_t position = 0;
    size_t chunk = 1u << 20;

    StringStream();
};

// One context on one document, set up as the document open leaves it before
// the first tag.
class HeaderReader {
public:
    explicit HeaderReader(std::string document, size_t chunk = 1u << 20);
    ~HeaderReader();
    HeaderReader(const HeaderReader &) = delete;
    HeaderReader &operator=(const HeaderReader &) = delete;

    ReaderContext *ctx() const { return ctx_; }
    CountingAllocator allocator;
    RecordingHost host;

    // Matches the next tag line and leaves readPos just past its keyword, as
    // the header pass does before it calls a handler.  The tag, or -1.
    int32_t nextTag();

    // Runs the header pass of this part's tags ("color", "Globals",
    // "start_styles", "style"; every other tag is skipped) up to
    // "start_flow", which is not handled, or until the input ends.  Returns
    // 0 as soon as a handler returns 0, else 1.
    int32_t readHeader();

    // Releases the context's blocks (as freeing the context does).
    void releaseBlocks();

private:
    HostServices services_{};
    StringStream stream_;
    ReaderContext *ctx_ = nullptr;
};

// The committed styles of the context.
std::vector<aw::StyleRecord> styleSheet(ReaderContext *ctx);

// Field by field, tabs up to their count.
bool sameStyle(const aw::StyleRecord &a, const aw::StyleRecord &b);

} // namespace awtest
