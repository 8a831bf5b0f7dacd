// The string of a text tag: escapes, continuations, caret forms and tabs
// become TextRun, ParagraphEnd and Tab records, assembled in the scratch.
#include <gtest/gtest.h>

#include "body/text_runs.h"
#include "reader_harness.h"

namespace {

using harness::Reader;
using Records = std::vector<std::string>;

// Translates the first tag of the document; the document's first tag must
// be a text tag.
Records translateFirst(Reader &r, aw::TagResult expectedResult = aw::TagResult::Handled) {
    EXPECT_EQ(r.matchNextTag(), aw::kTagT);
    EXPECT_EQ(aw::translateTextRun(r.ctx), expectedResult);
    EXPECT_EQ(r.ctx->outUsed, static_cast<int32_t>(r.written()));
    return r.records();
}

struct StringCase {
    const char *name;
    std::string markup; // between the string's quotes
    Records records;
};

class StringTable : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringTable, GivesTheseRecords) {
    const StringCase &c = GetParam();
    Reader r("<T \"" + c.markup + "\">\n<P>\n");
    EXPECT_EQ(translateFirst(r), c.records);
    // The tag is consumed to its end: the paragraph tag comes next.
    EXPECT_EQ(r.matchNextTag(), aw::kTagP);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, StringTable,
    ::testing::Values(StringCase{"Ordinary", "Hello, world (1)!", {"T\"Hello, world (1)!\""}},
                      StringCase{"Empty", "", {}},
                      StringCase{"EscapedQuote", R"(a\"b)", {"T\"a\"", "T\"\\x22\"", "T\"b\""}},
                      StringCase{"EscapedBackslash", R"(a\\b)", {"T\"a\"", "T\"\\x5c\"", "T\"b\""}},
                      StringCase{"ParagraphEnd", R"(one\ntwo)", {"T\"one\"", "ParEnd", "T\"two\""}},
                      StringCase{"OtherEscapeDropsTheBackslash", R"(a\qb)", {"T\"a\"", "T\"qb\""}},
                      StringCase{"ContinuationDropsFirstCharacter", "one\\\n two", {"T\"one\"", "T\"two\""}},
                      StringCase{"ContinuationAfterCarriageReturn", "one\\\r\n two", {"T\"one\"", "T\"two\""}},
                      StringCase{"UnescapedLineFeedIsText", "a\nb", {"T\"a\\x0ab\""}},
                      StringCase{"CaretByte80", "^ia", {"T\"\\x80\""}},
                      StringCase{"CaretByteE9", "caf^oj", {"T\"caf\"", "T\"\\xe9\""}},
                      StringCase{"CaretByteFF", "^pp", {"T\"\\xff\""}}, StringCase{"CaretCaret", "^^", {"T\"^\""}},
                      StringCase{"CaretAOtherIsDropped", "x^aby", {"T\"x\"", "T\"y\""}},
                      StringCase{"EscapedCaretIsACaretForm", R"(\^ia)", {"T\"\\x80\""}},
                      StringCase{"CaretCutByTheClosingQuote", "ab^", {"T\"ab\""}},
                      StringCase{"CaretPairCutByTheClosingQuote", "ab^i", {"T\"ab\""}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextRuns, UnfinishedCaretFormStillEndsTheStringAtItsQuote) {
    // The quote that ends the string is not taken as a letter of the caret
    // form, so the tag's attribute and the next tag survive.
    Reader r("<T \"ab^i\" bold>\n<P>\n");
    EXPECT_EQ(translateFirst(r), (Records{"Attr(8001)", "T\"ab\"", "Attr(1)"}));
    EXPECT_EQ(r.matchNextTag(), aw::kTagP);
}

TEST(TextRuns, TabsCarryTheLeaderOfTheStopTheyMoveTo) {
    Reader r("<T \"a^ajb^ajc^aj\">\n");
    r.ctx->reading.paragraphTabs.leaders[1] = true; // only the second stop has a leader
    EXPECT_EQ(translateFirst(r), (Records{"T\"a\"", "Tab(0)", "T\"b\"", "Tab(1)", "T\"c\"", "Tab(0)"}));
    EXPECT_EQ(r.ctx->reading.tabIndex, 3);
}

TEST(TextRuns, TabsBeyondTheLastStopHaveNoLeader) {
    Reader r("<T \"^aj^aj^aj\">\n");
    r.ctx->reading.tabIndex = aw::kMaxTabStops - 1;
    r.ctx->reading.paragraphTabs.leaders[aw::kMaxTabStops - 1] = true;
    r.ctx->reading.tabsInForce.count = 7; // what lies just past the leaders must not be read as one
    EXPECT_EQ(translateFirst(r), (Records{"Tab(1)", "Tab(0)", "Tab(0)"}));
}

TEST(TextRuns, StringRecordsLeaveTheTagsOwnLineForTheNextTag) {
    // A string that holds ">" and a line feed before its real end.
    Reader r("<T \"a>\nb\" italic>\n<P>\n");
    EXPECT_EQ(translateFirst(r), (Records{"Attr(8002)", "T\"a>\\x0ab\"", "Attr(2)"}));
    EXPECT_EQ(r.matchNextTag(), aw::kTagP);
}

TEST(TextRuns, TagWithoutStringWritesNothing) {
    Reader r("<T bold>\n<P>\n");
    EXPECT_EQ(translateFirst(r), Records{});
    EXPECT_EQ(r.matchNextTag(), aw::kTagP);
}

struct ScratchCase {
    int32_t textLength;
    int32_t scratchSize;
};

class ScratchGrowth : public ::testing::TestWithParam<ScratchCase> {};

TEST_P(ScratchGrowth, GrowsInStepsOf500) {
    const ScratchCase &c = GetParam();
    std::string text(static_cast<size_t>(c.textLength), 'x');
    Reader r("<T \"" + text + "\">\n");
    Records records = translateFirst(r);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(harness::joinedText(records), text);
    EXPECT_EQ(r.ctx->textScratchSize, c.scratchSize);
}

// One TextRun of n characters is 9 + n bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, ScratchGrowth,
                         ::testing::Values(ScratchCase{2491, 2500}, ScratchCase{2492, 3000}, ScratchCase{2991, 3000},
                                           ScratchCase{2992, 3500}));

TEST(TextRuns, ScratchKeepsItsGrownSize) {
    Reader r("<T \"" + std::string(2600, 'x') + "\">\n<T \"short\">\n");
    translateFirst(r);
    r.newCall();
    EXPECT_EQ(translateFirst(r), Records{"T\"short\""});
    EXPECT_EQ(r.ctx->textScratchSize, 3000);
}

TEST(TextRuns, ScratchThatCannotGrowWritesNoneOfTheText) {
    Reader r("<T \"" + std::string(2600, 'x') + "\" bold>\n");
    r.allocator.refuseReallocations = 1;
    // The attribute's record comes first; the text and its close do not follow.
    EXPECT_EQ(translateFirst(r, aw::TagResult::Failed), Records{"Attr(8001)"});
    EXPECT_EQ(r.ctx->textScratchSize, 2500);
    EXPECT_FALSE(r.ctx->reading.textContinuation.active);
}

// "x\"" gives 20 bytes of records for 3 bytes of markup.
std::string escapedQuotes(size_t markupBytes) {
    std::string markup;
    while (markup.size() + 3 < markupBytes) {
        markup += "x\\\"";
    }
    return markup;
}

TEST(TextRuns, TextThatFitsIntoTheCallComesWholeBeyondTheThreshold) {
    // A window of it is far more than the threshold, far less than a call.
    std::string markup = escapedQuotes(4000);
    Reader r("<T \"" + markup + "\">\n<P>\n");
    Records first = translateFirst(r);
    EXPECT_FALSE(r.ctx->reading.textContinuation.active);
    EXPECT_EQ(r.written(), markup.size() / 3 * 20);
    EXPECT_EQ(first.size(), markup.size() / 3 * 2);
    EXPECT_EQ(r.matchNextTag(), aw::kTagP);
}

TEST(TextRuns, TextTooLongForOneCallStopsAfterTheRecordThatReachesTheCut) {
    std::string markup = escapedQuotes(40000);
    Reader r("<T \"" + markup + "\">\n<P>\n");
    Records first = translateFirst(r);
    EXPECT_TRUE(r.ctx->reading.textContinuation.active);
    EXPECT_GE(r.written(), static_cast<size_t>(aw::kTextCutAt));
    EXPECT_LT(r.written(), static_cast<size_t>(aw::kTextCutAt + 10));
    size_t total = first.size();
    int calls = 1;
    while (r.ctx->reading.textContinuation.active && calls < 100) {
        r.newCall();
        EXPECT_EQ(aw::continueTextRun(r.ctx), aw::TagResult::Handled);
        EXPECT_LT(r.written(), static_cast<size_t>(aw::kTextCutAt + 10));
        total += r.records().size();
        calls += 1;
    }
    EXPECT_EQ(calls, 5); // 266 660 bytes of records
    EXPECT_EQ(total, markup.size() / 3 * 2);
    EXPECT_EQ(r.matchNextTag(), aw::kTagP);
}

} // namespace
