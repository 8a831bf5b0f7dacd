// Style definitions read in the header: attributes, inheritance, fonts,
// borders and shading registered with the host, and the sheet's growth.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "header/styles.h"
#include "header_reader.h"
#include "scanner/tags.h"

using awtest::HeaderReader;
using awtest::RecordingHost;

namespace {

// The wrapper leaves a tag line behind the last definition. The style handler needs one: at the
// end of input it returns Failed even after a complete definition, as EndOfInputCommitsWhatWasRead
// shows. Each definition passed in has to bring its own newline.
std::string sheet(const std::string &definitions) {
    return "<start_styles>\n" + definitions + "<end_styles>\n<start_flow>\n";
}

// Exact, case-sensitive search from the front: of two records with the same name the earlier one
// is returned, and an absent name gives nullptr. The pointer leads into the sheet's own array, so
// do not keep it while more definitions are read, because the array may be replaced when it grows.
const aw::StyleRecord *styleNamed(ReaderContext *ctx, const char *name) {
    for (int32_t i = 0; i < ctx->styleCount; ++i) {
        if (std::strcmp(ctx->styles[i].name, name) == 0) {
            return &ctx->styles[i];
        }
    }
    return nullptr;
}

// ---- One attribute, one field ----------------------------------------------------
struct FieldCase {
    // Goes into the tag verbatim, after the style's name. An empty string checks the value a field
    // has when no attribute sets it.
    const char *attributes;
    // Picks one field of the finished record, widened to int64_t so that a single table can hold
    // flags, negative measures and handles.
    std::function<int64_t(const aw::StyleRecord &)> field;
    int64_t expected;
};

int64_t flags(const aw::StyleRecord &s) { return s.charFlags; }

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in FieldCase's
// namespace. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const FieldCase &c, std::ostream *os) { *os << '"' << c.attributes << "\" gives " << c.expected; }

class StyleAttribute : public testing::TestWithParam<FieldCase> {};

// Every case is read as a header of its own holding one definition. The count is asserted first,
// so that styles[0] is not touched when the sheet is empty.
TEST_P(StyleAttribute, SetsItsField) {
    HeaderReader r(sheet("<style \"S\" " + std::string(GetParam().attributes) + " >\n"));
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->styleCount, 1);
    EXPECT_EQ(GetParam().field(r.ctx()->styles[0]), GetParam().expected) << GetParam().attributes;
}

// Bold, italic, underline and strikethru are bits 0x01 to 0x08. A "no-" form sets its own bit four
// places higher, 0x10 for no-bold and 0x80 for no-strikethru. Order matters: "bold no-bold" keeps
// both bits, 0x11, while "no-bold bold" clears the "no-" bit and leaves 0x01. Measures go from
// thousandths of an inch to twips, times 1440 / 1000, so 1000 gives 1440 and -50 gives -72. Line
// spacing falls into steps: 200 gives 0, 250 gives 1, 301 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Attributes, StyleAttribute,
    testing::Values(
        FieldCase{"bold", flags, 0x01}, FieldCase{"italic", flags, 0x02}, FieldCase{"underline", flags, 0x04},
        FieldCase{"double-word-underline", flags, 0x04}, FieldCase{"strikethru", flags, 0x08},
        FieldCase{"no-bold", flags, 0x10}, FieldCase{"bold no-bold", flags, 0x11},
        FieldCase{"no-bold bold", flags, 0x01}, FieldCase{"no-italic italic", flags, 0x02},
        FieldCase{"no-underline word-underline", flags, 0x04}, FieldCase{"no-strikethru", flags, 0x80},
        FieldCase{"BOLD Italic", flags, 0x03},
        FieldCase{"size:12", [](const aw::StyleRecord &s) -> int64_t { return s.fontSize; }, 12},
        FieldCase{"justifyleft", [](const aw::StyleRecord &s) -> int64_t { return s.alignment; }, 1},
        FieldCase{"justifyright", [](const aw::StyleRecord &s) -> int64_t { return s.alignment; }, 2},
        FieldCase{"justifycenter", [](const aw::StyleRecord &s) -> int64_t { return s.alignment; }, 4},
        FieldCase{"justifyfull", [](const aw::StyleRecord &s) -> int64_t { return s.alignment; }, 8},
        FieldCase{"rightindent:1000", [](const aw::StyleRecord &s) -> int64_t { return s.rightIndent; }, 1440},
        FieldCase{"preparaspacing:100", [](const aw::StyleRecord &s) -> int64_t { return s.spaceBefore; }, 144},
        FieldCase{"postparaspacing:-50", [](const aw::StyleRecord &s) -> int64_t { return s.spaceAfter; }, -72},
        FieldCase{"linespacing:200", [](const aw::StyleRecord &s) -> int64_t { return s.lineSpacing; }, 0},
        FieldCase{"linespacing:250", [](const aw::StyleRecord &s) -> int64_t { return s.lineSpacing; }, 1},
        FieldCase{"linespacing:301", [](const aw::StyleRecord &s) -> int64_t { return s.lineSpacing; }, 2},
        FieldCase{"no-indenttolevel", [](const aw::StyleRecord &s) -> int64_t { return s.indentToLevel; }, 0},
        FieldCase{"", [](const aw::StyleRecord &s) -> int64_t { return s.indentToLevel; }, 1},
        FieldCase{"", [](const aw::StyleRecord &s) -> int64_t { return s.shadingHandle; }, 0},
        FieldCase{"height:500 nextstyle:\"X\" vb unknownthing:4", flags, 0}));

