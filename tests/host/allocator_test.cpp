// The tracking allocator, used through the HostServices slots as the module
// uses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tracking_allocator.h"
#include "window.h"

namespace {

using awhost::Services;
using awhost::TrackingAllocator;

// Calls the allocator through the service table, passing the context as the module must, while the
// tests inspect the allocator object directly.
struct Host {
    TrackingAllocator allocator;
    // The order of the members matters: services is built from the allocator's slots, and s points
    // into services.
    Services services{allocator.slots(), nullptr, nullptr};
    HostServices *s = services.get();

    void *allocate(uint32_t n) { return s->allocate(s->allocatorContext, n); }
    void release(void *p) { s->release(s->allocatorContext, p); }
    void *reallocate(void *p, uint32_t n) { return s->reallocate(s->allocatorContext, p, n); }
};

TEST(TrackingAllocator, CountsLiveBlocksBytesAndPeaks) {
    Host h;
    void *a = h.allocate(100);
    void *b = h.allocate(50);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(h.allocator.liveBlocks(), 2u);
    EXPECT_EQ(h.allocator.liveBytes(), 150u);
    EXPECT_EQ(h.allocator.blockSize(b), 50u);

    h.release(a);
    EXPECT_EQ(h.allocator.liveBlocks(), 1u);
    EXPECT_EQ(h.allocator.liveBytes(), 50u);
    // The peaks stay at the highest point, two blocks and 100 + 50 bytes, although only b is live
    // now.
    EXPECT_EQ(h.allocator.peakBlocks(), 2u);
    EXPECT_EQ(h.allocator.peakBytes(), 150u);
    // An address that is no longer live has size 0.
    EXPECT_EQ(h.allocator.blockSize(a), 0u);

    h.release(b);
    EXPECT_EQ(h.allocator.liveBlocks(), 0u);
    EXPECT_EQ(h.allocator.allocateCalls(), 2u);
    EXPECT_EQ(h.allocator.releaseCalls(), 2u);
    EXPECT_TRUE(h.allocator.errors().empty());
}

// New memory is never zero, and a reallocated block always moves, keeping
// its content.
TEST(TrackingAllocator, NewBytesCarryThePatternAndReallocateMoves) {
    Host h;
    auto *a = static_cast<uint8_t *>(h.allocate(4));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 4), std::vector<uint8_t>(4, 0xA5));
    std::memcpy(a, "abcd", 4);

    auto *b = static_cast<uint8_t *>(h.reallocate(a, 8));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    // Because the block moved, the old address is no longer owned, and a caller that kept it would
    // be using a released block.
    EXPECT_FALSE(h.allocator.owns(a));
    EXPECT_EQ(std::memcmp(b, "abcd", 4), 0);
    // The grown part carries the pattern too, so code that expects zeros after a reallocate shows
    // up.
    EXPECT_EQ(std::vector<uint8_t>(b + 4, b + 8), std::vector<uint8_t>(4, 0xA5));
    EXPECT_EQ(h.allocator.liveBytes(), 8u);

    auto *c = static_cast<uint8_t *>(h.reallocate(b, 2)); // shrinking keeps the start
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::memcmp(c, "ab", 2), 0);
    // Live bytes follow the new size, not the largest the block has had.
    EXPECT_EQ(h.allocator.liveBytes(), 2u);

    void *d = h.reallocate(nullptr, 3); // reallocate of nothing allocates
    EXPECT_TRUE(h.allocator.owns(d));
    h.release(c);
    h.release(d);
    EXPECT_EQ(h.allocator.liveBlocks(), 0u);
}

