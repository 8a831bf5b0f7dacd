// The host's allocator: fills the allocator slots of HostServices and keeps
// account of every block the module holds.
//
// Each block is freshly allocated (reallocate always moves) and its new
// bytes are filled with a pattern, so code that relies on memory being zero
// or on a block staying where it was shows up in tests.  Failures can be
// planned: the n-th allocation call (allocate and reallocate count
// together, from 1) fails, or every call from the n-th on.  A release or
// reallocate of a pointer this allocator did not hand out is noted in
// errors() and otherwise ignored.
//
// Blocks still live when the allocator goes are left alone, so a leak stays
// visible to a leak checker as well as through liveBlocks().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "awreader.h"
#include "heap_allocator.h"

namespace awhost {

class TrackingAllocator {
public:
    TrackingAllocator() = default;
    TrackingAllocator(const TrackingAllocator &) = delete;
    TrackingAllocator &operator=(const TrackingAllocator &) = delete;

    // The allocator context and the three entries, for slots 33-36.
    AllocatorSlots slots();

    // Failure plan.  n counts allocation calls (allocate and reallocate)
    // from 1, over the allocator's life or since the last reset().
    void failCall(uint64_t n);     // only the n-th call fails
    void failFromCall(uint64_t n); // the n-th call and every later one fail
    void failNothing();

    // The byte that fills new memory (0xA5 unless changed).
    void setFillByte(uint8_t value) { fillByte_ = value; }

    // Clears the counters, the failure plan and the errors.  Live blocks
    // stay live and counted; the peaks start again from the current state.
    void reset();

    size_t liveBlocks() const { return blocks_.size(); }
    size_t liveBytes() const { return liveBytes_; }
    size_t peakBlocks() const { return peakBlocks_; }
    size_t peakBytes() const { return peakBytes_; }
    uint64_t allocateCalls() const { return allocateCalls_; }
    uint64_t reallocateCalls() const { return reallocateCalls_; }
    uint64_t releaseCalls() const { return releaseCalls_; }
    uint64_t allocationCalls() const { return allocateCalls_ + reallocateCalls_; }
    uint64_t failedCalls() const { return failedCalls_; }

    bool owns(const void *block) const { return blocks_.count(block) != 0; }
    // Size of a live block, or 0 when the block is not live.
    size_t blockSize(const void *block) const;

    // The blocks released, in the order of their release (since the last
    // reset()).
    const std::vector<const void *> &releases() const { return releases_; }

    const std::vector<std::string> &errors() const { return errors_; }

private:
    static void *allocateEntry(void *context, uint32_t size);
    static void releaseEntry(void *context, void *block);
    static void *reallocateEntry(void *context, void *block, uint32_t newSize);

    void *allocate(uint32_t size);
    void release(void *block);
    void *reallocate(void *block, uint32_t newSize);

    bool nextCallFails();
    void *newBlock(size_t size);
    void forget(const void *block);
    void noteError(std::string text);

    std::unordered_map<const void *, size_t> blocks_;
    size_t liveBytes_ = 0;
    size_t peakBlocks_ = 0;
    size_t peakBytes_ = 0;
    uint64_t allocateCalls_ = 0;
    uint64_t reallocateCalls_ = 0;
    uint64_t releaseCalls_ = 0;
    uint64_t failedCalls_ = 0;
    uint64_t failAt_ = 0; // 0: none
    bool failOnwards_ = false;
    uint8_t fillByte_ = 0xA5;
    std::vector<const void *> releases_;
    std::vector<std::string> errors_;
};

} // namespace awhost
