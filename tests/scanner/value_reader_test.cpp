// The attribute value reader: terminators, quoting, escapes, the closing
// quote before ">", the length limit and the refills it makes.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <tuple>

#include "scanner/tags.h"
#include "scanner/value_reader.h"
#include "string_stream.h"

using namespace aw;
using awtest::offsetOf;
using awtest::ScanContext;
using awtest::StringStream;

namespace {

// Checks readValue, which collects characters from valuePos up to a terminator, copies them to a
// destination and leaves readPos and valuePos on the character that ended the value. Three tables
// cover quoting, escapes and the end of a tag, each with whole and short reads through one shared
// test body. The single tests after them cover the length limit, the refills and values that
// outgrow the window. Destinations are often preset with a marker text, because a value that is
// empty or too long leaves the destination as it was while the result is still Ok.
constexpr const char *kUntouched = "untouched";

struct ValueCase {
    const char *name;
    std::string text;
    int32_t startAt; // document offset of the value's first character
    char terminator;
    bool keepGreater;
    ReadResult result;
    const char *value; // what the destination holds afterwards
    int32_t stopAt;    // document offset of readPos and valuePos; -1: not checked
};

// GoogleTest finds this through the argument's namespace and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const ValueCase &c, std::ostream *os) { *os << c.name; }

class ReadValue : public testing::TestWithParam<std::tuple<ValueCase, int32_t>> {};

// GoogleTest allows only letters, digits and underscores in these names and needs them unique
// within one instantiation, so a case name may not occur twice in the same table.
std::string caseName(const testing::TestParamInfo<std::tuple<ValueCase, int32_t>> &info) {
    return std::string(std::get<0>(info.param).name) + "_" + awtest::readSizeName(std::get<1>(info.param));
}

TEST_P(ReadValue, DeliversTheValueAndStopsOnItsEnd) {
    const auto &[c, perRead] = GetParam();
    StringStream s(c.text, perRead);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    // The first refill of an empty window puts document offset 0 at window position 0, so startAt
    // can be used directly as a position. After a later refill that no longer holds, hence
    // offsetOf in the checks below.
    ctx->readPos = ctx->valuePos = c.startAt;
    char value[kValueCapacity];
    // With the marker in place, a value that was not delivered can be told from an empty string
    // that was.
    std::strcpy(value, kUntouched);
    EXPECT_EQ(readValue(ctx, value, c.terminator, c.keepGreater), c.result);
    EXPECT_STREQ(value, c.value);
    if (c.stopAt >= 0) {
        EXPECT_EQ(offsetOf(ctx, s, ctx->readPos), c.stopAt);
        EXPECT_EQ(ctx->valuePos, ctx->readPos);
    }
}

// A blank inside quotes does not end the value, but ">" does, quoted or not, unless keepGreater is
// set. Even then a ">" as the very first character ends the still empty value. When the input runs
// out, the characters collected so far are delivered together with EndOfInput.
const ValueCase kQuotingCases[] = {
    ValueCase{"BlankEndsAnAttribute", "size:12 bold>\n", 0, ' ', false, ReadResult::Ok, "size:12", 7},
    ValueCase{"QuotedBlanksStayInside", "face:\"Times New Roman\" size:12>\n", 0, ' ', false, ReadResult::Ok,
              "face:\"Times New Roman\"", 22},
    ValueCase{"QuoteTerminatorEndsAString", "a b c\" rest>\n", 0, '"', false, ReadResult::Ok, "a b c", 5},
    ValueCase{"GreaterEndsEvenInsideQuotes", "\"a>b\" c\n", 0, ' ', false, ReadResult::Ok, "\"a", 2},
    ValueCase{"KeepGreaterCollectsIt", "a>b c\n", 0, ' ', true, ReadResult::Ok, "a>b", 3},
    ValueCase{"KeepGreaterEndsAnEmptyValue", ">abc d\n", 0, ' ', true, ReadResult::Ok, kUntouched, 0},
    ValueCase{"EmptyValueDeliversNothing", " x>\n", 0, ' ', false, ReadResult::Ok, kUntouched, 0},
    ValueCase{"GreaterRightAway", ">\n", 0, ' ', false, ReadResult::Ok, kUntouched, 0},
    ValueCase{"InputEndsInsideQuotes", "\"ab c", 0, ' ', false, ReadResult::EndOfInput, "\"ab c", -1},
};

INSTANTIATE_TEST_SUITE_P(Quoting, ReadValue,
                         testing::Combine(testing::ValuesIn(kQuotingCases), testing::ValuesIn(awtest::kReadSizes)),
                         caseName);

// A backslash before a line break drops the break and one more character, whatever that is: in
// "abc\\\rXdef" the X is lost. Before a quote it yields a plain quote that neither opens a quoted
// stretch nor ends the value. Any other backslash is dropped and the next character is read
// afresh, so two backslashes do not give one: in a\\"b" the second one escapes the quote, and the
// value is a"b.
const ValueCase kEscapeCases[] = {
    ValueCase{"BackslashQuoteGivesAQuote", "say \\\"hi\\\" now\" x>\n", 0, '"', false, ReadResult::Ok, "say \"hi\" now",
              14},
    ValueCase{"BackslashQuoteInABlankValue", "a:\\\"q b>\n", 0, ' ', false, ReadResult::Ok, "a:\"q", 5},
    ValueCase{"LineFeedJoinsDroppingOneCharacter", "abc\\\n def\" x\n", 0, '"', false, ReadResult::Ok, "abcdef", 9},
    ValueCase{"CarriageReturnLineFeedJoins", "abc\\\r\n def\"\n", 0, '"', false, ReadResult::Ok, "abcdef", 10},
    ValueCase{"LoneCarriageReturnJoins", "abc\\\rXdef\"\n", 0, '"', false, ReadResult::Ok, "abcdef", 9},
    ValueCase{"OtherBackslashIsDropped", "a\\b\"\n", 0, '"', false, ReadResult::Ok, "ab", 3},
    ValueCase{"SecondBackslashStartsAnEscape", "a\\\\\"b\"\n", 0, '"', false, ReadResult::Ok, "a\"b", 5},
    ValueCase{"BackslashDoesNotProtectTheTerminator", "a\\ b>\n", 0, ' ', false, ReadResult::Ok, "a", 2},
    ValueCase{"BackslashAtTheEndOfInput", "\"ab c\\", 0, ' ', false, ReadResult::EndOfInput, "\"ab c", -1},
};

INSTANTIATE_TEST_SUITE_P(Escapes, ReadValue,
                         testing::Combine(testing::ValuesIn(kEscapeCases), testing::ValuesIn(awtest::kReadSizes)),
                         caseName);

// A closing quote directly before ">" ends the value: it is not delivered, and the positions stop
// on the quote, not on the ">". In <T "a b"> the value starts at 3 with its opening quote, which
// is kept, and stops at 7. With a blank behind the closing quote, as in the face attribute above,
// both quotes are kept.
const ValueCase kBeforeTheEndCases[] = {
    // <start_hdrftr "Header 1">: read from after the opening quote.
    ValueCase{"QuotedNameLosesItsClosingQuote", "<start_hdrftr \"Header 1\">\n", 15, '>', false, ReadResult::Ok,
              "Header 1", 23},
    ValueCase{"DigitBeforeTheEndIsKept", "<P size:12>\n", 3, ' ', false, ReadResult::Ok, "size:12", 10},
    ValueCase{"WordBeforeTheEndKeepsItsLastLetter", "<P bold>\n", 3, ' ', false, ReadResult::Ok, "bold", 7},
    ValueCase{"BlankBeforeTheEndKeepsAll", "<x a >\n", 3, '>', false, ReadResult::Ok, "a ", 5},
    ValueCase{"QuotedBlankValueBeforeTheEnd", "<T \"a b\">\n", 3, ' ', false, ReadResult::Ok, "\"a b", 7},
};

INSTANTIATE_TEST_SUITE_P(BeforeTheTagsEnd, ReadValue,
                         testing::Combine(testing::ValuesIn(kBeforeTheEndCases), testing::ValuesIn(awtest::kReadSizes)),
                         caseName);

TEST(ReadValue, WithoutDestinationReadsPastTheValue) {
    StringStream s("skip:this next>\n");
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(readValue(ctx, nullptr, ' ', false), ReadResult::Ok);
    EXPECT_EQ(ctx->readPos, 9);
}

TEST(ReadValue, DeliversAtMost255Characters) {
    for (int length : {254, 255, 256, 300}) {
        SCOPED_TRACE(length);
        std::string longValue(static_cast<size_t>(length), 'v');
        StringStream s(longValue + " next>\n");
        ScanContext ctx(s);
        ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
        char value[kValueCapacity];
        std::strcpy(value, kUntouched);
        EXPECT_EQ(readValue(ctx, value, ' ', false), ReadResult::Ok);
        EXPECT_EQ(ctx->readPos, length); // on the blank after the value
        EXPECT_EQ(ctx->valuePos, length);
        // A value over the limit is not cut to 255 characters but withheld entirely. The result is
        // still Ok and the positions still move past it.
        if (length <= 255) {
            EXPECT_EQ(std::string(value), longValue);
        } else {
            EXPECT_STREQ(value, kUntouched);
        }
    }
}

TEST(ReadValue, RefillsFirstWhenTheValuesEndIsNotInTheWindow) {
    // A string that goes on over the line's end: the window holds only the
    // first line, so the reader refills from the value's start before it reads.
    std::string text = "<T \"hello\nworld\">\n";
    StringStream s(text, 3);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    // Reads of three bytes have fetched 12 by now, yet the window's data stops after the line
    // feed, at 10.
    ASSERT_EQ(awtest::pending(ctx), "<T \"hello\n");
    ctx->readPos = ctx->valuePos = 4;
    char value[kValueCapacity] = {};
    EXPECT_EQ(readValue(ctx, value, '"', false), ReadResult::Ok);
    EXPECT_STREQ(value, "hello\nworld");
    EXPECT_EQ(std::string(ctx->inputWindow, 5), "hello"); // the value now starts the window
    EXPECT_EQ(offsetOf(ctx, s, ctx->readPos), 15);
}

TEST(ReadValue, EarlyRefillAtTheEndOfInputDeliversNothing) {
    StringStream s("<T \"hello");
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ctx->readPos = ctx->valuePos = 4;
    char value[kValueCapacity];
    std::strcpy(value, kUntouched);
    // No quote lies between the value and the end of the data, so the refill comes before anything
    // is collected, and there is nothing to deliver. The next test differs in that its terminator
    // does occur in the window.
    EXPECT_EQ(readValue(ctx, value, '"', false), ReadResult::EndOfInput);
    EXPECT_STREQ(value, kUntouched);
    EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
}

TEST(ReadValue, WhatWasCollectedBeforeTheInputEndedIsDelivered) {
    // A quoted stretch runs into the end of the input; the refill that finds
    // the end has moved the value to the window start.
    std::string text = "<T \"abcdefghij klmnop";
    StringStream s(text);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ctx->readPos = ctx->valuePos = 3; // the blank inside the quotes spares the early refill
    char value[kValueCapacity] = {};
    EXPECT_EQ(readValue(ctx, value, ' ', false), ReadResult::EndOfInput);
    EXPECT_STREQ(value, "\"abcdefghij klmnop");
    EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
}

TEST(ReadValue, ReadsTheWordsOfAStartLineOneByOne) {
    for (int32_t perRead : {INT32_MAX, 1}) {
        SCOPED_TRACE(perRead);
        StringStream s("*BEGIN WORDS VERSION=430\n<start_styles>\n", perRead);
        ScanContext ctx(s);
        int32_t out = 0;
        ASSERT_EQ(matchTag(ctx, &out), kTagBegin);
        // readPos moves to the keyword's end, but the first word read is still "*BEGIN", because
        // reading starts at valuePos, which matchTag left on the star.
        ctx->readPos = out;
        // A line feed does not end a value. With no blank after the version, the third word runs
        // on into the next line up to its ">".
        const char *expected[] = {"*BEGIN", "WORDS", "VERSION=430\n<start_styles"};
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                // valuePos stands on the blank that ended the last word. Without this step the
                // next call would stop there at once with an empty value.
                ctx->valuePos += 1;
            }
            char word[kValueCapacity] = {};
            ASSERT_EQ(readValue(ctx, word, ' ', false), ReadResult::Ok);
            EXPECT_STREQ(word, expected[i]);
        }
    }
}

