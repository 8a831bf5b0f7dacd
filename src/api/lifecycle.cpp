/*
 * Sets up the reading state when a document is opened and gives back the context's allocations
 * when it is freed. initialiseContext overwrites its pointers without releasing them, so it must
 * meet a context that holds none of those allocations yet; awInitDoc keeps to this by allowing one
 * open per context. Members it does not touch, such as colours and links, are left as they were.
 * releaseContextMemory also has to cope with an open that stopped halfway.
 */
#include "api/lifecycle.h"

#include <cstring>

#include "core/host_calls.h"

namespace aw {

int32_t initialiseContext(ReaderContext *ctx) {
    // runBodyLoop handles tags only in this state and returns at once in any other.
    ctx->reading.parseState = kRunning;
    ctx->outUsed = 0;
    ctx->reading.appendixInProgress = false;

    std::memset(&ctx->currentSection, 0, sizeof ctx->currentSection);
    ctx->sections = nullptr;
    ctx->sectionCount = 0;
    ctx->sectionCapacity = 0;
    ctx->nextSection = 0;
    ctx->sectionNameIndex = NameIndex{nullptr, 0, 0};

    ctx->hdrFtrBlocks = nullptr;
    ctx->hdrFtrCapacity = 0;
    ctx->nextHdrFtrNumber = 0;
    ctx->reading.oddAnnouncementPending = false;
    ctx->reading.evenAnnouncementPending = false;

    ctx->styles = nullptr;
    ctx->styleCount = 0;
    ctx->styleCapacity = 0;
    ctx->styleIndex = NameIndex{nullptr, 0, 0};

    std::memset(&ctx->previousStyle, 0, sizeof ctx->previousStyle);
    // Here -1 stands for no handle, which the zeros of the memset would not say. While it holds,
    // emitDeferredParagraphEnd writes no Shading record for a style whose shading is also -1.
    ctx->previousStyle.borderHandle = -1;
    ctx->previousStyle.shadingHandle = -1;
    ctx->currentStyle = nullptr;

    std::memset(&ctx->reading.fontInForce, 0, sizeof ctx->reading.fontInForce);
    std::memset(&ctx->reading.requestedFont, 0, sizeof ctx->reading.requestedFont);
    ctx->reading.paragraphStarted = false;
    ctx->reading.styleOverridden = false;
    ctx->reading.requestedAttributes = 0;
    ctx->reading.attributesInForce = 0;
    ctx->reading.positionState = RunPosition::Normal;
    ctx->reading.tabIndex = 0;
    std::memset(&ctx->reading.paragraphTabs, 0, sizeof ctx->reading.paragraphTabs);
    std::memset(&ctx->reading.tabsInForce, 0, sizeof ctx->reading.tabsInForce);
    ctx->reading.textColourActive = false;
    std::memset(ctx->reading.activeColourName, 0, sizeof ctx->reading.activeColourName);

    ctx->lookAheadPos = 0;
    // While this is false, readMainFlow writes neither the opening records nor the character set.
    ctx->reading.openingRecordsPending = false;
    ctx->reading.columnsOpen = false;

    std::memset(&ctx->reading.tableRow, 0, sizeof ctx->reading.tableRow);
    ctx->levelIndent = 0;
    ctx->reading.pageNumberPending = false;

    // The one allocation made here, and the one way to fail. The size is stored only after it
    // succeeds, so textScratchSize does not promise room that was never obtained.
    ctx->textScratch = static_cast<uint8_t *>(allocateMemory(ctx, kTextScratchInitial));
    if (ctx->textScratch == nullptr) {
        return 0;
    }
    ctx->textScratchSize = kTextScratchInitial;
    ctx->footnotes = nullptr;
    ctx->footnoteCount = 0;
    ctx->footnoteCapacity = 0;
    ctx->nextFootnote = 0;
    // pictureCase skips a picture tag while this is false, and clears it again after each picture
    // handled.
    ctx->reading.pictureEnabled = false;
    ctx->reading.pictureWidth = 0;
    ctx->reading.pictureHeight = 0;
    return 1;
}

// hostServices is left alone, because awFreeContext still needs it to release the context itself.
void releaseContextMemory(ReaderContext *ctx) {
    releaseAndClear(ctx, ctx->styles);
    releaseAndClear(ctx, ctx->currentStyle);
    releaseAndClear(ctx, ctx->textScratch);
    releaseAndClear(ctx, ctx->colours);
    releaseAndClear(ctx, ctx->sections);
    // Each link owns two strings that can be reached only through the array, so they go first:
    // with linkCount 2, four strings are released and then links.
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
    // The slots of a name index are an allocation apart from the records they index, so releasing
    // styles, colours and sections above did not cover them.
    releaseAndClear(ctx, ctx->styleIndex.slots);
    releaseAndClear(ctx, ctx->colourIndex.slots);
    releaseAndClear(ctx, ctx->sectionNameIndex.slots);
}

} // namespace aw