// The first-line indent becomes relative to the left indent when that is applied.
TEST(StyleIndents, OrderOfFirstAndLeftIndent) {
    struct Case {
        const char *attributes;
        int32_t left;
        int32_t first;
    };
    // A leftindent adds to the left indent, then takes the new total off the first-line indent; a
    // firstindent overwrites the first-line indent. With 250 as 360 twips, two leftindents give
    // 360, then 720 on the left, and 0 - 360 - 720 = -1080 for the first line. A firstindent:500
    // written first ends as 720 - 360 = 360; written last it stays 720.
    for (Case c : {Case{"firstindent:500 leftindent:250", 360, 360}, Case{"leftindent:250 firstindent:500", 360, 720},
                   Case{"leftindent:250 leftindent:250", 720, -1080}, Case{"leftindent:-250", -360, 360}}) {
        HeaderReader r(sheet("<style \"I\" " + std::string(c.attributes) + ">\n"));
        ASSERT_EQ(r.readHeader(), 1) << c.attributes;
        EXPECT_EQ(r.ctx()->styles[0].leftIndent, c.left) << c.attributes;
        EXPECT_EQ(r.ctx()->styles[0].firstIndent, c.first) << c.attributes;
    }
}

// ---- Outline levels ------------------------------------------------------------------
TEST(StyleLevel, AddsTheGlobalLevelIndentWhenIndentingToLevel) {
    struct Case {
        const char *attributes;
        int32_t left;
    };
    // A levelindent of 500 is 720 twips per level, added at the moment the level attribute is
    // read. A no-indenttolevel therefore works only when it stands before the level: behind it, 2
    // * 720 = 1440 has already been added. Zero and negative levels add nothing, and an explicit
    // left indent is kept, 360 + 1440 = 1800.
    for (Case c : {Case{"level:2", 1440}, Case{"level:1", 720}, Case{"no-indenttolevel level:2", 0},
                   Case{"level:2 no-indenttolevel", 1440}, Case{"no-indenttolevel indenttolevel level:2", 1440},
                   Case{"level:0", 0}, Case{"level:-3", 0}, Case{"leftindent:250 level:2", 1800}}) {
        HeaderReader r("<Globals levelindent:500>\n" + sheet("<style \"L\" " + std::string(c.attributes) + ">\n"));
        ASSERT_EQ(r.readHeader(), 1) << c.attributes;
        ASSERT_EQ(r.ctx()->styleCount, 1);
        EXPECT_EQ(r.ctx()->styles[0].leftIndent, c.left) << c.attributes;
    }
}

// The level indent is used as it stands when the definition is read, and a later Globals line does
// not go back over earlier records. Early gets 2 * 0, Late gets 2 * 360 = 720.
TEST(StyleLevel, DefinitionBeforeTheGlobalsSeesNoLevelIndent) {
    HeaderReader r(sheet("<style \"Early\" level:2>\n<Globals levelindent:250>\n<style \"Late\" level:2>\n"));
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->styleCount, 2);
    EXPECT_EQ(styleNamed(r.ctx(), "Early")->leftIndent, 0);
    EXPECT_EQ(styleNamed(r.ctx(), "Late")->leftIndent, 720);
}

