// The small translations every output relies on: the document's bytes as
// UTF-8, dates as date fields show them, CSS for measures, colours,
// borders and shading.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "css_values.h"
#include "encoding.h"
#include "field_text.h"
#include "html_escape.h"

namespace {

using awconvert::Encoding;

TEST(Encoding, BytesFromTheHighHalfBecomeUtf8) {
    struct Case {
        unsigned char byte;
        const char *windows1252;
        const char *latin1;
    };
    const Case cases[] = {
        {'A', "A", "A"},
        {0x80, "\xe2\x82\xac", "\xc2\x80"}, // euro sign; a C1 control
        {0x81, "\xef\xbf\xbd", "\xc2\x81"}, // undefined in Windows-1252
        {0x93, "\xe2\x80\x9c", "\xc2\x93"}, // left double quotation mark
        {0x9f, "\xc5\xb8", "\xc2\x9f"},     // Y with diaeresis
        {0xa0, "\xc2\xa0", "\xc2\xa0"},
        {0xe9, "\xc3\xa9", "\xc3\xa9"},
        {0xff, "\xc3\xbf", "\xc3\xbf"},
    };
    for (const Case &c : cases) {
        std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(awconvert::toUtf8(byte, Encoding::Windows1252), c.windows1252) << int(c.byte);
        EXPECT_EQ(awconvert::toUtf8(byte, Encoding::Latin1), c.latin1) << int(c.byte);
    }
}

TEST(Encoding, HtmlTextEscapesMarkupAndReplacesControls) {
    EXPECT_EQ(awconvert::htmlText("a<b>&\"c\"\r\n\t\x02", Encoding::Windows1252),
              "a&lt;b&gt;&amp;&quot;c&quot;\n\t\xef\xbf\xbd");
    // C1 controls cannot stand in a page, even when the user asks for them.
    EXPECT_EQ(awconvert::htmlText("\x85", Encoding::Latin1), "\xef\xbf\xbd");
    EXPECT_EQ(awconvert::htmlText("\x85", Encoding::Windows1252), "\xe2\x80\xa6");
}

// The page's text is written a plain stretch at a time: every byte, at
// every place of a stretch, must come out as it would alone, where the
// form of a byte alone is what the page shows for it.
TEST(Encoding, HtmlTextOfEveryByteAtEveryPlace) {
    auto alone = [](unsigned char byte, Encoding encoding) {
        std::string form;
        if (byte == '\r') {
            return form;
        }
        char32_t c = awconvert::codePoint(byte, encoding);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
            c = 0xFFFD;
        }
        switch (c) {
        case '&': return std::string("&amp;");
        case '<': return std::string("&lt;");
        case '>': return std::string("&gt;");
        case '"': return std::string("&quot;");
        default: awconvert::appendCodePoint(form, c); return form;
        }
    };
    // Runs of every length up to a few chunks, so that the byte also
    // stands in the short stretch after the last whole chunk.
    const std::string words = "Plain words, then more of them, past two chunks";
    for (Encoding encoding : {Encoding::Windows1252, Encoding::Latin1}) {
        for (int b = 0; b < 256; ++b) {
            auto byte = static_cast<unsigned char>(b);
            for (size_t length = 1; length <= words.size(); ++length) {
                const std::string plain = words.substr(0, length);
                for (size_t at = 0; at < plain.size(); ++at) {
                    std::string run = plain;
                    run[at] = static_cast<char>(byte);
                    std::string expected = plain.substr(0, at) + alone(byte, encoding) + plain.substr(at + 1);
                    ASSERT_EQ(awconvert::htmlText(run, encoding), expected)
                        << "byte " << b << " at " << at << " of " << length;
                }
            }
            std::string two(2, static_cast<char>(byte));
            ASSERT_EQ(awconvert::htmlText(two, encoding), alone(byte, encoding) + alone(byte, encoding))
                << "byte " << b;
        }
    }
}

