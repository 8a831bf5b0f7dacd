// The tag matcher: which row of the tag table a line's tag is, where its
// keyword ends, and what happens when the line or the input does not fit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "scanner/tags.h"
#include "string_stream.h"

using namespace aw;
using awtest::offsetOf;
using awtest::ScanContext;
using awtest::StringStream;

namespace {

// Drives matchTag over small in-memory documents and checks its four results together: the
// returned row, the parse state, the keyword's start in valuePos and its end in the out position.
// The table cases run with whole reads and with one and three bytes per read, against the same
// expected numbers. The single tests after them cover the order of the tag table, read failures,
// and keywords or blanks longer than the window. matchTag does not step past a tag by itself, so a
// test that goes on to a second line sets readPos before the next call.
struct TagCase {
    const char *name;
    std::string text;
    int32_t index;
    int32_t keywordAt; // document offset of valuePos afterwards; -1: not checked
    int32_t endAt;     // document offset of the out position; -1: not checked
    int32_t parseState;
};

void PrintTo(const TagCase &c, std::ostream *os) { *os << c.name; }

class MatchTag : public testing::TestWithParam<std::tuple<TagCase, int32_t>> {};

TEST_P(MatchTag, GivesTheRowAndWhereTheKeywordEnds) {
    const auto &[c, perRead] = GetParam();
    StringStream s(c.text, perRead);
    ScanContext ctx(s);
    // No case expects this value. A preset of 0 would let NoInput, which expects 0, pass even if
    // matchTag never stored a position.
    int32_t out = -7;
    EXPECT_EQ(matchTag(ctx, &out), c.index);
    EXPECT_EQ(ctx->reading.parseState, c.parseState);
    if (c.keywordAt >= 0) {
        // A refill may shift the data, so window positions can differ between read sizes. Turned
        // back into document offsets, one expected number serves all of them.
        EXPECT_EQ(offsetOf(ctx, s, ctx->valuePos), c.keywordAt);
    }
    if (c.endAt >= 0) {
        EXPECT_EQ(offsetOf(ctx, s, out), c.endAt);
    }
}

// The keyword starts behind "<" but on the "*" itself, and a blank, ">" or a line feed ends it.
// For "    <style" the bracket is at 4, so the keyword runs from 5 to 9 and ends at 10. Tabs and
// carriage returns do not end a keyword, which is why "*END\r\n" has no row. Input that stops
// after the bracket gives row 0, the same number as "##", and only the parse state tells the two
// apart; input that stops before any bracket gives -1.
const TagCase kTagCases[] = {
    TagCase{"T", "<T \"a\">\n", kTagT, 1, 2, kRunning},
    TagCase{"Text", "<text \"a\">\n", kTagText, 1, 5, kRunning},
    TagCase{"LowerT", "<t \"a\">\n", -1, -1, -1, kRunning},
    TagCase{"UpperText", "<TEXT \"a\">\n", -1, -1, -1, kRunning},
    TagCase{"Tx", "<Tx \"a\">\n", -1, -1, -1, kRunning},
    TagCase{"DoubledT", "<TT \"a\">\n", -1, -1, -1, kRunning},
    TagCase{"P", "<P>\n", kTagP, 1, 2, kRunning},
    TagCase{"Para", "<para>\n", kTagPara, 1, 5, kRunning},
    TagCase{"EndFlowBeforeBracket", "<end_flow>\n", kTagEndFlow, 1, 9, kRunning},
    TagCase{"StarEndLine", "*END\n", kTagEnd, 0, 4, kRunning},
    TagCase{"StarEndWithCarriageReturn", "*END\r\n", -1, -1, -1, kRunning},
    TagCase{"StartLine", "*BEGIN WORDS VERSION=430\n", kTagBegin, 0, 6, kRunning},
    TagCase{"BlanksBeforeStyle", "    <style \"Normal\">\n", kTagStyle, 5, 10, kRunning},
    TagCase{"TabInsideKeyword", "<T\tx>\n", -1, -1, -1, kRunning},
    TagCase{"KeywordEndsAtLineFeed", "<WP400\n", kTagWP400, 1, 6, kRunning},
    TagCase{"EmptyKeyword", "< T>\n", -1, -1, -1, kRunning},
    TagCase{"LoneStar", "* item\n", -1, -1, -1, kRunning},
    TagCase{"TextLine", "hello <T>\n", -1, -1, -1, kRunning},
    TagCase{"Parenthesis", "(<T>)\n", -1, -1, -1, kRunning},
    TagCase{"TabFirst", "\t<T>\n", -1, -1, -1, kRunning},
    TagCase{"EndOfInputInsideKeyword", "<end_fl", kTagComment, 1, 7, kEndOfInput},
    TagCase{"EndOfInputAfterBracket", "  <", kTagComment, 3, 3, kEndOfInput},
    TagCase{"NoInput", "", -1, -1, 0, kEndOfInput},
    TagCase{"OnlyBlanks", "     ", -1, -1, 5, kEndOfInput},
    TagCase{"BlanksAcrossReads", "           <para>\n", kTagPara, 12, 16, kRunning},
    TagCase{"SecondLineNotLookedAt", "text\n<T>\n", -1, -1, -1, kRunning},
};

INSTANTIATE_TEST_SUITE_P(Cases, MatchTag,
                         testing::Combine(testing::ValuesIn(kTagCases), testing::ValuesIn(awtest::kReadSizes)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    awtest::readSizeName(std::get<1>(info.param));
                         });

TEST(MatchTag, EveryKeywordGivesItsOwnRow) {
    struct Row {
        const char *keyword;
        Tag tag;
    };
    // The rows stand in the order of the Tag values, because the loop compares each value with its
    // index here.
    static constexpr Row kRows[] = {
        {"##", kTagComment},
        {"*BEGIN", kTagBegin},
        {"*START", kTagStart},
        {"Applix", kTagApplix},
        {"asc", kTagAsc},
        {"Globals", kTagGlobals},
        {"start_styles", kTagStartStyles},
        {"style", kTagStyle},
        {"series", kTagSeries},
        {"staq_glossary", kTagStaqGlossary},
        {"S_G", kTagSG},
        {"end_glossary", kTagEndGlossary},
        {"E_G", kTagEG},
        {"text", kTagText},
        {"T", kTagT},
        {"para", kTagPara},
        {"P", kTagP},
        {"start_field", kTagStartField},
        {"S_F", kTagSF},
        {"field_value", kTagFieldValue},
        {"FV", kTagFV},
        {"end_field", kTagEndField},
        {"E_F", kTagEF},
        {"color", kTagColor},
        {"end_styles", kTagEndStyles},
        {"start_flow", kTagStartFlow},
        {"WP400", kTagWP400},
        {"section", kTagSection},
        {"end_flow", kTagEndFlow},
        {"start_vars", kTagStartVars},
        {"V", kTagV},
        {"end_vars", kTagEndVars},
        {"end_documents", kTagEndDocuments},
        {"*END", kTagEnd},
        {"page_break", kTagPageBreak},
        {"column_break", kTagColumnBreak},
        {"start_hdrftr", kTagStartHdrFtr},
        {"end_hdrftr", kTagEndHdrFtr},
        {"start_eval_value", kTagStartEvalValue},
        {"end_eval_value", kTagEndEvalValue},
        {"picture", kTagPicture},
        {"start_footnote", kTagStartFootnote},
        {"end_footnote", kTagEndFootnote},
        {"RS", kTagRS},
        {"CE", kTagCE},
    };
    // A tag added to the enum without a row here stops the build.
    static_assert(std::size(kRows) == kTagCount);
    for (size_t i = 0; i < std::size(kRows); ++i) {
        EXPECT_EQ(kRows[i].tag, static_cast<int32_t>(i)) << kRows[i].keyword;
        // The bracket is put before the star keywords too, so "<*BEGIN x>" has to give the same
        // row as a bare "*BEGIN".
        StringStream s(std::string("<") + kRows[i].keyword + " x>\n");
        ScanContext ctx(s);
        int32_t out = 0;
        EXPECT_EQ(matchTag(ctx, &out), kRows[i].tag) << kRows[i].keyword;
    }
}

// The tag is matched where it stands: nothing moves unless a refill has
// to, and readPos stays before the blanks.
TEST(MatchTag, LeavesTheTagWhereItStandsAndReadPosBeforeIt) {
    StringStream s("<P>\n  <T \"x\">\n");
    ScanContext ctx(s);
    int32_t out = 0;
    ASSERT_EQ(matchTag(ctx, &out), kTagP);
    // skipLine starts at the position it is given and returns the start of the next line. For the
    // first line that is 4, one past the line feed at 3.
    ctx->readPos = out;
    int32_t next = skipLine(ctx, ctx->readPos);
    ASSERT_EQ(next, 4);
    ctx->readPos = next;

    ASSERT_EQ(matchTag(ctx, &out), kTagT);
    EXPECT_EQ(ctx->readPos, 4);
    // The blanks are at 4 and 5 and the bracket at 6, so the keyword is the single character at 7
    // and ends at 8.
    EXPECT_EQ(ctx->valuePos, 7);
    EXPECT_EQ(out, 8);
    EXPECT_EQ(std::string(ctx->inputWindow + 4, 4), "  <T");
}

TEST(MatchTag, ReadFailureBeforeTheTagGivesMinusOne) {
    StringStream s("<P>\n<T>\n");
    // The stream hands out just the first line, "<P>\n", and fails from then on. The first match
    // needs no more than that; the second starts at offset 4 and has to read.
    s.failAt = 4;
    ScanContext ctx(s);
    int32_t out = 0;
    ASSERT_EQ(matchTag(ctx, &out), kTagP);
    ctx->readPos = 4;
    EXPECT_EQ(matchTag(ctx, &out), -1);
    EXPECT_EQ(ctx->reading.parseState, kReadFailed);
}

TEST(MatchTag, ReadFailureInsideTheKeywordGivesZeroAtDataEnd) {
    StringStream s("<start_styles>\n", 3);
    // The reads give "<st" and then "ar" before the failure, so the keyword has begun but its end
    // is never seen. As at the end of input, the result is row 0 and the caller has to look at the
    // parse state.
    s.failAt = 5;
    ScanContext ctx(s);
    int32_t out = 0;
    EXPECT_EQ(matchTag(ctx, &out), kTagComment);
    EXPECT_EQ(out, ctx->dataEnd);
    EXPECT_EQ(ctx->reading.parseState, kReadFailed);
}

TEST(MatchTag, AKeywordThatFillsTheWindowIsNoKeyword) {
    std::string text = "<" + std::string(5000, 'k') + ">\n<P>\n";
    StringStream s(text);
    ScanContext ctx(s);
    int32_t out = 0;
    EXPECT_EQ(matchTag(ctx, &out), -1);
    // A keyword too long for the window is an ordinary line without a tag, not an error, so the
    // scan may go on with the next line.
    EXPECT_EQ(ctx->reading.parseState, kRunning);
    // The line can still be passed over.
    int32_t next = skipLine(ctx, ctx->readPos);
    // Has to stop the test, since kNoPosition must not be stored as readPos.
    ASSERT_NE(next, kNoPosition);
    ctx->readPos = next;
    EXPECT_EQ(matchTag(ctx, &out), kTagP);
}

TEST(MatchTag, BlanksLongerThanTheWindowBeforeATag) {
    std::string text = std::string(6000, ' ') + "<para>\n";
    StringStream s(text);
    ScanContext ctx(s);
    int32_t out = 0;
    EXPECT_EQ(matchTag(ctx, &out), kTagPara);
    EXPECT_EQ(ctx->reading.parseState, kRunning);
    // The bracket is at 6000 and "para" fills 6001 to 6004. The window cannot hold the whole run
    // of blanks, so here readPos cannot stay at their start as it does with short runs.
    EXPECT_EQ(offsetOf(ctx, s, out), 6005);
}

} // namespace
