// docgen_random.h - the generator's own random numbers.
//
// splitmix64: one 64-bit state, a fixed sequence for a given seed on every
// platform.  We never use the standard library's engines or distributions,
// whose output may differ between library versions.
#ifndef AWDOCGEN_DOCGEN_RANDOM_H
#define AWDOCGEN_DOCGEN_RANDOM_H

#include <cstdint>
#include <span>

namespace awdocgen::detail {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 to bound - 1; bound must be at least 1.  The tiny bias of the modulo
    // does not matter for test documents.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }

    // lo to hi, both included.
    int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint64_t>(hi - lo) + 1)); }

    // true with a chance of percent in 100.
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }

    template <typename T> const T &pick(std::span<const T> items) { return items[below(items.size())]; }

    // An index into weights, each index chosen in proportion to its weight.
    std::size_t weighted(std::span<const int> weights) {
        int total = 0;
        for (int w : weights)
            total += w;
        int roll = static_cast<int>(below(static_cast<std::uint64_t>(total)));
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (roll < weights[i])
                return i;
            roll -= weights[i];
        }
        return weights.size() - 1;
    }

    // A seed for an independent sequence, e.g. for a block written later.
    std::uint64_t fork() { return next() ^ 0xD1B54A32D192ED03ull; }

private:
    std::uint64_t state_;
};

} // namespace awdocgen::detail

#endif