// ---- Inheritance ---------------------------------------------------------------------
const char *kBase = "<style \"Base\" bold size:12 face:\"Times New Roman\" leftindent:250 lb:20:0:Red "
                    "shading:3 lt:1000 linespacing:300 justifyright >\n";

// Child leaves out most of what kBase sets, so those values can only come from the parent. Its own
// attributes then work on the copied ones: bold 0x01 gains italic 0x02 and makes 0x03, and its
// leftindent adds 360 to the inherited 360.
TEST(StyleInheritance, ParentFirstThenOwnAttributesOnTop) {
    HeaderReader r(sheet(std::string(kBase) + "<style \"Child\" parent \"Base\" italic leftindent:250>\n"));
    ASSERT_EQ(r.readHeader(), 1);
    const aw::StyleRecord *base = styleNamed(r.ctx(), "Base");
    const aw::StyleRecord *child = styleNamed(r.ctx(), "Child");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->charFlags, 0x03u);
    EXPECT_EQ(child->leftIndent, 720);
    EXPECT_EQ(child->fontSize, 12);
    EXPECT_STREQ(child->face, "Times New Roman");
    EXPECT_EQ(child->alignment, 2);
    EXPECT_EQ(child->lineSpacing, 1);
    // The shading handle comes over with the parent's values, so both styles share one
    // registration, unlike the border and the font below.
    EXPECT_EQ(child->shadingHandle, base->shadingHandle);
    ASSERT_EQ(child->tabs.count, 1);
    EXPECT_EQ(child->tabs.positions[0], 1440);
    // The border is the definition's own: none here, and no second request.
    EXPECT_EQ(base->borderHandle, RecordingHost::kBorderBase);
    EXPECT_EQ(child->borderHandle, -1);
    EXPECT_EQ(r.host.borders.size(), 1u);
    // The child's font is registered again, under the inherited name.
    ASSERT_EQ(r.host.fonts.size(), 2u);
    EXPECT_EQ(r.host.fonts[1], "Times New Roman");
    EXPECT_EQ(child->fontHandle, 1);
}

// Taking over the parent overwrites the definition so far, so italic, size 20 and the right indent
// vanish. What remains is Base's bold, 0x01, and size 12. Base's justifyright is an alignment,
// which is why rightIndent is 0.
TEST(StyleInheritance, AttributesBeforeTheParentAreLost) {
    HeaderReader r(sheet(std::string(kBase) + "<style \"Child\" italic size:20 rightindent:100 parent \"Base\">\n"));
    ASSERT_EQ(r.readHeader(), 1);
    const aw::StyleRecord *child = styleNamed(r.ctx(), "Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->charFlags, 0x01u);
    EXPECT_EQ(child->fontSize, 12);
    EXPECT_EQ(child->rightIndent, 0);
}

// An attribute sets its bit and does not toggle it; a toggle would turn the inherited 0x01 back
// into 0.
TEST(StyleInheritance, RepeatingAnInheritedFlagKeepsIt) {
    HeaderReader r(sheet("<style \"Bold\" bold >\n<style \"Again\" parent \"Bold\" bold >\n"));
    ASSERT_EQ(r.readHeader(), 1);
    EXPECT_EQ(styleNamed(r.ctx(), "Again")->charFlags, 0x01u);
}

// Parent names are matched with case, so "bold" does not find "Bold". That is no error: the
// definition goes on from the defaults, with only italic set and a font size of 0.
TEST(StyleInheritance, UnknownParentInheritsNothing) {
    HeaderReader r(sheet("<style \"Bold\" bold size:9>\n<style \"Orphan\" parent \"bold\" italic >\n"));
    ASSERT_EQ(r.readHeader(), 1);
    const aw::StyleRecord *orphan = styleNamed(r.ctx(), "Orphan");
    EXPECT_EQ(orphan->charFlags, 0x02u);
    EXPECT_EQ(orphan->fontSize, 0);
}

// A repeated name adds a record and replaces nothing, so the count is 3. The parent search stops
// at the first match and Kid gets size 10, not 20.
TEST(StyleInheritance, TheFirstOfTwoStylesWithTheSameNameIsTheParent) {
    HeaderReader r(sheet("<style \"Twin\" size:10>\n<style \"Twin\" size:20>\n<style \"Kid\" parent \"Twin\">\n"));
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->styleCount, 3);
    EXPECT_EQ(styleNamed(r.ctx(), "Kid")->fontSize, 10);
}

