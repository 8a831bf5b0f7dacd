#include "text_bytes.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace awconvert {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Past the three bytes each byte may become: chunks are stored whole, a
// byte's form as the four bytes it is kept in, and a copy is looked over a
// whole chunk at a time.
constexpr size_t kSlack = 16;

// The high bit of each byte of word that equals c.  Only the lowest
// marked byte is certain (a borrow may mark bytes above it), which is all
// that finding the first one needs.
constexpr uint64_t bytesEqual(uint64_t word, unsigned char c) {
    uint64_t v = word ^ (kOnes * c);
    return (v - kOnes) & ~v & kHighBits;
}

// The high bit of each byte of word that needs care: from 0x80 up, a
// carriage return, in a table cell a line feed or a tab.  Zero bytes need
// none, so a word filled up with them can be tested whole.
uint64_t specialBytes(uint64_t word, bool inCell) {
    uint64_t special = (word & kHighBits) | bytesEqual(word, '\r');
    if (inCell) {
        special |= bytesEqual(word, '\n') | bytesEqual(word, '\t');
    }
    return special;
}

// Up to eight bytes as a little-endian word, the bytes past n zero.  The
// loads overlap rather than loop, so that every length costs the same:
// runs are short (a few dozen bytes, often a single one).
uint64_t loadWord(const char *p, size_t n) {
    uint64_t word = 0;
    if (n >= 8) {
        std::memcpy(&word, p, 8);
    } else if (n >= 4) {
        uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        word = low | static_cast<uint64_t>(high) << (8 * (n - 4));
    } else if (n > 0) {
        auto byte = [p](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])); };
        word = byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
    }
    return word;
}

#if defined(__SSE2__)
// The bytes of a sixteen-byte chunk that need care, as bits: carriage
// returns, in a cell also line feeds and tabs, and every byte from 0x80 up
// (its high bit).
unsigned specialBytesIn(__m128i chunk, bool inCell) {
    __m128i special = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'));
    if (inCell) {
        special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')),
                                                     _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t'))));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(chunk, special)));
}
#endif

// Copies the bytes from p on that stand as they are, a chunk at a time
// (stored whole: the room has slack), and moves p and to past them, to the
// first byte that needs care or the end.
void copyPlain(const char *&p, char *&to, const char *end, bool inCell) {
#if defined(__SSE2__)
    const char *start = p;
    for (; end - p >= 16; p += 16, to += 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), chunk);
        if (unsigned mask = specialBytesIn(chunk, inCell); mask != 0) {
            auto plain = static_cast<size_t>(std::countr_zero(mask));
            p += plain;
            to += plain;
            return;
        }
    }
    if (p != end && end - start >= 16) {
        // The last chunk ends at the end and begins among the bytes just
        // copied: they are plain, and stand where they did in the source
        // but shifted by the same amount, so the chunk is stored over them.
        auto back = static_cast<size_t>(16 - (end - p));
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(end - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to - back), chunk);
        unsigned mask = specialBytesIn(chunk, inCell) >> back;
        auto plain = mask != 0 ? static_cast<size_t>(std::countr_zero(mask)) : static_cast<size_t>(end - p);
        p += plain;
        to += plain;
        return;
    }
#endif
    for (;; p += 8, to += 8) {
        auto left = static_cast<size_t>(end - p);
        uint64_t word = loadWord(p, left);
        std::memcpy(to, &word, sizeof word);
        size_t plain = left < 8 ? left : 8;
        if (uint64_t special = specialBytes(word, inCell); special != 0) {
            plain = static_cast<size_t>(std::countr_zero(special)) / 8;
        } else if (left > 8) {
            continue;
        }
        p += plain;
        to += plain;
        return;
    }
}

#if !defined(__SSE2__)
// The length of the stretch at the start of n bytes that stand as they
// are.  The bytes are looked at eight at a time, the last word reaching
// past n into bytes that must be readable but are not looked at: they
// are masked off.
size_t plainPrefix(const char *p, size_t n, bool inCell) {
    if constexpr (std::endian::native == std::endian::little) {
        for (size_t at = 0; at < n; at += 8) {
            uint64_t word;
            std::memcpy(&word, p + at, sizeof word);
            if (n - at < 8) {
                word &= (uint64_t{1} << (8 * (n - at))) - 1; // zero bytes need no care
            }
            if (uint64_t special = specialBytes(word, inCell); special != 0) {
                return at + static_cast<size_t>(std::countr_zero(special)) / 8;
            }
        }
        return n;
    }
    size_t at = 0;
    while (at < n && p[at] != '\r' && static_cast<unsigned char>(p[at]) < 0x80 &&
           !(inCell && (p[at] == '\n' || p[at] == '\t'))) {
        ++at;
    }
    return at;
}
#endif

