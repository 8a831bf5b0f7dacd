#include "header/styles.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/host_calls.h"
#include "core/name_index.h"
#include "header/colours.h"
#include "scanner/attributes.h"
#include "scanner/value_reader.h"
#include "scanner/window.h"

namespace aw {

namespace {

constexpr int32_t kStyleNameLength = static_cast<int32_t>(sizeof(StyleRecord::name)) - 1; // 29
constexpr int32_t kFaceLength = static_cast<int32_t>(sizeof(FontDescription::name)) - 1;  // 31
static_assert(kFaceLength < static_cast<int32_t>(sizeof(StyleRecord::face)));
static_assert(kFaceLength < static_cast<int32_t>(sizeof(RunFont::name)));

// The markup's numbers are 32-bit and wrap; so does arithmetic on them.
int32_t add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Appends a blank and text to a 256-byte name, as far as it has room.
void appendWithBlank(char *name, const char *text) {
    int32_t n = static_cast<int32_t>(std::strlen(name));
    const int32_t last = kValueCapacity - 1;
    if (n < last) {
        name[n++] = ' ';
    }
    for (; n < last && *text != 0; ++text) {
        name[n++] = *text;
    }
    name[n] = 0;
}

// A name as the sheet would store it: names longer than the field are kept
// cut, and the paragraphs that use them give the full name.
std::string_view asStored(const char *name) { return {name, strnlen(name, static_cast<size_t>(kStyleNameLength))}; }

// Style names compare exactly, letter case included.
constexpr bool kStyleCaseFolds = false;

auto storedStyleName(const ReaderContext *ctx) {
    return [ctx](int32_t i) { return asStored(ctx->styles[i].name); };
}

// Whether the style's stored name is `name` (cut as the sheet stores
// names).  Every paragraph looks its style up in a sheet that is searched in
// order while it is short, and most names differ from the one looked for in
// their first byte: that byte is compared before anything else.
bool styleNamed(const StyleRecord &style, std::string_view name) {
    static_assert(sizeof style.name > static_cast<size_t>(kStyleNameLength));
    if (name.empty() || style.name[0] != name[0]) {
        return name.empty() && style.name[0] == 0;
    }
    return style.name[name.size()] == 0 && std::memcmp(style.name, name.data(), name.size()) == 0;
}

// The first style named `name`, or -1.
int32_t findStyle(const ReaderContext *ctx, std::string_view name) {
    static_assert(!kStyleCaseFolds, "the search in order compares bytes");
    if (indexCovers(ctx->styleIndex, ctx->styleCount)) {
        return findInNameIndex(ctx->styleIndex, name, storedStyleName(ctx), kStyleCaseFolds);
    }
    for (int32_t i = 0; i < ctx->styleCount; ++i) {
        if (styleNamed(ctx->styles[i], name)) {
            return i;
        }
    }
    return -1;
}

// Moves readPos onto the opening quote of the style's name.  The name
// stands on the tag's own line: a line without one names nothing (readPos
// then stands on its line feed), and the search never runs on into the
// definitions below it.
bool findNameQuote(ReaderContext *ctx) {
    int32_t p = ctx->readPos;
    for (;;) {
        if (p >= ctx->dataEnd) {
            ctx->readPos = ctx->dataEnd;
            if (refillInputWindow(ctx) == RefillResult::Failed) {
                return false;
            }
            p = 0;
            continue;
        }
        char c = ctx->inputWindow[p];
        if (c == '"' || c == '\n') {
            ctx->readPos = p;
            return c == '"';
        }
        ++p;
    }
}

// An item whose value opened a quoted stretch that the value reader did not
// close (it stopped at a ">").  An unquoted value has nothing to complete.
bool endsInsideQuotes(const char *item) {
    int32_t quotes = 0;
    int32_t n = 0;
    for (; item[n] != 0; ++n) {
        quotes += item[n] == '"' ? 1 : 0;
    }
    return n > 0 && item[n - 1] != '"' && quotes % 2 == 1;
}

// The item after "parent": its characters without the quotes, up to the
// second quote.
void parentName(const char *item, char *name) {
    int32_t quotes = 0;
    int32_t n = 0;
    for (; *item != 0; ++item) {
        if (*item == '"') {
            if (++quotes == 2) {
                break;
            }
            continue;
        }
        name[n++] = *item;
    }
    name[n] = 0;
}

// One style definition as it is being read.
struct Definition {
    StyleRecord *style;       // styles[styleCount], not yet counted
    BorderDescription border; // the definition's own border
    int32_t borderFlag;       // the last border attribute's width was not 0
    bool parentPending;       // the next item names the parent
    int32_t ok;               // the reading state: 0 once the input ended
};

void setFlag(StyleRecord *s, uint32_t on, uint32_t clearedOff) { s->charFlags = (s->charFlags & ~clearedOff) | on; }

void applyStyleAttribute(ReaderContext *ctx, Definition &def, const Attribute &a) {
    const AttributeParts &parts = a.parts;
    StyleRecord *s = def.style;
    const int32_t n = parts.number;

    switch (a.code) {
    case kStyleBb: def.borderFlag = setBorderSide(ctx, &def.border.bottom, n, parts.text2, parts.text1[0]); break;
    case kStyleLb: def.borderFlag = setBorderSide(ctx, &def.border.left, n, parts.text2, parts.text1[0]); break;
    case kStyleRb: def.borderFlag = setBorderSide(ctx, &def.border.right, n, parts.text2, parts.text1[0]); break;
    case kStyleTb: def.borderFlag = setBorderSide(ctx, &def.border.top, n, parts.text2, parts.text1[0]); break;

    case kStyleBold: setFlag(s, kBold, kBoldOff); break;
    case kStyleItalic: setFlag(s, kItalic, kItalicOff); break;
    case kStyleStrikethru: setFlag(s, kStrike, kStrikeOff); break;
    case kStyleUnderline:
    case kStyleUnderlineNoTabs:
    case kStyleWordUnderline:
    case kStyleDoubleUnderline:
    case kStyleDoubleUnderlineNoTabs:
    case kStyleDoubleWordUnderline: setFlag(s, kUnderline, kUnderlineOff); break;
    case kStyleNoBold: setFlag(s, kBoldOff, 0); break;
    case kStyleNoItalic: setFlag(s, kItalicOff, 0); break;
    case kStyleNoStrikethru: setFlag(s, kStrikeOff, 0); break;
    case kStyleNoUnderline: setFlag(s, kUnderlineOff, 0); break;

    case kStyleLt: appendTabStop(ctx, &s->tabs, 0, n, parts.text1); break;
    case kStyleRt: appendTabStop(ctx, &s->tabs, 1, n, parts.text1); break;
    case kStyleCt: appendTabStop(ctx, &s->tabs, 2, n, parts.text1); break;
    case kStyleDt: appendTabStop(ctx, &s->tabs, 3, n, parts.text2); break;

    case kStyleFace: {
        char face[sizeof(FontDescription::name)];
        readFaceName(a.text, face);
        copyField(s->face, face);
        break;
    }
    case kStyleSize: s->fontSize = n; break;

    case kStyleJustifyLeft: s->alignment = 1; break;
    case kStyleJustifyRight: s->alignment = 2; break;
    case kStyleJustifyCenter: s->alignment = 4; break;
    case kStyleJustifyFull: s->alignment = 8; break;

    case kStyleFirstIndent: s->firstIndent = twips(n); break;
    case kStyleLeftIndent:
        // The first-line indent becomes relative to the left indent.
        s->leftIndent = add32(s->leftIndent, twips(n));
        s->firstIndent = sub32(s->firstIndent, s->leftIndent);
        break;
    case kStyleRightIndent: s->rightIndent = twips(n); break;
    case kStyleIndentToLevel: s->indentToLevel = true; break;
    case kStyleNoIndentToLevel: s->indentToLevel = false; break;
    case kStyleLevel:
        if (n > 0 && s->indentToLevel) {
            s->leftIndent = add32(s->leftIndent, mul32(mul32(ctx->levelIndent, n), 1440) / 1000);
        }
        break;

    case kStylePreParaSpacing: s->spaceBefore = twips(n); break;
    case kStylePostParaSpacing: s->spaceAfter = twips(n); break;
    case kStyleLineSpacing: classifyLineSpacing(ctx, n, StyleTarget::Definition); break;
    case kStyleShading: s->shadingHandle = registerShading(ctx, n, parts.text1, parts.text2); break;

    case kStyleParent: def.parentPending = true; break;
    default: break; // a name the definition ignores, or none of the table's
    }
}

// The items after the name, up to the tag's ">".
void readStyleAttributes(ReaderContext *ctx, Definition &def) {
    if (def.ok != 1) {
        return;
    }
    AttributeReader reader(ctx, afterValue(ctx), kStyleKeywords); // past the name's closing quote
    while (const Attribute *a = reader.next()) {
        if (def.parentPending) {
            // The parent's settings replace everything read so far; the
            // items after it apply on top.  A parent name the input cut
            // short names nothing, and does not count as a failure.
            def.parentPending = false;
            if (!a->cutByInput) {
                char name[kValueCapacity];
                parentName(a->text, name);
                copyNamedStyle(ctx, name, StyleTarget::Definition);
            }
        } else {
            applyStyleAttribute(ctx, def, *a); // also what was read when the input ended
            if (a->cutByInput) {
                def.ok = 0;
            }
        }
    }
    if (reader.end() == AttributeEnd::TagEnd) {
        ctx->readPos = reader.position();
    }
}

} // namespace

bool reserveStyleRecord(ReaderContext *ctx) { return makeRoom(ctx, ctx->styles, ctx->styleCapacity, ctx->styleCount); }

TagResult startStyles(ReaderContext *ctx) {
    if (!reserveStyleRecord(ctx)) {
        return TagResult::Failed;
    }
    return skipToTagLine(ctx) ? TagResult::Handled : TagResult::Failed;
}

// <style "name" attribute attribute ...>.  The record is read in place at
// styles[styleCount] and counted only once the host has taken its font.
TagResult readStyleDefinition(ReaderContext *ctx) {
    if (!reserveStyleRecord(ctx)) {
        return TagResult::Failed;
    }
    Definition def{};
    def.style = &ctx->styles[ctx->styleCount];
    std::memset(def.style, 0, sizeof *def.style);

    if (!findNameQuote(ctx)) {
        // No name on the line: nothing is defined, and reading goes on with
        // the next tag line.
        return ctx->reading.parseState == kRunning && skipToTagLine(ctx) ? TagResult::Handled : TagResult::Failed;
    }
    ctx->readPos = ctx->valuePos = ctx->readPos + 1;
    char name[kValueCapacity] = {};
    def.ok = readValue(ctx, name, '"', false) == ReadResult::Ok ? 1 : 0;
    copyField(def.style->name, name);
    def.style->indentToLevel = true;

    readStyleAttributes(ctx, def);

    // Commit: the host registers the font, also an empty name.
    FontDescription font{};
    copyField(font.name, def.style->face);
    const int32_t answer = hostRequest(ctx, AW_REQUEST_FONT, &font);
    if (answer == 0) {
        return TagResult::Failed; // refused: the record stays uncounted and the next definition reuses it
    }
    // Borders come from the definition itself, never from the parent.
    def.style->borderHandle = def.borderFlag == 1 ? hostRequest(ctx, AW_REQUEST_BORDER, &def.border) : -1;
    def.style->fontHandle = sub32(answer, 1);
    ctx->styleCount += 1;
    noteNewEntry(ctx, ctx->styleIndex, ctx->styleCount, storedStyleName(ctx), kStyleCaseFolds);

    return def.ok == 1 && skipToTagLine(ctx) ? TagResult::Handled : TagResult::Failed;
}

int32_t copyNamedStyle(ReaderContext *ctx, const char *name, StyleTarget target) {
    if (name == nullptr || ctx->styles == nullptr) {
        return 0;
    }
    const int32_t i = findStyle(ctx, asStored(name));
    if (i < 0) {
        return 0;
    }
    const StyleRecord &found = ctx->styles[i];
    if (target == StyleTarget::Definition) {
        if (ctx->styleCount >= ctx->styleCapacity) {
            return 0;
        }
        StyleRecord &defined = ctx->styles[ctx->styleCount];
        char ownName[sizeof defined.name];
        std::memcpy(ownName, defined.name, sizeof ownName);
        defined = found;
        std::memcpy(defined.name, ownName, sizeof ownName);
    } else {
        if (ctx->currentStyle == nullptr) {
            return 0;
        }
        copyStyleSettings(*ctx->currentStyle, found);
    }
    return 1;
}

void copyStyleSettings(StyleRecord &to, const StyleRecord &from) {
    constexpr size_t kTabsStart = offsetof(StyleRecord, tabs);
    constexpr size_t kTabsEnd = offsetof(StyleRecord, tabs) + sizeof(TabSet);
    auto *toBytes = reinterpret_cast<unsigned char *>(&to);
    const auto *fromBytes = reinterpret_cast<const unsigned char *>(&from);
    std::memcpy(toBytes, fromBytes, kTabsStart);
    std::memcpy(toBytes + kTabsEnd, fromBytes + kTabsEnd, sizeof(StyleRecord) - kTabsEnd);
    to.tabs.count = from.tabs.count;
}

int32_t registerShading(ReaderContext *ctx, int32_t pattern, const char *foreground, const char *background) {
    struct Fill {
        uint32_t pattern;
        uint32_t density;
    };
    // Patterns 0 to 17; 18 means no shading at all.
    static constexpr Fill kFills[18] = {
        {0, 0}, {0, 10}, {0, 20}, {0, 45}, {0, 70}, {0, 85}, {0, 100}, {2, 0},  {1, 0},
        {5, 0}, {4, 0},  {3, 0},  {6, 0},  {29, 0}, {26, 0}, {27, 0},  {29, 0}, {23, 0},
    };
    if (pattern == 18) {
        return -1;
    }
    const Fill fill = pattern >= 0 && pattern < 18 ? kFills[pattern] : Fill{0, 0};

    const ColourEntry *fg = findColour(ctx, foreground);
    const ColourEntry *bg = findColour(ctx, background);
    ShadingDescription shading{};
    shading.pattern = fill.pattern;
    shading.density = fill.density;
    shading.foreground = fg != nullptr ? packColour(*fg) : 0u;
    shading.background = bg != nullptr ? packColour(*bg) : 0xFFFFFFu;
    if (shading.pattern == 0 && shading.density == 0 && shading.foreground == 0 && shading.background == 0xFFFFFFu) {
        return -1; // plain white: nothing to register
    }
    return hostRequest(ctx, AW_REQUEST_SHADING, &shading);
}

int32_t setBorderSide(ReaderContext *ctx, BorderSide *side, int32_t width, const char *colour, char lineKind) {
    // Line kind "0" gives the single lines, anything else the double ones.
    const uint32_t kind = lineKind == '0' ? 0u : 6u;
    const int32_t q = width / 20;
    uint32_t style;
    if (width == 0) {
        style = 0;
    } else if (q < 0) {
        style = 1 + kind;
    } else if (q <= 1) {
        style = 2 + kind;
    } else if (q == 2) {
        style = 3 + kind;
    } else if (q <= 4) {
        style = 4;
    } else {
        style = 6;
    }
    if (side != nullptr) {
        side->lineStyle = style;
        const ColourEntry *found = findColour(ctx, colour);
        if (found != nullptr) {
            side->colour = packColour(*found);
        }
    }
    return width != 0 ? 1 : 0;
}

int32_t lineSpacingClass(int32_t n) {
    if (n <= 200) {
        return 0;
    }
    return n <= 300 ? 1 : 2;
}

void classifyLineSpacing(ReaderContext *ctx, int32_t n, StyleTarget target) {
    StyleRecord *s = nullptr;
    if (target == StyleTarget::Definition) {
        if (ctx->styles != nullptr && ctx->styleCount < ctx->styleCapacity) {
            s = &ctx->styles[ctx->styleCount];
        }
    } else {
        s = ctx->currentStyle;
    }
    if (s != nullptr) {
        s->lineSpacing = lineSpacingClass(n);
    }
}

void markTabLeader(ReaderContext *ctx, const char *leaderText, int32_t index) {
    if (leaderText != nullptr && leaderText[0] != 0 && index >= 0 && index < kMaxTabStops) {
        ctx->reading.paragraphTabs.leaders[index] = true;
    }
}

void appendTabStop(ReaderContext *ctx, TabSet *tabs, uint8_t kind, int32_t number, const char *leaderText) {
    const int32_t i = tabs->count;
    if (i < 0 || i >= kMaxTabStops) {
        return; // the set is full: further stops are dropped
    }
    tabs->kinds[i] = kind;
    tabs->positions[i] = twips(number);
    markTabLeader(ctx, leaderText, i);
    tabs->count = i + 1;
}

void readFaceName(const char *item, char (&face)[sizeof(FontDescription::name)]) {
    struct Substitution {
        std::string_view inMarkup;
        std::string_view used;
    };
    static constexpr Substitution kSubstitutions[] = {
        {"LotusLineDraw", "MS LineDraw"},
        {"ITC Zapf Dingbats (D1)", "ITC Zapf Dingbats"},
        {"Helvetica Narrow", "Helvetica-Narrow"},
    };
    // The value reader ends an item inside quotes only at the tag's ">",
    // where nothing of the name is left to read: the item holds all of it.
    char value[kValueCapacity];
    attributeValueText(item, value, sizeof value);
    std::string_view name(value);
    for (const Substitution &row : kSubstitutions) {
        if (name == row.inMarkup) {
            name = row.used;
            break;
        }
    }
    copyField(face, name);
}

int32_t completeQuotedName(ReaderContext *ctx, const char *item, char *scratch, char *name) {
    if (!endsInsideQuotes(item)) {
        return 1; // closed, or not quoted at all: nothing to complete
    }
    scratch[0] = scratch[1] = scratch[2] = scratch[3] = 0;
    const int32_t result = readValue(ctx, scratch, '"', false) == ReadResult::Ok ? 1 : 0;
    if (result == 1) {
        if (scratch[0] != 0) {
            appendWithBlank(name, scratch);
        }
        // Past the closing quote; a ">" that ended the name stays for the
        // caller, which stops there.
        if (ctx->readPos < ctx->dataEnd && ctx->inputWindow[ctx->readPos] == '"') {
            ctx->readPos += 1;
        }
    }
    return result;
}

} // namespace aw