// ---- Names and fonts -------------------------------------------------------------------
TEST(StyleFont, EveryDefinitionRegistersItsFont) {
    HeaderReader r(sheet("<style \"Plain\" size:10>\n<style \"Named\" face:\"Courier New\" size:9>\n"
                         "<style \"Unquoted\" face:Helvetica size:8>\n<style \"Last\" face:\"Times New Roman\">\n"));
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->styleCount, 4);
    // A definition without a face is registered too, under an empty name. Each record thus makes
    // one request, and handles run in step with the record index in the loop below.
    ASSERT_EQ(r.host.fonts, (std::vector<std::string>{"", "Courier New", "Helvetica", "Times New Roman"}));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.ctx()->styles[i].fontHandle, i);
        EXPECT_STREQ(r.ctx()->styles[i].face, r.host.fonts[static_cast<size_t>(i)].c_str());
    }
    // An unquoted face ends at the blank, so the size behind it is still read as an attribute.
    EXPECT_EQ(styleNamed(r.ctx(), "Unquoted")->fontSize, 8);
}

// A style's face is read as a text tag reads it (digits, blanks and
// punctuation kept, the same substitutions), so the same face named in both
// places is one font to the host.
TEST(StyleFont, FacesAreReadAsTextTagsReadThem) {
    struct Case {
        const char *face;
        const char *registered;
    };
    // The substitutions differ by name: a trailing "(D1)" is dropped with the blank before it, the
    // blank in "Helvetica Narrow" becomes a hyphen while the one in "Univers 55" stays, and
    // LotusLineDraw is replaced outright. The size after each face shows that reading stopped
    // exactly at its end, also for Garamond3, where the digit belongs to an unquoted name.
    for (const Case &c :
         {Case{"\"Univers 55\"", "Univers 55"}, Case{"\"Futura 2\"", "Futura 2"},
          Case{"\"ITC Zapf Dingbats (D1)\"", "ITC Zapf Dingbats"}, Case{"\"Helvetica Narrow\"", "Helvetica-Narrow"},
          Case{"LotusLineDraw", "MS LineDraw"}, Case{"Garamond3", "Garamond3"}}) {
        SCOPED_TRACE(c.face);
        HeaderReader r(sheet(std::string("<style \"S\" face:") + c.face + " size:10>\n"));
        ASSERT_EQ(r.readHeader(), 1);
        ASSERT_EQ(r.ctx()->styleCount, 1);
        EXPECT_STREQ(r.ctx()->styles[0].face, c.registered);
        EXPECT_EQ(r.host.fonts, std::vector<std::string>{c.registered});
        EXPECT_EQ(r.ctx()->styles[0].fontSize, 10);
    }
}

// A refused font fails the handler before its record is counted, so the count stays at 1. The
// header ends there, with "Never" still unread.
TEST(StyleFont, RefusedFontDropsTheDefinition) {
    HeaderReader r(sheet("<style \"Kept\" size:10>\n<style \"Refused\" face:\"Nope\">\n<style \"Never\">\n"));
    r.host.refusedFonts.insert("Nope");
    EXPECT_EQ(r.readHeader(), 0);
    ASSERT_EQ(r.ctx()->styleCount, 1);
    EXPECT_STREQ(r.ctx()->styles[0].name, "Kept");

    // The record is reused by the next definition.
    ASSERT_EQ(r.nextTag(), aw::kTagStyle);
    EXPECT_EQ(aw::readStyleDefinition(r.ctx()), aw::TagResult::Handled);
    ASSERT_EQ(r.ctx()->styleCount, 2);
    EXPECT_STREQ(r.ctx()->styles[1].name, "Never");
    // "Never" names no face, so an empty field shows that nothing of the refused "Nope" survives
    // in the reused record.
    EXPECT_STREQ(r.ctx()->styles[1].face, "");
}