TEST(ReadValue, AValueLongerThanTheWindowIsReadPastAndNotDelivered) {
    std::string text = "<T \"" + std::string(5000, 's') + "\" next>\n";
    StringStream s(text);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ctx->readPos = ctx->valuePos = 4;
    char value[kValueCapacity];
    std::strcpy(value, kUntouched);
    EXPECT_EQ(readValue(ctx, value, '"', false), ReadResult::Ok);
    EXPECT_STREQ(value, kUntouched);
    // The value starts at 4 and is 5000 characters long, so its closing quote is at 5004, beyond
    // any position in the window.
    EXPECT_EQ(offsetOf(ctx, s, ctx->readPos), 5004);
    EXPECT_EQ(ctx->reading.parseState, kRunning);
}

TEST(ReadValue, KeepingGreaterSignsHoldsAlsoPastTheWindowsEnd) {
    // With the keep-">" flag a ">" ends only an empty value; a value that
    // outgrew the window has collected plenty before the one at its 4097th byte.
    std::string text = std::string(kInputWindowSize, 'g') + ">b c>\n";
    StringStream s(text);
    ScanContext ctx(s);
    char value[kValueCapacity];
    std::strcpy(value, kUntouched);
    // The window is still empty here, so readValue has to make the first refill as well.
    EXPECT_EQ(readValue(ctx, value, ' ', true), ReadResult::Ok);
    EXPECT_STREQ(value, kUntouched);
    // The ">" is at offset 4096, the b behind it at 4097 and the ending blank at 4098. Taking the
    // value for empty after a refill would stop two characters early.
    EXPECT_EQ(offsetOf(ctx, s, ctx->readPos), kInputWindowSize + 2);
}

TEST(ReadValue, AValueBehindALongHeldReadPosKeepsItsStart) {
    // readPos held 4081 bytes behind the value: the window cannot hold both,
    // and the bytes before the value are the ones to give up.
    std::string text = std::string(4080, 'h') + " value:part\n" + "twelve_letters>\n";
    StringStream s(text);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ctx->readPos = 0;
    ctx->valuePos = 4081;
    char value[kValueCapacity] = {};
    // The line in the window has no blank after the value's start, so a refill is needed. Holding
    // everything from readPos 0 to the ">" at 4106 would take 4107 bytes, while from the value's
    // start it is only 26.
    EXPECT_EQ(readValue(ctx, value, ' ', false), ReadResult::Ok);
    EXPECT_STREQ(value, "value:part\ntwelve_letters");
    EXPECT_EQ(offsetOf(ctx, s, ctx->readPos), 4080 + 12 + 14); // on the ">"
}

} // namespace
