/*
 * Finds what a tag's attribute is and takes its text apart. AttributeReader::next hands each value
 * to splitAttribute, which fills the name, number, word and texts, and then passes the lowercased
 * name to lookupCode, which returns the code by binary search in the tag's keyword table. The
 * tables are constant, and the search is right only while their rows are in byte order, so
 * static_asserts check this at compile time. splitAttribute leans on parseInteger for numbers and
 * on kCharClass to sort the characters of a word value. attributeValueText is a separate way in,
 * for callers that want the value as one text.
 */
#include "scanner/keywords.h"

#include <cstring>
#include <iterator>

#include "scanner/attributes.h"

namespace aw {

namespace {

// Order is by byte, not by dictionary: "_" (0x5F) comes before the lowercase letters, so
// "even_page" stands ahead of "evenfooter".
constexpr KeywordEntry kSectionRows[] = {
    {"bindingmargin", kSectionBindingMargin},
    {"bottommargin", kSectionBottomMargin},
    {"columns", kSectionColumns},
    {"even_page", kSectionEvenPage},
    {"evenfooter", kSectionEvenFooter},
    {"evenheader", kSectionEvenHeader},
    {"firstfooter", kSectionFirstFooter},
    {"firstheader", kSectionFirstHeader},
    {"gutterwidth", kSectionGutterWidth},
    {"landscape", kSectionLandscape},
    {"lastfooter", kSectionLastFooter},
    {"lastheader", kSectionLastHeader},
    {"leftmargin", kSectionLeftMargin},
    {"next_column", kSectionNextColumn},
    {"next_page", kSectionNextPage},
    {"odd_page", kSectionOddPage},
    {"oddfooter", kSectionOddFooter},
    {"oddheader", kSectionOddHeader},
    {"pageheight", kSectionPageHeight},
    {"pagenumctl", kSectionPageNumCtl},
    {"pagenumfmt", kSectionPageNumFmt},
    {"pagenumval", kSectionPageNumVal},
    {"pagewidth", kSectionPageWidth},
    {"rightmargin", kSectionRightMargin},
    {"sectnumctl", kSectionSectNumCtl},
    {"sectnumfmt", kSectionSectNumFmt},
    {"sectnumval", kSectionSectNumVal},
    {"sectpagesep", kSectionSectPageSep},
    {"topmargin", kSectionTopMargin},
};

// "-" (0x2D) sorts before the letters, so the "no-" rows all precede "noframe". Keywords match
// byte for byte: "maxheigth" is found as spelled here, while "maxheight" finds no row.
constexpr KeywordEntry kStyleRows[] = {
    {"background", kStyleBackground},
    {"bb", kStyleBb},
    {"bold", kStyleBold},
    {"bottomframemargin", kStyleBottomFrameMargin},
    {"color", kStyleColor},
    {"ct", kStyleCt},
    {"double-underline", kStyleDoubleUnderline},
    {"double-underline-no-tabs", kStyleDoubleUnderlineNoTabs},
    {"double-word-underline", kStyleDoubleWordUnderline},
    {"dropshadow", kStyleDropShadow},
    {"dt", kStyleDt},
    {"face", kStyleFace},
    {"firstindent", kStyleFirstIndent},
    {"framemargin", kStyleFrameMargin},
    {"hb", kStyleHb},
    {"height", kStyleHeight},
    {"horizontalmargin", kStyleHorizontalMargin},
    {"hyphenate", kStyleHyphenate},
    {"hyphminfrag", kStyleHyphMinFrag},
    {"hyphzone", kStyleHyphZone},
    {"indenttolevel", kStyleIndentToLevel},
    {"italic", kStyleItalic},
    {"jumpover", kStyleJumpOver},
    {"justifycenter", kStyleJustifyCenter},
    {"justifyfull", kStyleJustifyFull},
    {"justifyleft", kStyleJustifyLeft},
    {"justifyright", kStyleJustifyRight},
    {"keepwith", kStyleKeepWith},
    {"lb", kStyleLb},
    {"leftframemargin", kStyleLeftFrameMargin},
    {"leftindent", kStyleLeftIndent},
    {"level", kStyleLevel},
    {"linespacing", kStyleLineSpacing},
    {"localtabs", kStyleLocalTabs},
    {"lt", kStyleLt},
    {"maxheigth", kStyleMaxHeigth},
    {"minheigth", kStyleMinHeigth},
    {"nextstyle", kStyleNextStyle},
    {"no-block", kStyleNoBlock},
    {"no-bold", kStyleNoBold},
    {"no-caps", kStyleNoCaps},
    {"no-hidden", kStyleNoHidden},
    {"no-hyphenate", kStyleNoHyphenate},
    {"no-indenttolevel", kStyleNoIndentToLevel},
    {"no-italic", kStyleNoItalic},
    {"no-keepwith", kStyleNoKeepWith},
    {"no-pagebreak", kStyleNoPageBreak},
    {"no-spellcheck", kStyleNoSpellcheck},
    {"no-strikethru", kStyleNoStrikethru},
    {"no-underline", kStyleNoUnderline},
    {"noframe", kStyleNoFrame},
    {"parent", kStyleParent},
    {"position", kStylePosition},
    {"postparaspacing", kStylePostParaSpacing},
    {"preparaspacing", kStylePreParaSpacing},
    {"rb", kStyleRb},
    {"rightframemargin", kStyleRightFrameMargin},
    {"rightindent", kStyleRightIndent},
    {"rt", kStyleRt},
    {"shading", kStyleShading},
    {"shadingstyle", kStyleShadingStyle},
    {"size", kStyleSize},
    {"spellcheck", kStyleSpellcheck},
    {"strikethru", kStyleStrikethru},
    {"tag", kStyleTag},
    {"tb", kStyleTb},
    {"topframemargin", kStyleTopFrameMargin},
    {"underline", kStyleUnderline},
    {"underline-no-tabs", kStyleUnderlineNoTabs},
    {"vb", kStyleVb},
    {"verticalmargin", kStyleVerticalMargin},
    {"width", kStyleWidth},
    {"word-underline", kStyleWordUnderline},
    {"xpos", kStyleXPos},
    {"xposcolumnrelative", kStyleXPosColumnRelative},
    {"xposmarginrelative", kStyleXPosMarginRelative},
    {"xpostypecenter", kStyleXPosTypeCenter},
    {"xpostypeinside", kStyleXPosTypeInside},
    {"xpostypeoutside", kStyleXPosTypeOutside},
    {"xpostyperight", kStyleXPosTypeRight},
    {"ypos", kStyleYPos},
    {"yposcolumnrelative", kStyleYPosColumnRelative},
    {"yposmarginrelative", kStyleYPosMarginRelative},
    {"ypostypecenter", kStyleYPosTypeCenter},
    {"ypostypeinside", kStyleYPosTypeInside},
    {"ypostypeoutside", kStyleYPosTypeOutside},
    {"ypostyperight", kStyleYPosTypeRight},
};

// The order runs across each line, then down.
constexpr KeywordEntry kGlobalsRows[] = {
    {"allowwidoworphan", kGlobalsAllowWidowOrphan}, {"changebarpos", kGlobalsChangeBarPos},
    {"facingpages", kGlobalsFacingPages},           {"footermargins", kGlobalsFooterMargins},
    {"headermargins", kGlobalsHeaderMargins},       {"hyphmethod", kGlobalsHyphMethod},
    {"levelindent", kGlobalsLevelIndent},
};

// Two rows end with a blank and can never match: attribute names end at a
// colon or a blank.
constexpr KeywordEntry kCellRows[] = {
    {"bb", kCellBb},
    {"bottom", kCellBottom},
    {"bottomcellmargin", kCellBottomCellMargin},
    {"center", kCellCenter},
    {"doubleclickmacro ", kCellDoubleClickMacro},
    {"dropshadow", kCellDropShadow},
    {"entermacro ", kCellEnterMacro},
    {"exitmacro", kCellExitMacro},
    {"hb", kCellHb},
    {"horizontalmargin", kCellHorizontalMargin},
    {"id", kCellId},
    {"last", kCellLast},
    {"lb", kCellLb},
    {"lm", kCellLm},
    {"locked", kCellLocked},
    {"nextid", kCellNextId},
    {"rb", kCellRb},
    {"rm", kCellRm},
    {"shading", kCellShading},
    {"tb", kCellTb},
    {"topcellmargin", kCellTopCellMargin},
    {"vb", kCellVb},
    {"verticalmargin", kCellVerticalMargin},
    {"width", kCellWidth},
};

constexpr KeywordEntry kFieldRows[] = {
    {"apptype", kFieldAppType},     {"botpage", kFieldBotPage},   {"date", kFieldDate},
    {"doctype", kFieldDocType},     {"editable", kFieldEditable}, {"enddoc", kFieldEndDoc},
    {"fieldtype", kFieldFieldType}, {"footnote", kFieldFootnote}, {"outdated", kFieldOutdated},
};

constexpr KeywordEntry kPictureRows[] = {
    {"changedflag", kPictureChangedFlag},
    {"clipmode", kPictureClipMode},
    {"height", kPictureHeight},
    {"proportional", kPictureProportional},
    {"srcheight", kPictureSrcHeight},
    {"srcwidth", kPictureSrcWidth},
    {"width", kPictureWidth},
    {"xoffset", kPictureXOffset},
    {"xscale", kPictureXScale},
    {"yoffset", kPictureYOffset},
    {"yscale", kPictureYScale},
};

// The comparison is strict, so a keyword entered twice fails the build just as a misplaced one
// does. A prefix must come first, as "shading" does before "shadingstyle".
template <size_t N> constexpr bool sortedInByteOrder(const KeywordEntry (&rows)[N]) {
    for (size_t i = 1; i < N; ++i) {
        if (!(rows[i - 1].keyword < rows[i].keyword)) {
            return false;
        }
    }
    return true;
}

// The fixed counts make a new or lost row stop the build until the number here is changed too.
static_assert(std::size(kSectionRows) == 29 && sortedInByteOrder(kSectionRows));
static_assert(std::size(kStyleRows) == 87 && sortedInByteOrder(kStyleRows));
static_assert(std::size(kGlobalsRows) == 7 && sortedInByteOrder(kGlobalsRows));
static_assert(std::size(kCellRows) == 24 && sortedInByteOrder(kCellRows));
static_assert(std::size(kFieldRows) == 9 && sortedInByteOrder(kFieldRows));
static_assert(std::size(kPictureRows) == 11 && sortedInByteOrder(kPictureRows));

// Holds when row 0 has code 0, row 1 code 1 and so on. A row put in the middle of a table
// therefore needs its code at the same place in the numbering, which shifts each later code by
// one.
template <size_t N> constexpr bool codesAreRowNumbers(const KeywordEntry (&rows)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (rows[i].code != static_cast<int32_t>(i)) {
            return false;
        }
    }
    return true;
}

// The field and picture tables are not held to this rule, so take their codes from the row's code
// member and not from its index.
static_assert(codesAreRowNumbers(kSectionRows) && codesAreRowNumbers(kStyleRows) && codesAreRowNumbers(kGlobalsRows) &&
              codesAreRowNumbers(kCellRows));

// The count is deduced from the array, so it cannot drift from the rows.
template <size_t N> constexpr KeywordTable tableOf(const KeywordEntry (&rows)[N], int32_t firstProbe) {
    return KeywordTable{rows, static_cast<int32_t>(N), firstProbe};
}

constexpr int32_t kStyleFirstProbe = 43; // "no-indenttolevel"

} // namespace

