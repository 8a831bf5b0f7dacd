// The attribute keyword tables with their binary search, the character
// classes and the attribute splitter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "scanner/keywords.h"

using namespace aw;

namespace {

// What a table is expected to hold at its edges: row count, first and last keyword. Adding or
// removing a row in a table means changing the matching entry here.
struct NamedTable {
    const char *name;
    const KeywordTable *table;
    int32_t rows;
    const char *firstRow;
    const char *lastRow;
};

const NamedTable kTables[] = {
    {"section", &kSectionKeywords, 29, "bindingmargin", "topmargin"},
    {"style", &kStyleKeywords, 87, "background", "ypostyperight"},
    {"globals", &kGlobalsKeywords, 7, "allowwidoworphan", "levelindent"},
    {"cell", &kCellKeywords, 24, "bb", "width"},
    {"field", &kFieldKeywords, 9, "apptype", "outdated"},
    {"picture", &kPictureKeywords, 11, "changedflag", "yscale"},
};

// Byte order with bytes taken as unsigned, a prefix before the longer name. So "no-underline"
// comes before "noframe", as '-' is 0x2d and 'f' is 0x66.
bool byteLess(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y) {
            return x < y;
        }
    }
    return a.size() < b.size();
}

// The binary search only works on sorted rows, so the order is checked along with the lookups. It
// is a strict order, which also rules out a keyword held twice.
TEST(KeywordTables, AreSortedAndFindEveryKeywordTheyHold) {
    for (const NamedTable &t : kTables) {
        SCOPED_TRACE(t.name);
        const KeywordTable &table = *t.table;
        ASSERT_EQ(table.count, t.rows);
        EXPECT_EQ(table.rows[0].keyword, t.firstRow);
        EXPECT_EQ(table.rows[table.count - 1].keyword, t.lastRow);
        for (int32_t i = 0; i < table.count; ++i) {
            if (i > 0) {
                EXPECT_TRUE(byteLess(table.rows[i - 1].keyword, table.rows[i].keyword)) << table.rows[i].keyword;
            }
            EXPECT_EQ(lookupKeyword(table, table.rows[i].keyword), &table.rows[i]) << table.rows[i].keyword;
            EXPECT_EQ(lookupCode(table, table.rows[i].keyword), table.rows[i].code) << table.rows[i].keyword;
        }
    }
}

TEST(KeywordTables, NamesOutsideTheTableGiveNone) {
    for (const NamedTable &t : kTables) {
        SCOPED_TRACE(t.name);
        std::string before(t.firstRow);
        // For "bindingmargin" this gives "bindingmargim"; appending to "topmargin" gives
        // "topmargina". Together they try both ends of the search range, where an off-by-one would
        // read outside the rows.
        before.back() = static_cast<char>(before.back() - 1); // sorts just before the first row
        std::string after = std::string(t.lastRow) + "a";     // just after the last row
        EXPECT_EQ(lookupKeyword(*t.table, before), nullptr) << before;
        EXPECT_EQ(lookupKeyword(*t.table, after), nullptr) << after;
        EXPECT_EQ(lookupKeyword(*t.table, ""), nullptr);
        EXPECT_EQ(lookupKeyword(*t.table, "\x7f\xff"), nullptr);
        std::string prefix(t.firstRow, std::strlen(t.firstRow) - 1);
        EXPECT_EQ(lookupKeyword(*t.table, prefix), nullptr) << prefix;
    }
}

