// The colour table: "color" definitions read in the header, the built-in
// named colours, look-ups and the TextColour record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/output.h"
#include "header/colours.h"
#include "header_reader.h"
#include "scanner/tags.h"

using awtest::HeaderReader;

namespace {

struct Rgb {
    int32_t red, green, blue;
};

Rgb rgbOf(const aw::ColourEntry *e) { return {e->red, e->green, e->blue}; }

bool operator==(const Rgb &a, const Rgb &b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// GoogleTest prints failed comparisons with this operator; without it a mismatch would show as raw
// bytes.
std::ostream &operator<<(std::ostream &os, const Rgb &c) {
    return os << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

struct DefinitionCase {
    // Put behind the quoted name exactly as written, so it carries its own colons and may hold
    // malformed text.
    const char *numbers; // what follows the quoted name
    Rgb expected;
};

// Found by GoogleTest through the argument's type and used to describe the parameter, which would
// otherwise be shown as bytes.
void PrintTo(const DefinitionCase &c, std::ostream *os) { *os << '"' << c.numbers << '"'; }

class ColourDefinition : public testing::TestWithParam<DefinitionCase> {};

// The first three numbers are taken from red, green and blue in turn, and the fourth from all
// three: red is 255 less the first and the fourth. Results below 0 become 0, but nothing limits
// them upwards.
TEST_P(ColourDefinition, ConvertsInksToRedGreenBlue) {
    HeaderReader r(std::string("<color \"Ink\"") + GetParam().numbers + ">\n<start_flow>\n");
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->colourCount, 1);
    const aw::ColourEntry *e = aw::findColour(r.ctx(), "Ink");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(rgbOf(e), GetParam().expected);
}

// For ":200:0:0:100" red is 255 - 200 - 100 = -45, raised to 0, while green and blue are 255 - 100
// = 155. In ":12:ab:3:4" reading stops at "ab", so the 3 and the 4 no longer count and only red
// changes, to 243.
INSTANTIATE_TEST_SUITE_P(Numbers, ColourDefinition,
                         testing::Values(DefinitionCase{":0:0:0:0", {255, 255, 255}}, // no ink: white
                                         DefinitionCase{":0:0:0:255", {0, 0, 0}},     // all black
                                         DefinitionCase{":0:0:0:100", {155, 155, 155}},
                                         DefinitionCase{":200:0:0:100", {0, 155, 155}}, // floored at 0
                                         DefinitionCase{":0:255:255:0", {255, 0, 0}},
                                         DefinitionCase{":0:0:0:-100", {355, 355, 355}}, // no upper bound
                                         DefinitionCase{":10:20", {245, 235, 255}},      // missing numbers read as 0
                                         DefinitionCase{":12:ab:3:4", {243, 255, 255}}, // stops at what is not a number
                                         DefinitionCase{"", {255, 255, 255}},
                                         DefinitionCase{":4294967296:0:0:0", {255, 255, 255}}, // 32-bit wrap to 0
                                         DefinitionCase{":0:0:0:0 and more text", {255, 255, 255}}));

TEST(ColourTable, DocumentWithoutDefinitionsUsesTheBuiltInNames) {
    HeaderReader r("<start_flow>\n");
    ASSERT_EQ(r.readHeader(), 1);
    const aw::ColourEntry *red = aw::findColour(r.ctx(), "Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(rgbOf(red), (Rgb{255, 0, 0}));
    // Red occupies the lowest byte of the packed value and blue the third, so pure red is 255 and
    // pure blue 0xFF0000.
    EXPECT_EQ(aw::packColour(*red), 255u);
    const aw::ColourEntry *blue = aw::findColour(r.ctx(), "Blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(aw::packColour(*blue), 0xFF0000u);
    const aw::ColourEntry *blue87 = aw::findColour(r.ctx(), "Blue 87");
    ASSERT_NE(blue87, nullptr);
    EXPECT_EQ(rgbOf(blue87), (Rgb{0, 0, 222}));
    // Names match only as a whole and in the same case; a trailing blank is enough to miss.
    EXPECT_EQ(aw::findColour(r.ctx(), "red"), nullptr);
    EXPECT_EQ(aw::findColour(r.ctx(), "Red "), nullptr);
    EXPECT_EQ(aw::findColour(r.ctx(), ""), nullptr);
}

TEST(ColourTable, DocumentsOwnColoursReplaceTheBuiltInList) {
    HeaderReader r("<color \"Red\":0:0:0:100>\n<start_flow>\n");
    ASSERT_EQ(r.readHeader(), 1);
    const aw::ColourEntry *red = aw::findColour(r.ctx(), "Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(rgbOf(red), (Rgb{155, 155, 155}));
    // A single definition is enough to put the built-in list out of use: names the document does
    // not define are not found, not even black and white.
    EXPECT_EQ(aw::findColour(r.ctx(), "Black"), nullptr);
    EXPECT_EQ(aw::findColour(r.ctx(), "White"), nullptr);
}

TEST(ColourTable, FirstDefinitionOfANameWins) {
    HeaderReader r("<color \"Teal\":255:0:0:0>\n<color \"Teal\":0:0:0:0>\n<start_flow>\n");
    ASSERT_EQ(r.readHeader(), 1);
    // The second definition is stored as well. It loses because the look-up returns the first
    // match: with 255 of the first ink that is (0, 255, 255), where the second would give white.
    EXPECT_EQ(r.ctx()->colourCount, 2);
    EXPECT_EQ(rgbOf(aw::findColour(r.ctx(), "Teal")), (Rgb{0, 255, 255}));
}

TEST(ColourTable, ListGrowsByTenEntries) {
    struct Step {
        int32_t definitions;
        int32_t capacity;
    };
    // The steps lie on both sides of each limit: ten definitions fill the first block, the
    // eleventh makes it twenty, and the twenty-first thirty.
    for (Step step : {Step{1, 10}, Step{10, 10}, Step{11, 20}, Step{20, 20}, Step{21, 30}}) {
        std::string doc;
        for (int32_t i = 0; i < step.definitions; ++i) {
            doc += "<color \"C" + std::to_string(i) + "\":0:0:0:" + std::to_string(i) + ">\n";
        }
        HeaderReader r(doc + "<start_flow>\n");
        ASSERT_EQ(r.readHeader(), 1);
        EXPECT_EQ(r.ctx()->colourCount, step.definitions);
        EXPECT_EQ(r.ctx()->colourCapacity, step.capacity) << step.definitions << " definitions";
        // Compares the real block with the recorded capacity. Were the field larger than the
        // block, later definitions would be written past its end.
        EXPECT_EQ(r.allocator.sizeOf(r.ctx()->colours), step.capacity * sizeof(aw::ColourEntry));
        for (int32_t i = 0; i < step.definitions; ++i) {
            const aw::ColourEntry *e = aw::findColour(r.ctx(), ("C" + std::to_string(i)).c_str());
            ASSERT_NE(e, nullptr) << i;
            // Definition i has i as its fourth number, so red tells the entries apart and shows
            // that each one survived the moves of the list.
            EXPECT_EQ(e->red, 255 - i);
        }
    }
}

// Whatever a definition line holds, reading goes on with the next line.
TEST(ColourTable, MalformedLinesDoNotDisturbTheNextLine) {
    struct Case {
        const char *line;
        int32_t definitionsKept; // besides "Next"
    };
    // A definition is kept once its name is closed, even if the name is empty or numbers are
    // missing. In the "Escaped" case the backslash keeps the quote from closing the name, so
    // nothing is kept.
    for (Case c : {Case{"<color>", 0}, Case{"<color no name at all:1:2:3:4>", 0}, Case{"<color \"Unclosed:1:2:3:4", 0},
                   Case{"<color \"Escaped\\\":1:2:3:4", 0}, Case{"<color \"NoNumbers\">", 1},
                   Case{"<color \"Short\":1>", 1}, Case{"<color \"\":0:0:0:0>", 1}}) {
        // "Next" is black because a definition whose numbers were lost would come out white.
        HeaderReader r(std::string(c.line) + "\n<color \"Next\":0:0:0:255>\n<start_flow>\n");
        ASSERT_EQ(r.readHeader(), 1) << c.line;
        EXPECT_EQ(r.ctx()->reading.parseState, aw::kRunning) << c.line;
        EXPECT_EQ(r.ctx()->colourCount, c.definitionsKept + 1) << c.line;
        const aw::ColourEntry *next = aw::findColour(r.ctx(), "Next");
        ASSERT_NE(next, nullptr) << c.line;
        EXPECT_EQ(rgbOf(next), (Rgb{0, 0, 0})) << c.line;
    }
}

TEST(ColourTable, HandlerLeavesReadPosAtTheNextLine) {
    HeaderReader r("<color \"Red\":0:255:255:0 trailing words>\n<start_flow>\n");
    // The handler expects the tag name to have been read already, so nextTag has to come first.
    ASSERT_EQ(r.nextTag(), aw::kTagColor);
    EXPECT_EQ(aw::readColourDefinition(r.ctx()), aw::TagResult::Handled);
    // Twelve characters are the length of "<start_flow>". The closing bracket and the words before
    // it have been passed along with the line feed.
    EXPECT_EQ(std::string(r.ctx()->inputWindow + r.ctx()->readPos, 12), "<start_flow>");
}

TEST(ColourTable, LongNameIsCutAndStillFound) {
    const std::string name = "A Very Long Colour Name Indeed"; // 30 characters
    HeaderReader r("<color \"" + name + "\":0:0:0:55>\n<start_flow>\n");
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->colourCount, 1);
    // Only the first 19 characters are stored, here up to and including the blank after "Colour".
    EXPECT_EQ(std::string(r.ctx()->colours[0].name), name.substr(0, 19));
    // The full 30-character name must still find the shortened entry, so the look-up has to allow
    // for the cut. That does not make it a prefix search: the shorter "A Very Long" finds nothing.
    const aw::ColourEntry *e = aw::findColour(r.ctx(), name.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->red, 200);
    EXPECT_EQ(aw::findColour(r.ctx(), "A Very Long"), nullptr);
}

TEST(ColourTable, LineLongerThanTheWindowIsReadAndPassed) {
    // The numbers stand before the filler, so the definition is complete long before its line
    // ends. The rest must be skipped across several refills without being taken for a new line.
    std::string longLine = "<color \"Wide\":0:0:0:5 " + std::string(6000, 'x') + ">\n";
    // The first size delivers the text in one piece; 1 and 5 make the reader refill in the middle
    // of names and numbers.
    for (size_t chunk : {size_t{1} << 20, size_t{1}, size_t{5}}) {
        HeaderReader r(longLine + "<color \"After\":0:0:0:7>\n<start_flow>\n", chunk);
        ASSERT_EQ(r.readHeader(), 1);
        EXPECT_EQ(r.ctx()->reading.parseState, aw::kRunning);
        ASSERT_EQ(r.ctx()->colourCount, 2);
        EXPECT_EQ(aw::findColour(r.ctx(), "Wide")->red, 250);
        EXPECT_EQ(aw::findColour(r.ctx(), "After")->red, 248);
    }
}

TEST(ColourTable, EndOfInputEndsTheDefinition) {
    {
        // A missing line feed does not cost the definition: it is stored and the read position
        // ends at the end of the data.
        HeaderReader r("<color \"Last\":0:0:0:255>"); // no line feed
        ASSERT_EQ(r.nextTag(), aw::kTagColor);
        EXPECT_EQ(aw::readColourDefinition(r.ctx()), aw::TagResult::Handled);
        ASSERT_EQ(r.ctx()->colourCount, 1);
        EXPECT_EQ(r.ctx()->colours[0].red, 0);
        EXPECT_EQ(r.ctx()->readPos, r.ctx()->dataEnd);
    }
    {
        HeaderReader r("<color \"Cut off"); // inside the name
        // The handler reports Handled here too. That the input ran out is told only by the parse
        // state, so a caller has to look at that as well.
        ASSERT_EQ(r.nextTag(), aw::kTagColor);
        EXPECT_EQ(aw::readColourDefinition(r.ctx()), aw::TagResult::Handled);
        EXPECT_EQ(r.ctx()->colourCount, 0);
        EXPECT_EQ(r.ctx()->reading.parseState, aw::kEndOfInput);
    }
}

TEST(ColourTable, RefusedGrowthDropsOnlyThatDefinition) {
    // Calls: 1 the text scratch, 2 the first ten entries, 3 the growth to twenty.
    std::string doc;
    for (int32_t i = 0; i < 12; ++i) {
        doc += "<color \"C" + std::to_string(i) + "\":0:0:0:" + std::to_string(i) + ">\n";
    }
    HeaderReader r(doc + "<start_flow>\n");
    // C0 to C9 fill the first block. C10 needs the growth that is refused and is dropped; C11 asks
    // again, is granted it and becomes the eleventh entry, so the capacity is 20 after all.
    r.allocator.failCall(3);
    ASSERT_EQ(r.readHeader(), 1);
    EXPECT_EQ(r.ctx()->colourCount, 11);
    EXPECT_EQ(r.ctx()->colourCapacity, 20);
    EXPECT_EQ(aw::findColour(r.ctx(), "C10"), nullptr); // the one whose growth failed
    ASSERT_NE(aw::findColour(r.ctx(), "C11"), nullptr);
    EXPECT_EQ(aw::findColour(r.ctx(), "C11")->red, 244);
    // A refused growth must leave the old block in place, with its ten entries intact.
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_NE(aw::findColour(r.ctx(), ("C" + std::to_string(i)).c_str()), nullptr) << i;
    }
    r.releaseBlocks();
    EXPECT_EQ(r.allocator.liveBlocks(), 0u);
}

TEST(ColourTable, RefusedFirstListLeavesTheBuiltInNames) {
    HeaderReader r("<color \"Mine\":0:0:0:0>\n<start_flow>\n");
    // Call 2 is the first block of the list. With no entry stored, look-ups go on using the
    // built-in names, as if the document had defined none.
    r.allocator.failCall(2);
    ASSERT_EQ(r.readHeader(), 1);
    EXPECT_EQ(r.ctx()->colourCount, 0);
    EXPECT_EQ(r.ctx()->colours, nullptr);
    EXPECT_EQ(aw::findColour(r.ctx(), "Mine"), nullptr);
    EXPECT_NE(aw::findColour(r.ctx(), "Black"), nullptr);
}

TEST(ColourTable, ShortReadsGiveTheSameTable) {
    std::string doc = "<Applix header>\n";
    for (int32_t i = 0; i < 150; ++i) {
        // The numbers differ from line to line, so a digit lost at a refill changes the colour.
        // For i = 149 they give (57, 100, 199).
        doc += "<color \"Colour number " + std::to_string(i) + "\":" + std::to_string(i) + ":" +
               std::to_string(255 - i) + ":7:" + std::to_string(i % 50) + ">\n";
    }
    doc += "<start_flow>\n";
    // Read without a chunk size, this is the reference for the readers below.
    HeaderReader whole(doc);
    ASSERT_EQ(whole.readHeader(), 1);
    ASSERT_EQ(whole.ctx()->colourCount, 150);
    for (size_t chunk : {1, 3, 64}) {
        HeaderReader r(doc, chunk);
        ASSERT_EQ(r.readHeader(), 1) << chunk;
        ASSERT_EQ(r.ctx()->colourCount, 150) << chunk;
        for (int32_t i = 0; i < 150; ++i) {
            const aw::ColourEntry &a = whole.ctx()->colours[i];
            const aw::ColourEntry &b = r.ctx()->colours[i];
            EXPECT_STREQ(a.name, b.name);
            EXPECT_EQ(rgbOf(&a), rgbOf(&b)) << chunk << " " << i;
        }
    }
}

// ---- The TextColour record --------------------------------------------------------
class TextColourOutput : public testing::Test {
protected:
    // Output has to be started before anything is emitted: it sets outPos to the start of the
    // buffer, and written() measures from there.
    void SetUp() override { aw::beginOutput(r.ctx(), buffer.data()); }
    size_t written() const { return static_cast<size_t>(r.ctx()->outPos - buffer.data()); }

    HeaderReader r{"<start_flow>\n"};
    // Must keep its size during a test, since outPos points into its storage.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(AW_MAX_FILL_BYTES);
};

TEST_F(TextColourOutput, FoundNameEmitsTheColourAndBecomesTheColourInForce) {
    aw::emitTextColour(r.ctx(), "Red");
    ASSERT_EQ(written(), 10u);
    // The colour begins at byte 6 with red, followed by green and blue.
    const uint8_t expected[10] = {0x13, 10, 0, 0, 0, 0, 255, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer.data(), expected, 10), 0);
    EXPECT_TRUE(r.ctx()->reading.textColourActive);
    EXPECT_STREQ(r.ctx()->reading.activeColourName, "Red");
    EXPECT_STREQ(r.ctx()->requestedColourName, "Red");

    aw::emitTextColour(r.ctx(), "Blue");
    ASSERT_EQ(written(), 20u);
    // The second record starts at byte 10, so its red is at 16 and its blue at 18.
    EXPECT_EQ(buffer[16], 0);
    EXPECT_EQ(buffer[18], 0xFF); // blue in the third colour byte
}

TEST_F(TextColourOutput, UnknownNameEmitsNothingAndKeepsTheState) {
    // Put there by hand to show that a name not found leaves the colour in force alone. "red" is
    // not found because case counts.
    std::strcpy(r.ctx()->reading.activeColourName, "Green");
    aw::emitTextColour(r.ctx(), "red");
    EXPECT_EQ(written(), 0u);
    EXPECT_FALSE(r.ctx()->reading.textColourActive);
    EXPECT_STREQ(r.ctx()->reading.activeColourName, "Green");
}

TEST_F(TextColourOutput, NameMayComeFromTheRequestedField) {
    // emitTextColour also writes this field, so here its source and target are the same memory.
    // The name must come through unharmed.
    std::strcpy(r.ctx()->requestedColourName, "Yellow 95");
    aw::emitTextColour(r.ctx(), r.ctx()->requestedColourName);
    ASSERT_EQ(written(), 10u);
    EXPECT_STREQ(r.ctx()->reading.activeColourName, "Yellow 95");
    EXPECT_STREQ(r.ctx()->requestedColourName, "Yellow 95");
}

} // namespace