// Allocate and reallocate calls count together, from 1.
TEST(TrackingAllocator, FailsThePlannedCalls) {
    // With {2, true} the first allocate succeeds, then the reallocate and both later allocates
    // fail: three failures in four calls. With {0, false} nothing fails, since no call has the
    // number 0.
    struct Case {
        uint64_t n;
        bool onwards;
        std::vector<bool> fails; // calls: allocate, reallocate, allocate, allocate
    };
    const Case cases[] = {
        {1, false, {true, false, false, false}}, {2, false, {false, true, false, false}},
        {3, false, {false, false, true, false}}, {2, true, {false, true, true, true}},
        {4, true, {false, false, false, true}},  {0, false, {false, false, false, false}},
    };
    for (const Case &c : cases) {
        Host h;
        void *base = h.allocate(8); // to be reallocated; the counting starts after it
        // The reset restarts the count so that the next allocate is call 1, yet base stays live
        // and can still be reallocated.
        h.allocator.reset();
        if (c.onwards) {
            h.allocator.failFromCall(c.n);
        } else {
            h.allocator.failCall(c.n);
        }
        void *first = h.allocate(8);
        EXPECT_EQ(first == nullptr, c.fails[0]) << c.n;
        void *moved = h.reallocate(base, 16);
        EXPECT_EQ(moved == nullptr, c.fails[1]) << c.n;
        if (moved == nullptr) {
            EXPECT_TRUE(h.allocator.owns(base)); // a refused reallocate leaves the block alone
            // After a refusal base is still the live block, so it takes the place of the moved one
            // and is released exactly once below.
            moved = base;
        }
        void *third = h.allocate(4);
        EXPECT_EQ(third == nullptr, c.fails[2]) << c.n;
        void *fourth = h.allocate(4);
        EXPECT_EQ(fourth == nullptr, c.fails[3]) << c.n;
        // Refused calls are counted as well, so the total is four whatever the plan.
        EXPECT_EQ(h.allocator.allocationCalls(), 4u);
        EXPECT_EQ(h.allocator.failedCalls(), static_cast<uint64_t>(std::count(c.fails.begin(), c.fails.end(), true)));
        // The refused calls left null pointers here, and releasing null does nothing.
        for (void *p : {first, moved, third, fourth}) {
            h.release(p);
        }
        EXPECT_EQ(h.allocator.liveBlocks(), 0u);
    }
}

TEST(TrackingAllocator, ForeignAndDoubleReleasesAreNotedNotObeyed) {
    Host h;
    int foreign = 0;
    void *a = h.allocate(8);
    h.release(&foreign);
    h.release(a);
    h.release(a);
    EXPECT_EQ(h.reallocate(&foreign, 16), nullptr);
    h.release(nullptr);
    // The three errors are the foreign release, the second release of a and the foreign
    // reallocate, in that order. Releasing null adds none, which is why it comes before this
    // count.
    ASSERT_EQ(h.allocator.errors().size(), 3u);
    EXPECT_NE(h.allocator.errors()[0].find("release"), std::string::npos);
    EXPECT_NE(h.allocator.errors()[2].find("reallocate"), std::string::npos);
    EXPECT_EQ(h.allocator.liveBlocks(), 0u);
}

TEST(TrackingAllocator, ResetKeepsLiveBlocksAndClearsTheRest) {
    Host h;
    // The plan is set for call 3, but only two allocations happen before the reset, so it is still
    // pending when reset() runs.
    h.allocator.failCall(3);
    void *a = h.allocate(10);
    h.release(h.allocate(20));
    int foreign = 0;
    h.release(&foreign);
    h.allocator.reset();

    EXPECT_EQ(h.allocator.allocationCalls(), 0u);
    EXPECT_EQ(h.allocator.releaseCalls(), 0u);
    EXPECT_TRUE(h.allocator.errors().empty());
    EXPECT_TRUE(h.allocator.releases().empty());
    EXPECT_EQ(h.allocator.liveBlocks(), 1u);
    // The peak had been 30 bytes, with both blocks live. After the reset it starts again from what
    // is live, the 10 bytes of a.
    EXPECT_EQ(h.allocator.peakBytes(), 10u);
    void *b = h.allocate(1); // the third call overall, but the plan went with the reset
    EXPECT_NE(b, nullptr);
    h.release(a);
    h.release(b);
}

} // namespace
