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
    return ctx->outOverflow ? AW_FAILED : result;
}

// The records that open the document, ahead of the first call's text: the
// first announcement and the first section's columns (the character set
// follows once the call's room is known).
void writeOpeningRecords(ReaderContext *ctx) {
    announceHeaderFooter(ctx, Announcement::Opening);
    const SectionRecord &s = ctx->currentSection;
    if (s.columnCount > 1) {
        writeColumns(ctx, s.columnCount, static_cast<uint8_t>(s.columnFlag), s.columnSpacing);
        ctx->reading.currentColumn = 0;
        ctx->reading.columnsOpen = true;
    }
}

// Sets *percent after the body loop.  False when the stream cannot tell
// where it stands: that fails the call, as any stream failure does, and
// the progress stays what the host last had.
bool reportProgress(ReaderContext *ctx, int32_t *percent) {
    if (ctx->reading.parseState == kEndOfFlow) {
        *percent = 100;
        return true;
    }
    int32_t unread = ctx->reading.parseState == kEndOfInput ? 0 : ctx->dataEnd - ctx->readPos;
    int32_t progress = progressPercent(ctx, unread < 0 ? 0 : unread);
    if (progress < 0) {
        return false;
    }
    *percent = progress;
    return true;
}

// The main flow has ended with footnotes pending: their bodies are located
// and the appendix begins with its separator.  AW_OK or AW_FAILED.
int32_t beginFootnoteAppendix(ReaderContext *ctx) {
    ctx->reading.parseState = kRunning;
    int32_t result = locateFootnotes(ctx) == 0 ? AW_FAILED : AW_OK;
    // A mark whose field never ended ends with the main flow.  Marks come
    // with references, so there is an appendix, and its separator makes
    // this call one that the stream without Note records has too.
    closeNoteMark(ctx);
    writeFootnoteSeparator(ctx);
    ctx->reading.appendixInProgress = true;
    updateOutUsed(ctx);
    return result;
}

// The main flow's part of a call.  True when the call goes on with the
// footnote appendix; otherwise *result is the call's result.
bool readMainFlow(ReaderContext *ctx, int32_t *size, int32_t *percent, int32_t *result) {
    if (ctx->reading.openingRecordsPending) {
        writeOpeningRecords(ctx);
    }
    ctx->outUsed = *size;
    if (ctx->reading.openingRecordsPending) {
        writeCharacterSet(ctx);
        ctx->reading.openingRecordsPending = false;
    }

    if (runBodyLoop(ctx) == TagResult::Failed) {
        *result = AW_FAILED;
    }
    if (ctx->reading.parseState == kEndOfHdrFtr) {
        *percent = 100;
        return false;
    }
    if (!reportProgress(ctx, percent)) {
        *result = AW_FAILED;
    }
    if ((ctx->reading.parseState != kEndOfInput && ctx->reading.parseState != kEndOfFlow) || *result == AW_FAILED) {
        if (ctx->reading.parseState == kReadFailed) {
            *result = AW_FAILED;
        }
        return false;
    }
    if (ctx->pendingFootnotes == 0) {
        *percent = 100;
        *result = AW_OK;
        return false;
    }
    if (beginFootnoteAppendix(ctx) == AW_FAILED) {
        *result = AW_FAILED;
    }
    return !thresholdReached(ctx) && *result != AW_FAILED;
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

    if (ctx->reading.appendixInProgress) {
        ctx->outUsed = *size;
    } else if (!readMainFlow(ctx, size, percent, &result)) {
        return finish(ctx, result, size);
    }

    if (writeFootnoteAppendix(ctx) == TagResult::Failed || ctx->reading.parseState == kReadFailed) {
        result = AW_FAILED;
    }
    if (ctx->reading.parseState == kEndOfFlow) {
        ctx->reading.appendixInProgress = false;
        ctx->pendingFootnotes = 0;
    }
    return finish(ctx, result, size);
}

} // namespace aw
