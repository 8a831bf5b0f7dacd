// The allocator slots of HostServices (33-36) over the C heap, with a
// count of the bytes the reader holds.  Every block carries its size in a
// small header in front of it, so that a release knows what it gives back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "awreader.h"

namespace awhost {

// What HostServices holds in its allocator slots: the context and the
// three entries that receive it.
struct AllocatorSlots {
    void *context = nullptr;
    void *(*allocate)(void *context, uint32_t size) = nullptr;
    void (*release)(void *context, void *block) = nullptr;
    void *(*reallocate)(void *context, void *block, uint32_t newSize) = nullptr;

    void installIn(HostServices &services) const;
};

class HeapAllocator {
public:
    HeapAllocator() = default;
    HeapAllocator(const HeapAllocator &) = delete;
    HeapAllocator &operator=(const HeapAllocator &) = delete;

    AllocatorSlots slots();

    size_t liveBytes() const { return liveBytes_; }
    size_t peakBytes() const { return peakBytes_; }
    // allocate and reallocate calls together
    uint64_t allocationCalls() const { return allocationCalls_; }

private:
    static void *allocateEntry(void *context, uint32_t size);
    static void releaseEntry(void *context, void *block);
    static void *reallocateEntry(void *context, void *block, uint32_t newSize);

    void grew(size_t added);

    size_t liveBytes_ = 0;
    size_t peakBytes_ = 0;
    uint64_t allocationCalls_ = 0;
};

} // namespace awhost
