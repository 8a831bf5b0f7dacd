#include "json_writer.h"

#include <array>
#include <bit>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace awconvert {

namespace {

// Each byte a string can hold, by what writing it takes.
enum class ByteKind : uint8_t { Plain, Escaped, High };

constexpr std::array<ByteKind, 256> kByteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    for (size_t b = 0; b < kinds.size(); ++b) {
        kinds[b] = b < 0x20 || b == '"' || b == '\\' ? ByteKind::Escaped : b >= 0x80 ? ByteKind::High : ByteKind::Plain;
    }
    return kinds;
}();

// Every string's worst case: a control character as \u00xx.
constexpr size_t kLongestEscape = 6;

char *escape(char *at, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    *at++ = '\\';
    switch (c) {
    case '"': *at++ = '"'; return at;
    case '\\': *at++ = '\\'; return at;
    case '\b': *at++ = 'b'; return at;
    case '\f': *at++ = 'f'; return at;
    case '\n': *at++ = 'n'; return at;
    case '\r': *at++ = 'r'; return at;
    case '\t': *at++ = 't'; return at;
    default: break;
    }
    *at++ = 'u';
    *at++ = '0';
    *at++ = '0';
    *at++ = kHex[c >> 4];
    *at++ = kHex[c & 0xf];
    return at;
}

unsigned char byteAt(const char *p) { return static_cast<unsigned char>(*p); }

// Copies the plain bytes from p on to at and says how many there were.
// Most strings are plain throughout, so they go sixteen bytes at a time,
// each chunk stored whole before it is looked at: at has room for six
// bytes for each byte from p to end, and what is stored past the plain
// bytes is written over next.
size_t copyPlain(char *at, const char *p, const char *end) {
    size_t done = 0;
    size_t left = static_cast<size_t>(end - p);
#if defined(__SSE2__)
    for (; left - done >= 16; done += 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + done));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at + done), chunk);
        // Below 0x20 as a signed byte: the control characters and every
        // byte from 0x80 up.
        __m128i special = _mm_or_si128(
            _mm_cmplt_epi8(chunk, _mm_set1_epi8(0x20)),
            _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))));
        if (int mask = _mm_movemask_epi8(special); mask != 0) {
            return done + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        }
    }
#endif
    for (; done < left && kByteKinds[byteAt(p + done)] == ByteKind::Plain; ++done) {
        at[done] = p[done];
    }
    return done;
}

// The UTF-8 of each byte from 0x80 up in an encoding.
struct HighByte {
    std::array<char, 3> bytes;
    uint8_t size;
};
using HighBytes = std::array<HighByte, 128>;

HighBytes highBytes(Encoding encoding) {
    HighBytes table{};
    for (size_t i = 0; i < table.size(); ++i) {
        std::string utf8;
        appendCodePoint(utf8, codePoint(static_cast<unsigned char>(0x80 + i), encoding));
        utf8.copy(table[i].bytes.data(), table[i].bytes.size());
        table[i].size = static_cast<uint8_t>(utf8.size());
    }
    return table;
}

const HighBytes &highBytesOf(Encoding encoding) {
    static const HighBytes windows1252 = highBytes(Encoding::Windows1252);
    static const HighBytes latin1 = highBytes(Encoding::Latin1);
    return encoding == Encoding::Latin1 ? latin1 : windows1252;
}

bool isContinuation(const char *p) { return (byteAt(p) & 0xc0) == 0x80; }

// The length of the valid UTF-8 sequence at p (lead byte 0x80 or more),
// 0 when there is none: no overlong forms, surrogates or code points past
// U+10FFFF.
size_t sequenceLength(const char *p, const char *end) {
    unsigned char lead = byteAt(p);
    size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                    : lead >= 0xe0 && lead <= 0xef ? 3
                    : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                   : 0;
    if (length == 0 || static_cast<size_t>(end - p) < length) {
        return 0;
    }
    // The second byte's range narrows after the leads that could begin
    // an overlong form, a surrogate or too large a code point.
    unsigned char second = byteAt(p + 1);
    unsigned char low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
    if (second < low || second > high) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (!isContinuation(p + k)) {
            return 0;
        }
    }
    return length;
}

constexpr std::string_view kReplacement = "\xef\xbf\xbd"; // U+FFFD

} // namespace

void JsonWriter::documentString(std::string_view bytes, Encoding encoding) {
    const HighBytes &high = highBytesOf(encoding);
    char *at = start(bytes.size() * kLongestEscape + 2);
    *at++ = '"';
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p < end) {
        size_t plain = copyPlain(at, p, end);
        at += plain;
        p += plain;
        if (p == end) {
            break;
        }
        unsigned char c = byteAt(p++);
        if (c < 0x80) {
            at = escape(at, c);
            continue;
        }
        const HighByte &utf8 = high[c - 0x80];
        std::memcpy(at, utf8.bytes.data(), utf8.bytes.size()); // the room holds six bytes for each
        at += utf8.size;
    }
    *at++ = '"';
    finish(at);
}

void JsonWriter::utf8String(std::string_view utf8) {
    char *at = start(utf8.size() * kLongestEscape + 2);
    *at++ = '"';
    const char *p = utf8.data();
    const char *end = p + utf8.size();
    while (p < end) {
        size_t plain = copyPlain(at, p, end);
        at += plain;
        p += plain;
        if (p == end) {
            break;
        }
        if (byteAt(p) < 0x80) {
            at = escape(at, byteAt(p++));
            continue;
        }
        size_t length = sequenceLength(p, end);
        if (length == 0) {
            at = copy(at, kReplacement);
            ++replacements_;
            ++p;
            continue;
        }
        at = copy(at, std::string_view(p, length));
        p += length;
    }
    *at++ = '"';
    finish(at);
}

} // namespace awconvert
