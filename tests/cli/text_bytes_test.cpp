// The text output's form of a text run's bytes.  The fast path tests and
// copies the bytes that stand as they are in chunks of several sizes, so
// every byte is tried at every place of runs of every length up to a few
// chunks: the result must be what writing one byte after another gives.
#include <gtest/gtest.h>

#include <string>

#include "encoding.h"
#include "text_bytes.h"

namespace {

using awconvert::Encoding;
using awconvert::TextBytes;

// Whether a byte stands for a control character that a terminal could
// act on: any C0 code but tab, line feed and carriage return, DEL, and the
// C1 codes where the encoding has them.
bool isTerminalControl(unsigned char byte, Encoding encoding) {
    char32_t c = awconvert::codePoint(byte, encoding);
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

// One byte after another: the form the text output has always written,
// and how many control characters became U+FFFD.
std::string byteByByte(std::string_view bytes, bool inCell, Encoding encoding, size_t *controls = nullptr) {
    std::string out;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '\r') {
            continue;
        }
        if (isTerminalControl(byte, encoding)) {
            out += "\xEF\xBF\xBD";
            if (controls != nullptr) {
                ++*controls;
            }
        } else if (inCell && (byte == '\n' || byte == '\t')) {
            out += ' ';
        } else {
            awconvert::appendUtf8(out, byte, encoding);
        }
    }
    return out;
}

// What the run adds after what its paragraph holds already, and the
// control characters it replaced.
std::string written(const TextBytes &bytes, std::string_view run, bool inCell, size_t *controls = nullptr) {
    awconvert::TextBuffer out;
    out += "before|";
    size_t replaced = bytes.append(out, run, inCell);
    if (controls != nullptr) {
        *controls = replaced;
    }
    return std::string(out.view());
}

TEST(TextBytes, EveryByteAtEveryPlaceOfRunsOfEveryLength) {
    const std::string plain = "The harbour's log, page 42: calm (see below), then rain.";
    for (Encoding encoding : {Encoding::Windows1252, Encoding::Latin1}) {
        const TextBytes bytes(encoding);
        for (int b = 0; b < 256; ++b) {
            for (size_t length = 1; length <= plain.size(); ++length) {
                for (size_t at = 0; at < length; ++at) {
                    std::string run = plain.substr(0, length);
                    run[at] = static_cast<char>(b);
                    for (bool inCell : {false, true}) {
                        size_t replaced = 0, expected = 0;
                        ASSERT_EQ(written(bytes, run, inCell, &replaced),
                                  "before|" + byteByByte(run, inCell, encoding, &expected))
                            << "byte " << b << " at " << at << " of " << length << (inCell ? " in a cell" : "");
                        ASSERT_EQ(replaced, expected) << "byte " << b << " at " << at << " of " << length;
                    }
                }
            }
        }
    }
}

// A run is looked over a chunk at a time, the last chunk reaching past
// the run into room that still holds what an earlier, longer paragraph
// wrote there: plain bytes with bytes among them that would need care (in
// a cell too), which must not count wherever they lie.
TEST(TextBytes, WhatLiesPastTheRunDoesNotCount) {
    const TextBytes bytes(Encoding::Windows1252);
    const std::string plain = "A plain stretch of text, a few chunks long and then some.";
    std::string earlier;
    for (size_t i = 0; earlier.size() < 4 * plain.size(); ++i) {
        earlier += std::string(i % 7, 'x') + (i % 2 == 0 ? "\t" : "\x80");
    }
    for (bool inCell : {false, true}) {
        awconvert::TextBuffer out;
        for (size_t length = 1; length <= plain.size(); ++length) {
            out.clear();
            bytes.append(out, earlier, false);
            out.clear();
            bytes.append(out, std::string_view(plain).substr(0, length), inCell);
            ASSERT_EQ(out.view(), std::string_view(plain).substr(0, length)) << length << (inCell ? " in a cell" : "");
        }
    }
}

TEST(TextBytes, RunsOfBytesThatNeedCare) {
    const TextBytes bytes(Encoding::Windows1252);
    struct Case {
        std::string_view run;
        bool inCell;
        std::string_view shown;
    };
    const Case cases[] = {
        {"", false, ""},
        {"\r\r\r", false, ""},
        {"\xe9", false, "\xc3\xa9"},
        {"caf\xe9\r\n\x80\x81", false, "caf\xc3\xa9\n\xe2\x82\xac\xef\xbf\xbd"},
        {"a\tb\nc\r\nd", false, "a\tb\nc\nd"},
        {"a\tb\nc\r\nd", true, "a b c d"},
        {"\x93quoted\x94 and a long stretch after it, longer than any chunk", true,
         "\xe2\x80\x9cquoted\xe2\x80\x9d and a long stretch after it, longer than any chunk"},
        // Controls: an escape sequence, a bell, DEL, a start of heading, each alone and
        // among plain bytes longer than a chunk.
        {"\x1b[2J", false, "\xef\xbf\xbd[2J"},
        {"\x07", true, "\xef\xbf\xbd"},
        {"plain text longer than one chunk\x7f then \x01 more", false,
         "plain text longer than one chunk\xef\xbf\xbd then \xef\xbf\xbd more"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(written(bytes, c.run, c.inCell), "before|" + std::string(c.shown)) << c.run;
    }
}

} // namespace