// Copies the n bytes (two or more) from p to to, whose room has slack, and
// tells whether every one of them stands as it is.  Nothing is decided on
// the way: a run that holds a byte needing care is written again.
bool copiedAllPlain(const char *p, char *to, size_t n, bool inCell) {
#if defined(__SSE2__)
    auto load = [](const char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };
    auto store = [](char *at, __m128i chunk) { _mm_storeu_si128(reinterpret_cast<__m128i *>(at), chunk); };
    if (n >= 16) {
        unsigned special = 0;
        for (size_t at = 0; n - at > 16; at += 16) {
            __m128i chunk = load(p + at);
            store(to + at, chunk);
            special |= specialBytesIn(chunk, inCell);
        }
        // The last chunk ends where the run does, over bytes just copied.
        __m128i last = load(p + n - 16);
        store(to + n - 16, last);
        return (special | specialBytesIn(last, inCell)) == 0;
    }
    // A shorter run goes as two words that overlap, and is looked over in
    // the copy, a chunk reaching into the slack (the bytes past the run
    // masked off).
    auto copyTwo = [p, to, n](auto word) {
        decltype(word) last;
        std::memcpy(&word, p, sizeof word);
        std::memcpy(&last, p + n - sizeof last, sizeof last);
        std::memcpy(to, &word, sizeof word);
        std::memcpy(to + n - sizeof last, &last, sizeof last);
    };
    if (n >= 8) {
        copyTwo(uint64_t{});
    } else if (n >= 4) {
        copyTwo(uint32_t{});
    } else {
        copyTwo(uint16_t{});
    }
    return (specialBytesIn(load(to), inCell) & ((1u << n) - 1)) == 0;
#else
    std::memcpy(to, p, n);
    return plainPrefix(to, n, inCell) == n;
#endif
}

} // namespace

TextBytes::TextBytes(Encoding encoding) {
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        std::string utf8;
        appendUtf8(utf8, byte, encoding);
        for (bool inCell : {false, true}) {
            std::string_view written = utf8;
            if (byte == '\r') {
                written = {};
            } else if (inCell && (byte == '\n' || byte == '\t')) {
                written = " ";
            }
            Forms &forms = inCell ? cell_ : line_;
            Form &form = forms.form[byte];
            form.length = static_cast<uint8_t>(written.size());
            written.copy(form.bytes, sizeof form.bytes);
            forms.asIs[byte] = written.size() == 1 && written[0] == static_cast<char>(byte);
        }
    }
}

void TextBytes::append(TextBuffer &out, std::string_view bytes, bool inCell) const {
    // Nearly always every byte of a run stands as it is: the run is copied
    // as it stands, and that is all.
    if (bytes.size() >= 2) {
        char *to = out.room(3 * bytes.size() + kSlack);
        if (copiedAllPlain(bytes.data(), to, bytes.size(), inCell)) {
            out.keep(to + bytes.size());
            return;
        }
    }
    appendWithCare(out, bytes, inCell);
}

void TextBytes::appendWithCare(TextBuffer &out, std::string_view bytes, bool inCell) const {
    if (bytes.empty()) {
        return;
    }
    const Forms &forms = inCell ? cell_ : line_;
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    char *to = out.room(3 * bytes.size() + kSlack);
    auto putForm = [&forms, &to](char c) {
        const Form &form = forms.form[static_cast<unsigned char>(c)];
        std::memcpy(to, form.bytes, sizeof form.bytes);
        to += form.length;
    };
    // A byte alone (the reader gives each accented letter a run of its
    // own), and everything where words are not little-endian, byte by byte.
    if (bytes.size() == 1 || std::endian::native != std::endian::little) {
        for (; p < end; ++p) {
            putForm(*p);
        }
        out.keep(to);
        return;
    }
    // The bytes that need care go as their forms, what stands between them
    // in chunks.
    while (p < end) {
        copyPlain(p, to, end, inCell);
        for (; p < end && !forms.asIs[static_cast<unsigned char>(*p)]; ++p) {
            putForm(*p);
        }
    }
    out.keep(to);
}

} // namespace awconvert