// Codes are not row numbers: "outdated" is the last of nine field rows, index 8, yet has code 7,
// while "fieldtype" has 8. Spellings such as "maxheigth" must stay as they are, since the lookup
// is exact.
TEST(KeywordTables, NamedRowsAndTheirCodes) {
    struct Lookup {
        const KeywordTable *table;
        const char *name;
        int32_t code;
    };
    const Lookup kLookups[] = {
        {&kSectionKeywords, "bindingmargin", kSectionBindingMargin},
        {&kSectionKeywords, "topmargin", kSectionTopMargin},
        {&kSectionKeywords, "even_page", 3},
        {&kSectionKeywords, "evenfooter", 4},
        {&kSectionKeywords, "pagenumfmt", 20},
        {&kStyleKeywords, "background", 0},
        {&kStyleKeywords, "noframe", 50},
        {&kStyleKeywords, "no-underline", 49},
        {&kStyleKeywords, "no-indenttolevel", 43},
        {&kStyleKeywords, "maxheigth", 35},
        {&kStyleKeywords, "word-underline", 72},
        {&kStyleKeywords, "ypostyperight", 86},
        {&kGlobalsKeywords, "levelindent", 6},
        {&kCellKeywords, "width", 23},
        {&kCellKeywords, "last", 11},
        {&kFieldKeywords, "fieldtype", 8},
        {&kFieldKeywords, "footnote", 6},
        {&kFieldKeywords, "outdated", 7},
        {&kFieldKeywords, "doctype", 3},
        {&kPictureKeywords, "clipmode", 10},
        {&kPictureKeywords, "srcheight", 4},
        {&kPictureKeywords, "srcwidth", 3},
        {&kPictureKeywords, "yoffset", 9},
        {&kPictureKeywords, "yscale", 8},
        {&kPictureKeywords, "xscale", 7},
    };
    for (const Lookup &l : kLookups) {
        EXPECT_EQ(lookupCode(*l.table, l.name), l.code) << l.name;
    }
}

TEST(KeywordTables, MatchOnlyExactLowerCaseNames) {
    EXPECT_EQ(lookupKeyword(kStyleKeywords, "Bold"), nullptr);
    EXPECT_EQ(lookupKeyword(kStyleKeywords, "bold "), nullptr);
    EXPECT_EQ(lookupKeyword(kStyleKeywords, "bol"), nullptr);
    EXPECT_EQ(lookupCode(kStyleKeywords, "nosuchname"), -1);
    // The two cell rows written with a trailing blank never match a name.
    EXPECT_EQ(lookupKeyword(kCellKeywords, "doubleclickmacro"), nullptr);
    EXPECT_EQ(lookupKeyword(kCellKeywords, "entermacro"), nullptr);
    EXPECT_NE(lookupKeyword(kCellKeywords, "exitmacro"), nullptr);
}

// Class 2 is the digits, class 0 the control bytes, 0x7f and above, the quote, the backslash and
// the caret, and class 1 the rest, blank and colon included. The splitter case that turns a word
// with a backslash, a caret and a control byte into "abcd" shows class 0 characters being left
// out.
TEST(CharClass, SortsCharactersAsTheSplitterNeeds) {
    for (int c = 0; c < 256; ++c) {
        int expected;
        if (c >= '0' && c <= '9') {
            expected = 2;
        } else if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\' || c == '^') {
            expected = 0;
        } else {
            expected = 1;
        }
        EXPECT_EQ(charClass(static_cast<unsigned char>(c)), expected) << c;
    }
}

// ---- The splitter ------------------------------------------------------------

struct SplitCase {
    const char *text;
    const char *name;
    const char *word;
    const char *text1;
    const char *text2;
    int32_t number;
};

class SplitAttribute : public testing::TestWithParam<SplitCase> {};

// Starts from zeroed parts, which the splitter needs: it adds to number and leaves outputs it has
// no use for as they were.
TEST_P(SplitAttribute, TakesTheFormApart) {
    const SplitCase &c = GetParam();
    AttributeParts parts{};
    splitAttribute(c.text, &parts);
    EXPECT_STREQ(parts.name, c.name);
    EXPECT_STREQ(parts.word, c.word);
    EXPECT_STREQ(parts.text1, c.text1);
    EXPECT_STREQ(parts.text2, c.text2);
    EXPECT_EQ(parts.number, c.number);
}

