// The body loop: paragraph ends, table-row paragraph ends, columns,
// sections, page breaks, skipped stretches and the tags that end a flow.
#include <gtest/gtest.h>

#include "body/body_loop.h"
#include "flow_harness.h"

namespace {

using flow_harness::Call;
using flow_harness::concat;
using flow_harness::Flow;
using flow_harness::Records;

// The bold switch is undone before the paragraph is closed: Attr(8001) turns it on, Attr(1) turns
// it off, and ParEnd follows. The harness starts with paragraphStarted set, so finding it clear
// shows that the paragraph was really ended.
TEST(BodyLoop, ParagraphOutsideATableEndsAfterItsSwitchOffs) {
    Flow f("<T \"Hello\" bold>\n<P \"Normal\">\n<end_flow>\n");
    Call c = f.fill();
    EXPECT_EQ(c.result, AW_OK);
    EXPECT_EQ(c.records, (Records{"Attr(8001)", "T\"Hello\"", "Attr(1)", "ParEnd"}));
    EXPECT_EQ(f.ctx->reading.parseState, aw::kEndOfFlow);
    EXPECT_FALSE(f.ctx->reading.paragraphStarted);
    EXPECT_EQ(c.percent, 100);
}

// With a border handle set in the style, the paragraph end leaves 10 Filler bytes ahead of ParEnd.
// outMark must point at the first of them: the text record for "a" takes 9 bytes plus one
// character, so the gap begins at offset 10.
TEST(BodyLoop, BorderedParagraphReservesRoomForTheBordersEnd) {
    Flow f("<T \"a\">\n<P \"Boxed\">\n<end_flow>\n");
    f.ctx->currentStyle->borderHandle = 5;
    Call c = f.fill();
    EXPECT_EQ(c.records, (Records{"T\"a\"", "Filler*10", "ParEnd"}));
    EXPECT_EQ(f.ctx->outMark, f.buffer.data() + 10);
    // The reserved bytes belong to the host once the call is over.
    f.fill();
    EXPECT_EQ(f.ctx->outMark, nullptr);
}

// In a table row the P tag writes nothing at once but sets paragraphEndPending. The second P tag
// then releases the first one's border, shading and ParEnd together.
TEST(BodyLoop, ParagraphEndInATableRowWaitsForTheNextParagraph) {
    Flow f("<T \"a\">\n<P \"x\">\n<P \"y\">\n<end_flow>\n");
    f.ctx->reading.flow.inTableRow = true;
    f.ctx->currentStyle->borderHandle = 5;
    f.ctx->currentStyle->shadingHandle = 7;
    Call c = f.fill();
    // An ASSERT, because the next check builds a range from the first four records and would run
    // past a shorter list.
    ASSERT_GE(c.records.size(), 4u);
    EXPECT_EQ(Records(c.records.begin(), c.records.begin() + 4),
              (Records{"T\"a\"", "Border(0,-1)", "Shading(0,7)", "ParEnd"}));
    // The second paragraph's end is still pending at the flow's end: dropped.
    EXPECT_EQ(std::count(c.records.begin(), c.records.end(), "ParEnd"), 1);
    EXPECT_FALSE(f.ctx->reading.flow.paragraphEndPending);
}

// The held-back end is released by another paragraph tag, not by a page break, so PageBreak
// directly follows the text and no ParEnd appears.
TEST(BodyLoop, ParagraphEndInATableRowIsDroppedBeforeAnyOtherTag) {
    Flow f("<T \"a\">\n<P \"x\">\n<page_break>\n<end_flow>\n");
    f.ctx->reading.flow.inTableRow = true;
    EXPECT_EQ(f.fill().records, (Records{"T\"a\"", "PageBreak"}));
}

// Text, formatting and page breaks inside both stretches must vanish. If end_hdrftr were acted on
// there, the state would become kEndOfHdrFtr and "b" would be lost.
TEST(BodyLoop, SkippedStretchesWriteNothing) {
    Flow f("<T \"a\">\n"
           "<start_eval_value>\n<T \"hidden\" bold>\n<page_break>\n<end_eval_value>\n"
           "<start_hdrftr \"Header\">\n<T \"header text\">\n<end_hdrftr>\n<end_eval_value>\n"
           "<T \"b\">\n<end_flow>\n");
    Call c = f.fill();
    EXPECT_EQ(c.records, (Records{"T\"a\"", "T\"b\""}));
    // "end_hdrftr" inside the skipped stretch does not end anything.
    EXPECT_EQ(f.ctx->reading.parseState, aw::kEndOfFlow);
}

TEST(BodyLoop, TagsThatEndAFlow) {
    struct Case {
        const char *tag;
        Records records;
        int32_t state;
    };
    for (const Case &c :
         {Case{"<end_flow>", {"T\"a\""}, aw::kEndOfFlow}, Case{"<end_footnote>", {"T\"a\"", "ParEnd"}, aw::kEndOfFlow},
          Case{"<end_hdrftr>", {"T\"a\""}, aw::kEndOfHdrFtr}}) {
        SCOPED_TRACE(c.tag);
        // The text after the ending tag must not show up in the records, which proves that reading
        // stops at the tag even though input remains.
        Flow f(std::string("<T \"a\">\n") + c.tag + "\n<T \"after\">\n");
        Call call = f.fill();
        EXPECT_EQ(call.result, AW_OK);
        EXPECT_EQ(call.records, c.records);
        EXPECT_EQ(f.ctx->reading.parseState, c.state);
        EXPECT_EQ(call.percent, 100);
    }
}

// The two columns are numbered 0 and 1, so the second break runs past the last one: a PageBreak is
// written and currentColumn is 0 again, not 2.
TEST(BodyLoop, TwoColumnBreaksInATwoColumnSection) {
    Flow f("<column_break>\n<column_break>\n<end_flow>\n", INT32_MAX, 2);
    EXPECT_EQ(f.fill().records, (Records{"ParEnd", "ColumnChange(-1)", "PageBreak"}));
    EXPECT_EQ(f.ctx->reading.currentColumn, 0);
}

TEST(BodyLoop, SectionChangeClosesAndOpensColumns) {
    Flow f("<section next_page>\n<section>\n<end_flow>\n", INT32_MAX, 2);
    aw::SectionRecord next = flow_harness::section(3);
    next.newPage = true;
    auto *list = static_cast<aw::SectionRecord *>(aw::allocateMemory(f.ctx, 2 * sizeof(aw::SectionRecord)));
    list[0] = f.ctx->currentSection;
    list[1] = next;
    f.ctx->sections = list;
    f.ctx->sectionCount = 2;
    // Entry 0 is the section already in force, so the first section tag takes entry 1. The second
    // tag then finds nextSection equal to sectionCount.
    f.ctx->nextSection = 1;
    f.ctx->reading.columnsOpen = true;
    f.ctx->reading.currentColumn = 1;

    // The order matters: the old columns are closed before the page break, the new section's
    // headers are announced next, and its three columns are opened last.
    Records expected = concat({{"ColumnChange(0)", "PageBreak"},
                               flow_harness::announced(next, aw::Announcement::AllPages),
                               {"Columns(3,0,720)"}});
    // The second section tag finds no section left: nothing.
    EXPECT_EQ(f.fill().records, expected);
    EXPECT_EQ(f.ctx->currentSection.columnCount, 3);
    EXPECT_TRUE(f.ctx->reading.columnsOpen);
    EXPECT_EQ(f.ctx->reading.currentColumn, 0);
}

TEST(BodyLoop, TagsWithoutRecordsOfTheirOwn) {
    Flow f("a line without a tag\n   <not_a_tag here>\n<picture \"p.gif\" width:10>\n<Globals>\n"
           "<T \"a\">\n<E_F>\n<page_break>\n<end_flow>\n");
    f.ctx->reading.linkOpen = true;
    // The picture is outside an object field; the field end closes the link.
    EXPECT_EQ(f.fill().records, (Records{"T\"a\"", "LinkEnd", "PageBreak"}));
    EXPECT_FALSE(f.ctx->reading.linkOpen);
}

// The pending flag makes the next text tag's "12" give way to a field of kind 3 with the section's
// format 2 and 20 reserved bytes. The flag is used up by that, so "x" comes out as ordinary text.
TEST(BodyLoop, TextAfterAPageNumberInstructionBecomesAPageNumberField) {
    Flow f("<T \"12\">\n<T \"x\">\n<end_flow>\n");
    f.ctx->reading.pageNumberPending = true;
    f.ctx->currentSection.pageNumberFormat = 2;
    EXPECT_EQ(f.fill().records, (Records{"Field(3,2)", "Filler*20", "T\"x\""}));
    EXPECT_FALSE(f.ctx->reading.pageNumberPending);
}

// The size of 10 holds for its own tag alone. "b" falls back to the style's 12 and needs a Font
// record, while "c" changes nothing and gets none. The face is requested from the host once,
// although two Font records use it.
TEST(BodyLoop, EachTextTagStartsFromTheParagraphStylesFont) {
    Flow f("<T \"a\" size:10>\n<T \"b\">\n<T \"c\">\n<end_flow>\n");
    std::strcpy(f.ctx->currentStyle->face, "Times");
    f.ctx->currentStyle->fontSize = 12;
    EXPECT_EQ(f.fill().records, (Records{"Font(0,10)", "T\"a\"", "Font(0,12)", "T\"b\"", "T\"c\""}));
    EXPECT_EQ(f.host.fontRequests, std::vector<std::string>{"Times"});
}

// A page break does not release the pending announcement; it is written after the first text that
// follows.
TEST(BodyLoop, AnnouncementsWaitForTheText) {
    Flow f("<page_break>\n<T \"a\">\n<end_flow>\n");
    f.ctx->reading.oddAnnouncementPending = true;
    Call c = f.fill();
    EXPECT_EQ(c.records, concat({{"PageBreak", "T\"a\""},
                                 flow_harness::announced(f.ctx->currentSection, aw::Announcement::AllPages)}));
    EXPECT_FALSE(f.ctx->reading.oddAnnouncementPending);
}

TEST(BodyLoop, TagsAfterATextTagAtTheEndOfTheInputAreRead) {
    // No ">" at a line end after the text tag: the window already holds the
    // rest of the input, and looking for more must not end the reading.
    Flow f("<T \"a\">x\n<page_break>");
    EXPECT_EQ(f.fill().records, (Records{"T\"a\"", "PageBreak"}));
}

// With outUsed already at the threshold the loop returns before it takes a tag. The state stays
// kRunning, so a later call can still read the text.
TEST(BodyLoop, WritesNothingWhenTheCallsOutputIsFull) {
    Flow f("<T \"a\">\n<end_flow>\n");
    f.ctx->outUsed = aw::kOutputThreshold;
    EXPECT_EQ(aw::runBodyLoop(f.ctx), aw::TagResult::Handled);
    EXPECT_EQ(f.written(), 0u);
    EXPECT_EQ(f.ctx->reading.parseState, aw::kRunning);
}

} // namespace
