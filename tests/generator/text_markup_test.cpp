// How text is written into text tags: escapes, caret forms, wrapping.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "docgen.h"
#include "markup_checker.h"

namespace {

struct EncodeCase {
    // A std::string and not a C string, because one case holds a zero byte and needs its length
    // given.
    std::string text;
    std::string markup;
};

TEST(EncodeText, WritesEveryByteAsTheReaderDecodesIt) {
    // A caret form is two letters from a to p, one for each half of the byte: 0xE9 has the halves
    // 14 and 9, which gives "oj", and "<" is 0x3C, which gives "dm".
    const EncodeCase cases[] = {
        {"plain words", "plain words"},
        {"a\"b", "a\\\"b"},
        {"back\\slash", "back\\\\slash"},
        {"x^2", "x^^2"},
        {"one\ttwo", "one^ajtwo"},
        {"line\nbreak", "line\\nbreak"},
        {"caf\xE9", "caf^oj"},
        {"\x80\xFF\xA0", "^ia^pp^ka"},
        {"\x10\x1F\x7F", "^ba^bp^hp"},
        {"a<b>c", "a^dmb^doc"},
        // Bytes below 0x10 other than tab and line feed have no caret form.
        {std::string("a\x01\x0D\x00z", 5), "az"},
    };
    for (const EncodeCase &c : cases) {
        EXPECT_EQ(awdocgen::encodeText(c.text), c.markup) << c.markup;
    }
}

TEST(AppendTextTag, WritesAttributesAfterTheStringWithABlankBeforeTheEnd) {
    std::string out;
    awdocgen::appendTextTag(out, "T", "Hello", "", 80);
    // Appends to what is already there. With no attributes the ">" follows the quote directly;
    // with some, a blank comes before it.
    awdocgen::appendTextTag(out, "text", "Hi", "bold color:\"Blue 75\"", 80);
    EXPECT_EQ(out, "<T \"Hello\">\n<text \"Hi\" bold color:\"Blue 75\" >\n");
}

// Every byte value, tabs, quotes and carets among ordinary words.
std::string awkwardText(std::uint64_t seed, std::size_t length) {
    std::string text;
    std::uint64_t state = seed;
    while (text.size() < length) {
        // Unsigned overflow wraps, so a seed gives the same text on every platform. The top byte
        // is taken because the low bits of such a generator repeat quickly.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const unsigned value = static_cast<unsigned>(state >> 56);
        if (value < 0x60) {
            text += static_cast<char>(value); // controls, punctuation, digits, capitals
        } else if (value < 0xA0) {
            // Happens for 64 of 256 values. The eight bytes can carry the text up to seven past
            // the length asked for.
            text += "harbour ";
        } else {
            text += static_cast<char>(value); // Latin-1
        }
    }
    return text;
}

std::string withoutUnwritableBytes(const std::string &text) {
    std::string out;
    for (char c : text) {
        // Where char is signed, 0xE9 would be negative and wrongly fail the comparison with 0x10.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x10 || c == '\t' || c == '\n')
            out += c;
    }
    return out;
}

TEST(AppendTextTag, WrappedStringsDecodeToTheTextAndKeepTheirLinesShort) {
    for (int width : {40, 41, 57, 80, 200, 880}) {
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            const std::string text = awkwardText(seed, 150 * seed);
            // Seeds 3, 6, 9 and 12 get attributes, so both endings of a tag are tried at each
            // width.
            const std::string attributes = seed % 3 == 0 ? "italic size:14" : "";
            std::string tag;
            awdocgen::appendTextTag(tag, "T", text, attributes, width);
            SCOPED_TRACE("width " + std::to_string(width) + " seed " + std::to_string(seed));

            // The string starts at offset 4, after the bracket, the T, the blank and the quote.
            awtest::DecodedString decoded = awtest::decodeString(tag, 4);
            // The message is evaluated only on failure, so front() is not called on an empty list.
            EXPECT_TRUE(decoded.problems.empty()) << decoded.problems.front();
            EXPECT_EQ(decoded.text, withoutUnwritableBytes(text));
            std::string tail = attributes.empty() ? ">\n" : " " + attributes + " >\n";
            // Nothing may stand between the closing quote and the attributes, not even a line
            // break.
            EXPECT_EQ(tag.substr(decoded.end), tail);

            std::size_t start = 0;
            int lines = 0;
            while (start < tag.size()) {
                // The walk relies on the tag ending in a line feed, so that each search finds one.
                const std::size_t end = tag.find('\n', start);
                const std::string_view line(tag.data() + start, end - start);
                EXPECT_LE(line.size(), static_cast<std::size_t>(width)) << line;
                if (lines > 0) {
                    EXPECT_EQ(line.front(), ' ') << line;
                }
                start = end + 1;
                ++lines;
            }
            // For example, 1800 bytes at width 880 divide to 2, so at least three lines are
            // needed.
            EXPECT_GT(lines, static_cast<int>(text.size()) / width) << "the string was not wrapped";
        }
    }
}

} // namespace