// The last argument is the row the search tries first, here the middle one in each table: 28 / 2 =
// 14 for these 29 rows, 23 / 2 = 11 for the 24 cell rows. Another row within the table would
// change the number of steps but not the result.
const KeywordTable kSectionKeywords = tableOf(kSectionRows, 14);
const KeywordTable kStyleKeywords = tableOf(kStyleRows, kStyleFirstProbe);
const KeywordTable kGlobalsKeywords = tableOf(kGlobalsRows, 3);
const KeywordTable kCellKeywords = tableOf(kCellRows, 11);
const KeywordTable kFieldKeywords = tableOf(kFieldRows, 4);
const KeywordTable kPictureKeywords = tableOf(kPictureRows, 5);

// Returns a pointer into the constant table, or null when the name has no row. Case counts: the
// rows are lowercase, so the caller must pass a lowercased name, as splitAttribute leaves it.
const KeywordEntry *lookupKeyword(const KeywordTable &table, std::string_view name) {
    int32_t first = 0;
    int32_t last = table.count - 1;
    if (first > last) {
        return nullptr;
    }
    int32_t probe = table.firstProbe;
    // A first probe outside the rows falls back to the middle, so it cannot cause a read past the
    // table.
    if (probe < first || probe > last) {
        probe = first + (last - first) / 2;
    }
    // Byte order, unsigned, a prefix before the longer string.  Most probes
    // of a search land on a keyword whose first byte differs already, and
    // that byte alone orders them: only a keyword that shares it is compared
    // in full.
    const int first0 = name.empty() ? -1 : static_cast<uint8_t>(name[0]);
    // If the name has a row, it lies in first to last. Each round drops at least the probed row,
    // so the loop ends. "lm" in the cell table probes rows 11 "last", 17 "rm", 14 "locked", 12
    // "lb" and 13 "lm".
    for (;;) {
        const std::string_view keyword = table.rows[probe].keyword;
        // -1 stands for an empty text and is below any byte value, which keeps the empty text
        // first in the order.
        const int key0 = keyword.empty() ? -1 : static_cast<uint8_t>(keyword[0]);
        int order = key0 != first0 ? key0 - first0 : keyword.compare(name);
        if (order == 0) {
            return &table.rows[probe];
        }
        if (order < 0) {
            first = probe + 1;
        } else {
            last = probe - 1;
        }
        if (first > last) {
            return nullptr;
        }
        probe = first + (last - first) / 2;
    }
}

