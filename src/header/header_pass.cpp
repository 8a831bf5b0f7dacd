#include "header/header_pass.h"

#include <cstring>
#include <iterator>

#include "core/host_calls.h"
#include "header/colours.h"
#include "header/flow_start.h"
#include "header/globals.h"
#include "header/sections.h"
#include "header/styles.h"
#include "scanner/attributes.h"
#include "scanner/tags.h"
#include "scanner/window.h"

namespace aw {

namespace {

// What the header pass does with each tag; tags not named here are skipped.
constexpr TagHandlers kHeaderHandlers = [] {
    TagHandlers table = handlersFallingBackTo(skipHandler);
    table.at[kTagBegin] = startLineHandler;
    table.at[kTagStart] = startLineHandler;
    table.at[kTagGlobals] = readGlobals;
    table.at[kTagStartStyles] = startStyles;
    table.at[kTagStyle] = readStyleDefinition;
    table.at[kTagColor] = readColourDefinition;
    table.at[kTagStartFlow] = readFlowStart;
    return table;
}();

inline constexpr int32_t kDefaultFormatVersion = 440;

// A line the header pass does not understand: on to the next line.
void skipUnknownLine(ReaderContext *ctx) {
    int32_t next = skipLine(ctx, ctx->readPos);
    if (next != kNoPosition) {
        ctx->readPos = next;
    }
}

// "VERSION=" and a decimal number, optionally signed; the number ends at the
// first character that is not a digit.
bool parseVersionWord(const char *word, int32_t *version) {
    constexpr std::string_view prefix = "VERSION=";
    if (std::strncmp(word, prefix.data(), prefix.size()) != 0) {
        return false;
    }
    ParsedInteger number = parseInteger(word + prefix.size());
    if (!number.hasDigits()) {
        return false;
    }
    *version = number.value;
    return true;
}

// The words of the start line, read the way the attribute value reader
// reads a value that ends at a blank (a blank inside double quotes does not
// end a word, a backslash takes the next character as it stands, ">" ends
// the word) -- but never beyond the line: a start line with fewer words
// must not take the next line, which holds the first tag, for its last.
struct StartLineWords {
    ReaderContext *ctx;
    int32_t p;
    bool done = false;

    bool atLineEnd(int32_t at) const { return at >= ctx->dataEnd || ctx->inputWindow[at] == '\n'; }

    // Copies the next word into buffer (256 bytes) when it is neither empty
    // nor too long.  False when the line has no further word.
    bool next(char *buffer) {
        if (done || atLineEnd(p)) {
            return false;
        }
        char collected[kValueCapacity];
        int32_t length = 0;
        bool quoted = false;
        while (!atLineEnd(p)) {
            char c = ctx->inputWindow[p];
            if ((c == ' ' && !quoted) || c == '>') {
                break;
            }
            if (c == '\\' && !atLineEnd(p + 1)) {
                p += 1;
                c = ctx->inputWindow[p];
            } else if (c == '"') {
                quoted = !quoted;
            }
            if (length < kValueCapacity) {
                collected[length] = c;
            }
            length += 1;
            p += 1;
        }
        if (length > 0 && length < kValueCapacity) {
            std::memcpy(buffer, collected, static_cast<size_t>(length));
            buffer[length] = 0;
        }
        // On past the blank to the next word; a ">" or the line's end ends them.
        if (atLineEnd(p) || ctx->inputWindow[p] == '>') {
            done = true;
        } else {
            p += 1;
        }
        return true;
    }
};

} // namespace

TagResult skipHandler(ReaderContext *ctx) { return skipToTagLine(ctx) ? TagResult::Handled : TagResult::Failed; }

TagResult startLineHandler(ReaderContext *ctx) {
    // The keyword, then words separated by single blanks; the third word
    // carries the version.  A word that is empty or too long for the buffer
    // leaves it as the word before left it.
    char word[kValueCapacity] = {};
    StartLineWords words{ctx, ctx->valuePos < 0 ? 0 : ctx->valuePos};
    for (int i = 0; i < 3; ++i) {
        if (!words.next(word)) {
            break;
        }
    }
    int32_t version = kDefaultFormatVersion;
    ctx->formatVersion = parseVersionWord(word, &version) ? version : kDefaultFormatVersion;
    return skipHandler(ctx);
}

int32_t readHeader(ReaderContext *ctx) {
    // The header pass, up to the tag that begins the body: "WP400", or
    // "start_flow" in a document that starts with "*START".
    int32_t stopTag = kTagWP400;
    for (;;) {
        int32_t keywordEnd = 0;
        int32_t tag = matchTag(ctx, &keywordEnd);
        if (tag == kTagNone) {
            skipUnknownLine(ctx);
        } else {
            if (tag == kTagStart) {
                stopTag = kTagStartFlow;
            }
            ctx->readPos = keywordEnd;
            if (kHeaderHandlers.at[tag](ctx) == TagResult::Failed) {
                return AW_FAILED;
            }
        }
        if (ctx->reading.parseState != kRunning) {
            if (tag == stopTag) {
                break;
            }
            return AW_OK; // the input ended inside the header: nothing of the body is prepared
        }
        if (tag == stopTag) {
            break;
        }
    }

    static_assert(sizeof ctx->styleTabLeaders == sizeof ctx->reading.paragraphTabs.leaders);
    std::memcpy(ctx->styleTabLeaders, ctx->reading.paragraphTabs.leaders, sizeof ctx->styleTabLeaders);

    int32_t result = AW_OK;
    if (streamTell(ctx) == -1) {
        return AW_POSITION_UNKNOWN;
    }
    if (takeNextSection(ctx) == 0) {
        result = AW_FAILED; // a document without a section
    }
    ctx->reading.openingRecordsPending = true;
    return result;
}

} // namespace aw
