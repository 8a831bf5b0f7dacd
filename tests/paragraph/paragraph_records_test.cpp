// Paragraph tags applied one by one in direct mode: the records for
// character attributes, alignment and tab stops, and the limits of names,
// tab sets and allocation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "body/paragraph.h"
#include "core/output.h"
#include "header/styles.h"
#include "paragraph_harness.h"
#include "scanner/window.h"

namespace paratest {
namespace {

using Records = std::vector<std::string>;

// Applies the document's paragraph tags one after the other, each in
// direct mode; returns the records of each tag.
std::vector<Records> applyEach(Harness &h, const std::string &document, int32_t chunk = 0,
                               const std::vector<uint32_t> &marksBefore = {}) {
    h.load(document, chunk);
    std::vector<Records> out;
    ReaderContext *c = h.ctx();
    // Passes the keyword of the first tag only; the end of the loop does the same for each later
    // one.
    h.readFirstLineAndPassKeyword();
    for (size_t i = 0; c->reading.parseState == aw::kRunning; ++i) {
        if (i < marksBefore.size()) {
            // Stands in for the marks a text run would have left before this tag. Tags beyond the
            // end of the list keep whatever is in force.
            c->reading.attributesInForce = marksBefore[i];
        }
        aw::startParagraph(c, aw::ParagraphStart::Direct);
        // Emptying the output after each tag keeps its records apart from those of its neighbours.
        out.push_back(h.records());
        h.beginCall();
        // No further tag line means the document is used up.
        if (!aw::skipToTagLine(c)) {
            break;
        }
        c->readPos += 2; // past "<P"
    }
    return out;
}

TEST(ParagraphRecords, NewStyleLeavesExactlyItsOwnCharacterAttributesOn) {
    struct Case {
        uint32_t previous;
        uint32_t current;
        uint32_t marks; // switch-off marks left by the last text run
        Records expected;
    };
    // A record with 0x8000 switches an attribute on, one without it switches it off. From 0x01 to
    // 0x02 the new one goes on first, then the old one off. 0x10 is the switch-off mark of 0x01,
    // so style 0x11 ends with 0x01 off, and 0x02 after it has nothing to switch off. A mark of
    // 0x10 left by text makes an unchanged style 0x01 switch its attribute on again.
    const Case cases[] = {
        {0x00, 0x01, 0, {"Attr(0x8001)"}},
        {0x01, 0x00, 0, {"Attr(0x1)"}},
        {0x01, 0x02, 0, {"Attr(0x8002)", "Attr(0x1)"}},
        {0x02, 0x01, 0, {"Attr(0x8001)", "Attr(0x2)"}},
        {0x03, 0x01, 0, {"Attr(0x8001)", "Attr(0x2)"}},
        {0x0C, 0x40, 0, {"Attr(0x4)", "Attr(0x8)"}},
        {0x01, 0x11, 0, {"Attr(0x8001)", "Attr(0x1)"}},
        {0x11, 0x02, 0, {"Attr(0x8002)"}},
        {0x05, 0x0F, 0, {"Attr(0x8001)", "Attr(0x8002)", "Attr(0x8004)", "Attr(0x8008)"}},
        {0x01, 0x01, 0x10, {"Attr(0x8001)"}},
        {0x00, 0x00, 0x10, {}},
        {0x01, 0x01, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("previous 0x" + std::to_string(c.previous) + " current 0x" + std::to_string(c.current) +
                     " marks " + std::to_string(c.marks));
        Harness h;
        aw::StyleRecord first = makeStyle("First");
        first.charFlags = c.previous;
        aw::StyleRecord second = makeStyle("Second");
        second.charFlags = c.current;
        h.addStyle(first);
        h.addStyle(second);
        // The first tag starts without marks, and the row's marks are put in force just before the
        // second.
        std::vector<Records> each = applyEach(h, "<P \"First\">\n<P \"Second\">\n", 0, {0, c.marks});
        ASSERT_EQ(each.size(), 2u);
        // The two styles differ only in name and charFlags, so no font or indent record can appear
        // among the second tag's records.
        EXPECT_EQ(each[1], c.expected);
        // The marks must be used up by the tag, or they would act on the next paragraph too.
        EXPECT_EQ(h.ctx()->reading.attributesInForce, 0u);
    }
}

TEST(ParagraphRecords, AlignmentBitsBecomeTheAlignmentByte) {
    struct Case {
        int32_t alignment;
        int expectedByte;
    };
    // The byte is the position of the lowest bit set: 6 has bits 2 and 4 and gives 1, 12 has 4 and
    // 8 and gives 2. No bit at all counts as left, 0.
    const Case cases[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {0, 0}, {6, 1}, {12, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE("alignment " + std::to_string(c.alignment));
        Harness h;
        aw::StyleRecord style = makeStyle("Aligned");
        style.alignment = c.alignment;
        style.leftIndent = 100; // so that the indents differ from the start
        h.addStyle(style);
        std::vector<Records> each = applyEach(h, "<P \"Aligned\">\n");
        ASSERT_EQ(each.size(), 1u);
        EXPECT_EQ(each[0], (Records{"Font(3,12)", "Indents(100,0,0," + std::to_string(c.expectedByte) + ")"}));
    }
}

TEST(ParagraphRecords, JustifyAttributesOfTheTagSetTheAlignment) {
    Harness h;
    addStandardSheet(h);
    std::vector<Records> each =
        applyEach(h, "<P \"Normal\" justifyright>\n<P \"Normal\" justifyfull>\n<P \"Normal\" justifyleft>\n"
                     "<P \"Centered\">\n");
    ASSERT_EQ(each.size(), 4u);
    // The font is written once only, since it stays in force for the following tags. An alignment
    // from a tag does not outlast it: the last tag has no attribute and takes its style's own 2.
    EXPECT_EQ(each[0], (Records{"Font(3,12)", "Indents(0,0,0,1)"}));
    EXPECT_EQ(each[1], (Records{"Indents(0,0,0,3)"}));
    EXPECT_EQ(each[2], (Records{"Indents(0,0,0,0)"}));
    EXPECT_EQ(each[3], (Records{"Indents(0,0,0,2)"}));
}

// The tag's ">" ends its last item also when blanks or tabs stand between
// it and the line end; a ">" followed by more of the tag stays in its item.
TEST(ParagraphRecords, TagEndBeforeBlanksAtTheLineEndEndsTheLastItem) {
    struct Case {
        const char *line;
        Records records;
    };
    // In the last row the first ">" is the leader of the tab stop, because more of the tag follows
    // it. Only the second one ends the tag, so justifycenter is still recognised.
    const Case cases[] = {
        {"<P \"Normal\" justifycenter>\n", {"Font(3,12)", "Indents(0,0,0,2)"}},
        {"<P \"Normal\" justifycenter>   \n", {"Font(3,12)", "Indents(0,0,0,2)"}},
        {"<P \"Normal\" justifycenter> \t \n", {"Font(3,12)", "Indents(0,0,0,2)"}},
        {"<P \"Normal\" justifycenter>  \r\n", {"Font(3,12)", "Indents(0,0,0,2)"}},
        {"<P \"Normal\" localtabs rt:2000:> justifycenter>  \n", {"Tabs(1@2880)", "Font(3,12)", "Indents(0,0,0,2)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Harness h;
        addStandardSheet(h);
        // The second tag shows that the first ended at its own line: its alignment arrives as a
        // separate change to 1.
        std::vector<Records> each = applyEach(h, std::string(c.line) + "<P \"Normal\" justifyright>\n");
        EXPECT_EQ(each, (std::vector<Records>{c.records, {"Indents(0,0,0,1)"}}));
    }
    // At the end of the input, too.
    Harness h;
    addStandardSheet(h);
    EXPECT_EQ(applyEach(h, "<P \"Normal\" justifycenter>  "),
              (std::vector<Records>{{"Font(3,12)", "Indents(0,0,0,2)"}}));
}

TEST(ParagraphRecords, TabStopsOfTheTagWithLeadersAndLocaltabs) {
    Harness h;
    addStandardSheet(h);
    ReaderContext *c = h.ctx();
    h.load("<P \"Normal\" localtabs lt:500 lt:1000:. rt:2000:\"-\">\n<P \"Normal\" localtabs>\n"
           "<P \"Normal\" ct:300 dt:400:0:x>\n",
           0);
    h.readFirstLineAndPassKeyword();

    ASSERT_EQ(aw::startParagraph(c, aw::ParagraphStart::Direct), aw::TagResult::Handled);
    // Positions are scaled by 1.44, so 500, 1000 and 2000 become 720, 1440 and 2880. The kinds are
    // 0 for lt, 1 for rt, 2 for ct and 3 for dt.
    EXPECT_EQ(h.records(), (Records{"Tabs(0@720,0@1440,1@2880)", "Font(3,12)"}));
    // Leaders do not appear in the Tabs record, so they are read from the context. The fourth
    // entry lies beyond the count and has to be clear.
    EXPECT_EQ(std::vector<int32_t>(c->reading.paragraphTabs.leaders, c->reading.paragraphTabs.leaders + 4),
              (std::vector<int32_t>{0, 1, 1, 0}));

    h.beginCall();
    ASSERT_TRUE(aw::skipToTagLine(c));
    c->readPos += 2;
    ASSERT_EQ(aw::startParagraph(c, aw::ParagraphStart::Direct), aw::TagResult::Handled);
    // localtabs without stops empties the set, which is a change and so gives a Tabs record with
    // nothing in it.
    EXPECT_EQ(h.records(), (Records{"Tabs()"}));
    EXPECT_FALSE(c->reading.paragraphTabs.leaders[1]);

    h.beginCall();
    ASSERT_TRUE(aw::skipToTagLine(c));
    c->readPos += 2;
    ASSERT_EQ(aw::startParagraph(c, aw::ParagraphStart::Direct), aw::TagResult::Handled);
    // Without localtabs the stops are added to the set left by the tag before, which is empty
    // here: 300 gives 432 and 400 gives 576.
    EXPECT_EQ(h.records(), (Records{"Tabs(2@432,3@576)"}));
    EXPECT_FALSE(c->reading.paragraphTabs.leaders[0]);
    EXPECT_TRUE(c->reading.paragraphTabs.leaders[1]);
}

TEST(ParagraphRecords, StopsBeyondFiftyAreDropped) {
    std::string tag = "<P \"Normal\" localtabs";
    std::string expected = "Tabs(";
    for (int k = 1; k <= 55; ++k) {
        tag += " lt:" + std::to_string(10 * k);
        // All 55 stops go into the tag, but only the first 50 into the expected record.
        if (k <= 50) {
            expected += (k > 1 ? ",0@" : "0@") + std::to_string(aw::twips(10 * k));
        }
    }
    expected += ")";
    Harness h;
    addStandardSheet(h);
    std::vector<Records> each = applyEach(h, tag + ">\n<P \"Normal\" lt:9000 rt:9100:.>\n");
    ASSERT_EQ(each.size(), 2u);
    EXPECT_EQ(each[0], (Records{expected, "Font(3,12)"}));
    EXPECT_EQ(each[1], Records{}); // appended to a full set: nothing changes
    EXPECT_EQ(h.ctx()->reading.paragraphTabs.count, 50);
    EXPECT_EQ(h.ctx()->reading.tabsInForce.count, 50);
    // The last place holds the fiftieth stop, 10 * 50, so neither the five surplus stops nor the
    // second tag replaced it.
    EXPECT_EQ(h.ctx()->reading.paragraphTabs.positions[49], aw::twips(500));
}

TEST(ParagraphRecords, StyleNameLongerThanItsFieldFindsItsStyle) {
    const std::string longName = "A paragraph style whose name is longer than the field";
    Harness h;
    addStandardSheet(h);
    aw::StyleRecord style = makeStyle(longName.substr(0, 29)); // as the sheet stores it
    // Sets this style apart from the standard sheet: an indent record with 288 can only come from
    // the right match.
    style.rightIndent = 288;
    h.addStyle(style);
    std::vector<Records> each = applyEach(h, "<P \"" + longName + "\">\n<P \"" + longName + "\">\n");
    ASSERT_EQ(each.size(), 2u);
    EXPECT_EQ(each[0], (Records{"Font(3,12)", "Indents(0,288,0,0)"}));
    // The cut name matches again and nothing has changed, so the repeated tag writes no records.
    EXPECT_EQ(each[1], Records{});
    EXPECT_EQ(std::string(h.ctx()->currentStyle->name), longName.substr(0, 29));
}

TEST(ParagraphRecords, CurrentStyleThatCannotBeAllocatedFailsWithoutRecords) {
    Harness h;
    addStandardSheet(h);
    h.load("<P \"Indented\" leftindent:100>\n", 0);
    h.readFirstLineAndPassKeyword();
    // Refused only now, because adding the styles needs memory of its own.
    h.allocator().refuse = true;
    EXPECT_EQ(aw::startParagraph(h.ctx(), aw::ParagraphStart::Direct), aw::TagResult::Failed);
    EXPECT_EQ(h.records(), Records{});
    EXPECT_EQ(h.ctx()->currentStyle, nullptr);
    h.allocator().refuse = false;
}

TEST(ParagraphRecords, TagCutShortInItsNameEndsBorderAndShading) {
    Harness h;
    addStandardSheet(h);
    ReaderContext *c = h.ctx();
    // The second tag stops inside its quoted name, so there is no style to apply, yet the first
    // paragraph's border and shading still have to be ended.
    h.load("<P \"Normal\" lb:20:0:Black shading:3>\n<P \"Nor", 0);
    h.readFirstLineAndPassKeyword();
    ASSERT_EQ(aw::startParagraph(c, aw::ParagraphStart::Direct), aw::TagResult::Handled);
    c->outMark = c->outPos; // the paragraph end, as the body loop writes it for a bordered style
    aw::writeFiller(c, 10);
    aw::writeParagraphEnd(c);
    ASSERT_TRUE(aw::skipToTagLine(c));
    c->readPos += 2;

    EXPECT_EQ(aw::startParagraph(c, aw::ParagraphStart::Direct), aw::TagResult::Failed);
    // Border(0,-1) stands before End because it was written over the ten filler bytes at outMark.
    // Shading is ended by a record of its own after End.
    EXPECT_EQ(h.records(),
              (Records{"Font(3,12)", "Border(0,100)", "Shading(0,200)", "Border(0,-1)", "End", "Shading(0,0)"}));
    // The reserved place is used up and must not be written a second time.
    EXPECT_EQ(c->outMark, nullptr);
}

TEST(ParagraphRecords, TabSetsDifferInCountPositionsAndKindsOnly) {
    aw::TabSet a{};
    a.count = 2;
    a.positions[0] = 720;
    a.positions[1] = 1440;
    a.kinds[1] = 1;
    aw::TabSet b = a;
    b.leaders[0] = true; // leaders are not compared
    b.positions[2] = 99; // nor stops beyond the count
    EXPECT_EQ(aw::tabSetsDiffer(a, b), 0);
    b.kinds[1] = 2;
    EXPECT_EQ(aw::tabSetsDiffer(a, b), 1);
    // Each check starts again from an equal copy, so just one difference is tested at a time.
    b = a;
    b.positions[1] = 1441;
    EXPECT_EQ(aw::tabSetsDiffer(a, b), 1);
    b = a;
    b.count = 1;
    EXPECT_EQ(aw::tabSetsDiffer(a, b), 1);
}

} // namespace
} // namespace paratest
