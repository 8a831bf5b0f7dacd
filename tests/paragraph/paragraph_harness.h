// A reader context set up by hand for paragraph formatting: a counting
// allocator, a host that answers font, border and shading requests with
// handles, an input stream over a string that can deliver short reads and
// fail on demand, a style sheet put in directly, and an output buffer whose
// records can be decoded into short readable strings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/context.h"

namespace paratest {

// ---- The host's side --------------------------------------------------------
struct CountingAllocator {
    int32_t live = 0;
    bool refuse = false;
};

struct MemoryStream {
    InputStream base{}; // first, so the module's stream pointer is ours
    std::string data;
    int32_t pos = 0;
    int32_t chunk = 0; // most bytes one read delivers; 0: as many as asked
    bool failTell = false;
    int32_t failSeekNumber = 0; // the seek call (1 = first) that fails; 0: none
    int32_t seeks = 0;
};

struct RequestLog {
    int32_t fonts = 0;
    int32_t borders = 0;
    int32_t shadings = 0;
    std::vector<ShadingDescription> shadingPayloads;
    std::vector<BorderDescription> borderPayloads;
};

// Handles the host answers with.
inline constexpr int32_t kFirstBorderHandle = 100;
inline constexpr int32_t kFirstShadingHandle = 200;
inline constexpr int32_t kStyleFontHandle = 3;
inline constexpr int32_t kStyleFontSize = 12;

// ---- The context ----------------------------------------------------------------
class Harness {
public:
    Harness();
    ~Harness();
    Harness(const Harness &) = delete;
    Harness &operator=(const Harness &) = delete;

    ReaderContext *ctx() { return ctx_.get(); }
    MemoryStream &stream() { return stream_; }
    RequestLog &requests() { return requests_; }
    CountingAllocator &allocator() { return allocator_; }

    // Puts the document in the stream (reads of at most `chunk` bytes, 0 for
    // whole reads) and empties the window.
    void load(const std::string &document, int32_t chunk);

    // Adds a record to the style sheet, as the style definitions would.
    void addStyle(const aw::StyleRecord &style);

    // Refills the window from the stream and puts readPos just past the
    // keyword of the tag at the window's start ("<T" or "<P").
    void readFirstLineAndPassKeyword();

    // Starts a new output buffer, as a new fill call does (outMark goes).
    void beginCall();

    // The records written since the last beginCall, decoded.
    std::vector<std::string> records() const;

private:
    std::unique_ptr<ReaderContext> ctx_;
    HostServices services_{};
    CountingAllocator allocator_;
    MemoryStream stream_;
    RequestLog requests_;
    std::vector<uint8_t> output_;
};

// A style with the defaults of this test's sheet: face "Times" registered as
// handle 3, size 12, no border, no shading attribute.
aw::StyleRecord makeStyle(const std::string &name);

// Records as short strings: "Font(3,12)", "Indents(720,0,0,0)",
// "Tabs(0@720,1@1440)", "Attr(0x8001)", "Spacing(0,144)",
// "LineSpacing(1)", "Border(0,-1)", "Shading(0,200)", "End", "Filler",
// "Text(abc)" (or "Text(#4086)" for long runs).
std::vector<std::string> decodeRecords(const uint8_t *begin, const uint8_t *end);

// Runs the text and paragraph tags of the document the way the body loop
// does: at a paragraph's first text tag the look-ahead, at a paragraph tag
// without text the direct mode; a text tag becomes one TextRun record of
// its string; a paragraph end reserves ten Filler bytes when the style has
// a border.  newCallPerParagraph starts a new output buffer after each
// paragraph end.  Returns every record written, and 0 in *result when a
// paragraph start failed.
std::vector<std::string> runParagraphs(Harness &h, bool newCallPerParagraph = false, int32_t *result = nullptr);

// The usual sheet: Normal, Indented (left 720), Hanging (first -360,
// left 720), Centered (alignment 4), Tabbed (two stops of its own).
void addStandardSheet(Harness &h);

} // namespace paratest
