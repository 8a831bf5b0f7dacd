// The module's only ways out to the host: its allocator, its request
// callback and the document's input stream.  Every allocation of the module
// goes through here.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/context.h"

namespace aw {

// Allocator entries of HostServices.  A missing entry counts as a refusal.
void *allocateMemory(HostServices *services, uint32_t size);
void releaseMemory(HostServices *services, void *memory);
void *reallocateMemory(HostServices *services, void *memory, uint32_t newSize);

void *allocateMemory(ReaderContext *ctx, uint32_t size);
void releaseMemory(ReaderContext *ctx, void *memory);
void *reallocateMemory(ReaderContext *ctx, void *memory, uint32_t newSize);

// Releases *memory if it is held and sets it to null.
template <typename T> void releaseAndClear(ReaderContext *ctx, T *&memory) {
    if (memory != nullptr) {
        releaseMemory(ctx, static_cast<void *>(memory));
        memory = nullptr;
    }
}

// Grows a host-allocated array of T from capacity to capacity + step entries
// (or creates it with step entries when it is null); the new entries are
// zero.  On refusal the array and capacity stay as they were and false is
// returned.
template <typename T> bool growArray(ReaderContext *ctx, T *&array, int32_t &capacity, int32_t step) {
    int64_t wanted = (array == nullptr ? 0 : static_cast<int64_t>(capacity)) + step;
    int64_t bytes = wanted * static_cast<int64_t>(sizeof(T));
    if (step <= 0 || bytes > INT32_MAX) {
        return false;
    }
    void *memory = array == nullptr ? allocateMemory(ctx, static_cast<uint32_t>(bytes))
                                    : reallocateMemory(ctx, array, static_cast<uint32_t>(bytes));
    if (memory == nullptr) {
        return false;
    }
    int64_t before = array == nullptr ? 0 : capacity;
    array = static_cast<T *>(memory);
    std::memset(static_cast<void *>(array + before), 0, static_cast<size_t>(wanted - before) * sizeof(T));
    capacity = static_cast<int32_t>(wanted);
    return true;
}

// How many entries a growing list of `capacity` entries gains next: half
// its size, and never fewer than 10 (10, 20, 30, 45, 67, ...).  A list of n
// entries is then copied a bounded number of times per entry, where growing
// by 10 alone would copy a long list quadratically often.
inline int32_t listGrowth(int32_t capacity) { return capacity / 2 > kListStep ? capacity / 2 : kListStep; }

// Makes room for entry `index` of a growing list (10 entries at first, then
// listGrowth more at a time; when the host refuses that much, 10 more).
// False when the host refused; the list keeps what it held.
template <typename T> bool makeRoom(ReaderContext *ctx, T *&array, int32_t &capacity, int32_t index) {
    while (array == nullptr || index >= capacity) {
        if (index < 0) {
            return false;
        }
        int32_t step = array == nullptr ? kListStep : listGrowth(capacity);
        if (!growArray(ctx, array, capacity, step) &&
            (step == kListStep || !growArray(ctx, array, capacity, kListStep))) {
            return false;
        }
    }
    return true;
}

// HostRequest with the context's host handle.  0 when the host gave none.
int32_t hostRequest(ReaderContext *ctx, int32_t code, void *payload);

// The input stream.  read: 1..count bytes, 0 at the end, -1 on failure;
// seek (absolute): -1 on failure; tell: the offset or -1.  A stream without
// an entry fails.
int32_t streamRead(ReaderContext *ctx, void *buffer, int32_t count);
int32_t streamSeek(ReaderContext *ctx, int32_t offset);
int32_t streamTell(ReaderContext *ctx);

} // namespace aw