// -1 cannot be mistaken for a row in the tables whose codes are row numbers, since those start at
// 0.
int32_t lookupCode(const KeywordTable &table, std::string_view name) {
    const KeywordEntry *row = lookupKeyword(table, name);
    return row == nullptr ? -1 : row->code;
}

// 0: controls, the double quote, the backslash, "^" and DEL; 2: digits; 1: the rest.
const uint8_t kCharClass[128] = {
    // 0x00 - 0x1F
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // blank ! " # $ % & ' ( ) * + , - . /
    1,
    1,
    0,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    // 0 - 9, : ; < = > ?
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    1,
    1,
    1,
    1,
    1,
    1,
    // @ A - O
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    // P - Z [ \ ] ^ _
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    0,
    1,
    0,
    1,
    // ` a - o
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    // p - z { | } ~ DEL
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    0,
};

namespace {

// Appends to a NUL-terminated buffer of kValueCapacity bytes, dropping what
// would not fit.
struct Appender {
    char *buffer;
    int32_t length;

    // One byte stays reserved for the NUL, which is rewritten after each character, so the buffer
    // is terminated at any moment once something was added. With nothing added the buffer is left
    // untouched, so whoever sets up an Appender must clear the first byte if an empty result
    // matters.
    void add(char c) {
        if (length < kValueCapacity - 1) {
            buffer[length++] = c;
            buffer[length] = 0;
        }
    }
};

// Works on ASCII only and ignores the locale; bytes from 0x80 up pass through unchanged.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

// Fills only the parts the text has. Number, word and text2 can keep their former contents, which
// is why AttributeReader::next calls clearAttributeParts first.
void splitAttribute(const char *text, AttributeParts *parts) {
    parts->text1[0] = parts->text1[1] = parts->text1[2] = parts->text1[3] = 0;
    const char *p = text;

    Appender name{parts->name, 0};
    name.buffer[0] = 0;
    for (; *p != 0 && *p != ':'; ++p) {
        name.add(lowerAscii(*p));
    }
    // A name without a colon, such as "bold", is complete here.
    if (*p != ':') {
        return;
    }
    ++p;
    // With "+" not accepted as a sign, "+5" takes the word path below: "+" goes to word and "5" to
    // text1.
    ParsedInteger number = parseInteger(p, {.plusSign = false});
    p += number.digitsAt; // a "-" before a word is dropped with it

    if (number.hasDigits()) {
        // name:number[:text1[:text2]].  The digits go on from the number
        // the parts hold already (0 once cleared).
        const bool negative = number.digitsAt > 0;
        // Undoes the sign to get the bare digits modulo 2^32, in unsigned arithmetic so that
        // wrapping is well defined.
        uint32_t magnitude = static_cast<uint32_t>(number.value);
        magnitude = negative ? 0u - magnitude : magnitude;
        uint32_t carried = static_cast<uint32_t>(parts->number);
        // Shifts the held number left by one decimal place per digit read: 3 held and "12" read
        // give 3 * 100 + 12 = 312.
        for (size_t i = number.digitsAt; i < number.end; ++i) {
            carried *= 10u;
        }
        magnitude += carried;
        parts->number = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
        p += number.end - number.digitsAt;
        // Anything but a colon after the digits is ignored: "width:12in" gives 12 and an empty
        // text1.
        if (*p != ':') {
            return;
        }
        ++p;
        Appender text1{parts->text1, 0};
        // Inside quotes a colon belongs to text1; without them it ends it.
        if (*p == '"') {
            for (++p; *p != 0 && *p != '"'; ++p) {
                text1.add(*p);
            }
            if (*p == '"') {
                ++p;
            }
        } else {
            for (; *p != 0 && *p != ':'; ++p) {
                text1.add(*p);
            }
        }
        if (*p != ':') {
            return;
        }
        ++p;
        // The opening quote is optional and does not protect a colon: text2 ends at the next quote
        // or colon either way, and the rest is ignored.
        if (*p == '"') {
            ++p;
        }
        Appender text2{parts->text2, 0};
        for (; *p != 0 && *p != '"' && *p != ':'; ++p) {
            text2.add(*p);
        }
        return;
    }

    // name:word -- letters, blanks and punctuation to the word, digits to
    // text1, quotes and other controls dropped.
    parts->word[0] = parts->word[1] = parts->word[2] = parts->word[3] = 0;
    // Digits leave the word wherever they stand: "tag:Ab1c2" gives word "Abc" and text1 "12". A
    // further colon counts as punctuation and stays in the word, and letters keep their case,
    // unlike in the name.
    Appender word{parts->word, 0};
    Appender text1{parts->text1, 0};
    for (; *p != 0; ++p) {
        // The cast keeps bytes from 0x80 up from becoming negative where char is signed.
        switch (charClass(static_cast<unsigned char>(*p))) {
        case 1: word.add(*p); break;
        case 2: text1.add(*p); break;
        default: break;
        }
    }
}

// Copies all that follows the first colon, later colons included, without the double quotes.
// Without a colon the result is empty. The capacity must be at least 1, because the NUL is written
// in every case.
void attributeValueText(const char *text, char *out, size_t capacity) {
    const char *p = std::strchr(text, ':');
    size_t n = 0;
    if (p != nullptr) {
        // Stops with room left for the NUL: a capacity of 4 keeps "abc" of "x:abcdef".
        for (++p; *p != 0 && n + 1 < capacity; ++p) {
            if (*p != '"') {
                out[n++] = *p;
            }
        }
    }
    out[n] = 0;
}

} // namespace aw
