/*
 * Serves allocate, release and reallocate from malloc while a map holds each live block with its
 * requested size. The static entries turn the context pointer back into the object and call the
 * matching member, which counts the call before anything else. Blocks enter the map through
 * newBlock and leave it through forget, which keeps the live byte total in step with it.
 */
#include "tracking_allocator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace awhost {

namespace {

std::string pointerText(const void *p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

} // namespace

AllocatorSlots TrackingAllocator::slots() { return AllocatorSlots{this, allocateEntry, releaseEntry, reallocateEntry}; }

void TrackingAllocator::failCall(uint64_t n) {
    failAt_ = n;
    failOnwards_ = false;
}

void TrackingAllocator::failFromCall(uint64_t n) {
    failAt_ = n;
    failOnwards_ = true;
}

void TrackingAllocator::failNothing() {
    failAt_ = 0;
    failOnwards_ = false;
}

// The plan is dropped and call numbers restart at 1, so plan failures after this call. The fill
// byte stays as set.
void TrackingAllocator::reset() {
    allocateCalls_ = 0;
    reallocateCalls_ = 0;
    releaseCalls_ = 0;
    failedCalls_ = 0;
    failNothing();
    errors_.clear();
    releases_.clear();
    peakBlocks_ = blocks_.size();
    peakBytes_ = liveBytes_;
}

// A live zero-byte block also gives 0; owns() tells the two apart.
size_t TrackingAllocator::blockSize(const void *block) const {
    auto it = blocks_.find(block);
    return it == blocks_.end() ? 0 : it->second;
}

// The C entries.  Nothing may be thrown through the module, so whatever
// goes wrong in here becomes a refusal.
void *TrackingAllocator::allocateEntry(void *context, uint32_t size) {
    try {
        return static_cast<TrackingAllocator *>(context)->allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void TrackingAllocator::releaseEntry(void *context, void *block) {
    try {
        static_cast<TrackingAllocator *>(context)->release(block);
    } catch (...) {
    }
}

void *TrackingAllocator::reallocateEntry(void *context, void *block, uint32_t newSize) {
    try {
        return static_cast<TrackingAllocator *>(context)->reallocate(block, newSize);
    } catch (...) {
        return nullptr;
    }
}

// The caller must have raised its counter first. With failFromCall(3), two allocates and one
// reallocate make call 3, which fails, as does call 4.
bool TrackingAllocator::nextCallFails() {
    uint64_t call = allocateCalls_ + reallocateCalls_; // already counted
    bool fails = failAt_ != 0 && (call == failAt_ || (failOnwards_ && call > failAt_));
    if (fails) {
        ++failedCalls_;
    }
    return fails;
}

void *TrackingAllocator::newBlock(size_t size) {
    // A zero-byte request still gets a block of its own.
    void *block = std::malloc(std::max<size_t>(size, 1));
    if (block == nullptr) {
        return nullptr;
    }
    try {
        blocks_.emplace(block, size);
    } catch (...) {
        // A block missing from the map could never be released, so it is freed before the
        // exception goes on to the C entry.
        std::free(block);
        throw;
    }
    liveBytes_ += size;
    peakBlocks_ = std::max(peakBlocks_, blocks_.size());
    peakBytes_ = std::max(peakBytes_, liveBytes_);
    return block;
}

// The block must be live, as the iterator is used unchecked; callers test owns() first.
void TrackingAllocator::forget(const void *block) {
    auto it = blocks_.find(block);
    liveBytes_ -= it->second;
    blocks_.erase(it);
}

void TrackingAllocator::noteError(std::string text) { errors_.push_back(std::move(text)); }

void *TrackingAllocator::allocate(uint32_t size) {
    ++allocateCalls_;
    if (nextCallFails()) {
        return nullptr;
    }
    void *block = newBlock(size);
    if (block != nullptr) {
        std::memset(block, fillByte_, size);
    }
    return block;
}

void TrackingAllocator::release(void *block) {
    ++releaseCalls_;
    if (block == nullptr) {
        return;
    }
    if (!owns(block)) {
        noteError("release of a block not allocated here (or released twice): " + pointerText(block));
        return;
    }
    forget(block);
    // Addresses may repeat here, since malloc can hand a freed one out again.
    releases_.push_back(block);
    std::free(block);
}

void *TrackingAllocator::reallocate(void *block, uint32_t newSize) {
    ++reallocateCalls_;
    // A rejected call still uses up a call number, but is not counted in failedCalls_.
    if (block != nullptr && !owns(block)) {
        noteError("reallocate of a block not allocated here (or released): " + pointerText(block));
        return nullptr;
    }
    if (nextCallFails()) {
        return nullptr; // the old block stays as it was
    }
    size_t oldSize = block == nullptr ? 0 : blockSize(block);
    // Old and new block are live together for a moment: growing 100 bytes to 150 counts 250
    // towards the peak.
    void *moved = newBlock(newSize);
    if (moved == nullptr) {
        return nullptr;
    }
    // From 100 to 150 bytes, 100 are copied and 50 filled; from 100 to 60, 60 are copied and none
    // filled.
    size_t kept = std::min<size_t>(oldSize, newSize);
    if (kept > 0) {
        std::memcpy(moved, block, kept);
    }
    if (newSize > kept) {
        std::memset(static_cast<uint8_t *>(moved) + kept, fillByte_, newSize - kept);
    }
    // This leaves releases_ and releaseCalls_ untouched.
    if (block != nullptr) {
        forget(block);
        std::free(block);
    }
    return moved;
}

} // namespace awhost
