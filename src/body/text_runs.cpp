#include "body/text_runs.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "core/host_calls.h"
#include "core/output.h"
#include "header/colours.h"
#include "header/styles.h"
#include "scanner/attributes.h"
#include "scanner/byte_scan.h"
#include "scanner/window.h"

namespace aw {

namespace {

// ---- The string translator ----------------------------------------------
// One state machine reads a text tag's string in both of its uses: writing
// the text records, and scanning ahead for the closing quote without
// writing anything.  Its state lives in textContinuation, so it carries
// over from one window of data to the next and from one call to the next.

enum ScanState : int32_t {
    kPlain = 0,
    kAfterBackslash,
    kSkipTwo, // backslash, carriage return: a line feed and the next line's first character follow
    kSkipOne, // the continuation line's first character
    kAfterCaret,
    kAfterCaretA,     // "^a": a tab when "j" follows, nothing otherwise
    kAfterCaretFirst, // "^x": the second letter of the byte follows
};

enum TranslateResult { kStringEnded, kNeedMoreData, kOutputFull, kScratchFailed };

// Records are assembled in textScratch; `used` counts its finished bytes.
// Ordinary characters collect in the open segment until something else
// comes, and then become one TextRun.  The segment's newest bytes are a
// stretch of the window (`pending`), written straight from there; only what
// must outlive the window (the translation runs out of data inside a piece
// of text) is copied into textContinuation.segment.  When scanning only,
// nothing is written at all.  A translation that writes stops after the
// record that carries the call's output to `fullAt` bytes of scratch
// (kTextCutAt, counted from what the call has already written), so where a
// call ends depends on the text alone, never on how the window was filled.
struct Translator {
    ReaderContext *ctx;
    bool writing;
    int32_t used;
    int32_t fullAt;
    bool mayGrow = true;               // false: a full scratch fails the translation instead of growing
    int32_t usedBeforeEnd = 0;         // finished scratch bytes when the closing quote came
    const char *pendingFrom = nullptr; // the open segment's bytes still in the window ...
    int32_t pendingLength = 0;         // ... following textContinuation.segment
    uint8_t *scratch = nullptr;        // textScratch and its size, kept here for the many records ...
    int32_t capacity = 0;              // ... of a translation; 0 until the first record asks
};

bool isSpecial(char c) { return c == '"' || c == '\\' || c == '^'; }

// The first special character (quote, backslash, caret) in [from, end), or
// end.  Strings are mostly ordinary text, so this looks at many bytes at a
// time.
int32_t nextSpecial(const char *w, int32_t from, int32_t end) { return findFirstOfThree(w, from, end, '"', '\\', '^'); }

// Grows textScratch in steps of 500 bytes to hold `extra` more bytes; it
// keeps its size for later tags.
bool growScratch(Translator &t, int32_t extra) {
    ReaderContext *ctx = t.ctx;
    int64_t needed = static_cast<int64_t>(t.used) + extra;
    int64_t size = ctx->textScratch == nullptr ? 0 : ctx->textScratchSize;
    if (needed <= size) {
        t.scratch = ctx->textScratch;
        t.capacity = static_cast<int32_t>(size);
        return true;
    }
    if (!t.mayGrow) {
        return false;
    }
    if (size < kTextScratchInitial) {
        size = kTextScratchInitial;
    }
    while (size < needed) {
        size += kTextScratchStep;
    }
    if (size > INT32_MAX) {
        return false;
    }
    void *memory = ctx->textScratch == nullptr ? allocateMemory(ctx, static_cast<uint32_t>(size))
                                               : reallocateMemory(ctx, ctx->textScratch, static_cast<uint32_t>(size));
    if (memory == nullptr) {
        return false;
    }
    ctx->textScratch = static_cast<uint8_t *>(memory);
    ctx->textScratchSize = static_cast<int32_t>(size);
    t.scratch = ctx->textScratch;
    t.capacity = ctx->textScratchSize;
    return true;
}

// A translation that writes, from the start of the call's room.
Translator writingTranslator(ReaderContext *ctx) {
    Translator t{ctx, true, 0, kTextCutAt - outputWritten(ctx)};
    t.scratch = ctx->textScratch;
    t.capacity = ctx->textScratch == nullptr ? 0 : ctx->textScratchSize;
    return t;
}

// Room for `extra` more bytes in textScratch; it usually has it.
inline bool scratchRoom(Translator &t, int32_t extra) {
    if (static_cast<int64_t>(t.used) + extra <= t.capacity) {
        return true;
    }
    return growScratch(t, extra);
}

// Copies the segment's bytes that are still in the window to its own store,
// before the window changes.
void keepPending(Translator &t) {
    if (t.pendingLength <= 0) {
        return;
    }
    TextContinuation &k = t.ctx->reading.textContinuation;
    std::memcpy(k.segment + k.segmentLength, t.pendingFrom, static_cast<size_t>(t.pendingLength));
    k.segmentLength += t.pendingLength;
    t.pendingLength = 0;
}

// Writes the collected ordinary characters as one TextRun.
bool writeSegment(Translator &t) {
    TextContinuation &k = t.ctx->reading.textContinuation;
    int32_t n = k.segmentLength + t.pendingLength;
    if (!scratchRoom(t, textRunLength(n))) {
        return false;
    }
    if (k.segmentLength == 0) {
        encodeTextRun(t.scratch + t.used, t.pendingFrom, n);
        t.pendingLength = 0;
    } else {
        keepPending(t);
        encodeTextRun(t.scratch + t.used, k.segment, n);
        k.segmentLength = 0;
    }
    t.used += textRunLength(n);
    return true;
}

// The open segment, if any, becomes a TextRun.
inline bool closeSegment(Translator &t) {
    if (!t.writing || t.ctx->reading.textContinuation.segmentLength + t.pendingLength <= 0) {
        return true;
    }
    return writeSegment(t);
}

// Ordinary characters from pos up to the next special one, at most as many
// as the open segment still takes; a full segment becomes a TextRun, so a
// piece of text longer than any window comes in pieces whose length depends
// on the text alone.
bool takeOrdinary(Translator &t, int32_t &pos, int32_t end) {
    const char *w = t.ctx->inputWindow;
    int32_t run = nextSpecial(w, pos + 1, end);
    if (!t.writing) {
        pos = run;
        return true;
    }
    TextContinuation &k = t.ctx->reading.textContinuation;
    if (t.pendingLength > 0 && t.pendingFrom + t.pendingLength != w + pos) {
        keepPending(t); // not the same stretch of the window
    }
    int32_t room = kMaxTextSegment - k.segmentLength - t.pendingLength;
    int32_t take = run - pos < room ? run - pos : room;
    if (t.pendingLength == 0) {
        t.pendingFrom = w + pos;
    }
    t.pendingLength += take;
    pos += take;
    return k.segmentLength + t.pendingLength < kMaxTextSegment || closeSegment(t);
}

bool emitByte(Translator &t, uint8_t byte) {
    if (!t.writing) {
        return true;
    }
    if (!closeSegment(t) || !scratchRoom(t, textRunLength(1))) {
        return false;
    }
    encodeTextRun(t.scratch + t.used, &byte, 1);
    t.used += textRunLength(1);
    return true;
}

bool emitParagraphEnd(Translator &t) {
    if (!t.writing) {
        return true;
    }
    if (!closeSegment(t) || !scratchRoom(t, AW_LENGTH_PARAGRAPH_END)) {
        return false;
    }
    encodeParagraphEnd(t.scratch + t.used);
    t.used += AW_LENGTH_PARAGRAPH_END;
    return true;
}

// A tab moves to the paragraph's next tab stop; the record says whether
// that stop has a leader.
bool emitTab(Translator &t) {
    if (!t.writing) {
        return true;
    }
    ReaderContext *ctx = t.ctx;
    if (!closeSegment(t) || !scratchRoom(t, AW_LENGTH_TAB)) {
        return false;
    }
    uint8_t leader = 0;
    if (ctx->reading.tabIndex >= 0 && ctx->reading.tabIndex < kMaxTabStops) {
        leader = ctx->reading.paragraphTabs.leaders[ctx->reading.tabIndex] ? 1 : 0;
    }
    encodeTab(t.scratch + t.used, leader);
    t.used += AW_LENGTH_TAB;
    if (ctx->reading.tabIndex < INT32_MAX) {
        ctx->reading.tabIndex += 1;
    }
    return true;
}

TranslateResult translateWindow(Translator &t, int32_t &pos, int32_t end);
TranslateResult scanWindow(Translator &t, int32_t &pos);

// Translates the string from pos towards dataEnd.  kStringEnded leaves pos
// on the closing quote; kNeedMoreData leaves it at dataEnd, the state
// waiting for the next window; kOutputFull leaves it after the sequence
// whose record filled the call.  An open segment is in
// textContinuation.segment afterwards.
TranslateResult translate(Translator &t, int32_t &pos) {
    if (!t.writing) {
        return scanWindow(t, pos);
    }
    const ReaderContext *ctx = t.ctx;
    TranslateResult r = translateWindow(t, pos, ctx->dataEnd < kInputWindowSize ? ctx->dataEnd : kInputWindowSize);
    keepPending(t);
    return r;
}

// ---- Finding the closing quote without writing --------------------------
// Only the closing quote matters then, and a double quote closes the string
// unless an escape before it takes it in, which needs a backslash among the
// three bytes before it.  After any three bytes that are none of the
// special ones (quote, backslash, caret) the translator is back in its plain
// state, whatever state it was in before them (an escape or caret form
// takes at most the next two bytes, a continuation after a carriage return
// the next three).  So the scan goes from quote to quote by memchr and runs
// the translator itself only from the last such three bytes before a quote
// or before the window's end.

// Where the plain state is certain again, going back from `at` no further
// than `from`: the position after the last three bytes before `at` that are
// none of the special ones; kNoPosition when [from, at) has no such three.
int32_t plainAgainBefore(const char *w, int32_t from, int32_t at) {
    int32_t ordinary = 0;
    for (int32_t j = at - 1; j >= from; --j) {
        if (isSpecial(w[j])) {
            ordinary = 0;
            continue;
        }
        if (++ordinary == 3) {
            return j + 3;
        }
    }
    return kNoPosition;
}

// Runs the translator from the last certain plain state before `at` (or from
// pos, in the state it is in) up to `at`: on return pos is at, or on the
// closing quote when the translator met it.
TranslateResult scanUpTo(Translator &t, int32_t &pos, int32_t at) {
    int32_t plain = plainAgainBefore(t.ctx->inputWindow, pos, at);
    if (plain != kNoPosition) {
        pos = plain;
        t.ctx->reading.textContinuation.scanState = kPlain;
    }
    return translateWindow(t, pos, at);
}

TranslateResult scanWindow(Translator &t, int32_t &pos) {
    const ReaderContext *ctx = t.ctx;
    const char *w = ctx->inputWindow;
    const int32_t end = ctx->dataEnd < kInputWindowSize ? ctx->dataEnd : kInputWindowSize;
    while (pos < end) {
        const void *hit = std::memchr(w + pos, '"', static_cast<size_t>(end - pos));
        if (hit == nullptr) {
            scanUpTo(t, pos, end); // the state at the window's end, for the next window
            pos = end;
            return kNeedMoreData;
        }
        int32_t quote = static_cast<int32_t>(static_cast<const char *>(hit) - w);
        // The translator takes the quote itself too: it ends the string, or
        // an escape takes it in and the scan goes on after it.
        if (scanUpTo(t, pos, quote + 1) == kStringEnded) {
            return kStringEnded;
        }
    }
    return kNeedMoreData;
}

TranslateResult translateWindow(Translator &t, int32_t &posRef, int32_t end) {
    ReaderContext *ctx = t.ctx;
    TextContinuation &k = ctx->reading.textContinuation;
    const char *w = ctx->inputWindow;
    // The position and the state live in locals while the loop runs (the
    // records written through byte pointers would make the compiler reload
    // them at every step); every way out stores them back.
    int32_t pos = posRef;
    int32_t state = k.scanState;
    TranslateResult result = kNeedMoreData;
    // The call is full after the record that brings the scratch to fullAt,
    // and at least one record is written first: written bytes only grow, so
    // one bound says both.  (Scanning writes nothing and never reaches it.)
    const int32_t fullFrom = t.writing ? (t.fullAt > t.used ? t.fullAt : t.used + 1) : INT32_MAX;
    while (pos < end) {
        unsigned char c = static_cast<unsigned char>(w[pos]);
        bool ok = true;
        switch (state) {
        case kPlain:
            if (c == '"') {
                t.usedBeforeEnd = t.used;
                result = closeSegment(t) ? kStringEnded : kScratchFailed;
                goto done;
            }
            if (c == '\\' || c == '^') {
                ok = closeSegment(t);
                state = c == '\\' ? kAfterBackslash : kAfterCaret;
                ++pos;
            } else {
                ok = takeOrdinary(t, pos, end);
            }
            break;
        case kAfterBackslash:
            state = kPlain;
            if (c == '"' || c == '\\') {
                ok = emitByte(t, c);
                ++pos;
            } else if (c == 'n') {
                ok = emitParagraphEnd(t);
                ++pos;
            } else if (c == '\n') {
                state = kSkipOne;
                ++pos;
            } else if (c == '\r') {
                state = kSkipTwo;
                ++pos;
            }
            // Any other character is read again as it stands.
            break;
        case kSkipTwo:
            state = kSkipOne;
            ++pos;
            break;
        case kSkipOne:
            state = kPlain;
            ++pos;
            break;
        case kAfterCaret:
            // A caret form cut short by the closing quote is dropped; the
            // quote still ends the string.
            if (c == '"') {
                state = kPlain;
                break;
            }
            if (c == '^') {
                ok = emitByte(t, '^');
                state = kPlain;
            } else if (c == 'a') {
                state = kAfterCaretA;
            } else {
                k.caretFirst = c;
                state = kAfterCaretFirst;
            }
            ++pos;
            break;
        case kAfterCaretA:
            if (c == '"') {
                state = kPlain;
                break;
            }
            if (c == 'j') {
                ok = emitTab(t);
            }
            state = kPlain;
            ++pos;
            break;
        case kAfterCaretFirst: {
            if (c == '"') {
                state = kPlain;
                break;
            }
            uint32_t high = (static_cast<uint32_t>(k.caretFirst) - 1u) & 0x0Fu;
            uint32_t low = (static_cast<uint32_t>(c) - 1u) & 0x0Fu;
            ok = emitByte(t, static_cast<uint8_t>(high * 16u + low));
            state = kPlain;
            ++pos;
            break;
        }
        default: state = kPlain; break;
        }
        if (!ok) {
            result = kScratchFailed;
            goto done;
        }
        if (t.used >= fullFrom) {
            result = kOutputFull;
            goto done;
        }
    }
done:
    posRef = pos;
    k.scanState = state;
    return result;
}

// Copies the finished records of the scratch to the output.
void flushScratch(Translator &t) {
    if (t.used > 0 && reserveOutput(t.ctx, t.used)) {
        appendBytes(t.ctx, t.ctx->textScratch, t.used);
    }
    t.used = 0;
    t.fullAt = kTextCutAt - outputWritten(t.ctx);
}

// ---- The tag around the string ------------------------------------------

// The attribute reading of one tag: where it stands, whether the input
// held out, whether the font counts as changed.
struct TagReading {
    int32_t p;
    bool ok;
    bool fontChanged;
    uint8_t *recordsStart; // where the tag's attribute records begin
};

std::string_view fontName(const RunFont &font) { return fieldText(font.name); }

void applyFace(ReaderContext *ctx, TagReading &tag, const char *item) {
    char name[sizeof(RunFont::name)];
    readFaceName(item, name);
    if (fontName(ctx->reading.requestedFont) != std::string_view(name)) {
        tag.fontChanged = true;
    }
    copyField(ctx->reading.requestedFont.name, std::string_view(name));
}

void switchToDefaultColour(ReaderContext *ctx) {
    writeDefaultTextColour(ctx);
    ctx->reading.textColourActive = false;
    // The colour in force is the default now: a later tag that names the
    // earlier colour must switch it on again.
    std::memset(ctx->reading.activeColourName, 0, sizeof ctx->reading.activeColourName);
}

void applyColour(ReaderContext *ctx, const char *item) {
    char name[kValueCapacity];
    attributeValueText(item, name, sizeof name);
    if (std::strcmp(name, ctx->reading.activeColourName) == 0) {
        std::memcpy(ctx->requestedColourName, name, sizeof name);
        return; // the colour in force goes on
    }
    if (ctx->reading.textColourActive) {
        switchToDefaultColour(ctx);
    }
    emitTextColour(ctx, name);
}

// A character attribute: switch it on (or explicitly off) unless the
// previous tag left it marked.
void requestAttribute(ReaderContext *ctx, uint32_t bit, int32_t code) {
    if ((ctx->reading.attributesInForce & bit) != 0) {
        return;
    }
    writeCharAttribute(ctx, code);
    ctx->reading.requestedAttributes |= bit;
}

void applyPosition(ReaderContext *ctx, int32_t n) {
    if (n > 0) {
        if (ctx->reading.positionState == RunPosition::Lowered) {
            writeCharAttribute(ctx, AW_ATTR_LOWERED_OFF);
        }
        writeCharAttribute(ctx, AW_ATTR_RAISED_ON);
        ctx->reading.positionState = RunPosition::Raised;
    } else if (n == 0) {
        if (ctx->reading.positionState == RunPosition::Lowered) {
            writeCharAttribute(ctx, AW_ATTR_LOWERED_OFF);
        }
        if (ctx->reading.positionState == RunPosition::Raised) {
            writeCharAttribute(ctx, AW_ATTR_RAISED_OFF);
        }
        ctx->reading.positionState = RunPosition::Normal;
    } else {
        if (ctx->reading.positionState == RunPosition::Raised) {
            writeCharAttribute(ctx, AW_ATTR_RAISED_OFF);
        }
        writeCharAttribute(ctx, AW_ATTR_LOWERED_ON);
        ctx->reading.positionState = RunPosition::Lowered;
    }
}

// The most bytes of records an attribute of a text tag can write.
int32_t recordBytesOf(int32_t code) {
    switch (code) {
    case kStylePosition: return 2 * AW_LENGTH_CHAR_ATTRIBUTE;
    case kStyleColor: return AW_LENGTH_TEXT_COLOUR_DEFAULT + AW_LENGTH_TEXT_COLOUR;
    case kStyleBold:
    case kStyleItalic:
    case kStyleStrikethru:
    case kStyleUnderline:
    case kStyleUnderlineNoTabs:
    case kStyleWordUnderline:
    case kStyleDoubleUnderline:
    case kStyleDoubleUnderlineNoTabs:
    case kStyleDoubleWordUnderline:
    case kStyleNoBold:
    case kStyleNoItalic:
    case kStyleNoStrikethru:
    case kStyleNoUnderline: return AW_LENGTH_CHAR_ATTRIBUTE;
    default: return 0;
    }
}

void applyAttribute(ReaderContext *ctx, TagReading &tag, int32_t code, const char *item, const AttributeParts &parts) {
    int32_t budgetUsed = static_cast<int32_t>(ctx->outPos - tag.recordsStart);
    if (budgetUsed + recordBytesOf(code) > kAttributeRecordBudget) {
        return; // a tag with more attributes than any text needs
    }
    switch (code) {
    case kStyleBold: requestAttribute(ctx, kBold, AW_ATTR_BOLD_ON); break;
    case kStyleItalic: requestAttribute(ctx, kItalic, AW_ATTR_ITALIC_ON); break;
    case kStyleStrikethru: requestAttribute(ctx, kStrike, AW_ATTR_STRIKE_ON); break;
    case kStyleUnderline:
    case kStyleUnderlineNoTabs:
    case kStyleWordUnderline:
    case kStyleDoubleUnderline:
    case kStyleDoubleUnderlineNoTabs:
    case kStyleDoubleWordUnderline: requestAttribute(ctx, kUnderline, AW_ATTR_UNDERLINE_ON); break;
    case kStyleNoBold: requestAttribute(ctx, kBoldOff, AW_ATTR_BOLD_OFF); break;
    case kStyleNoItalic: requestAttribute(ctx, kItalicOff, AW_ATTR_ITALIC_OFF); break;
    case kStyleNoStrikethru: requestAttribute(ctx, kStrikeOff, AW_ATTR_STRIKE_OFF); break;
    case kStyleNoUnderline: requestAttribute(ctx, kUnderlineOff, AW_ATTR_UNDERLINE_OFF); break;
    case kStylePosition: applyPosition(ctx, parts.number); break;
    case kStyleSize:
        ctx->reading.requestedFont.size = parts.number;
        tag.fontChanged = true;
        break;
    case kStyleFace: applyFace(ctx, tag, item); break;
    case kStyleColor: applyColour(ctx, item); break;
    default: break; // the other rows mean nothing in a text tag
    }
}

// The attributes after the string, from tag.p up to the tag's ">".  Their
// records are written at outPos, ahead of the text.
void readTextAttributes(ReaderContext *ctx, TagReading &tag) {
    tag.recordsStart = ctx->outPos;
    if (!tag.ok) {
        tag.p = passBlanks(ctx, tag.p);
        return;
    }
    AttributeReader reader(ctx, tag.p, kStyleKeywords);
    while (const Attribute *a = reader.next()) {
        applyAttribute(ctx, tag, a->code, a->text, a->parts); // also the one the input cut short
    }
    if (reader.end() == AttributeEnd::InputEndedInValue) {
        tag.ok = false;
        tag.p = passBlanks(ctx, afterValue(ctx));
        return;
    }
    tag.p = reader.position(); // on the ">", or none when the input ended
}

// The font the tag asks for; a name that differs from the font in force is
// registered with the host.  0 when the host refuses it.
int32_t settleFont(ReaderContext *ctx, bool changed) {
    RunFont &wanted = ctx->reading.requestedFont;
    if (std::strncmp(ctx->reading.fontInForce.name, wanted.name, sizeof wanted.name) != 0) {
        FontDescription description{};
        copyField(description.name, fontName(wanted));
        int32_t answer = hostRequest(ctx, AW_REQUEST_FONT, &description);
        if (answer == 0) {
            wanted.handle = 0;
            return 0;
        }
        wanted.handle = answer - 1;
        writeFont(ctx, wanted.handle, wanted.size);
    } else {
        wanted.handle = ctx->reading.fontInForce.handle;
        if (wanted.size != ctx->reading.fontInForce.size || changed) {
            writeFont(ctx, wanted.handle, wanted.size);
        }
    }
    ctx->reading.fontInForce = wanted;
    ctx->reading.attributesInForce = ctx->reading.requestedAttributes;
    return 1;
}

// A tag that names no colour is in the default colour.
void settleColour(ReaderContext *ctx) {
    if (ctx->requestedColourName[0] == 0 && ctx->reading.textColourActive) {
        switchToDefaultColour(ctx);
    }
}

// The tag's end: past its ">" and the line feed after it, when they are
// there.  kNoPosition when the input ended first.
int32_t tagEndPosition(const ReaderContext *ctx, int32_t p) {
    if (p == kNoPosition) {
        return kNoPosition;
    }
    if (p >= ctx->dataEnd) {
        return ctx->dataEnd;
    }
    if (ctx->inputWindow[p] != '>') {
        return p;
    }
    ++p;
    if (p < ctx->dataEnd && ctx->inputWindow[p] == '\n') {
        ++p;
    }
    return p;
}

// Makes the whole tag lie in the window if a refill can bring it in: once,
// when no ">" at a line end follows readPos in the data.
void bringTagIntoWindow(ReaderContext *ctx) {
    if (findInInputWindow(ctx, ctx->readPos, ">\n") != kNoPosition ||
        findInInputWindow(ctx, ctx->readPos, ">\r") != kNoPosition) {
        return;
    }
    if (ctx->dataEnd - ctx->readPos >= kInputWindowSize) {
        return; // the window is full already: a long string
    }
    // The line is most often a long string's first line: completed in
    // pieces, not a byte at a time.
    InputWindowReadAhead ahead;
    if (refillReadingAhead(ctx, ahead) == RefillResult::Failed && ctx->reading.parseState == kEndOfInput) {
        // Nothing more to read, but what the window holds is still to be
        // read: the end of the input comes when a scan runs out of it.
        ctx->reading.parseState = kRunning;
    }
}

// The opening quote of the string, before the tag's ">", with readPos on
// it; kNoPosition (readPos on the ">") for a tag without a string.
int32_t findOpeningQuote(ReaderContext *ctx) {
    int32_t p = ctx->readPos;
    for (;;) {
        if (p >= ctx->dataEnd) {
            ctx->readPos = ctx->dataEnd; // blanks before the string are done with
            if (refillInputWindow(ctx) == RefillResult::Failed) {
                return kNoPosition;
            }
            p = 0;
            continue;
        }
        char c = ctx->inputWindow[p];
        if (c == '"' || c == '>') {
            ctx->readPos = p;
            return c == '"' ? p : kNoPosition;
        }
        ++p;
    }
}

// Moves readPos over n bytes of markup, refilling as the window runs out.
void passOver(ReaderContext *ctx, int32_t n) {
    while (n > 0) {
        int32_t available = ctx->dataEnd - ctx->readPos;
        if (available <= 0) {
            ctx->readPos = ctx->dataEnd;
            if (refillInputWindow(ctx) == RefillResult::Failed) {
                return;
            }
            continue;
        }
        int32_t step = available < n ? available : n;
        ctx->readPos += step;
        n -= step;
    }
}

void endContinuation(ReaderContext *ctx) {
    ctx->reading.textContinuation.active = false;
    ctx->reading.textContinuation.segmentLength = 0;
    ctx->reading.textContinuation.scanState = kPlain;
}

// The string ended on its closing quote at `close`, its text records are
// out and the tag's attributes were applied ahead of them: readPos goes over
// the attributes to the tag's end.  The tag's result.
TagResult finishTextTag(ReaderContext *ctx, int32_t close) {
    TagResult result = ctx->reading.textContinuation.result;
    ctx->readPos = close + 1;
    passOver(ctx, ctx->reading.textContinuation.attributeBytes);
    endContinuation(ctx);
    closeAttributes(ctx);
    updateOutUsed(ctx);
    return result;
}

// Scans the string from pos to its closing quote without writing.  With
// `follow`, the window moves on through the string a whole window at a
// time (the string is read again from its start afterwards, so these
// reads need not end at line ends).  The quote's position, or kNoPosition
// when the window (or, following, the input) ran out first.
int32_t scanToClosingQuote(ReaderContext *ctx, int32_t pos, bool follow) {
    Translator scan{ctx, false, 0, 0};
    for (;;) {
        if (translate(scan, pos) == kStringEnded) {
            return pos;
        }
        if (!follow || readNextChunkKeeping(ctx, 0) <= 0) {
            return kNoPosition;
        }
        pos = 0;
    }
}

// The attributes can be read without a refill when the tag's ">" is in the
// window and no line continuation could carry a value past it: then the
// position of that ">", otherwise kNoPosition.
int32_t attributesEndInWindow(const ReaderContext *ctx, int32_t from) {
    // Most text tags have no attributes: the ">" follows the string.
    bool atOnce = from >= 0 && from < ctx->dataEnd && from < kInputWindowSize && ctx->inputWindow[from] == '>';
    int32_t end = atOnce ? from : findInInputWindow(ctx, from, ">");
    if (end == kNoPosition || std::memchr(ctx->inputWindow + from, '\\', static_cast<size_t>(end - from)) != nullptr) {
        return kNoPosition;
    }
    return end;
}

bool attributesInWindow(const ReaderContext *ctx, int32_t from) {
    return attributesEndInWindow(ctx, from) != kNoPosition;
}

// Whether the ">" at p ends its line: a line feed or carriage return
// follows it in the window.
bool endsLineInWindow(const ReaderContext *ctx, int32_t p) {
    return p + 1 < ctx->dataEnd && p + 1 < kInputWindowSize &&
           (ctx->inputWindow[p + 1] == '\n' || ctx->inputWindow[p + 1] == '\r');
}

// Translates the string from readPos, handing the records to the output
// window by window.  Suspends (Handled, with the continuation active) after
// the record that fills the call; the next call's body loop goes on from
// readPos.
TagResult streamString(ReaderContext *ctx) {
    Translator t = writingTranslator(ctx);
    // The string is read window by window, each used up before the next.
    InputWindowReadAhead ahead;
    for (;;) {
        int32_t pos = ctx->readPos;
        TranslateResult r = translate(t, pos);
        ctx->readPos = pos;
        if (r == kScratchFailed) {
            flushScratch(t);
            endContinuation(ctx);
            updateOutUsed(ctx);
            return TagResult::Failed;
        }
        flushScratch(t);
        updateOutUsed(ctx);
        if (r == kOutputFull) {
            return TagResult::Handled;
        }
        if (r == kStringEnded) {
            return finishTextTag(ctx, pos);
        }
        // The window is used up; an open segment waits in the continuation.
        if (refillReadingAhead(ctx, ahead) == RefillResult::Failed) {
            // The input ends inside the string: the tag was not read to its
            // end, but its text so far is delivered.
            closeSegment(t);
            flushScratch(t);
            endContinuation(ctx);
            closeAttributes(ctx);
            updateOutUsed(ctx);
            return TagResult::Failed;
        }
    }
}

// ---- A text tag whose string lies in the window --------------------------------
// Most strings are short: the string, its attributes and the tag's end are
// in the window, and its records fit into the call.  Then the string is
// translated once, into the scratch, while its end is found; the attribute
// records go out, then the text records.  Otherwise nothing of this attempt
// stays (the scratch is not grown for it, the tab count is put back) and the
// tag is read the long way: the string's end is found first, the attributes
// applied, and the text translated after them.

// translateTextRun's result when the tag was done here; none when it must
// be read the long way.  *close receives the closing quote when the
// attempt found it; *searched is true when the attempt looked at the whole
// window and no closing quote is there.  With `lineEnded`, only a tag whose
// ">" ends its line in the window is done here.
std::optional<TagResult> textInWindow(ReaderContext *ctx, int32_t stringStart, int32_t *close, bool *searched,
                                      bool lineEnded) {
    TextContinuation &k = ctx->reading.textContinuation;
    const int32_t tabIndex = ctx->reading.tabIndex;
    *close = kNoPosition;
    *searched = false;
    // A string longer than the window has no double quote at all after its
    // start: nothing to attempt.
    const int32_t dataEnd = ctx->dataEnd < kInputWindowSize ? ctx->dataEnd : kInputWindowSize;
    if (stringStart >= dataEnd ||
        std::memchr(ctx->inputWindow + stringStart, '"', static_cast<size_t>(dataEnd - stringStart)) == nullptr) {
        *searched = true;
        return std::nullopt;
    }
    // The attribute records only bring the call nearer the cut, so a string
    // that reaches it from here on reaches it after them too.
    Translator t = writingTranslator(ctx);
    t.mayGrow = false;
    k.scanState = kPlain;
    k.segmentLength = 0;
    int32_t pos = stringStart;
    TranslateResult r = translate(t, pos);
    *close = r == kStringEnded ? pos : kNoPosition;
    int32_t tagEnd = r == kStringEnded ? attributesEndInWindow(ctx, pos + 1) : kNoPosition;
    if (tagEnd == kNoPosition || (lineEnded && !endsLineInWindow(ctx, tagEnd))) {
        ctx->reading.tabIndex = tabIndex;
        endContinuation(ctx);
        return std::nullopt;
    }

    TagReading tag{pos + 1, true, false, ctx->outPos};
    readTextAttributes(ctx, tag); // no refill: the window keeps the string
    int32_t end = tagEndPosition(ctx, tag.p);
    k.attributeBytes = end == kNoPosition ? 0 : end - (pos + 1);
    k.result = tag.ok ? TagResult::Handled : TagResult::Failed;
    ctx->readPos = stringStart;
    if (ctx->reading.parseState == kReadFailed || settleFont(ctx, tag.fontChanged) == 0) {
        ctx->reading.tabIndex = tabIndex;
        endContinuation(ctx);
        return TagResult::Failed;
    }
    settleColour(ctx);
    k.active = true;
    updateOutUsed(ctx);

    // The text stops after the first record that carries the call to the
    // cut, unless that record is the string's last: then this call
    // ends inside the string, and the string is translated again from its
    // start, the usual way.
    int32_t fullAt = kTextCutAt - outputWritten(ctx);
    if (t.usedBeforeEnd > 0 && t.usedBeforeEnd >= fullAt) {
        ctx->reading.tabIndex = tabIndex;
        k.scanState = kPlain;
        k.segmentLength = 0;
        return streamString(ctx);
    }
    flushScratch(t);
    updateOutUsed(ctx);
    return finishTextTag(ctx, pos);
}

} // namespace

// The opening quote when it is in the window before any ">", without a
// refill; kNoPosition otherwise.
int32_t openingQuoteInWindow(const ReaderContext *ctx) {
    const int32_t end = ctx->dataEnd < kInputWindowSize ? ctx->dataEnd : kInputWindowSize;
    for (int32_t p = ctx->readPos < 0 ? 0 : ctx->readPos; p < end; ++p) {
        char c = ctx->inputWindow[p];
        if (c == '"' || c == '>') {
            return c == '"' ? p : kNoPosition;
        }
    }
    return kNoPosition;
}

namespace {

// Most tags lie whole in the window, their line's end too: then the search
// for a tag end that decides whether to refill would find one, and the tag
// is read at once without that search.  Nothing when it is not so; the
// attempt then leaves the reading where it found it.
std::optional<TagResult> textTagWhollyInWindow(ReaderContext *ctx) {
    const int32_t inWindow = openingQuoteInWindow(ctx);
    if (inWindow == kNoPosition) {
        return std::nullopt;
    }
    const int32_t readPos = ctx->readPos;
    ctx->readPos = inWindow;
    int32_t close = kNoPosition;
    bool searched = false;
    std::optional<TagResult> done = textInWindow(ctx, inWindow + 1, &close, &searched, true);
    if (!done) {
        ctx->readPos = readPos;
    }
    return done;
}

// A text tag without a string writes nothing: the rest of its line goes.
TagResult passStringlessTag(ReaderContext *ctx) {
    if (ctx->reading.parseState == kRunning) {
        int32_t next = skipLine(ctx, ctx->readPos);
        ctx->readPos = next == kNoPosition ? ctx->dataEnd : next;
    }
    return ctx->reading.parseState == kReadFailed ? TagResult::Failed : TagResult::Handled;
}

// The string's end and the attributes after it are in the window: they are
// read there (no refill, so the window keeps the string), and the reading
// goes back to the string's start.
void readAttributesInWindow(ReaderContext *ctx, TagReading &tag, int32_t stringStart, int32_t close) {
    TextContinuation &k = ctx->reading.textContinuation;
    tag.p = close + 1;
    tag.ok = true;
    readTextAttributes(ctx, tag);
    int32_t end = tagEndPosition(ctx, tag.p);
    k.attributeBytes = end == kNoPosition ? 0 : end - (close + 1);
    ctx->readPos = stringStart;
}

// The tag goes on beyond the window: read on to its end, keeping where the
// string starts in the stream (*stringOffset) to come back to it.  False
// when the stream cannot tell where it stands.
bool readAttributesReadingOn(ReaderContext *ctx, TagReading &tag, int32_t stringStart, int32_t close,
                             int32_t *stringOffset) {
    TextContinuation &k = ctx->reading.textContinuation;
    int32_t at = streamTell(ctx);
    if (at == -1) {
        return false;
    }
    *stringOffset = streamOffsetOf(ctx, stringStart, at);
    if (close == kNoPosition) {
        close = scanToClosingQuote(ctx, ctx->dataEnd, true);
    }
    k.attributeBytes = 0;
    if (close == kNoPosition) {
        return true;
    }
    at = streamTell(ctx);
    if (at == -1) {
        return false;
    }
    int32_t closeOffset = streamOffsetOf(ctx, close, at);
    tag.p = close + 1;
    tag.ok = true;
    readTextAttributes(ctx, tag);
    int32_t end = tagEndPosition(ctx, tag.p);
    at = streamTell(ctx);
    if (at == -1) {
        return false;
    }
    int32_t endOffset = end == kNoPosition ? at : streamOffsetOf(ctx, end, at);
    k.attributeBytes = endOffset > closeOffset ? endOffset - (closeOffset + 1) : 0;
    return true;
}

} // namespace

TagResult translateTextRun(ReaderContext *ctx) {
    TextContinuation &k = ctx->reading.textContinuation;
    endContinuation(ctx);
    if (std::optional<TagResult> done = textTagWhollyInWindow(ctx)) {
        return *done;
    }

    bringTagIntoWindow(ctx);
    int32_t quote = findOpeningQuote(ctx);
    if (quote == kNoPosition) {
        return passStringlessTag(ctx);
    }
    const int32_t stringStart = quote + 1;
    int32_t close = kNoPosition;
    bool searched = false;
    if (std::optional<TagResult> done = textInWindow(ctx, stringStart, &close, &searched, false)) {
        return *done;
    }

    // The attributes stand after the string but their records come first:
    // find the string's end and read them, then translate the string.
    if (close == kNoPosition && !searched) {
        close = scanToClosingQuote(ctx, stringStart, false);
    }
    TagReading tag{kNoPosition, false, false, ctx->outPos};
    bool rewind = close == kNoPosition || !attributesInWindow(ctx, close + 1);
    int32_t stringOffset = 0;
    if (!rewind) {
        readAttributesInWindow(ctx, tag, stringStart, close);
    } else if (!readAttributesReadingOn(ctx, tag, stringStart, close, &stringOffset)) {
        return TagResult::Failed;
    }
    k.result = tag.ok ? TagResult::Handled : TagResult::Failed;
    if (ctx->reading.parseState == kReadFailed || settleFont(ctx, tag.fontChanged) == 0) {
        return TagResult::Failed;
    }
    settleColour(ctx);

    if (rewind) {
        if (streamSeek(ctx, stringOffset) == -1) {
            return TagResult::Failed;
        }
        resetInputWindow(ctx);
        ctx->reading.parseState = kRunning; // the end of the input met ahead is not here yet
    }
    k.active = true;
    k.scanState = kPlain;
    k.segmentLength = 0;
    updateOutUsed(ctx);
    return streamString(ctx);
}

TagResult continueTextRun(ReaderContext *ctx) {
    if (!ctx->reading.textContinuation.active) {
        return TagResult::Handled;
    }
    return streamString(ctx);
}

void closeAttributes(ReaderContext *ctx) {
    if ((ctx->reading.attributesInForce & (kBold | kItalic | kUnderline | kStrike)) == 0 &&
        ctx->reading.positionState == RunPosition::Normal) {
        return; // nothing is on
    }
    static constexpr struct {
        uint32_t bit;
        int32_t off;
    } kSwitchOffs[] = {
        {kBold, AW_ATTR_BOLD_OFF},
        {kItalic, AW_ATTR_ITALIC_OFF},
        {kUnderline, AW_ATTR_UNDERLINE_OFF},
        {kStrike, AW_ATTR_STRIKE_OFF},
    };
    for (const auto &row : kSwitchOffs) {
        if ((ctx->reading.attributesInForce & row.bit) != 0) {
            writeCharAttribute(ctx, row.off);
            ctx->reading.attributesInForce &= ~row.bit;
        }
    }
    if (ctx->reading.positionState == RunPosition::Lowered) {
        writeCharAttribute(ctx, AW_ATTR_LOWERED_OFF);
    } else if (ctx->reading.positionState == RunPosition::Raised) {
        writeCharAttribute(ctx, AW_ATTR_RAISED_OFF);
    }
    ctx->reading.positionState = RunPosition::Normal;
}

} // namespace aw
