// A hash index over a list of named entries: for a name, the first entry
// of the list that carries it.  Lists of thousands of footnotes or
// embedded objects are looked up by name once per entry; comparing each
// name with every entry in order would cost the square of the list.
//
// The index is a table of entry numbers with open addressing, in a block
// from the host (twice as many slots as entries, rounded up to a power of
// two): NameIndex in reader/context.h.  The caller says how to get an
// entry's name and whether letter case counts.
#pragma once

#include <cstdint>
#include <string_view>

#include "reader/context.h"
#include "reader/host_calls.h"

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

// Builds the index of entries 0 to count - 1; nameOf(i) gives entry i's
// name.  A name that several entries carry leads to the first of them.
// False (and no index) when the host refused the block.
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
    auto *table = static_cast<int32_t *>(allocateBlock(ctx, static_cast<uint32_t>(slots) * sizeof(int32_t)));
    if (table == nullptr) {
        return false;
    }
    for (int32_t s = 0; s < slots; ++s) {
        table[s] = -1;
    }
    uint32_t mask = static_cast<uint32_t>(slots) - 1;
    for (int32_t i = 0; i < count; ++i) {
        std::string_view name = nameOf(i);
        uint32_t s = hashName(name, foldCase) & mask;
        while (table[s] != -1 && !namesMatch(nameOf(table[s]), name, foldCase)) {
            s = (s + 1) & mask;
        }
        if (table[s] == -1) {
            table[s] = i; // an earlier entry of the same name keeps its slot
        }
    }
    index = NameIndex{table, slots, count};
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

} // namespace aw