// The 40-character name is stored as 29 characters and the 42-character face as 31, and the host
// sees the shortened face. Lookups have to allow for the cut: copyNamedStyle gets all 40
// characters here and must still find the record.
TEST(StyleFont, LongNamesAreCutToTheirFields) {
    const std::string longName(40, 'N');
    const std::string longFace = "Extraordinarily Long Font Family Name Bold"; // 42 characters
    HeaderReader r(sheet("<style \"" + longName + "\" face:\"" + longFace + "\" size:7>\n<style \"Kid\" parent \"" +
                         longName + "\">\n"));
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->styleCount, 2);
    EXPECT_EQ(std::string(r.ctx()->styles[0].name), longName.substr(0, 29));
    EXPECT_EQ(std::string(r.ctx()->styles[0].face), longFace.substr(0, 31));
    EXPECT_EQ(r.host.fonts[0], longFace.substr(0, 31));
    EXPECT_EQ(r.ctx()->styles[1].fontSize, 7); // the parent is found by its full name
    EXPECT_EQ(aw::copyNamedStyle(r.ctx(), longName.c_str(), aw::StyleTarget::Definition), 1);
}

// Stops keep the order of the tag and are not sorted by position: 2000 stays first, as 2880 twips.
// The first and last stop are written with a leader, yet the style's own set has none marked; the
// marks are in reading.paragraphTabs, at the same indices.
TEST(StyleTabs, StopsInOrderWithLeadersMarkedInTheParagraphTabs) {
    HeaderReader r(sheet("<style \"T\" rt:2000:. lt:500 ct:1000 dt:1500::- >\n"));
    ASSERT_EQ(r.readHeader(), 1);
    const aw::TabSet &tabs = r.ctx()->styles[0].tabs;
    ASSERT_EQ(tabs.count, 4);
    const int32_t positions[4] = {2880, 720, 1440, 2160};
    // Codes for rt, lt, ct and dt, in the order the tag names them.
    const uint8_t kinds[4] = {1, 0, 2, 3};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs.positions[i], positions[i]);
        EXPECT_EQ(tabs.kinds[i], kinds[i]);
        EXPECT_FALSE(tabs.leaders[i]);
    }
    const bool leaders[4] = {true, false, false, true};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.ctx()->reading.paragraphTabs.leaders[i], leaders[i]) << i;
    }
}

// The fiftieth stop, lt:500, takes index 49, and the ten behind it are dropped without failing the
// header. The size after them shows that attributes are still read once the set is full.
TEST(StyleTabs, MoreThanFiftyStopsAreDropped) {
    std::string attributes;
    for (int32_t i = 1; i <= 60; ++i) {
        attributes += " lt:" + std::to_string(i * 10) + ":x";
    }
    HeaderReader r(sheet("<style \"Many\"" + attributes + " size:5>\n"));
    ASSERT_EQ(r.readHeader(), 1);
    const aw::StyleRecord &s = r.ctx()->styles[0];
    ASSERT_EQ(s.tabs.count, 50);
    EXPECT_EQ(s.tabs.positions[49], aw::twips(500));
    EXPECT_EQ(s.fontSize, 5);
}

// ---- Borders and shading -----------------------------------------------------------------
TEST(StyleBorder, LastBorderAttributeDecides) {
    // Each border attribute settles anew whether there is a border. "None" ends with a width of 0,
    // which cancels the 20 before it. "Boxed" starts with 0 but ends with -20, and a negative
    // width counts as a border.
    HeaderReader r(sheet("<style \"None\" lb:20:0:Black rb:0:0:Black>\n"
                         "<style \"Boxed\" rb:0:0:Black lb:60:1:Red tb:100:0:Nosuch bb:-20:1:Blue >\n"));
    ASSERT_EQ(r.readHeader(), 1);
    EXPECT_EQ(styleNamed(r.ctx(), "None")->borderHandle, -1);
    EXPECT_EQ(styleNamed(r.ctx(), "Boxed")->borderHandle, RecordingHost::kBorderBase);
    ASSERT_EQ(r.host.borders.size(), 1u);
    // One description carries all four sides. Colours hold red in the lowest byte, so Red is 255
    // and Blue is 0xFF0000.
    const BorderDescription &b = r.host.borders[0];
    EXPECT_EQ(b.left.lineStyle, 4u);
    EXPECT_EQ(b.left.colour, 255u);
    EXPECT_EQ(b.top.lineStyle, 6u);
    EXPECT_EQ(b.top.colour, 0u); // colour not found: stays as it was
    EXPECT_EQ(b.right.lineStyle, 0u);
    EXPECT_EQ(b.bottom.lineStyle, 7u);
    EXPECT_EQ(b.bottom.colour, 0xFF0000u);
}

