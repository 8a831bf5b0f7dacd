// Searches for a few given bytes over a stretch of the window, sixteen bytes
// at a time where the processor has SSE2 (every x86-64 one does), eight at
// a time in a 64-bit word elsewhere.  Both give the position the plain loop
// gives: the first byte from `from` on that is one of those sought.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace aw {

// The first position p in [from, end) where w[p] is one of a, b, c and d,
// or end.  Pass a byte twice to look for fewer.
inline int32_t findFirstOfFour(const char *w, int32_t from, int32_t end, char a, char b, char c, char d) {
    int32_t p = from;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i vc = _mm_set1_epi8(c);
    const __m128i vd = _mm_set1_epi8(d);
    for (; p + 16 <= end; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w + p));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, vc), _mm_cmpeq_epi8(v, vd)));
        auto mask = static_cast<uint32_t>(_mm_movemask_epi8(hit));
        if (mask != 0) {
            return p + std::countr_zero(mask);
        }
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        // A byte equal to x becomes zero in word ^ (x in every byte), and the
        // lowest byte of (y - 0x01..01) & ~y & 0x80..80 that is set marks the
        // first zero byte of y.
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHighs = 0x8080808080808080ull;
        auto zeroBits = [](uint64_t x) { return (x - kOnes) & ~x; };
        const uint64_t wa = kOnes * static_cast<uint8_t>(a);
        const uint64_t wb = kOnes * static_cast<uint8_t>(b);
        const uint64_t wc = kOnes * static_cast<uint8_t>(c);
        const uint64_t wd = kOnes * static_cast<uint8_t>(d);
        for (; p + 8 <= end; p += 8) {
            uint64_t word;
            std::memcpy(&word, w + p, sizeof word);
            uint64_t hits =
                (zeroBits(word ^ wa) | zeroBits(word ^ wb) | zeroBits(word ^ wc) | zeroBits(word ^ wd)) & kHighs;
            if (hits != 0) {
                return p + std::countr_zero(hits) / 8;
            }
        }
    }
#endif
    while (p < end && w[p] != a && w[p] != b && w[p] != c && w[p] != d) {
        ++p;
    }
    return p;
}

inline int32_t findFirstOfThree(const char *w, int32_t from, int32_t end, char a, char b, char c) {
    return findFirstOfFour(w, from, end, a, b, c, c);
}

// The first position p in [from, end - 1) where w[p] is `first` and w[p + 1]
// one of the `count` bytes in `seconds` (1 to 4 of them), or end when there
// is none.  A pair cut by `end` is not looked at.
inline int32_t findBytePair(const char *w, int32_t from, int32_t end, char first, const char *seconds, int32_t count) {
    auto isSecond = [&](char x) {
        for (int32_t i = 0; i < count; ++i) {
            if (seconds[i] == x) {
                return true;
            }
        }
        return false;
    };
    int32_t p = from;
#if defined(__SSE2__)
    const __m128i vFirst = _mm_set1_epi8(first);
    __m128i vSecond[4];
    for (int32_t i = 0; i < 4; ++i) {
        vSecond[i] = _mm_set1_epi8(seconds[i < count ? i : 0]);
    }
    for (; p + 17 <= end; p += 16) {
        __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w + p));
        __m128i firsts = _mm_cmpeq_epi8(v0, vFirst);
        if (_mm_movemask_epi8(firsts) == 0) {
            continue; // most stretches hold no first byte at all
        }
        __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w + p + 1));
        __m128i second = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v1, vSecond[0]), _mm_cmpeq_epi8(v1, vSecond[1])),
                                      _mm_or_si128(_mm_cmpeq_epi8(v1, vSecond[2]), _mm_cmpeq_epi8(v1, vSecond[3])));
        auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(firsts, second)));
        if (mask != 0) {
            return p + std::countr_zero(mask);
        }
    }
#endif
    for (; p + 1 < end; ++p) {
        if (w[p] == first && isSecond(w[p + 1])) {
            return p;
        }
    }
    return end;
}

} // namespace aw
