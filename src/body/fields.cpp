#include "body/fields.h"

#include <cstring>
#include <string_view>

#include "body/body_loop.h"
#include "core/host_calls.h"
#include "core/output.h"
#include "scanner/attributes.h"
#include "scanner/value_reader.h"
#include "scanner/window.h"

namespace aw {

namespace {

inline constexpr uint8_t kDateFieldKind = 5;
inline constexpr uint8_t kPageNumberFieldKind = 3;
inline constexpr int32_t kDateFiller = 80;
inline constexpr int32_t kPageNumberFiller = 20;
inline constexpr int32_t kPageNumberFieldType = 19;
inline constexpr std::string_view kHyperlinkMacro = "macro \"WP_HYPERLINK@\" ";
inline constexpr std::string_view kPassArgument = "-pass";

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Makes sure the line from p to its line feed is in the window, refilling
// (readPos is kept) while it is not.  Returns p as it stands after the
// refills, or kNoPosition when the input ended first with nothing of the
// line left.
int32_t holdLine(ReaderContext *ctx, int32_t p) {
    for (;;) {
        int32_t from = p < ctx->dataEnd ? p : ctx->dataEnd;
        if (from < ctx->dataEnd &&
            std::memchr(ctx->inputWindow + from, '\n', static_cast<size_t>(ctx->dataEnd - from))) {
            return p;
        }
        if (ctx->dataEnd - ctx->readPos >= kInputWindowSize || refillMoving(ctx, p) == RefillResult::Failed) {
            return p < ctx->dataEnd ? p : kNoPosition; // the line as far as it goes
        }
    }
}

// The character after window position p (which stands at or after
// readPos), refilling when the line was cut at the window's end; 0 when the
// input ends there.
char characterAfter(ReaderContext *ctx, int32_t p) {
    while (p + 1 >= ctx->dataEnd) {
        if (ctx->dataEnd - ctx->readPos >= kInputWindowSize || refillMoving(ctx, p) == RefillResult::Failed) {
            return 0;
        }
    }
    return ctx->inputWindow[p + 1];
}

// The start tag spans lines when its brackets do not balance on its first
// line.  Counts from p (just past the keyword, depth 1) to the line end;
// returns the depth left and sets *end to where the count stopped.
int32_t bracketDepth(const ReaderContext *ctx, int32_t p, int32_t depth, int32_t *end) {
    for (; p < ctx->dataEnd && ctx->inputWindow[p] != '\n' && depth != 0; ++p) {
        char c = ctx->inputWindow[p];
        bool escaped = p > 0 && ctx->inputWindow[p - 1] == '\\';
        if (!escaped && c == '<') {
            ++depth;
        } else if (!escaped && c == '>') {
            --depth;
        }
    }
    *end = p;
    return depth;
}

// Reads on from window position p, across lines and chunks, until the
// brackets balance; the stream offset just after the closing ">" goes to
// *tagEnd, or -1 when the input ends first; *inputEnd the stream offset
// where the scan stopped.  The window, the stream and parseState are put
// back.  False when the stream fails.
bool findTagEnd(ReaderContext *ctx, int32_t p, int32_t depth, int32_t *tagEnd, int32_t *inputEnd) {
    *tagEnd = -1;
    if (!beginLookAhead(ctx)) {
        return false;
    }
    int32_t chunkStart = streamOffsetOf(ctx, p, ctx->lookAheadPos);
    bool ok = lookAheadFrom(ctx, p);
    char previous = p > 0 ? ctx->savedInputWindow.bytes[p - 1] : 0;
    while (ok && *tagEnd < 0 && ctx->reading.parseState == kRunning) {
        for (int32_t i = 0; i < ctx->dataEnd; ++i) {
            char c = ctx->inputWindow[i];
            if (previous != '\\') {
                depth += c == '<' ? 1 : (c == '>' ? -1 : 0);
            }
            previous = c;
            if (depth == 0) {
                *tagEnd = chunkStart + i + 1;
                break;
            }
        }
        if (*tagEnd < 0) {
            chunkStart += ctx->dataEnd;
            readChunkAndPosition(ctx);
        }
    }
    *inputEnd = chunkStart; // where the scan stopped: the end of the input when the tag never closes
    bool failed = !ok || ctx->reading.parseState == kReadFailed;
    ctx->reading.parseState = kRunning;
    return endLookAhead(ctx) && !failed;
}

int32_t mapDateFormat(int32_t n) {
    switch (n) {
    case 0: return 9;
    case 1: return 6;
    case 2: return 2;
    case 3: return 0;
    case 4: return 4;
    default: return n;
    }
}

// A footnote reference: the attribute "footnote", a blank and a quoted name.
// readPos stands on the blank that ended the attribute.  Returns 0 when the
// name cannot be read.
int32_t recordFootnoteReference(ReaderContext *ctx) {
    bool reserved = reserveFootnoteEntry(ctx);
    ctx->readPos += 2; // past the blank and the opening quote
    ctx->valuePos = ctx->readPos;
    char name[kValueCapacity] = {};
    int32_t read = readValue(ctx, name, '"', false) == ReadResult::Ok ? 1 : 0;
    if (!reserved) {
        // The list cannot grow: the reference is dropped, the list stays usable.
        return read;
    }
    FootnoteEntry &entry = ctx->footnotes[ctx->footnoteCount];
    std::memset(&entry, 0, sizeof entry);
    copyField(entry.name, name); // names keep 15 characters
    ctx->footnoteCount += 1;
    ctx->pendingFootnotes += 1;
    ctx->reading.noteMarks.fieldFootnote = ctx->footnoteCount; // the entry's number, from 1
    return read;
}

void applyFieldAttribute(ReaderContext *ctx, const AttributeParts &parts, int32_t code) {
    switch (code) {
    case kFieldDocType:
        ctx->reading.pictureEnabled = parts.number != 200 && parts.number != 203;
        if (parts.number == 201) {
            ctx->reading.pictureIsObject = true;
        }
        break;
    case kFieldFieldType:
        ctx->reading.fieldKind = FieldKind::Typed;
        ctx->reading.fieldType = parts.number;
        break;
    case kFieldOutdated: ctx->reading.fieldKind = FieldKind::DateCandidate; break;
    default: break;
    }
}

// One "-pass" argument of the hyperlink macro: the raw text between the
// first two double quotes after "-pass ", up to the tag's end.  Returns the
// position after the argument's "-pass" start, or kNoPosition.
int32_t passArgument(const ReaderContext *ctx, int32_t from, int32_t limit, int32_t *rawStart, int32_t *rawLength) {
    *rawStart = 0;
    *rawLength = 0;
    int32_t pass = findInInputWindow(ctx, from, kPassArgument);
    if (pass == kNoPosition) {
        return kNoPosition;
    }
    int32_t open = -1;
    for (int32_t i = pass + 6; i < limit; ++i) {
        if (ctx->inputWindow[i] != '"') {
            continue;
        }
        if (open < 0) {
            open = i;
        } else {
            *rawStart = open + 1;
            *rawLength = i - open - 1;
            break;
        }
    }
    return pass;
}

// Copies a raw argument with its escapes undone: a backslash after a copied
// character is dropped and the character after it copied, whatever it is.
// Null for an empty argument or a lone backslash; false when the host
// refuses the memory.
bool copyTarget(ReaderContext *ctx, const char *raw, int32_t length, char **target) {
    *target = nullptr;
    if (length <= 0 || (length == 1 && raw[0] == '\\')) {
        return true;
    }
    auto *text = static_cast<char *>(allocateMemory(ctx, static_cast<uint32_t>(length) + 1));
    if (text == nullptr) {
        return false;
    }
    std::memset(text, 0, static_cast<size_t>(length) + 1);
    int32_t out = 0;
    int32_t i = 0;
    text[out++] = raw[i++];
    while (i < length) {
        if (raw[i] == '\\') {
            ++i;
            if (i >= length) {
                break;
            }
        }
        text[out++] = raw[i++];
    }
    *target = text;
    return true;
}

} // namespace

bool reserveFootnoteEntry(ReaderContext *ctx) {
    return makeRoom(ctx, ctx->footnotes, ctx->footnoteCapacity, ctx->footnoteCount);
}

TagResult readFieldAttributes(ReaderContext *ctx) {
    ctx->reading.fieldType = -1;
    ctx->reading.fieldKind = FieldKind::Ordinary;

    int32_t start = holdLine(ctx, ctx->readPos);
    if (start == kNoPosition) {
        return TagResult::Failed;
    }
    ctx->readPos = start;

    // Does the tag end on its first line?
    int32_t countEnd = 0;
    int32_t depth = bracketDepth(ctx, ctx->readPos, 1, &countEnd);
    int32_t tagEnd = -1;
    int32_t inputEnd = -1;
    bool spansLines = depth != 0;
    if (spansLines && !findTagEnd(ctx, countEnd, depth, &tagEnd, &inputEnd)) {
        return TagResult::Failed;
    }

    // The attributes that begin on the first line.
    TagResult result = TagResult::Handled;
    AttributeReader reader(ctx, ctx->readPos, kFieldKeywords, {.lineEndsTag = true});
    while (const Attribute *a = reader.next()) {
        if (a->code == kFieldFootnote) {
            // The reference's name follows as a quoted string.
            if (!a->cutByInput && characterAfter(ctx, ctx->readPos) == '"' && recordFootnoteReference(ctx) == 0) {
                result = TagResult::Failed;
                break;
            }
        } else if (a->code >= 0) {
            applyFieldAttribute(ctx, a->parts, a->code); // also the one the input cut short
        }
    }
    if (reader.end() == AttributeEnd::InputEndedInValue) {
        result = TagResult::Failed;
    }

    if (spansLines && result == TagResult::Handled) {
        if (tagEnd < 0) {
            // The tag never closes: nothing after it is left to read, for
            // this reading or any look-ahead from it, however much of the
            // input the window happens to hold.
            if (streamSeek(ctx, inputEnd) == -1) {
                return TagResult::Failed;
            }
            ctx->readPos = ctx->dataEnd;
            ctx->valuePos = ctx->dataEnd;
            ctx->reading.parseState = kEndOfInput;
            return TagResult::Handled;
        }
        if (streamSeek(ctx, tagEnd) == -1) {
            return TagResult::Failed;
        }
        ctx->readPos = ctx->dataEnd;
        ctx->valuePos = ctx->dataEnd;
    }
    return result;
}

void checkPageNumberInstruction(ReaderContext *ctx) {
    // The line at readPos is looked at as a text tag: <T "page_number" ...
    int32_t start = holdLine(ctx, ctx->readPos);
    if (start == kNoPosition) {
        return;
    }
    ctx->readPos = start;
    int32_t p = start + 1;
    // Only this line is examined: what the window holds after its line feed
    // depends on how the stream delivered, and the next line is not part
    // of the instruction.
    const void *lineFeed = std::memchr(ctx->inputWindow + start, '\n', static_cast<size_t>(ctx->dataEnd - start));
    int32_t end = lineFeed == nullptr ? ctx->dataEnd
                                      : static_cast<int32_t>(static_cast<const char *>(lineFeed) - ctx->inputWindow);
    if (p < end && ctx->inputWindow[p] == 'T' && p + 2 < end && ctx->inputWindow[p + 2] == '"') {
        int32_t word = p + 3;
        int32_t q = word;
        while (q < end && ctx->inputWindow[q] != ' ' && ctx->inputWindow[q] != '"' && q - word < kValueCapacity - 1) {
            ++q;
        }
        if (std::string_view(ctx->inputWindow + word, static_cast<size_t>(q - word)) == "page_number") {
            ctx->reading.pageNumberPending = true;
        }
        p = q;
    }
    ctx->readPos = p < end ? p : end;
}

TagResult examineFieldInstruction(ReaderContext *ctx) {
    // The instruction is the quoted text of the tag, which may start on a
    // later line.
    int32_t quote = kNoPosition;
    for (;;) {
        quote = findInInputWindow(ctx, ctx->readPos, "\"");
        if (quote != kNoPosition) {
            break;
        }
        ctx->readPos = ctx->dataEnd;
        if (refillInputWindow(ctx) == RefillResult::Failed) {
            return TagResult::Handled; // the input ended: the loop stops on parseState
        }
    }
    ctx->readPos = quote + 1;
    ctx->valuePos = quote + 1;

    TagResult result = TagResult::Handled;
    char text[kValueCapacity] = {};
    bool read = readValue(ctx, text, '-', false) == ReadResult::Ok;
    if (ctx->reading.fieldKind == FieldKind::DateCandidate) {
        bool isDate = std::strlen(text) >= 5 && lowerAscii(text[0]) == 'd' && lowerAscii(text[1]) == 'a' &&
                      lowerAscii(text[2]) == 't' && lowerAscii(text[3]) == 'e' && text[4] == ' ';
        if (isDate) {
            ctx->reading.dateFormat = mapDateFormat(parseInteger(text + 5, {.leadingBlanks = true}).value);
        } else {
            ctx->reading.fieldKind = FieldKind::Ordinary;
        }
    } else if (ctx->reading.fieldKind == FieldKind::Typed) {
        if (read && std::string_view(text) == kHyperlinkMacro) {
            result = beginHyperlink(ctx);
        }
    }

    int32_t next = skipLine(ctx, ctx->readPos);
    if (next != kNoPosition) {
        ctx->readPos = next;
    }
    return result;
}

namespace {

// Grows the link list to `entries` entries; false when the host refused.
bool growLinks(ReaderContext *ctx, int64_t entries) {
    int64_t bytes = entries * static_cast<int64_t>(sizeof(HyperlinkEntry));
    if (bytes > INT32_MAX) {
        return false;
    }
    void *grown = ctx->links == nullptr ? allocateMemory(ctx, static_cast<uint32_t>(bytes))
                                        : reallocateMemory(ctx, ctx->links, static_cast<uint32_t>(bytes));
    if (grown == nullptr) {
        return false;
    }
    ctx->links = static_cast<HyperlinkEntry *>(grown);
    ctx->linkCapacity = static_cast<int32_t>(entries);
    return true;
}

// Room for one more link.  The list grows by half its size (at least one
// entry), so that a document with thousands of links does not copy the list
// once per link; when the host refuses that much, by one entry.
bool reserveLinkEntry(ReaderContext *ctx) {
    if (ctx->links != nullptr && ctx->linkCount < ctx->linkCapacity) {
        return true;
    }
    int64_t count = ctx->links == nullptr ? 0 : ctx->linkCount;
    int64_t step = count / 2 > 1 ? count / 2 : 1;
    return growLinks(ctx, count + step) || (step > 1 && growLinks(ctx, count + 1));
}

} // namespace

TagResult beginHyperlink(ReaderContext *ctx) {
    if (!reserveLinkEntry(ctx)) {
        return TagResult::Failed;
    }
    HyperlinkEntry &entry = ctx->links[ctx->linkCount];
    entry.jumpTarget = nullptr;
    entry.fileTarget = nullptr;

    // The targets stand in the raw instruction, escapes and all, up to the
    // tag's ">".
    int32_t limit = findInInputWindow(ctx, ctx->readPos, ">");
    if (limit == kNoPosition) {
        limit = ctx->dataEnd;
    }
    int32_t jumpStart = 0;
    int32_t jumpLength = 0;
    int32_t fileStart = 0;
    int32_t fileLength = 0;
    int32_t first = passArgument(ctx, ctx->readPos, limit, &jumpStart, &jumpLength);
    if (first != kNoPosition && first < limit) {
        passArgument(ctx, first + 6, limit, &fileStart, &fileLength);
    } else {
        jumpLength = 0;
    }

    if (!copyTarget(ctx, ctx->inputWindow + jumpStart, jumpLength, &entry.jumpTarget) ||
        !copyTarget(ctx, ctx->inputWindow + fileStart, fileLength, &entry.fileTarget)) {
        // Nothing of this link is kept: its entry lies beyond linkCount.
        releaseAndClear(ctx, entry.jumpTarget);
        releaseAndClear(ctx, entry.fileTarget);
        return TagResult::Failed;
    }

    writeHyperlinkStart(ctx, ctx->linkCount + 1, ctx->hyperlinkColour, ctx->hyperlinkStyle);
    ctx->linkCount += 1;
    ctx->reading.linkOpen = true;
    return TagResult::Handled;
}

TagResult emitFieldValue(ReaderContext *ctx) {
    // A footnote reference's shown value is its mark.
    const int32_t note = noteRecordsWanted(ctx) ? ctx->reading.noteMarks.fieldFootnote : 0;
    ctx->reading.noteMarks.fieldFootnote = 0;
    if (note != 0) {
        closeNoteMark(ctx);
        writeNote(ctx, AW_NOTE_MARK_BEGIN, note);
    }

    bool replaced = true; // the shown value gives way to a Field record
    if (ctx->reading.fieldKind == FieldKind::DateCandidate) {
        writeField(ctx, kDateFieldKind, static_cast<uint8_t>(ctx->reading.dateFormat));
        writeFiller(ctx, kDateFiller);
    } else if (ctx->reading.fieldKind == FieldKind::Typed && ctx->reading.fieldType == kPageNumberFieldType) {
        writeField(ctx, kPageNumberFieldKind, 0);
        writeFiller(ctx, kPageNumberFiller);
    } else {
        replaced = false;
    }
    ctx->reading.fieldKind = FieldKind::Ordinary;
    if (!replaced) {
        if (note != 0) {
            ctx->reading.noteMarks.openMark = note; // the mark ends with the field
        }
        return skipToNextTag(ctx);
    }
    writeStoredFieldValue(ctx, false);
    TagResult result = skipToFieldEnd(ctx);
    if (note != 0) {
        writeNote(ctx, AW_NOTE_MARK_END, note);
    }
    return result;
}

bool noteRecordsWanted(const ReaderContext *ctx) {
    // A block's own references never reach the main flow's appendix, so
    // its marks would pair with nothing.
    return (ctx->openFlags & AW_OPEN_NOTE_RECORDS) != 0 && ctx->savedFlow == nullptr;
}

void closeNoteMark(ReaderContext *ctx) {
    if (ctx->reading.noteMarks.openMark != 0) {
        writeNote(ctx, AW_NOTE_MARK_END, ctx->reading.noteMarks.openMark);
        ctx->reading.noteMarks.openMark = 0;
    }
}

namespace {

// Appends the bytes a quoted string stands for, from just past its opening
// quote, to `value` (at most kMaxFieldText bytes in all), as the text
// translation reads them: backslash escapes, continued lines, "^aj" tabs
// and two-letter caret bytes.  Returns where the reading stopped: past the
// closing quote, or at `end`.
int32_t appendStringValue(const char *w, int32_t p, int32_t end, char *value, int32_t &n) {
    auto put = [&](char c) {
        if (n < kMaxFieldText) {
            value[n++] = c;
        }
    };
    while (p < end) {
        char c = w[p++];
        if (c == '"') {
            return p;
        }
        if (c == '\\' && p < end) {
            char e = w[p];
            if (e == '"' || e == '\\') {
                put(e);
                p += 1;
            } else if (e == 'n') {
                p += 1; // a paragraph end has no place in a value
            } else if (e == '\n' || e == '\r') {
                p += e == '\n' ? 2 : 3; // the line feed (or both line-end bytes) and the next byte
            }
        } else if (c == '^' && p < end && w[p] != '"') {
            char first = w[p++];
            if (first == '^') {
                put('^');
            } else if (p < end && w[p] != '"') {
                char second = w[p++];
                if (first == 'a') {
                    if (second == 'j') {
                        put('\t');
                    }
                } else {
                    uint32_t high = (static_cast<uint32_t>(first) - 1u) & 0x0Fu;
                    uint32_t low = (static_cast<uint32_t>(second) - 1u) & 0x0Fu;
                    put(static_cast<char>(high * 16u + low));
                }
            }
        } else if (c != '\\' && c != '^') {
            put(c);
        }
    }
    return end;
}

// The opening quote of the text tag whose keyword ends at p: the first
// double quote before the tag's ">" or its line's end; kNoPosition if none.
int32_t openingQuote(const ReaderContext *ctx, int32_t p) {
    for (; p < ctx->dataEnd; ++p) {
        char c = ctx->inputWindow[p];
        if (c == '"') {
            return p;
        }
        if (c == '>' || c == '\n') {
            break;
        }
    }
    return kNoPosition;
}

bool startsWith(const ReaderContext *ctx, int32_t p, std::string_view text) {
    return ctx->dataEnd - p >= static_cast<int32_t>(text.size()) &&
           std::string_view(ctx->inputWindow + p, text.size()) == text;
}

bool isTextTagAt(const ReaderContext *ctx, int32_t p) {
    for (std::string_view keyword : {std::string_view("<T"), std::string_view("<text")}) {
        int32_t after = p + static_cast<int32_t>(keyword.size());
        if (startsWith(ctx, p, keyword) && after < ctx->dataEnd &&
            (ctx->inputWindow[after] == ' ' || ctx->inputWindow[after] == '>')) {
            return true;
        }
    }
    return false;
}

int32_t lineAfter(const ReaderContext *ctx, int32_t p) {
    const void *lf = std::memchr(ctx->inputWindow + p, '\n', static_cast<size_t>(ctx->dataEnd - p));
    return lf == nullptr ? ctx->dataEnd : static_cast<int32_t>(static_cast<const char *>(lf) - ctx->inputWindow) + 1;
}

} // namespace

void writeStoredFieldValue(ReaderContext *ctx, bool ownTag) {
    if ((ctx->openFlags & AW_OPEN_FIELD_TEXT) == 0) {
        return;
    }
    // The value is read from the window as it stands after a top-up, so a
    // value that lies further than a window's length from here is cut.
    if (ctx->dataEnd - ctx->readPos < kInputWindowSize && ctx->reading.parseState == kRunning) {
        if (shiftAndTopUp(ctx, ctx->readPos) < 0) {
            ctx->reading.parseState = kReadFailed;
        }
    }
    char value[kMaxFieldText];
    int32_t n = 0;
    const char *w = ctx->inputWindow;
    if (ownTag) {
        // A text tag whose keyword ends at readPos holds the value.
        int32_t quote = openingQuote(ctx, ctx->readPos);
        if (quote != kNoPosition) {
            appendStringValue(w, quote + 1, ctx->dataEnd, value, n);
        }
    } else {
        // The shown value: the text tags from the line after the value tag
        // up to the field's end tag.
        int32_t p = lineAfter(ctx, ctx->readPos);
        while (p < ctx->dataEnd && n < kMaxFieldText) {
            while (p < ctx->dataEnd && w[p] == ' ') {
                ++p;
            }
            if (startsWith(ctx, p, "<E_F") || startsWith(ctx, p, "<end_field")) {
                break;
            }
            if (isTextTagAt(ctx, p)) {
                int32_t quote = openingQuote(ctx, p + 2);
                if (quote != kNoPosition) {
                    p = appendStringValue(w, quote + 1, ctx->dataEnd, value, n);
                }
            }
            if (p < ctx->dataEnd) {
                p = lineAfter(ctx, p);
            }
        }
    }
    writeFieldText(ctx, value, n);
}

TagResult skipToFieldEnd(ReaderContext *ctx) {
    // Only the short end tag ends the shown value, which is not translated.
    // What the search has passed is given up as it goes, so a shown value of
    // any length fits.
    // The first end tag followed by a line end, whatever its form ("\r"
    // also begins "\r\n"): which forms the window holds at once depends on
    // how the stream delivered, so no form may be preferred to an earlier one.
    static constexpr std::string_view kEnds[] = {"<E_F>\n", "<E_F>\r"};
    for (;;) {
        int32_t first = kNoPosition;
        for (std::string_view end : kEnds) {
            int32_t at = findInInputWindow(ctx, ctx->readPos, end);
            if (at != kNoPosition && (first == kNoPosition || at < first)) {
                first = at;
            }
        }
        if (first != kNoPosition) {
            ctx->readPos = first + 6;
            return TagResult::Handled;
        }
        int32_t keep = static_cast<int32_t>(kEnds[0].size()) - 1;
        if (ctx->dataEnd - ctx->readPos > keep) {
            ctx->readPos = ctx->dataEnd - keep;
        }
        if (refillInputWindow(ctx) == RefillResult::Failed) {
            // A shown value that runs to the end of the input ends the flow
            // with it; only a read failure fails.
            return ctx->reading.parseState == kReadFailed ? TagResult::Failed : TagResult::Handled;
        }
    }
}

} // namespace aw
