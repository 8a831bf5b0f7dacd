// A hash index over a list of named entries: for a name, the first entry
// of the list that carries it.  Lists of thousands of footnotes or
// embedded objects are looked up by name once per entry; comparing each
// name with every entry in order would cost the square of the list.
//
// The index is a table of entry numbers with open addressing, in memory
// from the host (twice as many slots as entries, rounded up to a power of
// two): NameIndex in core/context.h.  The caller says how to get an
// entry's name and whether letter case counts.
//
// A list that grows while it is looked up (styles and colours, whose
// definitions look up the ones before them) keeps its index up to date
// with noteNewEntry; findNamed looks up either kind, and searches in order
// while the index does not cover the list.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/context.h"
#include "core/host_calls.h"

namespace aw {

inline char foldLetter(char c, bool foldCase) {
    return foldCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline uint32_t hashName(std::string_view name, bool foldCase) {
    uint32_t h = 2166136261u; // FNV-1a
    for (char c : name) {
        h ^= static_cast<uint8_t>(foldLetter(c, foldCase));
        h *= 16777619u;
    }
    return h;
}

inline bool namesMatch(std::string_view a, std::string_view b, bool foldCase) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldLetter(a[i], foldCase) != foldLetter(b[i], foldCase)) {
            return false;
        }
    }
    return true;
}

// Puts entry i into the index's table, which has a free slot, unless an
// earlier entry carries the same name: a look-up finds the first of them.
template <typename NameOf> void placeInNameIndex(NameIndex &index, int32_t i, NameOf nameOf, bool foldCase) {
    const uint32_t mask = static_cast<uint32_t>(index.slotCount) - 1;
    std::string_view name = nameOf(i);
    uint32_t s = hashName(name, foldCase) & mask;
    while (index.slots[s] != -1 && !namesMatch(nameOf(index.slots[s]), name, foldCase)) {
        s = (s + 1) & mask;
    }
    if (index.slots[s] == -1) {
        index.slots[s] = i;
    }
    index.entries = i + 1;
}

// Builds the index of entries 0 to count - 1; nameOf(i) gives entry i's
// name.  A name that several entries carry leads to the first of them.
// False (and no index) when the host refused the memory.
template <typename NameOf>
bool buildNameIndex(ReaderContext *ctx, NameIndex &index, int32_t count, NameOf nameOf, bool foldCase) {
    index = NameIndex{nullptr, 0, 0};
    if (count <= 0 || count > (1 << 28)) {
        return false;
    }
    int32_t slots = 16;
    while (slots < 2 * count) {
        slots *= 2;
    }
    auto *table = static_cast<int32_t *>(allocateMemory(ctx, static_cast<uint32_t>(slots) * sizeof(int32_t)));
    if (table == nullptr) {
        return false;
    }
    for (int32_t s = 0; s < slots; ++s) {
        table[s] = -1;
    }
    index = NameIndex{table, slots, 0};
    for (int32_t i = 0; i < count; ++i) {
        placeInNameIndex(index, i, nameOf, foldCase);
    }
    return true;
}

// The first entry named `name`, or -1.
template <typename NameOf>
int32_t findInNameIndex(const NameIndex &index, std::string_view name, NameOf nameOf, bool foldCase) {
    if (index.slots == nullptr) {
        return -1;
    }
    uint32_t mask = static_cast<uint32_t>(index.slotCount) - 1;
    uint32_t s = hashName(name, foldCase) & mask;
    while (index.slots[s] != -1) {
        if (namesMatch(nameOf(index.slots[s]), name, foldCase)) {
            return index.slots[s];
        }
        s = (s + 1) & mask;
    }
    return -1;
}

inline void releaseNameIndex(ReaderContext *ctx, NameIndex &index) {
    releaseAndClear(ctx, index.slots);
    index.slotCount = 0;
    index.entries = 0;
}

// Lists this short are searched in order: an index would cost the host an
// allocation and save next to nothing, and the allocations of a short document
// stay those of the lists themselves.
inline constexpr int32_t kIndexedListLength = 64;

// Marks an index that the host refused memory for: its list is searched
// in order from then on, rather than the index being tried again with every
// entry, which would cost the square of the list.
inline constexpr int32_t kIndexRefused = -1;

// Keeps the index of a growing list current after its entry count - 1 was
// added (entries 0 to count - 2 being in it already).  The table is made
// anew, twice the size, whenever it is half full, so each entry is placed a
// few times at most however long the list grows.
template <typename NameOf>
void noteNewEntry(ReaderContext *ctx, NameIndex &index, int32_t count, NameOf nameOf, bool foldCase) {
    if (index.entries == kIndexRefused || count <= kIndexedListLength) {
        return;
    }
    if (index.slots != nullptr && index.entries == count - 1 && 2 * count <= index.slotCount) {
        placeInNameIndex(index, count - 1, nameOf, foldCase);
        return;
    }
    releaseNameIndex(ctx, index);
    if (!buildNameIndex(ctx, index, count, nameOf, foldCase)) {
        index.entries = kIndexRefused;
    }
}

// Whether the index holds every one of the list's count entries.
inline bool indexCovers(const NameIndex &index, int32_t count) {
    return index.slots != nullptr && index.entries == count;
}

// The first of the list's count entries named `name`, or -1: through the
// index when it covers the whole list, otherwise in order.
template <typename NameOf>
int32_t findNamed(const NameIndex &index, int32_t count, std::string_view name, NameOf nameOf, bool foldCase) {
    if (indexCovers(index, count)) {
        return findInNameIndex(index, name, nameOf, foldCase);
    }
    for (int32_t i = 0; i < count; ++i) {
        if (namesMatch(nameOf(i), name, foldCase)) {
            return i;
        }
    }
    return -1;
}

} // namespace aw
