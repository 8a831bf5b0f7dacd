// The routines that paragraphs and table cells share with the style sheet:
// border sides, shading, line-spacing classes, tab leaders, quoted font
// names and copying a style into the current style.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/host_calls.h"
#include "header/styles.h"
#include "header_reader.h"
#include "scanner/window.h"

using awtest::HeaderReader;
using awtest::RecordingHost;

namespace {

// The widths sit on both sides of each step: 39 and 40, 59 and 60, 99 and 100. Negative widths
// follow division by 20 rounded towards zero: -19 / 20 is 0, like 19 / 20, while -20 / 20 is -1
// and gets a style of its own. The two line kinds differ only below 60, and not at 0.
TEST(BorderSide, LineStyleByWidthAndKind) {
    struct Case {
        int32_t width;
        uint32_t single; // line kind "0"
        uint32_t other;  // line kind "1"
    };
    HeaderReader r("");
    for (Case c : {Case{0, 0, 0}, Case{19, 2, 8}, Case{39, 2, 8}, Case{40, 3, 9}, Case{59, 3, 9}, Case{60, 4, 4},
                   Case{99, 4, 4}, Case{100, 6, 6}, Case{5000, 6, 6}, Case{-19, 2, 8}, Case{-20, 1, 7}}) {
        BorderSide side{};
        EXPECT_EQ(aw::setBorderSide(r.ctx(), &side, c.width, "", '0'), c.width != 0 ? 1 : 0);
        EXPECT_EQ(side.lineStyle, c.single) << c.width;
        // A fresh side each time, so a style left by the previous call cannot pass for this one's
        // result.
        side = BorderSide{};
        aw::setBorderSide(r.ctx(), &side, c.width, "", '1');
        EXPECT_EQ(side.lineStyle, c.other) << c.width;
        side = BorderSide{};
        aw::setBorderSide(r.ctx(), &side, c.width, "", '\0'); // an empty kind counts as "not 0"
        EXPECT_EQ(side.lineStyle, c.other) << c.width;
    }
}

// Green is found although the document is empty, so it comes from the colours the context starts
// with. The second look-up fails on letter case and must leave the colour already there.
TEST(BorderSide, ColourIsSetOnlyWhenFound) {
    HeaderReader r("");
    BorderSide side{0x123456, 0};
    aw::setBorderSide(r.ctx(), &side, 20, "Green", '0');
    EXPECT_EQ(side.colour, 0x00FF00u);
    aw::setBorderSide(r.ctx(), &side, 20, "green", '0');
    EXPECT_EQ(side.colour, 0x00FF00u);
}

// Numbers 1 and 6 give a density with pattern 0; the others here give a pattern with density 0.
// Without colour names the shading is black on white.
TEST(Shading, PatternTableAndUnknownColours) {
    struct Case {
        int32_t number;
        uint32_t pattern;
        uint32_t density;
    };
    HeaderReader r("");
    for (Case c : {Case{1, 0, 10}, Case{6, 0, 100}, Case{8, 1, 0}, Case{13, 29, 0}, Case{16, 29, 0}, Case{17, 23, 0}}) {
        // The handle is kShadingBase plus the index in this list, so clearing it lets every case
        // expect the same handle.
        r.host.shadings.clear();
        EXPECT_EQ(aw::registerShading(r.ctx(), c.number, "", ""), RecordingHost::kShadingBase) << c.number;
        ASSERT_EQ(r.host.shadings.size(), 1u) << c.number;
        EXPECT_EQ(r.host.shadings[0].pattern, c.pattern) << c.number;
        EXPECT_EQ(r.host.shadings[0].density, c.density) << c.number;
        EXPECT_EQ(r.host.shadings[0].foreground, 0u);
        EXPECT_EQ(r.host.shadings[0].background, 0xFFFFFFu);
    }
    r.host.shadings.clear();
    // None of these numbers selects a pattern, and neither an unknown name nor null counts as a
    // colour, so the host is not asked at all.
    for (int32_t nothing : {0, 18, 19, -1, 1000}) {
        EXPECT_EQ(aw::registerShading(r.ctx(), nothing, "Nosuch", nullptr), -1) << nothing;
    }
    EXPECT_TRUE(r.host.shadings.empty());
    // A colour makes even pattern 0 worth registering.
    EXPECT_EQ(aw::registerShading(r.ctx(), 0, "Black", "Black"), RecordingHost::kShadingBase);
    ASSERT_EQ(r.host.shadings.size(), 1u);
    // Only the background proves that the names were used: a foreground without a name is 0 as
    // well.
    EXPECT_EQ(r.host.shadings[0].background, 0u);
}

// Values up to 200, negative ones included, are class 0, 201 to 300 class 1, and everything above
// class 2. INT32_MAX checks that the top of the range does not overflow into a lower class.
TEST(LineSpacing, Classes) {
    struct Case {
        int32_t n;
        int32_t lineClass;
    };
    for (Case c :
         {Case{200, 0}, Case{201, 1}, Case{300, 1}, Case{301, 2}, Case{0, 0}, Case{-400, 0}, Case{INT32_MAX, 2}}) {
        EXPECT_EQ(aw::lineSpacingClass(c.n), c.lineClass) << c.n;
    }
}

TEST(LineSpacing, TargetsTheCurrentStyleOrTheDefinition) {
    HeaderReader r("");
    // Neither target record exists at this point, so these two calls pass by returning without
    // writing through a null pointer.
    aw::classifyLineSpacing(r.ctx(), 250, aw::StyleTarget::CurrentStyle); // no current style yet
    aw::classifyLineSpacing(r.ctx(), 250, aw::StyleTarget::Definition);   // no sheet yet

    r.ctx()->currentStyle = static_cast<aw::StyleRecord *>(aw::allocateMemory(r.ctx(), sizeof(aw::StyleRecord)));
    // The allocator behind this block is plain malloc, so its contents are undefined until they
    // are cleared.
    std::memset(r.ctx()->currentStyle, 0, sizeof(aw::StyleRecord));
    aw::classifyLineSpacing(r.ctx(), 350, aw::StyleTarget::CurrentStyle);
    EXPECT_EQ(r.ctx()->currentStyle->lineSpacing, 2);

    // The first record reserved is styles[0], the one the Definition target writes to. Its spacing
    // is zeroed so that the 1 expected below can only come from the call.
    ASSERT_TRUE(aw::reserveStyleRecord(r.ctx()));
    r.ctx()->styles[0].lineSpacing = 0;
    aw::classifyLineSpacing(r.ctx(), 250, aw::StyleTarget::Definition);
    EXPECT_EQ(r.ctx()->styles[0].lineSpacing, 1);
    // 350 gave class 2 and 250 gives class 1, so the two values show that writing one target
    // leaves the other alone.
    EXPECT_EQ(r.ctx()->currentStyle->lineSpacing, 2);
}

// Only index 2 may be marked: empty and null leaders are passed over, and kMaxTabStops and -1 lie
// just outside the set.
TEST(TabLeader, MarksOnlyNonEmptyLeadersInsideTheSet) {
    HeaderReader r("");
    aw::markTabLeader(r.ctx(), "", 0);
    aw::markTabLeader(r.ctx(), nullptr, 1);
    aw::markTabLeader(r.ctx(), ".", 2);
    aw::markTabLeader(r.ctx(), "-", aw::kMaxTabStops);
    aw::markTabLeader(r.ctx(), "-", -1);
    aw::TabSet expected{};
    expected.leaders[2] = true;
    // Comparing the whole set also catches a stray change to its positions, kinds or count. It
    // relies on the context starting out zeroed.
    EXPECT_EQ(std::memcmp(&r.ctx()->reading.paragraphTabs, &expected, sizeof expected), 0);
}

TEST(CopyNamedStyle, WholeIntoTheCurrentStyle) {
    // The definitions stand without a start_styles line and are committed all the same. They
    // differ in name, size and boldness, so a copy of the wrong one shows.
    HeaderReader r("<style \"Heading\" bold size:18>\n<style \"Body\" size:10>\n<start_flow>\n");
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->styleCount, 2);
    r.ctx()->currentStyle = static_cast<aw::StyleRecord *>(aw::allocateMemory(r.ctx(), sizeof(aw::StyleRecord)));
    std::memset(r.ctx()->currentStyle, 0, sizeof(aw::StyleRecord));

