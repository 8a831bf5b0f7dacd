// SHA-256, for fingerprints of record streams: a golden file keeps the
// digest of a stream instead of the stream itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace awgolden {

class Sha256 {
public:
    Sha256();
    void add(const void *data, size_t length);
    void add(std::string_view text) { add(text.data(), text.size()); }
    // The digest as 64 lower-case hex digits.  The object is spent afterwards.
    std::string hexDigest();

private:
    void compress(const uint8_t *block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> pending_{};
    size_t pendingLength_ = 0;
    uint64_t totalLength_ = 0;
};

} // namespace awgolden
