// The exported operations as a host meets them: the entry-point table,
// creating and freeing a context, the character set.
#include <gtest/gtest.h>

#include <cstring>

#include "awreader.h"
#include "core/context.h"
#include "registry.h"
#include "tracking_allocator.h"
#include "window.h"

namespace {

using awhost::Registry;
using awhost::Services;
using awhost::TrackingAllocator;

// Prefills the table with a marker and compares all ten slots afterwards, so that a slot left
// alone can be told from one that was set to null. Slots count from 0.
TEST(EntryPoints, TableFillsEverySlotButFiveAndEight) {
    void *slots[10];
    // Only compared, never followed; it just has to differ from null and from the entry points.
    void *marker = reinterpret_cast<void *>(uintptr_t{0x5eed5eed});
    for (auto &slot : slots) {
        slot = marker;
    }
    // The copies in both directions rely on the table being exactly ten pointers wide. A member
    // added to ReaderInterface stops the build here.
    static_assert(sizeof slots == sizeof(ReaderInterface));
    ReaderInterface table;
    std::memcpy(&table, slots, sizeof table);

    awGetReaderInterface(&table);

    std::memcpy(slots, &table, sizeof table);
    // The position is what counts: swapping two members of the table would fail here even though
    // every function is still present.
    const void *expected[10] = {
        reinterpret_cast<void *>(awAllocateContext),
        reinterpret_cast<void *>(awFreeContext),
        reinterpret_cast<void *>(awInitDoc),
        reinterpret_cast<void *>(awFillBuffer),
        reinterpret_cast<void *>(awHotspotHit),
        marker,
        reinterpret_cast<void *>(awOpenStream),
        reinterpret_cast<void *>(awCloseStream),
        marker,
        reinterpret_cast<void *>(awCharSet),
    };
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(slots[k], expected[k]) << "slot " << k;
    }
}

// The last pair holds -1 and 6 cast to pointers, which are not addresses of anything, so the
// answer must come without looking through either argument.
TEST(EntryPoints, CharSetIsSevenWhateverItIsGiven) {
    int a = 0;
    void *arguments[][2] = {{nullptr, nullptr},
                            {&a, nullptr},
                            {nullptr, &a},
                            {&a, &a},
                            {reinterpret_cast<void *>(intptr_t{-1}), reinterpret_cast<void *>(intptr_t{6})}};
    for (auto &args : arguments) {
        EXPECT_EQ(awCharSet(args[0], args[1]), 7);
    }
}

TEST(EntryPoints, FreeContextAcceptsNull) { EXPECT_EQ(awFreeContext(nullptr), AW_OK); }

// A refused allocation gives no context, and the flag is stored all the same.
TEST(ContextLifecycle, RefusedAllocationGivesNullAndStillSetsFlag) {
    struct Case {
        const char *name;
        bool allocatorPresent;
    };
    for (Case c : {Case{"allocator refuses", true}, Case{"no allocate entry", false}}) {
        // Only the first case uses this allocator, where its first request is refused. In the
        // second the services get empty slots, so there is no function to call at all.
        TrackingAllocator allocator;
        allocator.failCall(1);
        Services services(c.allocatorPresent ? allocator.slots() : awhost::AllocatorSlots{}, nullptr, nullptr);
        Registry registry;
        // Starts at 0 so that the 1 checked below can only come from the call.
        int32_t flag = 0;
        ReaderContext *ctx = awAllocateContext(registry.handle(), Registry::callback(), &flag, services.get(), 0);
        EXPECT_EQ(ctx, nullptr) << c.name;
        EXPECT_EQ(flag, 1) << c.name;
        EXPECT_EQ(allocator.liveBlocks(), 0u) << c.name;
    }
}

// The context comes zero-filled, whatever the host's block held, apart
// from the four arguments it keeps.
TEST(ContextLifecycle, NewContextIsZeroBarItsArguments) {
    TrackingAllocator allocator; // fills new blocks with 0xA5
    Services services(allocator.slots(), nullptr, nullptr);
    Registry registry;
    int32_t flag = 0;
    ReaderContext *ctx = awAllocateContext(registry.handle(), Registry::callback(), &flag, services.get(), 0x60);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(flag, 1);
    // The block is exactly the size of the structure, so the byte count below covers all of it.
    EXPECT_EQ(allocator.blockSize(ctx), sizeof(ReaderContext));
    EXPECT_EQ(ctx->hostHandle, registry.handle());
    EXPECT_EQ(ctx->hostRequest, Registry::callback());
    EXPECT_EQ(ctx->hostServices, services.get());
    EXPECT_EQ(ctx->openFlags, 0x60u);

    // The four kept arguments are cleared in a copy, because the real context still needs its host
    // services to release itself at the end.
    ReaderContext copy;
    std::memcpy(static_cast<void *>(&copy), ctx, sizeof copy);
    copy.hostHandle = nullptr;
    copy.hostRequest = nullptr;
    copy.hostServices = nullptr;
    copy.openFlags = 0;
    const auto *bytes = reinterpret_cast<const uint8_t *>(&copy);
    // Counts bytes instead of comparing fields, so padding and members added later are covered
    // too. A single 0xA5 left over from the allocator makes the count non-zero.
    size_t nonZero = 0;
    for (size_t i = 0; i < sizeof copy; ++i) {
        nonZero += bytes[i] != 0 ? 1 : 0;
    }
    EXPECT_EQ(nonZero, 0u);
    EXPECT_EQ(awFreeContext(ctx), AW_OK);
}

TEST(ContextLifecycle, FreeWithoutOpenReleasesOnlyTheContext) {
    TrackingAllocator allocator;
    Services services(allocator.slots(), nullptr, nullptr);
    int32_t flag = 0;
    // Neither a host handle nor a request callback is given: creating and freeing a context has to
    // work without asking the host anything.
    ReaderContext *ctx = awAllocateContext(nullptr, nullptr, &flag, services.get(), 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(allocator.liveBlocks(), 1u);

    EXPECT_EQ(awFreeContext(ctx), AW_OK);
    // One allocation and one release: no other block is taken before a document is opened, and the
    // null members of the context are not passed to the release function.
    EXPECT_EQ(allocator.allocationCalls(), 1u);
    EXPECT_EQ(allocator.releaseCalls(), 1u);
    EXPECT_EQ(allocator.liveBlocks(), 0u);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(allocator.errors().empty()) << allocator.errors().front();
}

} // namespace
