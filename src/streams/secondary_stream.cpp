#include "streams/secondary_stream.h"

#include <cstring>

#include "core/host_calls.h"
#include "scanner/window.h"

namespace aw {

namespace {

bool isBlockKind(int32_t kind) { return kind == 0 || kind == 1; }

// The stream offset of a header/footer block's content, or -1 when the
// number names no block.
int32_t blockOffset(const ReaderContext *ctx, int32_t number) {
    if (ctx->hdrFtrBlocks == nullptr || number < 0 || number >= ctx->hdrFtrCapacity) {
        return -1;
    }
    int32_t offset = ctx->hdrFtrBlocks[number];
    return offset > 0 ? offset : -1;
}

} // namespace

int32_t saveFlowState(ReaderContext *ctx) {
    auto *saved = static_cast<SavedFlowState *>(allocateMemory(ctx, sizeof(SavedFlowState)));
    if (saved == nullptr) {
        return 0;
    }
    int32_t at = streamTell(ctx);
    if (at == -1) {
        releaseMemory(ctx, saved);
        return 0;
    }
    std::memset(static_cast<void *>(saved), 0, sizeof *saved);
    saved->streamPos = at;
    std::memcpy(saved->inputWindow.bytes, ctx->inputWindow, sizeof ctx->inputWindow);
    saved->inputWindow.readPos = ctx->readPos;
    saved->inputWindow.dataEnd = ctx->dataEnd;
    saved->inputWindow.valuePos = ctx->valuePos;
    saved->reading = ctx->reading;
    saved->hadCurrentStyle = ctx->currentStyle != nullptr;
    if (ctx->currentStyle != nullptr) {
        saved->currentStyle = *ctx->currentStyle;
    }
    saved->previousStyle = ctx->previousStyle;
    ctx->savedFlow = saved;

    // The block starts afresh, except for the paragraph styles, which it
    // shares with the main flow.
    std::memset(&ctx->reading, 0, sizeof ctx->reading);
    // The leaders of the styles' own stops are the style sheet's.
    std::memcpy(ctx->reading.paragraphTabs.leaders, ctx->styleTabLeaders, sizeof ctx->reading.paragraphTabs.leaders);
    ctx->reading.parseState = kRunning;
    // The footnote references of the block's text go behind the main flow's
    // entries and are dropped again at close: a header read once per page
    // must not add its notes to the main flow's appendix, nor may a block
    // write the main flow's notes.
    saved->footnoteCount = ctx->footnoteCount;
    saved->pendingFootnotes = ctx->pendingFootnotes;
    saved->nextFootnote = ctx->nextFootnote;
    ctx->pendingFootnotes = 0;
    ctx->nextFootnote = ctx->footnoteCount;
    return 1;
}

int32_t restoreFlowState(ReaderContext *ctx) {
    SavedFlowState *saved = ctx->savedFlow;
    std::memcpy(ctx->inputWindow, saved->inputWindow.bytes, sizeof ctx->inputWindow);
    ctx->readPos = saved->inputWindow.readPos;
    ctx->dataEnd = saved->inputWindow.dataEnd;
    ctx->valuePos = saved->inputWindow.valuePos;
    ctx->reading = saved->reading;
    if (saved->hadCurrentStyle && ctx->currentStyle != nullptr) {
        *ctx->currentStyle = saved->currentStyle;
    } else if (!saved->hadCurrentStyle) {
        releaseAndClear(ctx, ctx->currentStyle); // the main flow had selected no style yet
    }
    ctx->previousStyle = saved->previousStyle;
    ctx->footnoteCount = saved->footnoteCount;
    ctx->pendingFootnotes = saved->pendingFootnotes;
    ctx->nextFootnote = saved->nextFootnote;
    if (streamSeek(ctx, saved->streamPos) == -1) {
        return 0; // the state stays restored; the saved state stays for another close
    }
    releaseAndClear(ctx, ctx->savedFlow);
    return 1;
}

int32_t openSecondaryStream(ReaderContext *ctx, int32_t kind, int32_t number) {
    if (!isBlockKind(kind)) {
        return AW_OK;
    }
    // One block at a time, only on an opened document, only a block that exists.
    int32_t offset = blockOffset(ctx, number);
    if (ctx->documentState != kOpened || ctx->savedFlow != nullptr || offset < 0) {
        return AW_FAILED;
    }
    if (saveFlowState(ctx) == 0) {
        return AW_FAILED;
    }
    if (streamSeek(ctx, offset) == -1 || readChunkAndPosition(ctx) <= 0) {
        // The main flow's state comes straight back.
        restoreFlowState(ctx);
        return AW_FAILED;
    }
    ctx->reading.parseState = kRunning;
    return AW_OK;
}

int32_t closeSecondaryStream(ReaderContext *ctx, int32_t kind) {
    if (!isBlockKind(kind)) {
        return AW_OK;
    }
    if (ctx->savedFlow == nullptr) {
        return AW_FAILED;
    }
    return restoreFlowState(ctx) == 1 ? AW_OK : AW_FAILED;
}

} // namespace aw