TEST(StyleShading, RegisteredOnlyWhenThereIsSomethingToShow) {
    HeaderReader r(sheet("<style \"Off\" shading:18>\n<style \"White\" shading:0:Nosuch:Nosuch>\n"
                         "<style \"Grey\" shading:3:Nosuch:Nosuch>\n<style \"Pattern\" shading:7:Red:Blue >\n"));
    ASSERT_EQ(r.readHeader(), 1);
    // -1 marks an attribute that was read but left nothing to register. A style with no shading
    // attribute has 0 instead, as the attribute table checks.
    EXPECT_EQ(styleNamed(r.ctx(), "Off")->shadingHandle, -1);
    EXPECT_EQ(styleNamed(r.ctx(), "White")->shadingHandle, -1);
    EXPECT_EQ(styleNamed(r.ctx(), "Grey")->shadingHandle, RecordingHost::kShadingBase);
    EXPECT_EQ(styleNamed(r.ctx(), "Pattern")->shadingHandle, RecordingHost::kShadingBase + 1);
    ASSERT_EQ(r.host.shadings.size(), 2u);
    EXPECT_EQ(r.host.shadings[0].pattern, 0u);
    // Shading 3 becomes a density with pattern 0, shading 7 a pattern with density 0. Where
    // neither colour name is found, the result is black, 0, on white, 0xFFFFFF.
    EXPECT_EQ(r.host.shadings[0].density, 45u);
    EXPECT_EQ(r.host.shadings[0].foreground, 0u);
    EXPECT_EQ(r.host.shadings[0].background, 0xFFFFFFu);
    EXPECT_EQ(r.host.shadings[1].pattern, 2u);
    EXPECT_EQ(r.host.shadings[1].density, 0u);
    EXPECT_EQ(r.host.shadings[1].foreground, 255u);
    EXPECT_EQ(r.host.shadings[1].background, 0xFF0000u);
}

// ---- The tag's end and the lines around it ------------------------------------------------
TEST(StyleLine, AttributeEndingInADigitBeforeTheTagEndKeepsTheNextLine) {
    // The last digit touches the closing mark here, while StyleAttribute puts a blank between
    // them. If the mark were consumed with the number, the search for the tag's end would run into
    // the next line and swallow a definition, and the count would fall short of 4.
    HeaderReader r(sheet("<style \"First\" bold size:12>\n<style \"Second\" size:14>\n<style \"Third\">\n"
                         "<style \"Fourth\" italic >\n"));
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->styleCount, 4);
    EXPECT_EQ(styleNamed(r.ctx(), "First")->fontSize, 12);
    EXPECT_EQ(styleNamed(r.ctx(), "First")->charFlags, 0x01u);
    EXPECT_EQ(styleNamed(r.ctx(), "Second")->fontSize, 14);
    ASSERT_NE(styleNamed(r.ctx(), "Third"), nullptr);
    EXPECT_EQ(styleNamed(r.ctx(), "Fourth")->charFlags, 0x02u);
}

// The line is passed over without failing the header and before anything is spent on it: the only
// record and the only font request belong to "Named".
TEST(StyleLine, LineWithoutANameDefinesNothing) {
    HeaderReader r(sheet("<style bold size:12>\n<style \"Named\" size:3>\n"));
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->styleCount, 1);
    EXPECT_STREQ(r.ctx()->styles[0].name, "Named");
    EXPECT_EQ(r.ctx()->styles[0].fontSize, 3);
    EXPECT_EQ(r.host.fonts.size(), 1u);
}

// The handler skips the rest of its own line and any text lines after it, so the caller can match
// the next tag at once.
TEST(StyleLine, HandlerLeavesReadPosAtTheNextTagLine) {
    HeaderReader r("<style \"A\" size:12>\nnot a tag\n<start_flow>\n");
    ASSERT_EQ(r.nextTag(), aw::kTagStyle);
    EXPECT_EQ(aw::readStyleDefinition(r.ctx()), aw::TagResult::Handled);
    EXPECT_EQ(std::string(r.ctx()->inputWindow + r.ctx()->readPos, 12), "<start_flow>");
}

