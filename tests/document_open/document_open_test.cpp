// Opening a document: the header pass, the start line, the requests made to
// the host, and every result awInitDoc can give.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../flow_start/test_host.h"

namespace {

using testhost::document;
using testhost::hdrftrBlock;
using testhost::section;
using testhost::Session;

// One section, one text line and one paragraph. Tests that supply their own start line join this
// flow to hand-written tags, while the others wrap it with document().
const std::string kSimpleFlow = section("pagewidth:250") + "<T \"a\">\n<P>\n";

// The same checks run for each chunk value, because the state after an open must not depend on how
// the host delivers the input.
TEST(DocumentOpen, ANormalOpenPreparesTheBody) {
    for (int32_t chunk : {0, 1, 3}) {
        Session s(document(kSimpleFlow), chunk);
        ASSERT_EQ(s.open(), AW_OK) << chunk;
        EXPECT_EQ(s.ctx->reading.parseState, aw::kRunning);
        EXPECT_TRUE(s.ctx->reading.openingRecordsPending);
        // The first section is already current at this point, so the index of the next one is 1
        // and not 0.
        EXPECT_EQ(s.ctx->nextSection, 1);
        // The pagewidth:250 in kSimpleFlow is stored scaled by 1.44: 250 becomes 360.
        EXPECT_EQ(s.ctx->currentSection.pageWidth, 360);
        EXPECT_EQ(s.ctx->formatVersion, 430);
        EXPECT_EQ(s.ctx->previousStyle.borderHandle, -1);
        EXPECT_EQ(s.ctx->previousStyle.shadingHandle, -1);
        // The section's width has been applied, yet the read position still stands at its tag, so
        // the body loop will meet that tag again.
        EXPECT_TRUE(s.atReadPos().starts_with("<section")) << chunk;
    }
}

// Pairs a start line with the text the body must begin with. The first word of the start line
// decides which later tag ends the header pass.
struct StopCase {
    const char *startLine;
    const char *bodyStartsWith;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StopCase. A failure then names the start line instead of dumping the struct's bytes.
void PrintTo(const StopCase &c, std::ostream *os) { *os << c.startLine; }

class StopTag : public testing::TestWithParam<StopCase> {};

TEST_P(StopTag, TheBodyStartsAtTheTagLineAfterTheStopTag) {
    const StopCase &c = GetParam();
    // Both candidate stop tags are present in every case, so the start line alone makes the
    // difference.
    std::string doc = std::string(c.startLine) + "\n<start_flow>\n<WP400>\n" + kSimpleFlow + "<end_flow>\n";
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    EXPECT_EQ(s.ctx->sectionCount, 1);
    EXPECT_TRUE(s.atReadPos().starts_with(c.bodyStartsWith)) << s.atReadPos().substr(0, 20);
}

// With *BEGIN the pass runs on past <start_flow> and stops at <WP400>, so the body begins at
// <section. With *START it stops at <start_flow>, so <WP400> itself is the first body line.
INSTANTIATE_TEST_SUITE_P(DocumentOpen, StopTag,
                         testing::Values(StopCase{"*BEGIN WORDS VERSION=430/320 ENCODING=7BIT", "<section"},
                                         StopCase{"*START WORDS VERSION=430/320 ENCODING=7BIT", "<WP400>"}));

// A start line and the format version it must yield; 440 is the value expected when no number can
// be read from the third word.
struct VersionCase {
    const char *startLine;
    int32_t version;
};

void PrintTo(const VersionCase &c, std::ostream *os) { *os << c.startLine; }

class StartLine : public testing::TestWithParam<VersionCase> {};

TEST_P(StartLine, TheThirdWordGivesTheVersion) {
    const VersionCase &c = GetParam();
    // The flow starts on the very next line: a short start line must not
    // take it for one of its words.
    std::string doc = std::string(c.startLine) + "\n<start_flow>\n<WP400>\n" + kSimpleFlow + "<end_flow>\n";
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    EXPECT_EQ(s.ctx->formatVersion, c.version);
    EXPECT_EQ(s.ctx->sectionCount, 1);
}

// Position matters, not the keyword: VERSION=430 as the fourth word is ignored and gives 440.
// Number reading stops at the slash, so 412/2 gives 412, and keeps a minus sign, so -5 stays -5.
// Text such as x12, or a missing word, gives 440.
INSTANTIATE_TEST_SUITE_P(DocumentOpen, StartLine,
                         testing::Values(VersionCase{"*BEGIN WORDS VERSION=412/2 ENCODING=7BIT", 412},
                                         VersionCase{"*START WORDS VERSION=400 ENCODING=7BIT", 400},
                                         VersionCase{"*BEGIN WORDS VERSION=430", 430},
                                         VersionCase{"*BEGIN WORDS VERSION=-5 ENCODING=7BIT", -5},
                                         VersionCase{"*BEGIN WORDS ENCODING=7BIT VERSION=430", 440},
                                         VersionCase{"*BEGIN WORDS VERSION=x12 ENCODING=7BIT", 440},
                                         VersionCase{"*BEGIN WORDS", 440}, VersionCase{"*BEGIN", 440},
                                         // An empty third word leaves the second in the buffer.
                                         VersionCase{"*BEGIN VERSION=7  WORDS", 7}));

// Unknown tags, plain text, indented text and tags without meaning here may all stand before the
// stop tag; none of them may end the header pass early or be counted as a section.
TEST(DocumentOpen, LinesWithoutTagsAndUnknownTagsAreSkipped) {
    std::string doc = std::string(testhost::kStartLine) +
                      "<zzz unknown>\nplain text\n   indented text\n<Applix>\n<end_vars>\n<start_flow>\n<WP400>\n" +
                      kSimpleFlow + "<end_flow>\n";
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    EXPECT_EQ(s.ctx->sectionCount, 1);
    EXPECT_TRUE(s.atReadPos().starts_with("<section"));
}

// A missing stop tag is not an error. The open succeeds, but no section is taken up for the body,
// even though one stands after <start_flow>.
TEST(DocumentOpen, InputEndingBeforeTheStopTagOpensWithNothingToRead) {
    std::string doc = std::string(testhost::kStartLine) + "<start_flow>\n" + section("pagewidth:250") + "<zzz>\n";
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    EXPECT_FALSE(s.ctx->reading.openingRecordsPending);
    EXPECT_EQ(s.ctx->nextSection, 0);

    std::vector<uint8_t> buffer(AW_MAX_FILL_BYTES);
    int32_t size = 0;
    // Starts at -1 so that the 100 checked below must have been written by the call.
    int32_t percent = -1;
    EXPECT_EQ(awFillBuffer(s.ctx, buffer.data(), &size, &percent, nullptr), AW_OK);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(percent, 100);
}

struct FailureCase {
    const char *what;
    std::string doc;
};

// Each input breaks the open at a different place: no section in the flow, or the input running
// out inside a keyword, inside a tag line, or right after <start_flow>. Compare the test above,
// where the input also ends early but on a complete tag line, and the open succeeds.
TEST(DocumentOpen, FailuresGiveSix) {
    const std::string head = std::string(testhost::kStartLine);
    const FailureCase cases[] = {
        {"no section", document("<T \"a\">\n<P>\n")},
        {"input ends inside a keyword", head + "<Appl"},
        {"input ends inside a skipped tag line", head + "<Applix and no line end"},
        {"no tag line after start_flow", head + "<start_flow>\n"},
    };
    for (const FailureCase &c : cases) {
        for (int32_t chunk : {0, 1}) {
            Session s(c.doc, chunk);
            EXPECT_EQ(s.open(), AW_FAILED) << c.what << " chunk " << chunk;
        }
    }
}

// A document that makes every list of the flow start grow once.
std::string growingDocument() {
    std::string flow;
    // Eleven sections, each naming a header of its own, B0 to B10, so the section list and the
    // header list both pass the size at which they grow.
    for (int i = 0; i < 11; ++i) {
        flow += section("pagewidth:250 oddheader:Normal \"B" + std::to_string(i) + "\"") + "<P>\n";
    }
    std::string after;
    // The blocks that the section attributes refer to by name follow the flow, along with eleven
    // objects for the third list.
    for (int i = 0; i < 11; ++i) {
        after += hdrftrBlock("B" + std::to_string(i), "t");
        after += "<object \"o" + std::to_string(i) + "\":201 x>\nd\n<end_data>\n";
    }
    return document(flow, after);
}

// A clean open first counts the allocations; the document is then opened once for each of them
// with that one refused. This relies on every open of the same document allocating in the same
// order.
TEST(DocumentOpen, EveryRefusedAllocationFailsTheOpenWithoutLeaking) {
    const std::string doc = growingDocument();
    int calls = 0;
    {
        Session s(doc);
        ASSERT_EQ(s.open(), AW_OK);
        // Eleven entries in a list with room for 20 show that the growing path was taken;
        // otherwise the loop below would not exercise it.
        EXPECT_EQ(s.ctx->sectionCapacity, 20);
        EXPECT_EQ(s.ctx->hdrFtrCapacity, 20);
        EXPECT_EQ(s.ctx->objectCapacity, 20);
        EXPECT_EQ(s.ctx->objectCount, 11);
        calls = s.host.allocator.calls;
    }
    ASSERT_GT(calls, 1);
    for (int failAt = 1; failAt <= calls; ++failAt) {
        Session s(doc);
        s.host.allocator.failAt = failAt;
        int32_t result = s.open();
        // When the first allocation is refused there is no context to inspect, so the null pointer
        // is checked here in place of the result.
        if (failAt == 1) {
            EXPECT_EQ(s.ctx, nullptr); // the context itself
        } else {
            EXPECT_EQ(result, AW_FAILED) << "allocation " << failAt;
        }
        s.close(); // checks that every block came back
    }
}

// Works like the allocation test: a clean open counts the tells and seeks, then each is made to
// fail in turn in a fresh session.
TEST(DocumentOpen, TellAndSeekFailures) {
    const std::string doc = growingDocument();
    int tells = 0;
    int seeks = 0;
    {
        Session s(doc);
        ASSERT_EQ(s.open(), AW_OK);
        tells = s.host.stream.tells;
        seeks = s.host.stream.seeks;
    }
    ASSERT_GT(tells, 1);
    ASSERT_GT(seeks, 0);
    // The last tell is the one at the end of the header pass.
    for (int failAt = 1; failAt <= tells; ++failAt) {
        Session s(doc);
        s.host.stream.failTellAt = failAt;
        // For example, with five tells, failing 1 to 4 gives AW_FAILED and failing the fifth gives
        // AW_POSITION_UNKNOWN.
        EXPECT_EQ(s.open(), failAt == tells ? AW_POSITION_UNKNOWN : AW_FAILED) << "tell " << failAt;
    }
    for (int failAt = 1; failAt <= seeks; ++failAt) {
        Session s(doc);
        s.host.stream.failSeekAt = failAt;
        EXPECT_EQ(s.open(), AW_FAILED) << "seek " << failAt;
    }
}

TEST(DocumentOpen, TheSubStreamTemplateIsSentBeforeTheFirstRead) {
    Session s(document(kSimpleFlow));
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_FALSE(s.host.events.empty());
    // The first event on record must be this request, ahead of any read.
    EXPECT_EQ(s.host.events[0], "request 2");
    const GraphicsSubStream &t = s.host.subStreamTemplate;
    EXPECT_EQ(t.constant0, 3);
    EXPECT_EQ(t.constant1, 5);
    EXPECT_EQ(t.constant2, -1);
    EXPECT_EQ(t.name, nullptr);
    EXPECT_EQ(t.context, nullptr);
    EXPECT_NE(t.open, nullptr);
    EXPECT_NE(t.read, nullptr);
    EXPECT_NE(t.seek, nullptr);
    EXPECT_NE(t.tell, nullptr);
    EXPECT_NE(t.close, nullptr);
    EXPECT_NE(t.filterLine, nullptr);
    EXPECT_EQ(t.reserved10, nullptr);
}

// Either of the bits 0x20 and 0x40 is enough to ask for the link colours. The neighbouring bits
// 0x10 and 0x80 are tried to show that they do not.
TEST(DocumentOpen, LinkColourFlagsAskForRequestFive) {
    const struct {
        uint32_t flags;
        bool linkColour;
    } cases[] = {{0, false}, {0x10, false}, {0x20, true}, {0x40, true}, {0x60, true}, {0x80, false}};
    for (const auto &c : cases) {
        Session s(document(kSimpleFlow));
        ASSERT_EQ(s.open(c.flags), AW_OK);
        EXPECT_EQ(s.host.requested(AW_REQUEST_LINK_COLOURS), c.linkColour) << c.flags;
        // Without the request the colour stays 0.
        EXPECT_EQ(s.ctx->hyperlinkColour, c.linkColour ? 0x990000u : 0u) << c.flags;
        EXPECT_EQ(s.ctx->hyperlinkStyle, 0);
        // The sub-stream request stays first even when link colours are asked for as well.
        EXPECT_EQ(s.host.requests.front(), AW_REQUEST_SUBSTREAM);
    }
}

} // namespace
