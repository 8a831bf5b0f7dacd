#include "api/lifecycle.h"

#include <cstring>

#include "core/host_calls.h"

namespace aw {

int32_t initialiseContext(ReaderContext *ctx) {
    ctx->parseState = kRunning;
    ctx->outUsed = 0;
    ctx->appendixInProgress = 0;

    std::memset(&ctx->currentSection, 0, sizeof ctx->currentSection);
    ctx->sections = nullptr;
    ctx->sectionCount = 0;
    ctx->sectionCapacity = 0;
    ctx->nextSection = 0;
    ctx->sectionNameIndex = NameIndex{nullptr, 0, 0};

    ctx->hdrFtrBlocks = nullptr;
    ctx->hdrFtrCapacity = 0;
    ctx->nextHdrFtrNumber = 0;
    ctx->oddAnnouncementPending = 0;
    ctx->evenAnnouncementPending = 0;

    ctx->styles = nullptr;
    ctx->styleCount = 0;
    ctx->styleCapacity = 0;
    ctx->styleIndex = NameIndex{nullptr, 0, 0};

    std::memset(&ctx->previousStyle, 0, sizeof ctx->previousStyle);
    ctx->previousStyle.borderHandle = -1;
    ctx->previousStyle.shadingHandle = -1;
    ctx->currentStyle = nullptr;

    std::memset(&ctx->fontInForce, 0, sizeof ctx->fontInForce);
    std::memset(&ctx->requestedFont, 0, sizeof ctx->requestedFont);
    ctx->paragraphStarted = 0;
    ctx->styleOverridden = 0;
    ctx->requestedAttributes = 0;
    ctx->attributesInForce = 0;
    ctx->positionState = 0;
    ctx->tabIndex = 0;
    std::memset(&ctx->paragraphTabs, 0, sizeof ctx->paragraphTabs);
    std::memset(&ctx->tabsInForce, 0, sizeof ctx->tabsInForce);
    ctx->textColourActive = 0;
    std::memset(ctx->activeColourName, 0, sizeof ctx->activeColourName);

    ctx->lookAheadPos = 0;
    ctx->openingRecordsPending = 0;
    ctx->columnsOpen = 0;

    std::memset(&ctx->tableRow, 0, sizeof ctx->tableRow);
    ctx->levelIndent = 0;
    ctx->pageNumberPending = 0;

    ctx->textScratch = static_cast<uint8_t *>(allocateBlock(ctx, kTextScratchInitial));
    if (ctx->textScratch == nullptr) {
        return 0;
    }
    ctx->textScratchSize = kTextScratchInitial;
    ctx->footnotes = nullptr;
    ctx->footnoteCount = 0;
    ctx->footnoteCapacity = 0;
    ctx->nextFootnote = 0;
    ctx->pictureEnabled = 0;
    ctx->pictureWidth = 0;
    ctx->pictureHeight = 0;
    return 1;
}

void releaseContextBlocks(ReaderContext *ctx) {
    releaseAndClear(ctx, ctx->styles);
    releaseAndClear(ctx, ctx->currentStyle);
    releaseAndClear(ctx, ctx->textScratch);
    releaseAndClear(ctx, ctx->colours);
    releaseAndClear(ctx, ctx->sections);
    if (ctx->links != nullptr) {
        for (int32_t i = 0; i < ctx->linkCount; ++i) {
            releaseAndClear(ctx, ctx->links[i].jumpTarget);
            releaseAndClear(ctx, ctx->links[i].fileTarget);
        }
    }
    releaseAndClear(ctx, ctx->links);
    releaseAndClear(ctx, ctx->hdrFtrBlocks);
    releaseAndClear(ctx, ctx->objects);
    releaseAndClear(ctx, ctx->objectIndex.slots);
    releaseAndClear(ctx, ctx->objectNames);
    releaseAndClear(ctx, ctx->footnotes);
    // A header or footer block still open when the context goes.
    releaseAndClear(ctx, ctx->savedFlow);
    releaseAndClear(ctx, ctx->styleIndex.slots);
    releaseAndClear(ctx, ctx->colourIndex.slots);
    releaseAndClear(ctx, ctx->sectionNameIndex.slots);
}

} // namespace aw