    EXPECT_EQ(aw::copyNamedStyle(r.ctx(), "Body", aw::StyleTarget::CurrentStyle), 1);
    EXPECT_TRUE(awtest::sameStyle(*r.ctx()->currentStyle, r.ctx()->styles[1]));
    EXPECT_EQ(aw::copyNamedStyle(r.ctx(), "body", aw::StyleTarget::CurrentStyle), 0);
    EXPECT_TRUE(awtest::sameStyle(*r.ctx()->currentStyle, r.ctx()->styles[1])); // unchanged
    // Copying over the earlier Body shows that a second copy replaces the fields of the first.
    EXPECT_EQ(aw::copyNamedStyle(r.ctx(), "Heading", aw::StyleTarget::CurrentStyle), 1);
    EXPECT_STREQ(r.ctx()->currentStyle->name, "Heading");
    EXPECT_EQ(r.ctx()->currentStyle->fontSize, 18);
}

// With neither a sheet nor a current style, both targets must report 0 rather than follow a null
// pointer.
TEST(CopyNamedStyle, WithoutACurrentStyleOrSheet) {
    HeaderReader r("");
    EXPECT_EQ(aw::copyNamedStyle(r.ctx(), "Any", aw::StyleTarget::Definition), 0);
    EXPECT_EQ(aw::copyNamedStyle(r.ctx(), "Any", aw::StyleTarget::CurrentStyle), 0);
}

