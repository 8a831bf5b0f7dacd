// Little-endian bytes for hand-made record streams.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace awtest {

// Appends raw bytes to one growing vector; the appending calls return the builder itself, so a
// whole record can be written as one chained expression. Nothing checks a length given to head()
// against what follows, so the caller counts the bytes, including the five of the head.
class ByteBuilder {
public:
    ByteBuilder &u8(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    ByteBuilder &u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first, whatever the machine's own byte order: 0x01020304 is stored as 04
            // 03 02 01.
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    ByteBuilder &i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    ByteBuilder &text(std::string_view s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    ByteBuilder &raw(std::span<const uint8_t> b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    ByteBuilder &repeat(uint8_t v, size_t n) {
        bytes_.insert(bytes_.end(), n, v);
        return *this;
    }
    // A record head: opcode and a length field as given (right or wrong).
    ByteBuilder &head(uint8_t opcode, uint32_t length) { return u8(opcode).u32(length); }

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t> &bytes() const { return bytes_; }
    // The span views bytes_ without copying, so a later append or the end of the builder can leave
    // it dangling.
    operator std::span<const uint8_t>() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace awtest
