#include "text_bytes.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace awconvert {

namespace {

// Past the three bytes each byte may become: chunks are stored whole, a
// byte's form as the four bytes it is kept in, and a copy is looked over a
// whole chunk at a time.
constexpr size_t kSlack = 16;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD as UTF-8

bool isControl(char32_t c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F); }

#if defined(__SSE2__)
// The bytes of a sixteen-byte chunk that need care, as bits: the C0 codes
// but for tab and line feed outside a cell (carriage returns among them),
// DEL, and every byte from 0x80 up.
unsigned specialBytesIn(__m128i chunk, bool inCell) {
    auto is = [chunk](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
    // Below 0x20 as a signed byte: the C0 codes and everything from 0x80 up.
    __m128i special = _mm_cmplt_epi8(chunk, _mm_set1_epi8(0x20));
    if (!inCell) {
        special = _mm_andnot_si128(_mm_or_si128(is('\t'), is('\n')), special);
    }
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(special, is(0x7F))));
}
#endif

// Copies the bytes from p on that stand as they are, a chunk at a time
// (stored whole: the room has slack), and moves p and to past them, to the
// first byte that needs care or the end.
void copyPlain(const char *&p, char *&to, const char *end, bool inCell, const std::array<bool, 256> &asIs) {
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
    // What is left is shorter than a chunk (or words are not looked at
    // whole here): a byte at a time.
    for (; p < end && asIs[static_cast<unsigned char>(*p)]; ++p) {
        *to++ = *p;
    }
}

// Copies the n bytes (two or more) from p to to, whose room has slack, and
// tells whether every one of them stands as it is.  Nothing is decided on
// the way: a run that holds a byte needing care is written again.
bool copiedAllPlain(const char *p, char *to, size_t n, bool inCell, const std::array<bool, 256> &asIs) {
#if defined(__SSE2__)
    (void)asIs;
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
    (void)inCell;
    std::memcpy(to, p, n);
    for (size_t i = 0; i < n; ++i) {
        if (!asIs[static_cast<unsigned char>(to[i])]) {
            return false;
        }
    }
    return true;
#endif
}

} // namespace

TextBytes::TextBytes(Encoding encoding) {
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        bool control = isControl(codePoint(byte, encoding));
        std::string utf8;
        appendUtf8(utf8, byte, encoding);
        for (bool inCell : {false, true}) {
            std::string_view written = control ? kReplacement : std::string_view(utf8);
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
            forms.control[byte] = control;
        }
    }
}

size_t TextBytes::append(TextBuffer &out, std::string_view bytes, bool inCell) const {
    // Nearly always every byte of a run stands as it is: the run is copied
    // as it stands, and that is all.
    if (bytes.size() >= 2) {
        char *to = out.room(3 * bytes.size() + kSlack);
        if (copiedAllPlain(bytes.data(), to, bytes.size(), inCell, (inCell ? cell_ : line_).asIs)) {
            out.keep(to + bytes.size());
            return 0;
        }
    }
    return appendWithCare(out, bytes, inCell);
}

size_t TextBytes::appendWithCare(TextBuffer &out, std::string_view bytes, bool inCell) const {
    if (bytes.empty()) {
        return 0;
    }
    const Forms &forms = inCell ? cell_ : line_;
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    char *to = out.room(3 * bytes.size() + kSlack);
    size_t controls = 0;
    auto putForm = [&forms, &to, &controls](char c) {
        auto byte = static_cast<unsigned char>(c);
        const Form &form = forms.form[byte];
        std::memcpy(to, form.bytes, sizeof form.bytes);
        to += form.length;
        if (forms.control[byte]) {
            ++controls;
        }
    };
    // A byte alone (the reader gives each accented letter a run of its
    // own) needs no look for plain stretches.
    if (bytes.size() == 1) {
        putForm(*p);
        out.keep(to);
        return controls;
    }
    // The bytes that need care go as their forms, what stands between them
    // in chunks.
    while (p < end) {
        copyPlain(p, to, end, inCell, forms.asIs);
        for (; p < end && !forms.asIs[static_cast<unsigned char>(*p)]; ++p) {
            putForm(*p);
        }
    }
    out.keep(to);
    return controls;
}

} // namespace awconvert
