// Header and footer renderings are kept for the sections that show them;
// beyond the budget the least recently used go, the latest always stay.
#include <gtest/gtest.h>

#include "header_footer_cache.h"

namespace {

using awconvert::HeaderFooterCache;
using awconvert::RenderedBlock;

TEST(HeaderFooterCache, GivesUpTheLeastRecentlyUsedBeyondItsBudget) {
    HeaderFooterCache cache(40 * 1024);
    std::string big(1024, 'x');
    for (int32_t n = 0; n < 100; ++n) {
        cache.store(n, RenderedBlock{true, big});
        if (n >= 1) {
            ASSERT_NE(cache.find(0), nullptr) << "block 0, used again at every step, stays (" << n << ")";
        }
    }
    EXPECT_NE(cache.find(99), nullptr);
    EXPECT_EQ(cache.find(1), nullptr);
    EXPECT_FALSE(cache.known(1)); // to be read again should a section name it
    EXPECT_EQ(cache.find(-1), nullptr);

    // The latest blocks stay whatever their size.
    HeaderFooterCache tight(1);
    for (int32_t n = 0; n < 40; ++n) {
        tight.store(n, RenderedBlock{true, big});
    }
    for (int32_t n = 40 - static_cast<int32_t>(HeaderFooterCache::kAlwaysKept); n < 40; ++n) {
        EXPECT_NE(tight.find(n), nullptr) << n;
    }
    tight.storeUnreadable(7);
    EXPECT_TRUE(tight.known(7));
    EXPECT_EQ(tight.find(7), nullptr);
}

// A block of any size costs the cache the same small memory, and comes out
// whole each time a section shows it; the budget then counts it at its
// bound, so that it also bounds the files kept open.
TEST(HeaderFooterCache, KeepsALongRenderingInAFileAndReplaysIt) {
    std::string text;
    while (text.size() < 4 * RenderedBlock::kMemoryBound) {
        text += "header line " + std::to_string(text.size()) + "\n";
    }
    HeaderFooterCache cache;
    cache.store(3, RenderedBlock{true, text});
    cache.store(4, RenderedBlock{false, "short"});
    for (int shown = 0; shown < 3; ++shown) {
        const RenderedBlock *block = cache.find(3);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(block->hasPieces);
        EXPECT_TRUE(block->rendering->inFile());
        EXPECT_LE(block->rendering->memoryUsed(), 2 * RenderedBlock::kMemoryBound);
        ASSERT_EQ(block->text(), text) << "shown " << shown;
    }
    ASSERT_NE(cache.find(4), nullptr);
    EXPECT_EQ(cache.find(4)->text(), "short");
    EXPECT_FALSE(cache.find(4)->rendering->inFile());

    HeaderFooterCache budget(HeaderFooterCache::kAlwaysKept * RenderedBlock::kMemoryBound);
    for (int32_t n = 0; n < 100; ++n) {
        budget.store(n, RenderedBlock{true, text});
    }
    EXPECT_EQ(budget.find(0), nullptr);
    EXPECT_NE(budget.find(99), nullptr);
}

} // namespace