// Failed means here that the input ran out, not that the definition was bad: in the first two
// blocks the record is counted and keeps the attributes read in full. The first block does not
// check the size, because the input stops inside it. The third expects only the failure.
TEST(StyleLine, EndOfInputCommitsWhatWasRead) {
    {
        HeaderReader r("<style \"Cut\" bold size:1"); // inside the last attribute
        ASSERT_EQ(r.nextTag(), aw::kTagStyle);
        EXPECT_EQ(aw::readStyleDefinition(r.ctx()), aw::TagResult::Failed);
        ASSERT_EQ(r.ctx()->styleCount, 1);
        EXPECT_EQ(r.ctx()->styles[0].charFlags, 0x01u);
    }
    {
        HeaderReader r("<style \"Whole\" italic >\n"); // no tag line after it
        ASSERT_EQ(r.nextTag(), aw::kTagStyle);
        EXPECT_EQ(aw::readStyleDefinition(r.ctx()), aw::TagResult::Failed);
        ASSERT_EQ(r.ctx()->styleCount, 1);
        EXPECT_EQ(r.ctx()->styles[0].charFlags, 0x02u);
    }
    {
        HeaderReader r("<style \"Unfinished name"); // inside the name
        ASSERT_EQ(r.nextTag(), aw::kTagStyle);
        EXPECT_EQ(aw::readStyleDefinition(r.ctx()), aw::TagResult::Failed);
    }
}

// ---- The sheet ---------------------------------------------------------------------------
TEST(StyleSheet, GrowsByTenRecords) {
    std::string defs;
    // Each pass adds one definition and reads the longer text with a new reader, so every count
    // from 1 to 21 is checked. The eleventh definition, i = 10, takes the capacity from 10 to 20,
    // and the twenty-first takes it to 30.
    for (int32_t i = 0; i < 21; ++i) {
        defs += "<style \"S" + std::to_string(i) + "\" size:" + std::to_string(i) + ">\n";
        HeaderReader r(sheet(defs));
        ASSERT_EQ(r.readHeader(), 1);
        ASSERT_EQ(r.ctx()->styleCount, i + 1);
        const int32_t capacity = i < 10 ? 10 : (i < 20 ? 20 : 30);
        EXPECT_EQ(r.ctx()->styleCapacity, capacity) << i + 1 << " definitions";
        EXPECT_EQ(r.allocator.sizeOf(r.ctx()->styles), capacity * sizeof(aw::StyleRecord));
        for (int32_t k = 0; k <= i; ++k) {
            // Each size equals its record's index, so a record lost or shifted by the growth would
            // show up here.
            EXPECT_EQ(r.ctx()->styles[k].fontSize, k);
        }
    }
}

// Room is made before any style is seen, hence capacity 10 with count 0. The handler also moves on
// to the next tag line, which the last check relies on.
TEST(StyleSheet, StartStylesReservesTheFirstRecords) {
    HeaderReader r("<start_styles>\n<start_flow>\n");
    ASSERT_EQ(r.nextTag(), aw::kTagStartStyles);
    EXPECT_EQ(aw::startStyles(r.ctx()), aw::TagResult::Handled);
    EXPECT_EQ(r.ctx()->styleCapacity, 10);
    EXPECT_EQ(r.ctx()->styleCount, 0);
    EXPECT_EQ(r.nextTag(), aw::kTagStartFlow);
}

