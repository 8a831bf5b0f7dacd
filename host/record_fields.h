// The little-endian fields of one output record, by offset from the
// record's start, and the shape of a character attribute code: the
// decoders of the host kit and of awconvert read records the same way.
#pragma once

#include <cstddef>
#include <cstdint>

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

} // namespace awhost
