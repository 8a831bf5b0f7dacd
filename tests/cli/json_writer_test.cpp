// The JSON Lines output's writer.  It replaced nlohmann-json's dump() and
// must write the very bytes that did for every value it can be given, so
// nlohmann-json is the reference here: strings with every byte at every
// place of strings of every length up to a few of the writer's chunks,
// numbers at the edges of their types, nesting.  Bytes that are not UTF-8
// (which the library refuses) become U+FFFD, each counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "encoding.h"
#include "json_writer.h"

namespace {

using awconvert::Encoding;
using awconvert::JsonWriter;
using awconvert::TextBuffer;
using Json = nlohmann::ordered_json;

// What the writer adds to a line that holds a value already: so that the
// comma before the value is written too.
template <typename Write> std::string written(Write write) {
    TextBuffer out;
    JsonWriter json(out);
    json.beginArray();
    json.number(1);
    write(json);
    json.endArray();
    return std::string(out.view());
}

std::string dumped(const Json &value) { return Json::array({1, value}).dump(); }

TEST(JsonWriter, DocumentStringsAsTheLibraryDumpedThem) {
    const std::string plain = "A \"quoted\" path C:\\docs/letter, 42 pages.";
    for (Encoding encoding : {Encoding::Windows1252, Encoding::Latin1}) {
        for (int b = 0; b < 256; ++b) {
            for (size_t length = 1; length <= plain.size(); ++length) {
                for (size_t at = 0; at < length; ++at) {
                    std::string bytes = plain.substr(0, length);
                    bytes[at] = static_cast<char>(b);
                    ASSERT_EQ(written([&](JsonWriter &json) { json.documentString(bytes, encoding); }),
                              dumped(awconvert::toUtf8(bytes, encoding)))
                        << "byte " << b << " at " << at << " of " << length;
                }
            }
        }
    }
    EXPECT_EQ(written([](JsonWriter &json) { json.documentString("", Encoding::Windows1252); }), dumped(""));
}

TEST(JsonWriter, Utf8StringsAsTheLibraryDumpedThem) {
    // One, two, three and four bytes, the first and last of each length,
    // a character that is not, controls and what JSON escapes.
    const std::string characters[] = {"a",
                                      "\x7f",
                                      "\xc2\x80",
                                      "\xdf\xbf",
                                      "\xe0\xa0\x80",
                                      "\xef\xbf\xbf",
                                      "\xed\x9f\xbf",
                                      "\xee\x80\x80",
                                      "\xf0\x90\x80\x80",
                                      "\xf4\x8f\xbf\xbf",
                                      "\"",
                                      "\\",
                                      "/",
                                      "\x01",
                                      "\n",
                                      "\x1f",
                                      "\t"};
    const std::string plain = "/home/anne/letters/1998/december.aw";
    for (const std::string &c : characters) {
        for (size_t at = 0; at <= plain.size(); ++at) {
            std::string utf8 = plain.substr(0, at) + c + plain.substr(at);
            TextBuffer out;
            JsonWriter json(out);
            json.utf8String(utf8);
            ASSERT_EQ(out.view(), Json(utf8).dump()) << "at " << at;
            EXPECT_EQ(json.replacements(), 0u);
        }
    }
}

TEST(JsonWriter, EachByteThatIsNotUtf8BecomesAReplacementCharacter) {
    const std::string fffd = "\xef\xbf\xbd";
    struct Case {
        std::string utf8;
        std::string expected; // between the quotes
        size_t replaced;
    };
    const Case cases[] = {
        {"caf\xe9.aw", "caf" + fffd + ".aw", 1},                            // Latin-1
        {"\x80\xbf", fffd + fffd, 2},                                       // continuations alone
        {"\xc3", fffd, 1},                                                  // cut short at the end
        {"\xe2\x82 x", fffd + fffd + " x", 2},                              // ... and before a space
        {"\xc0\xaf", fffd + fffd, 2},                                       // overlong "/"
        {"\xe0\x80\xaf", fffd + fffd + fffd, 3},                            // ... in three bytes
        {"\xed\xa0\x80", fffd + fffd + fffd, 3},                            // a surrogate
        {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd, 4},                 // past U+10FFFF
        {"\xf5\xff\xfe", fffd + fffd + fffd, 3},                            // never in UTF-8
        {"\xe9\xe8\"\\\n\xc3\xa9", fffd + fffd + "\\\"\\\\\\n\xc3\xa9", 2}, // among what is escaped or valid
    };
    for (const Case &c : cases) {
        TextBuffer out;
        JsonWriter json(out);
        json.utf8String(c.utf8);
        EXPECT_EQ(out.view(), "\"" + c.expected + "\"") << c.utf8;
        EXPECT_EQ(json.replacements(), c.replaced) << c.utf8;
        EXPECT_TRUE(Json::accept(out.view())) << c.utf8;
    }
    // Every byte from 0x80 up, as a file name may hold them.
    std::string high;
    for (int b = 0x80; b <= 0xff; ++b) {
        high += static_cast<char>(b);
    }
    TextBuffer out;
    JsonWriter json(out);
    json.utf8String(high);
    EXPECT_EQ(json.replacements(), 128u);
    std::string expected = "\"";
    for (int i = 0; i < 128; ++i) {
        expected += fffd;
    }
    EXPECT_EQ(out.view(), expected + "\"");
}

TEST(JsonWriter, NumbersAtTheEdgesOfTheirTypes) {
    EXPECT_EQ(written([](JsonWriter &j) { j.number(std::numeric_limits<int32_t>::min()); }),
              dumped(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(written([](JsonWriter &j) { j.number(std::numeric_limits<int32_t>::max()); }),
              dumped(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(written([](JsonWriter &j) { j.number(std::numeric_limits<int64_t>::min()); }),
              dumped(std::numeric_limits<int64_t>::min()));
    EXPECT_EQ(written([](JsonWriter &j) { j.number(std::numeric_limits<uint64_t>::max()); }),
              dumped(std::numeric_limits<uint64_t>::max()));
    EXPECT_EQ(written([](JsonWriter &j) { j.number(uint8_t{255}); }), dumped(uint8_t{255}));
    EXPECT_EQ(written([](JsonWriter &j) { j.number(uint32_t{0}); }), dumped(uint32_t{0}));
    EXPECT_EQ(written([](JsonWriter &j) { j.number(-1); }), dumped(-1));
}

// Every count of digits, at both its ends: the writer counts the digits
// before it writes them.
TEST(JsonWriter, NumbersOfEveryLength) {
    uint64_t power = 1;
    for (int digits = 1; digits <= 20; ++digits) {
        for (uint64_t value : {power, power + 1, power * 2, power - 1}) {
            EXPECT_EQ(written([&](JsonWriter &j) { j.number(value); }), dumped(value)) << value;
            if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                auto negative = -static_cast<int64_t>(value);
                EXPECT_EQ(written([&](JsonWriter &j) { j.number(negative); }), dumped(negative)) << negative;
            }
        }
        power = digits < 20 ? power * 10 : power;
    }
}

// Commas and brackets however the values nest, empty containers and the
// literals, and the lines of JSON Lines.
TEST(JsonWriter, NestingAsTheLibraryDumpedIt) {
    TextBuffer out;
    JsonWriter json(out);
    json.beginObject();
    json.stringField("type", "TableRow");
    json.field("end", false);
    json.key("widths");
    json.beginArray();
    json.number(1440);
    json.number(2880);
    json.endArray();
    json.key("none");
    json.beginArray();
    json.endArray();
    json.key("empty");
    json.beginObject();
    json.endObject();
    json.key("pairs");
    json.beginArray();
    json.beginObject();
    json.field("header", 0);
    json.endObject();
    json.null();
    json.beginArray();
    json.boolean(true);
    json.endArray();
    json.endArray();
    json.key("jump");
    json.utf8StringOrNull("");
    json.field("on", true);
    json.endObject();
    json.endLine();
    json.beginObject();
    json.field("n", 2);
    json.endObject();
    json.endLine();

    Json first = Json::object();
    first["type"] = "TableRow";
    first["end"] = false;
    first["widths"] = {1440, 2880};
    first["none"] = Json::array();
    first["empty"] = Json::object();
    first["pairs"] = Json::array({Json{{"header", 0}}, nullptr, Json::array({true})});
    first["jump"] = nullptr;
    first["on"] = true;
    Json second = Json::object();
    second["n"] = 2;
    EXPECT_EQ(out.view(), first.dump() + "\n" + second.dump() + "\n");
}

} // namespace
