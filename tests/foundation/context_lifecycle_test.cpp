// The reading state a document open sets up, and what freeing a context
// gives back.
#include <gtest/gtest.h>

#include <vector>

#include "api/lifecycle.h"
#include "awreader.h"
#include "core/context.h"
#include "core/host_calls.h"
#include "test_session.h"

namespace {

using awhost::TestSession;

TEST(ContextLifecycle, InitialisationSetsTheReadingState) {
    TestSession s;
    ASSERT_TRUE(s.allocate());
    ReaderContext *ctx = s.context();
    ctx->reading.parseState = 7;
    ctx->outUsed = 99;
    ctx->previousStyle.borderHandle = 5;
    ctx->previousStyle.fontSize = 12;

    ASSERT_EQ(aw::initialiseContext(ctx), 1);
    EXPECT_EQ(ctx->reading.parseState, aw::kRunning);
    EXPECT_EQ(ctx->outUsed, 0);
    EXPECT_EQ(ctx->previousStyle.borderHandle, -1);
    EXPECT_EQ(ctx->previousStyle.shadingHandle, -1);
    EXPECT_EQ(ctx->previousStyle.fontSize, 0);
    EXPECT_EQ(ctx->currentStyle, nullptr);
    ASSERT_NE(ctx->textScratch, nullptr);
    EXPECT_EQ(ctx->textScratchSize, 2500);
    EXPECT_EQ(s.allocator.blockSize(ctx->textScratch), 2500u);

    EXPECT_EQ(s.close(), AW_OK);
    EXPECT_EQ(s.allocator.liveBlocks(), 0u);
}

// Every block the context holds goes back, in a fixed order, the context last.
TEST(ContextLifecycle, FreeReleasesEveryBlockInOrder) {
    TestSession s;
    ASSERT_TRUE(s.allocate());
    ReaderContext *ctx = s.context();
    auto block = [&](uint32_t size) { return aw::allocateMemory(ctx, size); };
    ctx->styles = static_cast<aw::StyleRecord *>(block(sizeof(aw::StyleRecord)));
    ctx->currentStyle = static_cast<aw::StyleRecord *>(block(sizeof(aw::StyleRecord)));
    ctx->textScratch = static_cast<uint8_t *>(block(2500));
    ctx->colours = static_cast<aw::ColourEntry *>(block(sizeof(aw::ColourEntry)));
    ctx->sections = static_cast<aw::SectionRecord *>(block(sizeof(aw::SectionRecord)));
    ctx->links = static_cast<aw::HyperlinkEntry *>(block(2 * sizeof(aw::HyperlinkEntry)));
    ctx->linkCount = 2;
    ctx->links[0] = {static_cast<char *>(block(8)), static_cast<char *>(block(8))};
    ctx->links[1] = {nullptr, static_cast<char *>(block(8))}; // a link with a file only
    ctx->hdrFtrBlocks = static_cast<int32_t *>(block(40));
    ctx->objects = static_cast<aw::EmbeddedObject *>(block(sizeof(aw::EmbeddedObject)));
    ctx->footnotes = static_cast<aw::FootnoteEntry *>(block(sizeof(aw::FootnoteEntry)));

    std::vector<const void *> expected = {
        ctx->styles,
        ctx->currentStyle,
        ctx->textScratch,
        ctx->colours,
        ctx->sections,
        ctx->links[0].jumpTarget,
        ctx->links[0].fileTarget,
        ctx->links[1].fileTarget,
        ctx->links,
        ctx->hdrFtrBlocks,
        ctx->objects,
        ctx->footnotes,
        ctx,
    };
    s.allocator.reset();
    EXPECT_EQ(s.close(), AW_OK);
    EXPECT_EQ(s.allocator.releases(), expected);
    EXPECT_EQ(s.allocator.liveBlocks(), 0u);
    EXPECT_TRUE(s.allocator.errors().empty());
}

// When the text scratch block cannot be had the open fails before the
// document is read; the context can then only be freed, and nothing leaks.
TEST(ContextLifecycle, OpenFailsWhenTheScratchBlockIsRefused) {
    TestSession s;
    s.allocator.failCall(2); // 1: the context, 2: the text scratch
    EXPECT_EQ(s.open(std::string_view("*BEGIN WORDS VERSION=430/320\n")), AW_FAILED);
    EXPECT_EQ(s.allocator.failedCalls(), 1u);
    EXPECT_EQ(s.memoryStream()->readCalls(), 0u);

    awhost::FillResult fill = s.fill();
    EXPECT_EQ(fill.result, AW_FAILED);
    EXPECT_EQ(fill.size, 0);
    EXPECT_TRUE(fill.clean());
    EXPECT_EQ(awInitDoc(s.context(), nullptr, 10, s.memoryStream()->stream()), AW_FAILED);

    EXPECT_EQ(s.close(), AW_OK);
    EXPECT_EQ(s.allocator.liveBlocks(), 0u);
    EXPECT_TRUE(s.allocator.errors().empty());
}

// The open hands over the sub-stream template before anything is read,
// and asks for link colours only when the open flags say so.
TEST(ContextLifecycle, OpenRequestsComeBeforeTheFirstRead) {
    struct Case {
        uint32_t flags;
        int linkColourRequests;
    };
    for (Case c : {Case{0, 0}, Case{0x20, 1}, Case{0x40, 1}, Case{0x60, 1}, Case{0x1f, 0}, Case{0x80, 0}}) {
        TestSession s;
        s.allocator.failCall(2); // stop the open before the header pass
        s.open(std::string_view("*BEGIN WORDS VERSION=430/320\n"), c.flags);
        ASSERT_EQ(s.registry.subStreamRequests(), 1) << c.flags;
        EXPECT_EQ(s.registry.readsBeforeFirstSubStream(), 0u);
        const GraphicsSubStream &t = *s.registry.subStreamTemplate();
        EXPECT_EQ(t.constant0, 3);
        EXPECT_EQ(t.constant1, 5);
        EXPECT_EQ(t.constant2, -1);
        EXPECT_EQ(t.name, nullptr);
        EXPECT_EQ(t.context, nullptr);
        EXPECT_NE(t.open, nullptr);
        EXPECT_NE(t.read, nullptr);
        EXPECT_EQ(t.reserved10, nullptr);
        EXPECT_NE(t.seek, nullptr);
        EXPECT_NE(t.tell, nullptr);
        EXPECT_NE(t.close, nullptr);
        EXPECT_NE(t.filterLine, nullptr);
        EXPECT_EQ(s.registry.linkColourRequests(), c.linkColourRequests) << c.flags;
        EXPECT_TRUE(s.registry.errors().empty());
        EXPECT_EQ(s.context()->hyperlinkColour, c.linkColourRequests != 0 ? 0x990000u : 0u) << c.flags;
    }
}

} // namespace
