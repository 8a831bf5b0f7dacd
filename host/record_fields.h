// The little-endian fields of one output record, by offset from the
// record's start, and the shape of a character attribute code: the
// decoders of the host kit and of awconvert read records the same way.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "awreader.h"
#include "records.h"

namespace awhost {

struct RecordFields {
    const uint8_t *at;
    uint8_t u8(size_t k) const { return at[k]; }
    uint32_t u32(size_t k) const {
        return static_cast<uint32_t>(at[k]) | static_cast<uint32_t>(at[k + 1]) << 8 |
               static_cast<uint32_t>(at[k + 2]) << 16 | static_cast<uint32_t>(at[k + 3]) << 24;
    }
    int32_t i32(size_t k) const { return static_cast<int32_t>(u32(k)); }
};

// One attribute bit (0x01 to 0x20 for bold to lowered) with 0x8000 for
// "on", nothing else.
inline bool isCharAttributeCode(int32_t code) {
    int32_t bit = code & 0x7fff;
    return (code & ~0x803f) == 0 && (bit & (bit - 1)) == 0 && bit != 0;
}

// The attribute such a code switches ("bold" to "lowered"); empty for any
// other code.
inline std::string_view charAttributeName(int32_t code) {
    static constexpr std::string_view kNames[] = {"bold", "italic", "underline", "strike", "raised", "lowered"};
    if (!isCharAttributeCode(code)) {
        return {};
    }
    return kNames[std::countr_zero(static_cast<uint32_t>(code & 0x3f))];
}

// A Columns record of either form: the columns that begin (count, flag,
// spacing) or the change to the next column (its one value).
inline Columns readColumns(const RecordFields &f, uint32_t length) {
    Columns r;
    if (length == AW_LENGTH_COLUMNS) {
        r.count = f.i32(5);
        r.flag = f.u8(9);
        r.spacing = f.i32(10);
    } else {
        r.isChange = true;
        r.value = f.i32(5);
    }
    return r;
}

// The fields of a TableRow record after its widthCount widths.
template <typename Row> void readTableRowTail(const RecordFields &f, uint32_t widthCount, Row &r) {
    size_t k = 9 + 4 * static_cast<size_t>(widthCount);
    r.leftMargin = f.i32(k);
    r.topMargin = f.i32(k + 4);
    r.rightMargin = f.i32(k + 8);
    r.bottomMargin = f.i32(k + 12);
    r.reserved = f.i32(k + 16);
    r.flag = f.u8(k + 20);
}

} // namespace awhost
