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

// The high bit of each byte of word that equals c.  Only the lowest
// marked byte is certain (a borrow may mark bytes above it), which is all
// that finding the first one needs.
constexpr uint64_t bytesEqual(uint64_t word, unsigned char c) {
    uint64_t v = word ^ (kOnes * c);
    return (v - kOnes) & ~v & kHighBits;
}

// Where the first byte from p on that is not written as it stands lies
// (end when there is none): a byte from 0x80 up, a carriage return, and in
// a table cell a line feed or a tab.
const char *firstSpecial(const char *p, const char *end, bool inCell, const std::array<bool, 256> &asIs) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
    while (end - p >= 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i special = _mm_cmpeq_epi8(chunk, cr);
        if (inCell) {
            special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, tab)));
        }
        // The high bit of each byte: set for the bytes from 0x80 up.
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(chunk, special)));
        if (mask != 0) {
            return p + std::countr_zero(mask);
        }
        p += 16;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            uint64_t special = (word & kHighBits) | bytesEqual(word, '\r');
            if (inCell) {
                special |= bytesEqual(word, '\n') | bytesEqual(word, '\t');
            }
            if (special != 0) {
                return p + std::countr_zero(special) / 8;
            }
            p += 8;
        }
    }
    while (p < end && asIs[static_cast<unsigned char>(*p)]) {
        ++p;
    }
    return p;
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

void TextBytes::append(std::string &out, std::string_view bytes, bool inCell) const {
    const Forms &forms = inCell ? cell_ : line_;
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p < end) {
        const char *special = firstSpecial(p, end, inCell, forms.asIs);
        if (special != p) {
            out.append(p, static_cast<size_t>(special - p));
        }
        // The bytes that need care, one after another.
        for (p = special; p < end && !forms.asIs[static_cast<unsigned char>(*p)]; ++p) {
            const Form &form = forms.form[static_cast<unsigned char>(*p)];
            out.append(form.bytes, form.length);
        }
    }
}

} // namespace awconvert