// ---- Quoted font names -----------------------------------------------------------
// The window holds what follows the item; readPos and valuePos at its start,
// as the callers leave them after the blanks behind the item.
class QuotedName : public testing::Test {
protected:
    // Fills the window without matching a tag, so the text given stands at index 0. The positions
    // are set after the refill, whatever it left in them.
    void load(const std::string &rest) {
        reader = std::make_unique<HeaderReader>(rest);
        ASSERT_EQ(aw::refillInputWindow(reader->ctx()), aw::RefillResult::Ok);
        reader->ctx()->readPos = reader->ctx()->valuePos = 0;
    }
    // Reads relative to readPos, so at() is the first character not yet consumed; the offset must
    // stay inside the loaded text.
    char at(int32_t offset = 0) { return reader->ctx()->inputWindow[reader->ctx()->readPos + offset]; }

    std::unique_ptr<HeaderReader> reader;
    char scratch[256] = {};
    // Goes in holding the part of the name already read and comes out completed. The 256 bytes
    // include the terminating null, so a name has at most 255 characters.
    char name[256] = {};
};

TEST_F(QuotedName, ClosedItemChangesNothing) {
    load("size:10>\n");
    std::strcpy(name, "Times New Roman");
    EXPECT_EQ(aw::completeQuotedName(reader->ctx(), "face:\"Times New Roman\"", scratch, name), 1);
    EXPECT_STREQ(name, "Times New Roman");
    EXPECT_EQ(reader->ctx()->readPos, 0);
}

// The window does hold quotes further on, around Red. Without an opening quote in the item, the
// search for a closing one must not start, or the colour would end up in the name.
TEST_F(QuotedName, UnquotedItemDoesNotReadOn) {
    load("size:10 color:\"Red\">\n");
    std::strcpy(name, "Helvetica");
    EXPECT_EQ(aw::completeQuotedName(reader->ctx(), "face:Helvetica", scratch, name), 1);
    EXPECT_STREQ(name, "Helvetica");
    EXPECT_EQ(reader->ctx()->readPos, 0);
}

// The blank between Times and New was already skipped by the caller, so the routine has to put one
// back when it joins the parts. The closing quote is at index 9, which leaves readPos at 10.
TEST_F(QuotedName, OpenItemReadsOnToTheClosingQuote) {
    load("New Roman\" size:10>\n");
    std::strcpy(name, "Times");
    EXPECT_EQ(aw::completeQuotedName(reader->ctx(), "face:\"Times", scratch, name), 1);
    EXPECT_STREQ(name, "Times New Roman");
    EXPECT_EQ(at(), ' '); // past the closing quote
    EXPECT_EQ(at(1), 's');
}

// The tag end stops the search, so the quotes on the next line are not taken for the missing one,
// and the item still counts as complete.
TEST_F(QuotedName, RestEndingAtTheTagEndStaysOnIt) {
    load(">\n<T \"next line\">\n");
    std::strcpy(name, "Times New Roman");
    EXPECT_EQ(aw::completeQuotedName(reader->ctx(), "face:\"Times New Roman", scratch, name), 1);
    EXPECT_STREQ(name, "Times New Roman"); // nothing to append: no trailing blank
    EXPECT_EQ(at(), '>');
}

// Neither a quote nor a tag end comes before the input runs out, so the name cannot be completed
// and the result is 0.
TEST_F(QuotedName, EndOfInputFails) {
    load("New Roman");
    std::strcpy(name, "Times");
    EXPECT_EQ(aw::completeQuotedName(reader->ctx(), "face:\"Times", scratch, name), 0);
}

// The 15 characters of the name and the joining blank make 16, which leaves room for 239 of the
// 250 x's before the terminating null; the other 11 are dropped, and the call still succeeds.
TEST_F(QuotedName, LongRestIsCutToTheNameBuffer) {
    load(std::string(250, 'x') + "\">\n");
    std::strcpy(name, "Start of a name");
    EXPECT_EQ(aw::completeQuotedName(reader->ctx(), "face:\"Start", scratch, name), 1);
    EXPECT_EQ(std::strlen(name), 255u);
    EXPECT_EQ(std::string(name).substr(0, 16), "Start of a name ");
}

} // namespace
