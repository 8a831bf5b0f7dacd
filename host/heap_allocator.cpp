/*
 * Serves the allocator slots of HostServices from the C heap and counts the bytes in use. A block
 * handed out begins kHeader bytes into its heap block, whose first bytes hold the requested size,
 * so release and reallocate work from the block's address alone. The context given to the entries
 * is the HeapAllocator itself, which has to outlive the installed slots and the blocks.
 */
#include "heap_allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace awhost {

namespace {

// The header in front of every block: its size, and room enough that the
// block keeps the heap's own alignment.
constexpr size_t kHeader = alignof(std::max_align_t);

size_t sizeOf(const void *block) {
    size_t size = 0;
    std::memcpy(&size, static_cast<const uint8_t *>(block) - kHeader, sizeof size);
    return size;
}

void *withHeader(void *raw, size_t size) {
    std::memcpy(raw, &size, sizeof size);
    return static_cast<uint8_t *>(raw) + kHeader;
}

void *headerOf(void *block) { return static_cast<uint8_t *>(block) - kHeader; }

} // namespace

void AllocatorSlots::installIn(HostServices &services) const {
    services.allocatorContext = context;
    services.allocate = allocate;
    services.release = release;
    services.reallocate = reallocate;
}

AllocatorSlots HeapAllocator::slots() { return AllocatorSlots{this, allocateEntry, releaseEntry, reallocateEntry}; }

void HeapAllocator::grew(size_t added) {
    liveBytes_ += added;
    peakBytes_ = std::max(peakBytes_, liveBytes_);
}

void *HeapAllocator::allocateEntry(void *context, uint32_t size) {
    auto *self = static_cast<HeapAllocator *>(context);
    ++self->allocationCalls_;
    void *raw = std::malloc(kHeader + size);
    if (raw == nullptr) {
        return nullptr;
    }
    self->grew(size);
    return withHeader(raw, size);
}

void HeapAllocator::releaseEntry(void *context, void *block) {
    if (block == nullptr) {
        return;
    }
    auto *self = static_cast<HeapAllocator *>(context);
    // The size is read before the free, since the header goes with the block.
    self->liveBytes_ -= sizeOf(block);
    std::free(headerOf(block));
}

void *HeapAllocator::reallocateEntry(void *context, void *block, uint32_t newSize) {
    if (block == nullptr) {
        return allocateEntry(context, newSize);
    }
    auto *self = static_cast<HeapAllocator *>(context);
    ++self->allocationCalls_;
    // Read now: realloc may move the block and give up the old header.
    size_t oldSize = sizeOf(block);
    void *raw = std::realloc(headerOf(block), kHeader + newSize);
    if (raw == nullptr) {
        return nullptr; // the old block stays as it was
    }
    // The old size leaves first, so the peak counts the block once: 100 bytes grown to 150 add 50.
    self->liveBytes_ -= oldSize;
    self->grew(newSize);
    return withHeader(raw, newSize);
}

} // namespace awhost
