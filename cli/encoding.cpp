/*
 * Converts document text from single bytes to UTF-8. toUtf8 passes a string byte by byte to
 * appendUtf8, which copies ASCII straight through and sends higher bytes through codePoint and
 * then appendCodePoint. No state is kept between calls, so a caller can build one string piece by
 * piece.
 */
#include "encoding.h"

#include <array>

namespace awconvert {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 from 0x80 to 0x9F; everything else is ISO-8859-1.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC,       kReplacement, 0x201A, 0x0192, 0x201E, 0x2026,       0x2020, 0x2021,       // 80-87
    0x02C6,       0x2030,       0x0160, 0x2039, 0x0152, kReplacement, 0x017D, kReplacement, // 88-8F
    kReplacement, 0x2018,       0x2019, 0x201C, 0x201D, 0x2022,       0x2013, 0x2014,       // 90-97
    0x02DC,       0x2122,       0x0161, 0x203A, 0x0153, kReplacement, 0x017E, 0x0178,       // 98-9F
};

} // namespace

std::string_view encodingName(Encoding encoding) {
    return encoding == Encoding::Latin1 ? "iso-8859-1" : "windows-1252";
}

char32_t codePoint(unsigned char byte, Encoding encoding) {
    // The range test also guards the table index: 0x93 reads entry 19, U+201C.
    if (encoding == Encoding::Windows1252 && byte >= 0x80 && byte <= 0x9F) {
        return kWindows1252High[byte - 0x80];
    }
    // ISO-8859-1 byte values equal their code points, so 0xE9 is U+00E9.
    return byte;
}

// The lead byte carries the top bits and each following byte six more: U+20AC becomes E2 82 AC.
void appendCodePoint(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf8(std::string &out, unsigned char byte, Encoding encoding) {
    if (byte < 0x80) {
        out += static_cast<char>(byte);
    } else {
        appendCodePoint(out, codePoint(byte, encoding));
    }
}

std::string toUtf8(std::string_view bytes, Encoding encoding) {
    std::string out;
    // The extra eighth is only a guess at how much non-ASCII bytes will grow; the string still
    // expands if it falls short.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        appendUtf8(out, static_cast<unsigned char>(c), encoding);
    }
    return out;
}

} // namespace awconvert
