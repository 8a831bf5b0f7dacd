// Attribute keyword tables, their binary search, and the attribute
// splitter that takes "name:number:text1:text2" apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/context.h"

namespace aw {

struct KeywordEntry {
    std::string_view keyword; // lower case; tables are sorted in byte order
    int32_t code;
};

struct KeywordTable {
    const KeywordEntry *rows;
    int32_t count;
    int32_t firstProbe;
};

// The tables.  Section, style, globals and cell codes are row numbers;
// field and picture codes are their own.
extern const KeywordTable kSectionKeywords; // 29 rows
extern const KeywordTable kStyleKeywords;   // 87 rows, first probe 43
extern const KeywordTable kGlobalsKeywords; // 7 rows
extern const KeywordTable kCellKeywords;    // 24 rows
extern const KeywordTable kFieldKeywords;   // 9 rows
extern const KeywordTable kPictureKeywords; // 11 rows

// Binary search from the table's first probe: the matching row, or null.
const KeywordEntry *lookupKeyword(const KeywordTable &table, std::string_view name);

// Its code, or -1 when the name is not in the table.
int32_t lookupCode(const KeywordTable &table, std::string_view name);

// Codes of the style table (row numbers).
enum StyleKeyword : int32_t {
    kStyleBackground = 0,
    kStyleBb = 1,
    kStyleBold = 2,
    kStyleBottomFrameMargin = 3,
    kStyleColor = 4,
    kStyleCt = 5,
    kStyleDoubleUnderline = 6,
    kStyleDoubleUnderlineNoTabs = 7,
    kStyleDoubleWordUnderline = 8,
    kStyleDropShadow = 9,
    kStyleDt = 10,
    kStyleFace = 11,
    kStyleFirstIndent = 12,
    kStyleFrameMargin = 13,
    kStyleHb = 14,
    kStyleHeight = 15,
    kStyleHorizontalMargin = 16,
    kStyleHyphenate = 17,
    kStyleHyphMinFrag = 18,
    kStyleHyphZone = 19,
    kStyleIndentToLevel = 20,
    kStyleItalic = 21,
    kStyleJumpOver = 22,
    kStyleJustifyCenter = 23,
    kStyleJustifyFull = 24,
    kStyleJustifyLeft = 25,
    kStyleJustifyRight = 26,
    kStyleKeepWith = 27,
    kStyleLb = 28,
    kStyleLeftFrameMargin = 29,
    kStyleLeftIndent = 30,
    kStyleLevel = 31,
    kStyleLineSpacing = 32,
    kStyleLocalTabs = 33,
    kStyleLt = 34,
    kStyleMaxHeigth = 35,
    kStyleMinHeigth = 36,
    kStyleNextStyle = 37,
    kStyleNoBlock = 38,
    kStyleNoBold = 39,
    kStyleNoCaps = 40,
    kStyleNoHidden = 41,
    kStyleNoHyphenate = 42,
    kStyleNoIndentToLevel = 43,
    kStyleNoItalic = 44,
    kStyleNoKeepWith = 45,
    kStyleNoPageBreak = 46,
    kStyleNoSpellcheck = 47,
    kStyleNoStrikethru = 48,
    kStyleNoUnderline = 49,
    kStyleNoFrame = 50,
    kStyleParent = 51,
    kStylePosition = 52,
    kStylePostParaSpacing = 53,
    kStylePreParaSpacing = 54,
    kStyleRb = 55,
    kStyleRightFrameMargin = 56,
    kStyleRightIndent = 57,
    kStyleRt = 58,
    kStyleShading = 59,
    kStyleShadingStyle = 60,
    kStyleSize = 61,
    kStyleSpellcheck = 62,
    kStyleStrikethru = 63,
    kStyleTag = 64,
    kStyleTb = 65,
    kStyleTopFrameMargin = 66,
    kStyleUnderline = 67,
    kStyleUnderlineNoTabs = 68,
    kStyleVb = 69,
    kStyleVerticalMargin = 70,
    kStyleWidth = 71,
    kStyleWordUnderline = 72,
    kStyleXPos = 73,
    kStyleXPosColumnRelative = 74,
    kStyleXPosMarginRelative = 75,
    kStyleXPosTypeCenter = 76,
    kStyleXPosTypeInside = 77,
    kStyleXPosTypeOutside = 78,
    kStyleXPosTypeRight = 79,
    kStyleYPos = 80,
    kStyleYPosColumnRelative = 81,
    kStyleYPosMarginRelative = 82,
    kStyleYPosTypeCenter = 83,
    kStyleYPosTypeInside = 84,
    kStyleYPosTypeOutside = 85,
    kStyleYPosTypeRight = 86,
};

// Codes of the section table (row numbers).
enum SectionKeyword : int32_t {
    kSectionBindingMargin = 0,
    kSectionBottomMargin = 1,
    kSectionColumns = 2,
    kSectionEvenPage = 3,
    kSectionEvenFooter = 4,
    kSectionEvenHeader = 5,
    kSectionFirstFooter = 6,
    kSectionFirstHeader = 7,
    kSectionGutterWidth = 8,
    kSectionLandscape = 9,
    kSectionLastFooter = 10,
    kSectionLastHeader = 11,
    kSectionLeftMargin = 12,
    kSectionNextColumn = 13,
    kSectionNextPage = 14,
    kSectionOddPage = 15,
    kSectionOddFooter = 16,
    kSectionOddHeader = 17,
    kSectionPageHeight = 18,
    kSectionPageNumCtl = 19,
    kSectionPageNumFmt = 20,
    kSectionPageNumVal = 21,
    kSectionPageWidth = 22,
    kSectionRightMargin = 23,
    kSectionSectNumCtl = 24,
    kSectionSectNumFmt = 25,
    kSectionSectNumVal = 26,
    kSectionSectPageSep = 27,
    kSectionTopMargin = 28,
};

enum GlobalsKeyword : int32_t {
    kGlobalsAllowWidowOrphan = 0,
    kGlobalsChangeBarPos = 1,
    kGlobalsFacingPages = 2,
    kGlobalsFooterMargins = 3,
    kGlobalsHeaderMargins = 4,
    kGlobalsHyphMethod = 5,
    kGlobalsLevelIndent = 6,
};

// Codes of the cell table (row numbers).
enum CellKeyword : int32_t {
    kCellBb = 0,
    kCellBottom = 1,
    kCellBottomCellMargin = 2,
    kCellCenter = 3,
    kCellDoubleClickMacro = 4,
    kCellDropShadow = 5,
    kCellEnterMacro = 6,
    kCellExitMacro = 7,
    kCellHb = 8,
    kCellHorizontalMargin = 9,
    kCellId = 10,
    kCellLast = 11,
    kCellLb = 12,
    kCellLm = 13,
    kCellLocked = 14,
    kCellNextId = 15,
    kCellRb = 16,
    kCellRm = 17,
    kCellShading = 18,
    kCellTb = 19,
    kCellTopCellMargin = 20,
    kCellVb = 21,
    kCellVerticalMargin = 22,
    kCellWidth = 23,
};

enum FieldKeyword : int32_t {
    kFieldAppType = 0,
    kFieldBotPage = 1,
    kFieldDate = 2,
    kFieldDocType = 3,
    kFieldEditable = 4,
    kFieldEndDoc = 5,
    kFieldFootnote = 6,
    kFieldOutdated = 7,
    kFieldFieldType = 8,
};

enum PictureKeyword : int32_t {
    kPictureChangedFlag = 0,
    kPictureHeight = 1,
    kPictureProportional = 2,
    kPictureSrcWidth = 3,
    kPictureSrcHeight = 4,
    kPictureWidth = 5,
    kPictureXOffset = 6,
    kPictureXScale = 7,
    kPictureYScale = 8,
    kPictureYOffset = 9,
    kPictureClipMode = 10,
};

// Character classes of 7-bit characters: 0 control, quote, backslash, "^"
// and DEL (bytes from 0x80 count as 0 too); 1 other printable; 2 digits.
extern const uint8_t kCharClass[128];
inline uint8_t charClass(unsigned char c) { return c < 128 ? kCharClass[c] : 0; }

// The parts of one attribute.  Zero-initialise before splitAttribute.
struct AttributeParts {
    char name[kValueCapacity];
    char word[kValueCapacity];
    char text1[kValueCapacity];
    char text2[kValueCapacity];
    int32_t number;
};

// Splits a NUL-terminated attribute text of at most 255 characters.
void splitAttribute(const char *text, AttributeParts *parts);

// The value of an attribute as it stands in the text, after its name and
// colon, without its double quotes: the names of fonts and colours keep
// their digits, blanks and punctuation (the word of splitAttribute keeps
// none of the digits).  Cut to capacity - 1 characters; empty when the text
// has no colon.
void attributeValueText(const char *text, char *out, size_t capacity);

// Empty parts, as zero-initialising leaves them for splitAttribute, without
// clearing all of their kilobyte: every part is read as text up to its NUL.
inline void clearAttributeParts(AttributeParts &parts) {
    parts.name[0] = 0;
    parts.word[0] = 0;
    parts.text1[0] = 0;
    parts.text2[0] = 0;
    parts.number = 0;
}

} // namespace aw
