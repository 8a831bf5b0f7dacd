// The text and HTML outputs write a paragraph or a table row as its records
// come, so that one of any size costs no more memory than a short one: the
// bytes handed to a format and not yet written by it stay under a bound
// however long the paragraph or row grows.  (HTML keeps a table back until
// its widest row is known, in a spool that goes to a file past its bound:
// the spool's own tests cover that.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "converter.h"
#include "document_format.h"
#include "held_document.h"
#include "record_view.h"
#include "synthetic_records.h"

namespace {

using namespace clitest;
using awconvert::OutputFormat;

// Counts what reaches it and keeps only the end, to check the text went out
// whole and in order without holding it.
class CountingSink : public awconvert::ByteSink {
public:
    static constexpr size_t kTailBytes = 16 * 1024;
    uint64_t bytes = 0;
    std::string tail;

protected:
    void take(std::string_view data) override {
        bytes += data.size();
        tail.append(data);
        if (tail.size() > kTailBytes) {
            tail.erase(0, tail.size() - kTailBytes);
        }
    }
};

enum class Shape {
    RunsOfOneParagraph, // a paragraph of many runs
    RunsOfOneCell,      // one table cell holding a long paragraph
    CellsOfOneRow,      // a row of very many cells
};

struct StreamingCase {
    OutputFormat format;
    Shape shape;
    const char *what;
};

void PrintTo(const StreamingCase &c, std::ostream *os) { *os << c.what; }

// The most a format may hold back of a paragraph or row, whatever its size.
constexpr uint64_t kMostHeld = 512 * 1024;
constexpr size_t kRunBytes = 4000;
constexpr int kRuns = 4000; // 16 MB of text, well past the bound

class StreamingOutput : public testing::TestWithParam<StreamingCase> {};

TEST_P(StreamingOutput, WritesAParagraphOrRowAsItComes) {
    const StreamingCase &c = GetParam();
    HeldDocument lookups;
    awconvert::RenderOptions options;
    CountingSink sink;
    std::unique_ptr<awconvert::DocumentFormat> format =
        awconvert::makeFormat(c.format, sink, lookups.name, lookups, options);

    uint64_t given = 0;
    uint64_t mostHeld = 0;
    auto hand = [&](const awhost::RecordData &data) {
        HeldStream one = stream({data});
        format->mainRecord(awconvert::viewOf(one.records[0]), awconvert::FlowPart::Body);
        if (const auto *run = std::get_if<awhost::TextRun>(&data)) {
            given += run->text.size();
        }
        mostHeld = std::max(mostHeld, given > sink.bytes ? given - sink.bytes : 0);
    };

    hand(announce(2, -1, -1));
    if (c.shape != Shape::RunsOfOneParagraph) {
        hand(row(std::vector<int32_t>(64, 200)));
    }
    for (int i = 0; i < kRuns; ++i) {
        // Letters that no output escapes, each run its own, so that a lost
        // or repeated run shows in the end of the output.
        std::string run(kRunBytes, static_cast<char>('a' + i % 26));
        hand(awhost::TextRun{run});
        if (c.shape == Shape::CellsOfOneRow && i + 1 < kRuns) {
            hand(awhost::CellEnd{});
        }
    }
    hand(c.shape == Shape::RunsOfOneParagraph ? awhost::RecordData{paragraphEnd()} : awhost::RecordData{tableEnd()});
    format->endOfMainFlow();
    format->finish({});

    EXPECT_LE(mostHeld, kMostHeld) << "held back of " << given << " bytes of text";
    EXPECT_GE(sink.bytes, given);
    // The last two runs came out last, in their order.
    const std::string lastRun(kRunBytes, static_cast<char>('a' + (kRuns - 1) % 26));
    const std::string runBefore(kRunBytes, static_cast<char>('a' + (kRuns - 2) % 26));
    const size_t at = sink.tail.rfind(lastRun);
    ASSERT_NE(at, std::string::npos);
    const size_t beforeAt = sink.tail.rfind(runBefore, at);
    ASSERT_NE(beforeAt, std::string::npos);
    EXPECT_LT(at - beforeAt, kRunBytes + 200) << "something between the last two runs";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, StreamingOutput,
    testing::Values(StreamingCase{OutputFormat::Text, Shape::RunsOfOneParagraph, "text, one paragraph"},
                    StreamingCase{OutputFormat::Text, Shape::RunsOfOneCell, "text, one cell"},
                    StreamingCase{OutputFormat::Text, Shape::CellsOfOneRow, "text, one row"},
                    StreamingCase{OutputFormat::Html, Shape::RunsOfOneParagraph, "html, one paragraph"}));

} // namespace