// A value that begins with a number fills number, then text1 and text2 from the stretches after
// the next colons: "name:5:first:sec:ond" gives 5, "first" and "sec", the fourth colon cutting off
// "ond". Quotes are dropped but protect a colon inside them, as in "fir:st". Other characters
// right after the digits end the parse, so "size:12pt:a" gives 12 and no text. A word value keeps
// its colons; digits at its end move to text1, so "Light Blue 2" becomes "Light Blue ", blank
// included, and "2".
INSTANTIATE_TEST_SUITE_P(
    Forms, SplitAttribute,
    testing::Values(
        SplitCase{"landscape", "landscape", "", "", "", 0}, SplitCase{"LeftMargin:500", "leftmargin", "", "", "", 500},
        SplitCase{"leftmargin:-500", "leftmargin", "", "", "", -500},
        SplitCase{"name:5:first:second", "name", "", "first", "second", 5},
        SplitCase{"name:5:\"first\":second", "name", "", "first", "second", 5},
        SplitCase{"name:5:\"fir:st\":\"second\"", "name", "", "fir:st", "second", 5},
        SplitCase{"name:5::second", "name", "", "", "second", 5}, SplitCase{"name:5:first", "name", "", "first", "", 5},
        SplitCase{"name:5:first:sec:ond", "name", "", "first", "sec", 5},
        SplitCase{"bb:20:\"Red\"", "bb", "", "Red", "", 20}, SplitCase{"width", "width", "", "", "", 0},
        SplitCase{"width:", "width", "", "", "", 0}, SplitCase{"size:12pt", "size", "", "", "", 12},
        SplitCase{"size:12pt:a", "size", "", "", "", 12},
        SplitCase{"face:\"Times New Roman\"", "face", "Times New Roman", "", "", 0},
        SplitCase{"color:Light Blue 2", "color", "Light Blue ", "2", "", 0},
        SplitCase{"face:Arial12", "face", "Arial", "12", "", 0}, SplitCase{"face:-abc", "face", "abc", "", "", 0},
        SplitCase{"face:a\\b^c\x01"
                  "d",
                  "face", "abcd", "", "", 0},
        SplitCase{"face:a:b", "face", "a:b", "", "", 0}, SplitCase{"big:4294967297", "big", "", "", "", 1},
        SplitCase{"neg:-2147483648", "neg", "", "", "", INT32_MIN}));

TEST(SplitAttribute, AddsToTheCallersNumberAndLeavesUnusedOutputsAlone) {
    AttributeParts parts{};
    parts.number = 7;
    std::strcpy(parts.text2, "kept");
    std::strcpy(parts.word, "kept");
    splitAttribute("n:5", &parts);
    // The digit is appended to the 7 already there: 7 * 10 + 5 = 75. A caller that reuses its
    // parts must therefore reset number before the next attribute.
    EXPECT_EQ(parts.number, 75);
    EXPECT_STREQ(parts.text2, "kept");
    EXPECT_STREQ(parts.word, "kept");
}

// A numeric value leaves word alone, but a word value resets word and text1, so nothing of "old
// word" remains behind the shorter "x".
TEST(SplitAttribute, AWordValueClearsTheWordAndTextOne) {
    AttributeParts parts{};
    std::strcpy(parts.word, "old word");
    std::strcpy(parts.text1, "old");
    splitAttribute("face:x", &parts);
    EXPECT_STREQ(parts.word, "x");
    EXPECT_STREQ(parts.text1, "");
}

// The three inputs are 255 characters long: 255, 2 + 253 and 4 + 251. Each puts its whole length
// but the prefix into one output, so name, word and text1 must have room for that and the closing
// zero.
TEST(SplitAttribute, ALongestAttributeStaysInsideTheOutputs) {
    std::string name(255, 'N');
    AttributeParts parts{};
    splitAttribute(name.c_str(), &parts);
    EXPECT_EQ(std::string(parts.name), std::string(255, 'n'));

    std::string value = "a:" + std::string(253, 'w');
    AttributeParts wordParts{};
    splitAttribute(value.c_str(), &wordParts);
    EXPECT_EQ(std::strlen(wordParts.word), 253u);

    std::string texts = "a:1:" + std::string(251, 't');
    AttributeParts textParts{};
    splitAttribute(texts.c_str(), &textParts);
    EXPECT_EQ(std::strlen(textParts.text1), 251u);
}

} // namespace
