// The document's 8-bit bytes as UTF-8.  The record stream carries text as
// the document wrote it (character set 7): ASCII below 0x80, and above it
// the bytes of the document's code page, Windows-1252 unless the user asks
// for strict ISO-8859-1.
#pragma once

#include <string>
#include <string_view>

namespace awconvert {

enum class Encoding {
    Windows1252, // the default: 0x80-0x9F are the code page's typographic characters
    Latin1,      // strict ISO-8859-1: 0x80-0x9F are the C1 control characters
};

std::string_view encodingName(Encoding encoding);

// Appends the UTF-8 form of the byte to out.  The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become
// U+FFFD.
void appendUtf8(std::string &out, unsigned char byte, Encoding encoding);

std::string toUtf8(std::string_view bytes, Encoding encoding);

// The code point a byte stands for (U+FFFD for the undefined ones).
char32_t codePoint(unsigned char byte, Encoding encoding);

void appendCodePoint(std::string &out, char32_t c);

} // namespace awconvert
