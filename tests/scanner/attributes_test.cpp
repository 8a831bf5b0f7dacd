// The attribute walk shared by every tag, the integer reader and the
// fixed-field copy.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "scanner/attributes.h"
#include "string_stream.h"

using namespace aw;
using awtest::offsetOf;
using awtest::ScanContext;
using awtest::StringStream;

namespace {

// ---- Integers ------------------------------------------------------------------

struct IntegerCase {
    const char *name;
    std::string_view text;
    IntegerSyntax syntax;
    int32_t value;
    // Index of the first digit, past blanks and sign; equal to end when there are no digits, as in
    // "-", where both are 1.
    size_t digitsAt;
    size_t end;
    // Set when the magnitude passes INT32_MAX, even if the value itself fits: "-2147483648" comes
    // out exact and still sets it.
    bool exceeds;
};

void PrintTo(const IntegerCase &c, std::ostream *os) { *os << c.name; }

class ParseInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(ParseInteger, ReadsTheLeadingNumber) {
    const IntegerCase &c = GetParam();
    const std::string terminated(c.text); // the form without a length stops at the NUL
    for (ParsedInteger n : {parseInteger(c.text, c.syntax), parseInteger(terminated.c_str(), c.syntax)}) {
        EXPECT_EQ(n.value, c.value);
        EXPECT_EQ(n.digitsAt, c.digitsAt);
        EXPECT_EQ(n.end, c.end);
        EXPECT_EQ(n.hasDigits(), c.end > c.digitsAt);
        EXPECT_EQ(n.exceedsInt32, c.exceeds);
    }
}

// The view covers "123" of "12345", so a reader that looked for a NUL or a non-digit past the
// length would return 12345 and end 5.
TEST(ParseInteger, AViewEndsTheDigitsWhereItEnds) {
    // A window stretch is no NUL-terminated text: the digits after it are not its own.
    ParsedInteger n = parseInteger(std::string_view("12345").substr(0, 3));
    EXPECT_EQ(n.value, 123);
    EXPECT_EQ(n.end, 3u);
}

constexpr IntegerSyntax kPlain{};
constexpr IntegerSyntax kBlanks{.leadingBlanks = true};
constexpr IntegerSyntax kMinusOnly{.plusSign = false};

// Values wrap modulo 2 to the 32: 4294967299 is 4294967296 + 3 and gives 3, while the 21 digits of
// 10 to the 20 leave 1661992960, negated for the minus sign. The digits keep being consumed after
// the overflow, so end still lies past the last one, here at 22. When no number is found, end
// marks how far blanks and sign took the reader: 1 for a lone "-", 0 for " 3" without
// leadingBlanks.
const IntegerCase kIntegerCases[] = {
    {"Digits", "12", kPlain, 12, 0, 2, false},
    {"StopsAtTheFirstNonDigit", "-7:x", kPlain, -7, 1, 2, false},
    {"PlusSign", "+5", kPlain, 5, 1, 2, false},
    {"PlusIsNoSignWhereOnlyMinusIs", "+5", kMinusOnly, 0, 0, 0, false},
    {"SignWithoutDigits", "-", kPlain, 0, 1, 1, false},
    {"Empty", "", kPlain, 0, 0, 0, false},
    {"LeadingBlanksAndTabs", " \t -3", kBlanks, -3, 4, 5, false},
    {"BlanksAreNotPassedOverUnlessAsked", " 3", kPlain, 0, 0, 0, false},
    {"LargestInt32", "2147483647", kPlain, INT32_MAX, 0, 10, false},
    {"OneBeyondWraps", "2147483648", kPlain, INT32_MIN, 0, 10, true},
    {"SmallestInt32", "-2147483648", kPlain, INT32_MIN, 1, 11, true},
    {"BeyondTwoToThe32WrapsModulo", "4294967299", kPlain, 3, 0, 10, true},
    {"ManyDigitsStillWrap", "-100000000000000000000", kPlain,
     static_cast<int32_t>(0u - static_cast<uint32_t>(1661992960u)), 1, 22, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseInteger, testing::ValuesIn(kIntegerCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Fixed fields ----------------------------------------------------------------

TEST(CopyField, CutsToTheRoomAndZeroesTheRest) {
    struct Case {
        std::string_view text;
        const char expected[6];
    };
    // Six bytes hold five characters and the closing zero: "abcde" just fits, "abcdefgh" loses its
    // last three, and the empty text clears the whole field.
    const Case cases[] = {
        {"abc", {'a', 'b', 'c', 0, 0, 0}},
        {"abcde", {'a', 'b', 'c', 'd', 'e', 0}},
        {"abcdefgh", {'a', 'b', 'c', 'd', 'e', 0}},
        {"", {0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        char field[6];
        std::memset(field, 'z', sizeof field); // what an earlier, longer text left
        copyField(field, c.text);
        // Uses memcmp because a string comparison would stop at the first zero and miss a leftover
        // 'z' behind it.
        EXPECT_EQ(std::memcmp(field, c.expected, sizeof field), 0);
    }
}

// ---- The attribute walk -------------------------------------------------------------

struct WalkCase {
    const char *name;
    std::string text; // the tag's attributes, from the first one's position on
    AttributeOptions options;
    std::vector<std::string> values; // the texts delivered, in order
    AttributeEnd end;
    int32_t stopAt; // document offset of position(); -1 for kNoPosition
};

void PrintTo(const WalkCase &c, std::ostream *os) { *os << c.name; }

class AttributeWalk : public testing::TestWithParam<std::tuple<WalkCase, int32_t>> {};

// Adds the read size to the case name, since the cross product uses a case name once per size and
// duplicate test names are refused.
std::string walkName(const testing::TestParamInfo<std::tuple<WalkCase, int32_t>> &info) {
    return std::string(std::get<0>(info.param).name) + "_" + awtest::readSizeName(std::get<1>(info.param));
}

// Fills the window, walks the attributes from position 0 until next() returns null, then compares
// the texts and the place and reason of the stop.
TEST_P(AttributeWalk, DeliversEachValueAndStopsAtTheTagsEnd) {
    const auto &[c, perRead] = GetParam();
    StringStream s(c.text, perRead);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    AttributeReader reader(ctx, 0, kCellKeywords, c.options);
    std::vector<std::string> values;
    while (const Attribute *a = reader.next()) {
        values.emplace_back(a->text);
        // The cases deliver two values at most, so a hundred means the walk repeats itself; the
        // assertion turns an endless loop into a failure.
        ASSERT_LT(values.size(), 100u) << "the walk does not end";
    }
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(reader.end(), c.end);
    if (c.stopAt < 0) {
        EXPECT_EQ(reader.position(), kNoPosition);
    } else {
        // position() counts within the window, whose contents depend on the refills so far, so it
        // is turned into a document offset before comparing.
        EXPECT_EQ(offsetOf(ctx, s, reader.position()), c.stopAt);
    }
    EXPECT_EQ(reader.next(), nullptr); // an ended walk stays ended
    EXPECT_TRUE(ctx.intact());
}

// As the cases below show, by default a line feed is part of a value, a value cut by the end of
// input is delivered and a ">" ends the value.
constexpr AttributeOptions kDefault{};
constexpr AttributeOptions kLineEnds{.lineEndsTag = true};
constexpr AttributeOptions kDropCut{.deliverCutValue = false};
constexpr AttributeOptions kKeepGreater{.greaterInValue = true};

// Too long for the fixed text field: the walk delivers an empty text in its place and still goes
// on to the next attribute.
const std::string kLongValue(300, 'v');

// Delivered texts drop escape backslashes, and the closing quote when ">" follows it at once:
// face:"Arial" gives face:"Arial, with the stop at 12. With lineEndsTag a line feed right after a
// value cuts the value, yet the walk stops at the ">" at 7; after blanks it stops on the line feed
// itself, at 5. With greaterInValue a ">" closes the tag when only blanks follow it up to the line
// end: in "size:2 x>y>" the one at 8 is kept and the one at 10 ends the walk.
const WalkCase kWalkCases[] = {
    {"BlankSeparates", "size:12 bold>\n", kDefault, {"size:12", "bold"}, AttributeEnd::TagEnd, 12},
    {"RunsOfBlanksBetweenAndBeforeTheEnd", "a:1    b:2   >\n", kDefault, {"a:1", "b:2"}, AttributeEnd::TagEnd, 13},
    {"NoAttributes", "   >\n", kDefault, {}, AttributeEnd::TagEnd, 3},
    {"QuotesKeepBlanks",
     "face:\"Times New Roman\" size:10>\n",
     kDefault,
     {"face:\"Times New Roman\"", "size:10"},
     AttributeEnd::TagEnd,
     30},
    {"QuotedValueRightBeforeTheEnd", "face:\"Arial\">\n", kDefault, {"face:\"Arial"}, AttributeEnd::TagEnd, 12},
    {"EscapedQuoteDoesNotCloseTheQuotes",
     "t:\"a\\\" b\" x:1>\n",
     kDefault,
     {"t:\"a\" b\"", "x:1"},
     AttributeEnd::TagEnd,
     13},
    {"InputEndsBetweenAttributes", "a:1   ", kDefault, {"a:1"}, AttributeEnd::InputEnded, -1},
    // A value whose end is not in sight is read only after a refill, which
    // finds the end of the input first: nothing of it is collected.
    {"InputEndsBeforeAValueIsCollected", "a:1 b:2", kDefault, {"a:1", ""}, AttributeEnd::InputEndedInValue, -1},
    {"InputEndsInAValueThatIsDelivered",
     "a:1 b:\"x y",
     kDefault,
     {"a:1", "b:\"x y"},
     AttributeEnd::InputEndedInValue,
     -1},
    {"InputEndsInAValueThatIsDropped", "a:1 b:\"x y", kDropCut, {"a:1"}, AttributeEnd::InputEndedInValue, -1},
    {"LineFeedInsideAValueEndsTheTag", "a:1\nb:2>\n", kLineEnds, {"a:1"}, AttributeEnd::TagEnd, 7},
    {"LineFeedIsPartOfAValueOtherwise", "a:1\nb:2>\n", kDefault, {"a:1\nb:2"}, AttributeEnd::TagEnd, 7},
    {"LineFeedAfterBlanksEndsTheTag", "a:1  \nb:2>\n", kLineEnds, {"a:1"}, AttributeEnd::TagEnd, 5},
    {"GreaterInsideAValueIsKept", "lt:1:a>b size:2>\n", kKeepGreater, {"lt:1:a>b", "size:2"}, AttributeEnd::TagEnd, 15},
    {"GreaterInsideAValueEndsItOtherwise", "lt:1:a>b size:2>\n", kDefault, {"lt:1:a"}, AttributeEnd::TagEnd, 6},
    {"GreaterAtTheLineEndEndsAKeptValue", "size:2 x>y>  \n", kKeepGreater, {"size:2", "x>y"}, AttributeEnd::TagEnd, 10},
    {"ValueLongerThanAFieldIsEmpty", kLongValue + " b:1>\n", kDefault, {"", "b:1"}, AttributeEnd::TagEnd, 304},
};

INSTANTIATE_TEST_SUITE_P(Cases, AttributeWalk,
                         testing::Combine(testing::ValuesIn(kWalkCases), testing::ValuesIn(awtest::kReadSizes)),
                         walkName);

TEST(AttributeWalk, TakesEachValueApartAndLooksItUp) {
    StringStream s("width:1440 lb:2:1:\"x\" nonsense:-3>\n");
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    AttributeReader reader(ctx, 0, kCellKeywords);
    const Attribute *a = reader.next();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->code, kCellWidth);
    EXPECT_EQ(a->parts.number, 1440);
    a = reader.next();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->code, kCellLb);
    EXPECT_STREQ(a->parts.text1, "1");
    EXPECT_STREQ(a->parts.text2, "x");
    a = reader.next();
    ASSERT_NE(a, nullptr);
    // -1 marks a name the table does not hold; the value is split all the same, so -3 still
    // arrives.
    EXPECT_EQ(a->code, -1);
    EXPECT_EQ(a->parts.number, -3);
    EXPECT_EQ(reader.next(), nullptr);
}

TEST(AttributeWalk, ValuesAcrossTheWindowsEndOfALongLine) {
    // A tag line longer than the window: values straddle its refills and
    // none is lost or read twice.
    std::string text;
    // Ten items of 5 bytes, ninety of 6 and eight hundred of 7, with ">" and the line feed, make
    // 6192 bytes.
    constexpr int32_t kCount = 900;
    for (int32_t i = 0; i < kCount; ++i) {
        text += "lm:" + std::to_string(i) + " ";
    }
    text += ">\n";
    ASSERT_GT(text.size(), static_cast<size_t>(kInputWindowSize));
    for (int32_t perRead : awtest::kReadSizes) {
        SCOPED_TRACE(awtest::readSizeName(perRead));
        StringStream s(text, perRead);
        ScanContext ctx(s);
        ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
        AttributeReader reader(ctx, 0, kCellKeywords);
        int32_t expected = 0;
        while (const Attribute *a = reader.next()) {
            ASSERT_EQ(a->code, kCellLm);
            // The numbers count up, so a lost item shows as a jump and one read twice as a repeat.
            ASSERT_EQ(a->parts.number, expected);
            ++expected;
        }
        EXPECT_EQ(expected, kCount);
        EXPECT_EQ(reader.end(), AttributeEnd::TagEnd);
        EXPECT_EQ(offsetOf(ctx, s, reader.position()), static_cast<int32_t>(text.size()) - 2);
    }
}

TEST(AttributeWalk, GoesOnWhereTheCallerResumesIt) {
    // A caller that reads a quoted name after an attribute itself.
    StringStream s("footnote \"n 1\" size:3>\n");
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    AttributeReader reader(ctx, 0, kFieldKeywords);
    const Attribute *a = reader.next();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->code, kFieldFootnote);
    // The word footnote takes offsets 0 to 7 and the quotes stand at 9 and 13, so 14 is the blank
    // before size:3. Without the move the walk would go on into the quoted name.
    reader.resumeAt(14); // past the name's closing quote
    a = reader.next();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->text, "size:3");
    EXPECT_EQ(reader.next(), nullptr);
}

} // namespace