// Each allocation of the sheet refused in turn: the handler fails, what was
// read stays, and releasing the context gives every block back.
TEST(StyleSheet, RefusedAllocationFailsTheHandlerWithoutLeaks) {
    std::string defs;
    for (int32_t i = 0; i < 12; ++i) {
        defs += "<style \"S" + std::to_string(i) + "\" bold>\n";
    }
    const std::string doc = sheet(defs);
    int32_t calls = 0;
    {
        HeaderReader r(doc);
        ASSERT_EQ(r.readHeader(), 1);
        calls = r.allocator.calls();
    }
    // The cases below pick allocations by number, so this pins the sequence down. Another
    // allocation on the way means renumbering them.
    ASSERT_EQ(calls, 3); // the text scratch, ten records, twenty records
    struct Case {
        int32_t refusedCall;
        int32_t styleCount;
        int32_t capacity;
    };
    // Refusing call 2 leaves no sheet at all. Refusing call 3 stops at the eleventh style, and the
    // first ten keep their block and their contents.
    for (Case c : {Case{2, 0, 0}, Case{3, 10, 10}}) {
        HeaderReader r(doc);
        r.allocator.failCall(c.refusedCall);
        EXPECT_EQ(r.readHeader(), 0) << c.refusedCall;
        EXPECT_EQ(r.ctx()->styleCount, c.styleCount);
        EXPECT_EQ(r.ctx()->styleCapacity, c.capacity);
        for (int32_t i = 0; i < c.styleCount; ++i) {
            EXPECT_STREQ(r.ctx()->styles[i].name, ("S" + std::to_string(i)).c_str());
        }
        r.releaseBlocks();
        EXPECT_EQ(r.allocator.liveBlocks(), 0u) << c.refusedCall;
    }
    // A definition without "start_styles" makes the first reservation itself.
    HeaderReader r("<style \"Alone\">\n<start_flow>\n");
    // Call 1 is the text scratch again and call 2 the reservation. The empty font list shows that
    // room for the record is secured before the host is asked for a font.
    r.allocator.failCall(2);
    EXPECT_EQ(r.readHeader(), 0);
    EXPECT_EQ(r.ctx()->styles, nullptr);
    EXPECT_TRUE(r.host.fonts.empty());
}

// The same header read whole and a few bytes at a time gives the same sheet.
TEST(StyleSheet, ShortReadsGiveTheSameSheet) {
    std::string doc = "<Globals levelindent:300>\n<color \"Ink\":0:0:0:200>\n<color \"Red\":0:255:255:0>\n"
                      "<start_styles>\n";
    // The parent of style i is style i / 2, which is already defined: 59 inherits from 29, and
    // style 0 has none. The remainders run through levels 0 to 2 and shadings 0 to 18. The
    // backslash before the newline carries the tag on to a second line, so short reads also cut
    // through that joint.
    for (int32_t i = 0; i < 60; ++i) {
        std::string n = std::to_string(i);
        doc += "<style \"Style " + n + "\" " + (i > 0 ? "parent \"Style " + std::to_string(i / 2) + "\" " : "") +
               "face:\"Face " + n + "\" size:" + n + " leftindent:" + n + "0 firstindent:-" + n +
               " level:" + std::to_string(i % 3) + " lt:" + n + "00:. dt:" + n +
               "50::- shading:" + std::to_string(i % 19) + ":Ink:Red lb:" + std::to_string(i * 3) + ":" +
               std::to_string(i % 2) + ":Ink linespacing:" + std::to_string(150 + i * 5) +
               (i % 2 ? " bold" : " no-italic") + " \\\n" + " postparaspacing:" + n + ">\n";
    }
    doc += "<end_styles>\n<start_flow>\n";
    ASSERT_GT(doc.size(), 2u * 4096u);

    HeaderReader whole(doc);
    ASSERT_EQ(whole.readHeader(), 1);
    ASSERT_EQ(whole.ctx()->styleCount, 60);
    const auto expected = awtest::styleSheet(whole.ctx());
    EXPECT_EQ(expected[59].spaceAfter, aw::twips(59)); // the continued line was read
    // One byte per read cuts every token at every place; the other sizes put the cuts elsewhere.
    // Fonts are compared in order of request, borders and shadings by number only.
    for (size_t chunk : {1, 2, 5, 100}) {
        HeaderReader r(doc, chunk);
        ASSERT_EQ(r.readHeader(), 1) << chunk;
        const auto got = awtest::styleSheet(r.ctx());
        ASSERT_EQ(got.size(), expected.size()) << chunk;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(awtest::sameStyle(got[i], expected[i])) << "chunk " << chunk << " style " << i;
        }
        EXPECT_EQ(r.host.fonts, whole.host.fonts);
        EXPECT_EQ(r.host.borders.size(), whole.host.borders.size());
        EXPECT_EQ(r.host.shadings.size(), whole.host.shadings.size());
    }
}

} // namespace
