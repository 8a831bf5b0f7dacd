#include "api/fill_buffer.h"

#include "body/body_loop.h"
#include "body/fields.h"
#include "body/footnotes.h"
#include "body/header_footer_announcement.h"
#include "core/host_calls.h"
#include "core/output.h"

namespace aw {

namespace {

constexpr char kFootnoteSeparator[] = "--------------------";
constexpr int32_t kFootnoteSeparatorLength = sizeof kFootnoteSeparator - 1;
static_assert(kFootnoteSeparatorLength == 20);

// How far the reading has come: the stream offset of readPos against the
// document's size, in 64-bit arithmetic so that large documents do not
// overflow, and kept within 0 to 100.  A document of unknown size (0)
// reports 0 until its flow ends.  -1 when the stream cannot tell where it
// stands.
int32_t progressPercent(ReaderContext *ctx, int32_t unread) {
    if (ctx->documentSize <= 0) {
        return 0;
    }
    int32_t position = streamTell(ctx);
    if (position < 0) {
        return -1;
    }
    int64_t percent = (static_cast<int64_t>(position) - unread) * 100 / ctx->documentSize;
    return static_cast<int32_t>(percent < 0 ? 0 : (percent > 100 ? 100 : percent));
}

void writeFootnoteSeparator(ReaderContext *ctx) {
    writeParagraphEnd(ctx);
    writeParagraphEnd(ctx);
    writeTextRun(ctx, kFootnoteSeparator, kFootnoteSeparatorLength);
    writeParagraphEnd(ctx);
}

// Ends the call: the bytes written go back through size.  A record that did
// not fit the call's room fails the call.
int32_t finish(ReaderContext *ctx, int32_t result, int32_t *size) {
    *size = outputWritten(ctx);
    return ctx->outOverflow != 0 ? AW_FAILED : result;
}

} // namespace

int32_t fillBuffer(ReaderContext *ctx, uint8_t *buffer, int32_t *size, int32_t *percent) {
    beginOutput(ctx, buffer);
    // Reserved bytes of an earlier call already belong to the host.
    ctx->outMark = nullptr;
    int32_t result = AW_OK;

    // Once the stream has failed, nothing more can be read: this call and
    // every later one fail without writing.
    if (ctx->reading.parseState == kReadFailed) {
        return finish(ctx, AW_FAILED, size);
    }

    if (ctx->reading.appendixInProgress == 1) {
        ctx->outUsed = *size;
    } else {
        if (ctx->reading.openingRecordsPending != 0) {
            announceHeaderFooter(ctx, Announcement::Opening);
            if (ctx->currentSection.columnCount > 1) {
                writeColumns(ctx, ctx->currentSection.columnCount, static_cast<uint8_t>(ctx->currentSection.columnFlag),
                             ctx->currentSection.columnSpacing);
                ctx->reading.currentColumn = 0;
                ctx->reading.columnsOpen = 1;
            }
        }
        ctx->outUsed = *size;
        if (ctx->reading.openingRecordsPending != 0) {
            writeCharacterSet(ctx);
            ctx->reading.openingRecordsPending = 0;
        }

        if (runBodyLoop(ctx) == 0) {
            result = AW_FAILED;
        }
        int32_t unread = ctx->reading.parseState == kEndOfInput ? 0 : ctx->dataEnd - ctx->readPos;
        if (unread < 0) {
            unread = 0;
        }
        if (ctx->reading.parseState == kEndOfHdrFtr) {
            *percent = 100;
            return finish(ctx, result, size);
        }
        if (ctx->reading.parseState == kEndOfFlow) {
            *percent = 100;
        } else if (int32_t progress = progressPercent(ctx, unread); progress >= 0) {
            *percent = progress;
        } else {
            // A tell that fails fails the call, as any stream failure does;
            // the progress stays what the host last had.
            result = AW_FAILED;
        }

        if ((ctx->reading.parseState != kEndOfInput && ctx->reading.parseState != kEndOfFlow) || result == AW_FAILED) {
            if (ctx->reading.parseState == kReadFailed) {
                result = AW_FAILED;
            }
            return finish(ctx, result, size);
        }

        // The main flow has ended.
        if (ctx->pendingFootnotes == 0) {
            *percent = 100;
            return finish(ctx, AW_OK, size);
        }
        ctx->reading.parseState = kRunning;
        if (locateFootnotes(ctx) == 0) {
            result = AW_FAILED;
        }
        // A mark whose field never ended ends with the main flow.  Marks
        // come with references, so there is an appendix, and its separator
        // makes this call one that the stream without Note records has too.
        closeNoteMark(ctx);
        writeFootnoteSeparator(ctx);
        ctx->reading.appendixInProgress = 1;
        updateOutUsed(ctx);
        if (thresholdReached(ctx) || result == AW_FAILED) {
            return finish(ctx, result, size);
        }
    }

    if (writeFootnoteAppendix(ctx) == 0 || ctx->reading.parseState == kReadFailed) {
        result = AW_FAILED;
    }
    if (ctx->reading.parseState == kEndOfFlow) {
        ctx->reading.appendixInProgress = 0;
        ctx->pendingFootnotes = 0;
    }
    return finish(ctx, result, size);
}

} // namespace aw
