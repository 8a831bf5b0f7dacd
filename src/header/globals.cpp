#include "header/globals.h"

#include "scanner/keywords.h"
#include "scanner/value_reader.h"
#include "scanner/window.h"

namespace aw {

namespace {

bool onTagEnd(const ReaderContext *ctx) {
    return ctx->readPos >= 0 && ctx->readPos < ctx->dataEnd && ctx->window[ctx->readPos] == '>';
}

} // namespace

// <Globals name:value name:value ...>.  Of the settings only the indent per
// outline level matters to the reader; the other names are known and
// ignored, unknown ones ignored too.
int32_t readGlobals(ReaderContext *ctx) {
    // readPos is just past the keyword: on the blank before the first
    // attribute, or on the ">" of a tag without attributes.
    int32_t p = onTagEnd(ctx) ? ctx->readPos : ctx->readPos + 1;
    bool readerFailed = false;

    for (;;) {
        if (p >= ctx->dataEnd) {
            if (refillMoving(ctx, p) == kNoPosition) {
                break;
            }
            continue;
        }
        if (ctx->window[p] == '>') {
            ctx->readPos = p;
            break;
        }

        ctx->readPos = ctx->valuePos = p;
        char text[kValueCapacity] = {};
        const bool read = readValue(ctx, text, ' ', 0) == 1;

        AttributeParts parts{};
        splitAttribute(text, &parts);
        if (lookupCode(kGlobalsKeywords, parts.name) == kGlobalsLevelIndent) {
            ctx->levelIndent = parts.number;
        }
        if (!read) {
            readerFailed = true; // the attribute read so far still counts
            break;
        }
        // On to the next attribute, but never past the tag's ">": an attribute
        // ending in a digit leaves the reader on it.
        p = onTagEnd(ctx) ? ctx->readPos : ctx->readPos + 1;
    }

    if (readerFailed) {
        return 0;
    }
    return skipToTagLine(ctx) == 1 ? 1 : 0;
}

} // namespace aw