TEST(Encoding, EscapedMarkupKeepsWhatLiesBetweenTheEntitiesAndDropsControls) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"&", "&amp;"},
        {"<>\"&", "&lt;&gt;&quot;&amp;"},
        {"a<b", "a&lt;b"},
        {"font-family:\"Times\" & more>", "font-family:&quot;Times&quot; &amp; more&gt;"},
        {"caf\xc3\xa9 \"", "caf\xc3\xa9 &quot;"},
        // No XML part may hold C0 controls but tab, line feed and return.
        {"Font\x01", "Font\xef\xbf\xbd"},
        {"a\tb\nc\rd", "a\tb\nc\rd"},
        {std::string_view("\0<\x1f", 3), "\xef\xbf\xbd&lt;\xef\xbf\xbd"},
        // DEL and C1 are no text either; other two-byte forms after 0xC2 are.
        {"x\x7fy", "x\xef\xbf\xbdy"},
        {"\xc2\x85\xc2\x9f!", "\xef\xbf\xbd\xef\xbf\xbd!"},
        {"\xc2\xa0\xc2\xa9", "\xc2\xa0\xc2\xa9"},
        {"end\xc2", "end\xc2"},
    };
    for (const auto &[text, escaped] : cases) {
        EXPECT_EQ(awconvert::escapeHtml(text), escaped) << text;
    }
}

TEST(FieldText, DatesInEveryFormat) {
    awconvert::CivilDate date{2026, 3, 5};
    const std::pair<uint8_t, const char *> cases[] = {
        {0, "March 5, 2026"}, {1, "5 March 2026"}, {2, "03/05/26"},
        {3, "05/03/26"},      {4, "2026-03-05"},   {5, "Mar 5, 2026"},
        {6, "03/05/2026"},    {7, "05.03.2026"},   {8, "Thursday, March 5, 2026"},
        {9, "05-Mar-2026"},   {42, "2026-03-05"},
    };
    for (const auto &[format, shown] : cases) {
        EXPECT_EQ(awconvert::formatDate(date, format), shown) << int(format);
    }
}

TEST(FieldText, OnlyRealDatesAreAccepted) {
    EXPECT_EQ(awconvert::parseIsoDate("2024-02-29"), (awconvert::CivilDate{2024, 2, 29}));
    for (const char *bad : {"2023-02-29", "2026-13-01", "2026-1-01", "26-01-01", "2026-01-01x", "", "yesterday"}) {
        EXPECT_FALSE(awconvert::parseIsoDate(bad).has_value()) << bad;
    }
}

// Twips become points by integer arithmetic: the result must be the
// point value printed to two decimals and trimmed, for small measures and
// the largest alike.
TEST(CssValues, TwipsAsPointsAsTheirValuePrintsThem) {
    auto printed = [](int32_t twips) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", twips / 20.0);
        std::string s = text;
        while (s.back() == '0') {
            s.pop_back();
        }
        if (s.back() == '.') {
            s.pop_back();
        }
        return (s == "-0" ? std::string("0") : s) + "pt";
    };
    std::vector<int32_t> measures = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 19, 123456789, -987654321};
    for (int32_t t = -3000; t <= 3000; ++t) {
        measures.push_back(t);
    }
    for (int32_t t : measures) {
        ASSERT_EQ(awconvert::twipsToPt(t), printed(t)) << t;
    }
}

TEST(CssValues, MeasuresColoursBordersAndShading) {
    EXPECT_EQ(awconvert::twipsToPt(1440), "72pt");
    EXPECT_EQ(awconvert::twipsToPt(115), "5.75pt");
    EXPECT_EQ(awconvert::twipsToPt(-360), "-18pt");
    EXPECT_EQ(awconvert::milliInchesToPt(1000), "72pt");
    EXPECT_EQ(awconvert::cssColour(0x0000ff), "#ff0000"); // red in the lowest byte
    EXPECT_EQ(awconvert::cssColour(0xff0000), "#0000ff");

    EXPECT_EQ(awconvert::cssBorderSide({0, 0}), "none");
    EXPECT_EQ(awconvert::cssBorderSide({0x00ff00, 2}), "1px solid #00ff00");
    EXPECT_EQ(awconvert::cssBorderSide({0, 6}), "4px solid #000000");
    EXPECT_EQ(awconvert::cssBorderSide({0, 8}), "3px double #000000");
    BorderDescription border{};
    border.top = {0, 3};
    EXPECT_EQ(awconvert::cssBorder(border), "border-top:2px solid #000000;");

    ShadingDescription tint{0, 45, 0x000000, 0xffffff};
    EXPECT_EQ(awconvert::cssShading(tint), "background-color:#8c8c8c;");
    ShadingDescription hatch{2, 0, 0x0000ff, 0xffffff};
    EXPECT_NE(awconvert::cssShading(hatch).find("repeating-linear-gradient"), std::string::npos);
}

} // namespace
