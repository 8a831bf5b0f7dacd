#include "body/paragraph.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/host_calls.h"
#include "core/output.h"
#include "header/styles.h"
#include "scanner/attributes.h"
#include "scanner/value_reader.h"
#include "scanner/window.h"

namespace aw {

namespace {

constexpr uint8_t kParagraphScope = 0;
constexpr int32_t kNoBorder = -1;
constexpr int32_t kNoShading = -1;

// ---- Fixed-size text fields ---------------------------------------------------
// Name fields are NUL-terminated when they are shorter than the field; never
// read past the field either way.

// Whether two fields of the same size hold the same text.
template <size_t N> bool sameText(const char (&a)[N], const char (&b)[N]) { return std::strncmp(a, b, N) == 0; }

// Keeps the style in force as the previous one.  Only its settings are
// compared with the next style's, never its tab stops.
void rememberStyle(StyleRecord &previous, const StyleRecord &current) { copyStyleSettings(previous, current); }

// Lengths of the markup arrive as any 32-bit number: wrap, never overflow.
int32_t wrappingDifference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// ---- Finding the paragraph tag ahead -------------------------------------------
// The search reads the stream in stretches of a whole window.  A paragraph
// tag is "<P" or "<para" as a whole keyword at the start of a line (blanks
// may stand before it), so a "<P" inside the text of a string is passed over.

enum class Candidate { None, P, Para, Undecided };

// What the search carries from one stretch to the next.
struct TagSearch {
    bool lineStart;    // the bytes since the last line feed are all blanks
    int32_t firstP;    // the stretch's first "<P" tag, or kNoPosition
    int32_t firstPara; // the stretch's first "<para" tag, or kNoPosition
};

bool endsKeyword(char c) { return c == ' ' || c == '>' || c == '\n'; }

// The tag that the "<" at i opens; Undecided when the window ends before the
// keyword and the byte after it.
Candidate candidateAt(const ReaderContext *ctx, int32_t i) {
    constexpr std::string_view kPara = "<para";
    const char *w = ctx->inputWindow;
    int32_t end = ctx->dataEnd;
    if (i + 1 >= end) {
        return Candidate::Undecided;
    }
    if (w[i + 1] == 'P') {
        if (i + 2 >= end) {
            return Candidate::Undecided;
        }
        return endsKeyword(w[i + 2]) ? Candidate::P : Candidate::None;
    }
    for (int32_t k = 1; k < static_cast<int32_t>(kPara.size()); ++k) {
        if (i + k >= end) {
            return Candidate::Undecided;
        }
        if (w[i + k] != kPara[static_cast<size_t>(k)]) {
            return Candidate::None;
        }
    }
    int32_t after = i + static_cast<int32_t>(kPara.size());
    if (after >= end) {
        return Candidate::Undecided;
    }
    return endsKeyword(w[after]) ? Candidate::Para : Candidate::None;
}

// Whether the bytes of [from, at) after the last line feed among them are
// all blanks; `lineStart` tells whether from itself is at a line start.
bool blanksToLineStart(const char *w, int32_t from, int32_t at, bool lineStart) {
    int32_t j = at - 1;
    while (j >= from && w[j] == ' ') {
        --j;
    }
    return j >= from ? w[j] == '\n' : lineStart;
}

// Scans the window's data for paragraph tags.  Returns where the scan
// stopped: dataEnd, the first "<P" (nothing before it can win), or the start
// of a tag that the window holds only in part.  Only a "<" that the blanks
// of a line start lead to can open one, so the scan goes from "<" to "<"
// (text writes its angle brackets otherwise) and looks back over the blanks
// before each.
int32_t scanForParagraphTags(const ReaderContext *ctx, TagSearch &search, int32_t from = 0) {
    const char *w = ctx->inputWindow;
    const int32_t end = ctx->dataEnd;
    const bool startsLine = search.lineStart;
    int32_t i = from;
    while (i < end) {
        const void *lt = std::memchr(w + i, '<', static_cast<size_t>(end - i));
        if (lt == nullptr) {
            break;
        }
        int32_t at = static_cast<int32_t>(static_cast<const char *>(lt) - w);
        if (blanksToLineStart(w, from, at, startsLine)) {
            Candidate found = candidateAt(ctx, at);
            if (found == Candidate::Undecided) {
                search.lineStart = true;
                return at;
            }
            if (found == Candidate::P) {
                search.lineStart = true;
                search.firstP = at;
                return at;
            }
            if (found == Candidate::Para && search.firstPara == kNoPosition) {
                search.firstPara = at;
            }
        }
        i = at + 1;
    }
    search.lineStart = blanksToLineStart(w, from, end, startsLine);
    return end;
}

// From the stream offset of the old readPos on: finds the paragraph's tag
// and applies it.  The tag is the first "<P" of the first stretch that holds
// a paragraph tag, or, when that stretch has no "<P", its first "<para".  A
// tag that one stretch holds only in part is kept for the next, where it
// belongs to the earlier stretch and so comes first: a tag split between two
// reads is found whole, and before any tag behind it.  Handled when there
// is no tag.
TagResult applyParagraphTagAhead(ReaderContext *ctx, bool lineStart) {
    TagSearch search{lineStart, kNoPosition, kNoPosition};
    int32_t keep = 0;
    while (ctx->reading.parseState == kRunning) {
        if (readNextChunkKeeping(ctx, keep) <= 0) {
            break;
        }
        int32_t at = kNoPosition;
        int32_t stop = 0;
        Candidate kept = keep > 0 ? candidateAt(ctx, 0) : Candidate::None;
        if (kept == Candidate::P || kept == Candidate::Para) {
            at = 0;
        } else {
            search.firstP = kNoPosition;
            search.firstPara = kNoPosition;
            stop = scanForParagraphTags(ctx, search);
            at = search.firstP != kNoPosition ? search.firstP : search.firstPara;
        }
        if (at != kNoPosition) {
            ctx->readPos = at;
            ctx->valuePos = at;
            return readParagraphAttributes(ctx);
        }
        keep = ctx->dataEnd - stop;
    }
    return TagResult::Handled;
}

// ---- The paragraph tag already in the window -------------------------------------
// A paragraph is usually shorter than the window, so its tag is often in the
// window's data already.  The search ahead reads the stream from readPos in
// stretches of a whole window; the data from readPos to dataEnd is the start
// of its first stretch, so a "<P" decided there is the tag the search would
// find (the first "<P" of a stretch wins over any "<para").  Then the tag is
// applied where it stands, without setting the window aside and reading the
// stream again.

// The first "<P" tag between readPos and dataEnd, or kNoPosition when the
// data there does not decide the search.
int32_t paragraphTagInWindow(const ReaderContext *ctx, bool lineStart) {
    TagSearch search{lineStart, kNoPosition, kNoPosition};
    scanForParagraphTags(ctx, search, ctx->readPos);
    return search.firstP;
}

struct WindowPositions {
    int32_t readPos;
    int32_t dataEnd;
    int32_t valuePos;
};

// Puts the window back as it was before the tag was applied, when applying
// it moved the window.  The window's data is one stretch of the stream that
// ends at `streamAt`, where the stream stood; it is read again from there.
// (What the reading of earlier tags changed in place before readPos comes
// back as the stream has it: nothing looks at those bytes again.)  False
// when the stream fails.
bool rebuildWindow(ReaderContext *ctx, const WindowPositions &before, int32_t streamAt) {
    if (streamSeek(ctx, streamAt - before.dataEnd) == -1) {
        return false;
    }
    int32_t done = 0;
    while (done < before.dataEnd) {
        int32_t got = streamRead(ctx, ctx->inputWindow + done, before.dataEnd - done);
        if (got <= 0) {
            return false;
        }
        done += got;
    }
    ctx->inputWindowMoves += 1;
    ctx->readPos = before.readPos;
    ctx->dataEnd = before.dataEnd;
    ctx->valuePos = before.valuePos;
    return true;
}

// Applies the paragraph tag at `at` in the window and leaves the window, its
// positions and the stream as they were.  The stream calls are those of a
// look-ahead (tell, seek, seek back), so a host sees the same sequence; the
// seeks go to where the stream stands, since the window goes on from there.
TagResult applyParagraphTagInWindow(ReaderContext *ctx, int32_t at) {
    const WindowPositions before{ctx->readPos, ctx->dataEnd, ctx->valuePos};
    int32_t streamAt = streamTell(ctx);
    if (streamAt == -1) {
        return TagResult::Failed;
    }
    ctx->lookAheadPos = streamAt;
    if (streamSeek(ctx, streamAt) == -1) {
        streamSeek(ctx, streamAt);
        return TagResult::Failed;
    }

    // Reading the tag changes the window only from the tag on (values are
    // collected in place) and only up to where it stops, unless it has to
    // refill.  Keep the tag's line.
    char *saved = ctx->savedInputWindow.bytes;
    const void *lf = std::memchr(ctx->inputWindow + at, '\n', static_cast<size_t>(before.dataEnd - at));
    int32_t lineEnd =
        lf == nullptr ? before.dataEnd : static_cast<int32_t>(static_cast<const char *>(lf) - ctx->inputWindow) + 1;
    std::memcpy(saved + at, ctx->inputWindow + at, static_cast<size_t>(lineEnd - at));

    uint32_t moves = ctx->inputWindowMoves;
    ctx->readPos = at;
    ctx->valuePos = at;
    TagResult result = readParagraphAttributes(ctx);
    // As after a look-ahead: the end of the input only means that the tag
    // ends there; a read failure stays one.
    bool readFailed = ctx->reading.parseState == kReadFailed;
    ctx->reading.parseState = readFailed ? kReadFailed : kRunning;

    if (ctx->inputWindowMoves == moves && ctx->readPos < lineEnd) {
        std::memcpy(ctx->inputWindow + at, saved + at, static_cast<size_t>(lineEnd - at));
        ctx->readPos = before.readPos;
        ctx->dataEnd = before.dataEnd;
        ctx->valuePos = before.valuePos;
    } else if (!rebuildWindow(ctx, before, streamAt)) {
        streamSeek(ctx, streamAt);
        return TagResult::Failed;
    }
    if (streamSeek(ctx, streamAt) == -1) {
        return TagResult::Failed;
    }
    ctx->reading.paragraphStarted = true;
    return readFailed ? TagResult::Failed : result;
}

// Look-ahead mode: set the window aside, read on from readPos to the
// paragraph tag, apply it, and put the window, its positions and the stream
// back exactly.  parseState goes back to 1 at the end of the input; a read
// failure fails the look-ahead.
TagResult lookAheadToParagraphTag(ReaderContext *ctx) {
    bool lineStart = ctx->readPos > 0 && ctx->readPos <= ctx->dataEnd && ctx->inputWindow[ctx->readPos - 1] == '\n';
    int32_t inWindow = paragraphTagInWindow(ctx, lineStart);
    if (inWindow != kNoPosition) {
        return applyParagraphTagInWindow(ctx, inWindow);
    }
    if (!beginLookAhead(ctx)) {
        return TagResult::Failed; // tell failed; nothing has moved
    }
    if (streamSeek(ctx, streamOffsetOf(ctx, ctx->readPos, ctx->lookAheadPos)) == -1) {
        endLookAhead(ctx); // the window is untouched; put the stream back if it lets us
        return TagResult::Failed;
    }
    TagResult result = applyParagraphTagAhead(ctx, lineStart);
    // The end of the input only means that the paragraph has no tag; a read
    // failure stays one, or the paragraph's formatting would be lost while
    // the reading went on as if nothing had happened.
    bool readFailed = ctx->reading.parseState == kReadFailed;
    ctx->reading.parseState = readFailed ? kReadFailed : kRunning;
    if (!endLookAhead(ctx)) {
        return TagResult::Failed;
    }
    ctx->reading.paragraphStarted = true;
    return readFailed ? TagResult::Failed : result;
}

// ---- Reading the tag -------------------------------------------------------------

// Reads the style name, the tag's first quoted text, into name (256
// bytes, empty from the caller).  1 when it was read; a tag that names no
// style ends before any quote, and then name stays empty and readPos stands
// on the tag's ">".  0 when the input ended first.
int32_t readStyleName(ReaderContext *ctx, char *name) {
    for (;;) {
        if (ctx->readPos >= ctx->dataEnd) {
            if (refillInputWindow(ctx) == RefillResult::Failed) {
                return 0;
            }
            continue;
        }
        char c = ctx->inputWindow[ctx->readPos];
        if (c == '>') {
            return 1;
        }
        if (c == '"') {
            break;
        }
        ++ctx->readPos;
    }
    ctx->readPos += 1;
    ctx->valuePos = ctx->readPos;
    return readValue(ctx, name, '"', false) == ReadResult::Ok ? 1 : 0;
}

// Appends a stop to the paragraph's own tab stops.  A set holds 50 stops;
// further stops are dropped.
void appendParagraphStop(ReaderContext *ctx, uint8_t kind, int32_t number, const char *leader) {
    TabSet &tabs = ctx->reading.paragraphTabs;
    int32_t i = tabs.count;
    if (i < 0 || i >= kMaxTabStops) {
        return;
    }
    tabs.kinds[i] = kind;
    tabs.positions[i] = twips(number);
    markTabLeader(ctx, leader, i);
    tabs.count = i + 1;
}

// The tag's border description and whether its last border attribute gave a side.
struct TagBorder {
    BorderDescription sides;
    int32_t present;
};

void applyAttribute(ReaderContext *ctx, int32_t code, const AttributeParts &a, TagBorder &border) {
    StyleRecord &style = *ctx->currentStyle;
    switch (code) {
    case kStyleBb: border.present = setBorderSide(ctx, &border.sides.bottom, a.number, a.text2, a.text1[0]); break;
    case kStyleLb: border.present = setBorderSide(ctx, &border.sides.left, a.number, a.text2, a.text1[0]); break;
    case kStyleRb: border.present = setBorderSide(ctx, &border.sides.right, a.number, a.text2, a.text1[0]); break;
    case kStyleTb: border.present = setBorderSide(ctx, &border.sides.top, a.number, a.text2, a.text1[0]); break;
    case kStyleLt: appendParagraphStop(ctx, 0, a.number, a.text1); break;
    case kStyleRt: appendParagraphStop(ctx, 1, a.number, a.text1); break;
    case kStyleCt: appendParagraphStop(ctx, 2, a.number, a.text1); break;
    case kStyleDt: appendParagraphStop(ctx, 3, a.number, a.text2); break;
    case kStyleLocalTabs: std::memset(&ctx->reading.paragraphTabs, 0, sizeof ctx->reading.paragraphTabs); break;
    case kStyleFirstIndent:
        style.firstIndent = twips(a.number);
        ctx->reading.styleOverridden = true;
        break;
    case kStyleLeftIndent:
        style.leftIndent = twips(a.number);
        style.firstIndent = wrappingDifference(style.firstIndent, style.leftIndent);
        ctx->reading.styleOverridden = true;
        break;
    case kStyleRightIndent:
        style.rightIndent = twips(a.number);
        ctx->reading.styleOverridden = true;
        break;
    case kStyleJustifyLeft:
        style.alignment = 1;
        ctx->reading.styleOverridden = true;
        break;
    case kStyleJustifyRight:
        style.alignment = 2;
        ctx->reading.styleOverridden = true;
        break;
    case kStyleJustifyCenter:
        style.alignment = 4;
        ctx->reading.styleOverridden = true;
        break;
    case kStyleJustifyFull:
        style.alignment = 8;
        ctx->reading.styleOverridden = true;
        break;
    case kStylePreParaSpacing:
        style.spaceBefore = twips(a.number);
        ctx->reading.styleOverridden = true;
        break;
    case kStylePostParaSpacing:
        style.spaceAfter = twips(a.number);
        ctx->reading.styleOverridden = true;
        break;
    case kStyleLineSpacing:
        classifyLineSpacing(ctx, a.number, StyleTarget::CurrentStyle);
        ctx->reading.styleOverridden = true;
        break;
    case kStyleShading: style.shadingHandle = registerShading(ctx, a.number, a.text1, a.text2); break;
    case kStyleFace:
        // A paragraph tag does not use its font name.  The item already
        // holds all of it (quoted stretches stay together), so nothing more
        // is read: reading on to the next double quote would take in the
        // attributes after an unquoted name.
        break;
    default: break; // character attributes, "level", "size" and the rest: not for a paragraph
    }
}

// ---- Formatting records -----------------------------------------------------------

struct AttributeCodes {
    uint32_t bit; // the attribute; bit << 4 is its explicit switch-off
    int32_t on;
    int32_t off;
};

constexpr AttributeCodes kStyleAttributes[] = {
    {kBold, AW_ATTR_BOLD_ON, AW_ATTR_BOLD_OFF},
    {kItalic, AW_ATTR_ITALIC_ON, AW_ATTR_ITALIC_OFF},
    {kUnderline, AW_ATTR_UNDERLINE_ON, AW_ATTR_UNDERLINE_OFF},
    {kStrike, AW_ATTR_STRIKE_ON, AW_ATTR_STRIKE_OFF},
};

// The new style's character attributes: its attributes on, then its
// explicit switch-offs off, then off every attribute that the previous style
// left on and the new style neither has nor switches off.  Afterwards
// exactly the new style's attributes are on.
void emitStyleAttributes(ReaderContext *ctx, uint32_t previous, uint32_t current) {
    for (const AttributeCodes &a : kStyleAttributes) {
        if ((current & a.bit) != 0) {
            writeCharAttribute(ctx, a.on);
        }
    }
    for (const AttributeCodes &a : kStyleAttributes) {
        if ((current & (a.bit << 4)) != 0) {
            writeCharAttribute(ctx, a.off);
        }
    }
    for (const AttributeCodes &a : kStyleAttributes) {
        bool wasOn = (previous & a.bit) != 0 && (previous & (a.bit << 4)) == 0;
        bool settled = (current & (a.bit | (a.bit << 4))) != 0;
        if (wasOn && !settled) {
            writeCharAttribute(ctx, a.off);
        }
    }
}

// The ten Filler bytes that the body loop reserved before the previous
// paragraph's end, when they are still in this call's output.
bool holdsReservedBorder(const ReaderContext *ctx, const uint8_t *mark) {
    if (mark == nullptr || ctx->outStart == nullptr || ctx->outPos == nullptr) {
        return false;
    }
    uintptr_t at = reinterpret_cast<uintptr_t>(mark);
    uintptr_t start = reinterpret_cast<uintptr_t>(ctx->outStart);
    uintptr_t end = reinterpret_cast<uintptr_t>(ctx->outPos);
    if (at < start || at > end || end - at < AW_LENGTH_BORDER) {
        return false;
    }
    for (int32_t i = 0; i < AW_LENGTH_BORDER; ++i) {
        if (mark[i] != AW_RECORD_FILLER) {
            return false;
        }
    }
    return true;
}

// The previous paragraph's border ends.  Over the reserved bytes, the
// border ends before that paragraph's end; without them, here.
void endBorder(ReaderContext *ctx) {
    uint8_t *mark = ctx->outMark;
    ctx->outMark = nullptr;
    if (holdsReservedBorder(ctx, mark)) {
        encodeBorder(mark, kParagraphScope, kNoBorder);
        return;
    }
    writeBorder(ctx, kParagraphScope, kNoBorder);
}

} // namespace

// ---- Paragraph start ---------------------------------------------------------------

TagResult startParagraph(ReaderContext *ctx, ParagraphStart mode) {
    ctx->reading.tabIndex = 0;
    if (mode == ParagraphStart::LookAhead) {
        return lookAheadToParagraphTag(ctx);
    }
    return readParagraphAttributes(ctx);
}

TagResult readParagraphAttributes(ReaderContext *ctx) {
    TagBorder border{};
    char name[kValueCapacity];
    name[0] = 0; // the value reader ends what it writes with a NUL, and leaves an empty name as it is
    bool ok = readStyleName(ctx, name) == 1;
    if (ok) {
        if (!selectParagraphStyle(ctx, name)) {
            return TagResult::Failed;
        }
    } else {
        // The tag breaks off in its name: no attribute is read, the style
        // keeps its settings, and its border and shading end here.
        if (ctx->currentStyle == nullptr) {
            return TagResult::Failed;
        }
        rememberStyle(ctx->previousStyle, *ctx->currentStyle);
    }
    StyleRecord &style = *ctx->currentStyle;
    style.shadingHandle = kNoShading; // shading only when the tag itself says so

    if (ok) {
        // A tab leader text may hold a ">": only the one at the line end ends the tag.
        AttributeReader reader(ctx, afterValue(ctx), kStyleKeywords, {.greaterInValue = true});
        while (const Attribute *a = reader.next()) {
            applyAttribute(ctx, a->code, a->parts, border); // also the item the input cut short
        }
        if (reader.end() == AttributeEnd::InputEndedInValue) {
            ok = false;
        } else if (reader.end() == AttributeEnd::TagEnd) {
            ctx->readPos = reader.position();
        }
    }
    style.borderHandle = border.present == 1 ? hostRequest(ctx, AW_REQUEST_BORDER, &border.sides) : kNoBorder;
    emitParagraphFormatting(ctx);
    return ok ? TagResult::Handled : TagResult::Failed;
}

bool selectParagraphStyle(ReaderContext *ctx, const char *name) {
    if (ctx->currentStyle == nullptr) {
        void *memory = allocateMemory(ctx, sizeof(StyleRecord));
        if (memory == nullptr) {
            return false;
        }
        std::memset(memory, 0, sizeof(StyleRecord));
        ctx->currentStyle = static_cast<StyleRecord *>(memory);
    } else {
        rememberStyle(ctx->previousStyle, *ctx->currentStyle);
    }
    StyleRecord &style = *ctx->currentStyle;

    // The style sheet holds names cut to its field, so the tag's name is
    // compared in that form: a longer name still finds its style.
    const char *wanted = name == nullptr ? "" : name;
    if (!holdsCut(style.name, wanted) || ctx->reading.styleOverridden) {
        // An unknown name keeps the settings, local changes included; they
        // still differ from the style they were made to, so the override
        // stays until a style is really loaded.
        if (copyNamedStyle(ctx, wanted, StyleTarget::CurrentStyle) == 1) {
            ctx->reading.styleOverridden = false;
        }
    }

    copyField(ctx->reading.requestedFont.name, fieldText(style.face));
    ctx->reading.requestedFont.handle = style.fontHandle;
    ctx->reading.requestedFont.size = style.fontSize;
    return true;
}

void emitParagraphFormatting(ReaderContext *ctx) {
    if (ctx->currentStyle == nullptr) {
        return;
    }
    const StyleRecord &now = *ctx->currentStyle;
    const StyleRecord &before = ctx->previousStyle;

    emitTabStops(ctx);
    if (before.fontHandle != now.fontHandle || before.fontSize != now.fontSize || !sameText(before.face, now.face)) {
        writeFont(ctx, now.fontHandle, now.fontSize);
    }
    // Switch-off marks left by the last text run make the style's
    // attributes go out again even when the style did not change.
    if (before.charFlags != now.charFlags || ctx->reading.attributesInForce != 0) {
        emitStyleAttributes(ctx, before.charFlags, now.charFlags);
        ctx->reading.attributesInForce = 0;
    }
    if (before.spaceBefore != now.spaceBefore || before.spaceAfter != now.spaceAfter) {
        writeParagraphSpacing(ctx, now.spaceBefore, now.spaceAfter);
    }
    if (before.lineSpacing != now.lineSpacing) {
        writeLineSpacing(ctx, static_cast<uint8_t>(now.lineSpacing));
    }
    if (before.alignment != now.alignment || before.leftIndent != now.leftIndent ||
        before.rightIndent != now.rightIndent || before.firstIndent != now.firstIndent) {
        emitParagraphIndents(ctx);
    }
    if (before.borderHandle != now.borderHandle) {
        if (now.borderHandle == kNoBorder) {
            endBorder(ctx);
        } else {
            writeBorder(ctx, kParagraphScope, now.borderHandle);
        }
    }
    if (before.shadingHandle != now.shadingHandle) {
        writeShading(ctx, kParagraphScope, now.shadingHandle == kNoShading ? 0 : now.shadingHandle);
    }
}

void emitParagraphIndents(ReaderContext *ctx) {
    if (ctx->currentStyle == nullptr) {
        return;
    }
    const StyleRecord &style = *ctx->currentStyle;
    int32_t a = style.alignment;
    uint8_t alignment = (a & 1) != 0 ? 0 : (a & 2) != 0 ? 1 : (a & 4) != 0 ? 2 : (a & 8) != 0 ? 3 : 0;
    writeParagraphIndents(ctx, style.leftIndent, style.rightIndent, style.firstIndent, alignment);
}

void emitTabStops(ReaderContext *ctx) {
    const TabSet &own = ctx->reading.paragraphTabs;
    bool styleHasStops = ctx->currentStyle != nullptr && ctx->currentStyle->tabs.count != 0;
    // A style's own stops never reach the output.  Only the stops' count,
    // positions and kinds of the set in force are ever compared, so a set
    // that agrees in them need not be copied.
    if (tabSetsDiffer(own, ctx->reading.tabsInForce) == 0) {
        return;
    }
    if (!(own.count == 0 && styleHasStops)) {
        writeTabStops(ctx, own);
    }
    ctx->reading.tabsInForce = own;
}

int32_t tabSetsDiffer(const TabSet &first, const TabSet &second) {
    if (first.count != second.count) {
        return 1;
    }
    int32_t n = first.count < 0 ? 0 : (first.count > kMaxTabStops ? kMaxTabStops : first.count);
    for (int32_t i = 0; i < n; ++i) {
        if (first.positions[i] != second.positions[i] || first.kinds[i] != second.kinds[i]) {
            return 1;
        }
    }
    return 0;
}

} // namespace aw
