// The attributes of a text tag: character attributes around the text, the
// text position, the font and the colour.
#include <gtest/gtest.h>

#include "body/text_runs.h"
#include "reader_harness.h"

namespace {

using harness::Reader;
using Records = std::vector<std::string>;

// Translates the next tag of the document as the body loop would: the
// requested font and attributes reset before it.
Records translateNext(Reader &r, aw::TagResult expectedResult = aw::TagResult::Handled) {
    // Only the output starts afresh here. The reading position and the state in force carry over,
    // which is how a later tag in a test meets what an earlier one left behind.
    r.newCall();
    EXPECT_EQ(r.matchNextTag(), aw::kTagT);
    r.ctx->reading.requestedAttributes = 0;
    // With the name emptied, a tag that has no color attribute asks for no colour, and a colour
    // still active then falls back to the default.
    std::memset(r.ctx->requestedColourName, 0, sizeof r.ctx->requestedColourName);
    // Requesting the font already in force means no change, so a Font record appears only if the
    // tag itself has a size or a different face.
    r.ctx->reading.requestedFont = r.ctx->reading.fontInForce; // the paragraph's font
    EXPECT_EQ(aw::translateTextRun(r.ctx), expectedResult);
    return r.records();
}

// The attribute is pasted into the tag as it stands; on and off are decoded record names. The
// numbers are hexadecimal, and switching on adds 8000 to the attribute's bit: bold is 8001 on and
// 1 off.
struct AttributeCase {
    const char *attribute;
    const char *on;
    const char *off;
};

class CharacterAttribute : public ::testing::TestWithParam<AttributeCase> {};

// The same tag is translated twice. Equal records the second time show that the first tag left
// nothing in force that would suppress or add a switch.
TEST_P(CharacterAttribute, IsSwitchedOnBeforeTheTextAndOffAfterIt) {
    const AttributeCase &c = GetParam();
    std::string tag = std::string("<T \"x\" ") + c.attribute + ">\n";
    Reader r(tag + tag);
    Records expected{c.on, "T\"x\"", c.off};
    EXPECT_EQ(translateNext(r), expected);
    EXPECT_EQ(translateNext(r), expected); // and again for the next tag
}

// The three underline spellings share bit 4. Positions differ by sign alone: 3 uses bit 10 and -3
// uses bit 20.
INSTANTIATE_TEST_SUITE_P(Attributes, CharacterAttribute,
                         ::testing::Values(AttributeCase{"bold", "Attr(8001)", "Attr(1)"},
                                           AttributeCase{"italic", "Attr(8002)", "Attr(2)"},
                                           AttributeCase{"underline", "Attr(8004)", "Attr(4)"},
                                           AttributeCase{"word-underline", "Attr(8004)", "Attr(4)"},
                                           AttributeCase{"double-underline-no-tabs", "Attr(8004)", "Attr(4)"},
                                           AttributeCase{"strikethru", "Attr(8008)", "Attr(8)"},
                                           AttributeCase{"position:3", "Attr(8010)", "Attr(10)"},
                                           AttributeCase{"position:-3", "Attr(8020)", "Attr(20)"}));

// Switching on follows the order in the tag (8, 1, 4), switching off follows rising bit value (1,
// 4, 8). BOLD in capitals also shows that this name is matched without regard to case.
TEST(TextAttributes, SeveralAttributesInTheirOrderThenSwitchedOffInBitOrder) {
    Reader r("<T \"x\" strikethru BOLD underline>\n");
    EXPECT_EQ(translateNext(r),
              (Records{"Attr(8008)", "Attr(8001)", "Attr(8004)", "T\"x\"", "Attr(1)", "Attr(4)", "Attr(8)"}));
}

// What no-bold writes depends on the tag before: b writes Attr(1), c finds the mark left by b and
// writes nothing, and d writes again because c left no mark.
TEST(TextAttributes, ExplicitSwitchOffIsMarkedForTheNextTag) {
    Reader r("<T \"a\">\n<T \"b\" no-bold>\n<T \"c\" no-bold>\n<T \"d\" no-bold>\n");
    EXPECT_EQ(translateNext(r), Records{"T\"a\""});
    // After a tag without it: the switch-off is written.
    EXPECT_EQ(translateNext(r), (Records{"Attr(1)", "T\"b\""}));
    // The whole word is compared, so the mark must be the only thing in force after this tag.
    EXPECT_EQ(r.ctx->reading.attributesInForce, aw::kBoldOff);
    // Right after a tag that had it: marked, nothing.
    EXPECT_EQ(translateNext(r), Records{"T\"c\""});
    // That tag did not ask for it, so the next one writes it again.
    EXPECT_EQ(translateNext(r), (Records{"Attr(1)", "T\"d\""}));
}

TEST(TextAttributes, PositionChangesSwitchTheOldPositionOff) {
    Reader r("<T \"x\" position:3 position:-3>\n<T \"y\" position:-2 position:0>\n");
    // The second position first switches off bit 10 and then switches on bit 20, so only bit 20 is
    // left to end after the text.
    EXPECT_EQ(translateNext(r), (Records{"Attr(8010)", "Attr(10)", "Attr(8020)", "T\"x\"", "Attr(20)"}));
    // Here position:0 ends bit 20 before the text, so no switch-off follows the text.
    EXPECT_EQ(translateNext(r), (Records{"Attr(8020)", "Attr(20)", "T\"y\""}));
    EXPECT_EQ(r.ctx->reading.positionState, aw::RunPosition::Normal);
}

// The number ends directly at the closing bracket. If reading it took the bracket too, the search
// for the tag's end would run on into the next line and the second tag would be lost.
TEST(TextAttributes, AttributeEndingInADigitBeforeTheTagsEndKeepsTheNextLine) {
    Reader r("<T \"x\" size:12>\n<T \"y\" bold>\n");
    EXPECT_EQ(translateNext(r), (Records{"Font(0,12)", "T\"x\""}));
    EXPECT_EQ(translateNext(r), (Records{"Attr(8001)", "T\"y\"", "Attr(1)"}));
}

// The same edge as after a number, for a word: bold must be recognised although no blank follows
// it. It is also switched off before italic, as its bit is lower.
TEST(TextAttributes, BareWordBeforeTheTagsEndIsApplied) {
    Reader r("<T \"x\" italic bold>\n<T \"y\">\n");
    EXPECT_EQ(translateNext(r), (Records{"Attr(8002)", "Attr(8001)", "T\"x\"", "Attr(1)", "Attr(2)"}));
    EXPECT_EQ(translateNext(r), Records{"T\"y\""});
}

// One attribute is unknown and two are known elsewhere but ignored here. Comparing the full record
// list shows that neither the names nor the values after the colons leave a trace.
TEST(TextAttributes, UnknownAndIgnoredAttributesWriteNothing) {
    Reader r("<T \"x\" sparkle:5 leftindent:500 justifycenter>\n");
    EXPECT_EQ(translateNext(r), Records{"T\"x\""});
}

TEST(TextAttributes, AttributesOfOneTagStopAtTheirBudget) {
    std::string tag = "<T \"x\"";
    // The repeats must outnumber the records the budget allows, or the limit would not be reached.
    // Each repeated bold writes its own record while there is budget left.
    for (int i = 0; i < 2000; ++i) {
        tag += " bold";
    }
    tag += " size:9>\n<T \"y\">\n";
    Reader r(tag);
    Records records = translateNext(r);
    size_t on = static_cast<size_t>(std::count(records.begin(), records.end(), "Attr(8001)"));
    // The budget is in bytes, so dividing it by the length of one attribute record, rounded down,
    // gives the number of records that fit.
    EXPECT_EQ(on, static_cast<size_t>(aw::kAttributeRecordBudget / AW_LENGTH_CHAR_ATTRIBUTE));
    // Attributes that write nothing still apply, and the tag is read to its end.
    EXPECT_EQ(records[on], "Font(0,9)");
    // The repeats set one bit, so a switch-off still closes the tag after the budget has been
    // spent.
    EXPECT_EQ(records.back(), "Attr(1)");
    EXPECT_EQ(translateNext(r), Records{"T\"y\""});
}

// ---- Fonts -------------------------------------------------------------------

struct FaceCase {
    // Placed directly after the colon, so a name with blanks brings its own quotes.
    const char *face;
    // The name the host must receive, which can differ from the one in the markup.
    const char *registered;
};

class FontFace : public ::testing::TestWithParam<FaceCase> {};

// Each case has a fresh Reader whose host has seen no font, so the handle is 0 every time. The
// name kept in force is the registered one, not the markup's.
TEST_P(FontFace, IsRegisteredUnderItsName) {
    const FaceCase &c = GetParam();
    Reader r(std::string("<T \"x\" face:") + c.face + " size:10>\n");
    EXPECT_EQ(translateNext(r), (Records{"Font(0,10)", "T\"x\""}));
    EXPECT_EQ(r.host.fontRequests, std::vector<std::string>{c.registered});
    EXPECT_STREQ(r.ctx->reading.fontInForce.name, c.registered);
}

// Three names change on the way to the host: one is replaced, one loses its bracketed suffix and
// one gets a hyphen. The last case shows that a digit at the end of a name is kept.
INSTANTIATE_TEST_SUITE_P(Faces, FontFace,
                         ::testing::Values(FaceCase{"\"Times New Roman\"", "Times New Roman"},
                                           FaceCase{"Courier", "Courier"}, FaceCase{"LotusLineDraw", "MS LineDraw"},
                                           FaceCase{"\"ITC Zapf Dingbats (D1)\"", "ITC Zapf Dingbats"},
                                           FaceCase{"\"Helvetica Narrow\"", "Helvetica-Narrow"},
                                           FaceCase{"\"Futura 2\"", "Futura 2"}));

TEST(TextFonts, QuotedFaceBeforeTheTagsEndIsWhole) {
    Reader r("<T \"x\" face:\"Gill Sans\">\n<T \"y\" bold>\n");
    // No size was given, so the record carries the size 0 that was in force.
    EXPECT_EQ(translateNext(r), (Records{"Font(0,0)", "T\"x\""}));
    EXPECT_EQ(r.host.fontRequests, std::vector<std::string>{"Gill Sans"});
    EXPECT_EQ(translateNext(r), (Records{"Attr(8001)", "T\"y\"", "Attr(1)"}));
}

TEST(TextFonts, FontRecordOnlyWhenTheTagChangesTheFont) {
    Reader r("<T \"a\">\n<T \"b\" face:Times>\n<T \"c\" size:10>\n<T \"d\" size:12>\n<T \"e\" face:Arial>\n");
    // The font is set by hand so that the host has seen no name. Handle 4 is then recognisable,
    // since the host would give its first font 0.
    std::strcpy(r.ctx->reading.fontInForce.name, "Times");
    r.ctx->reading.fontInForce.handle = 4;
    r.ctx->reading.fontInForce.size = 10;
    // The font in force, no size: nothing.
    EXPECT_EQ(translateNext(r), Records{"T\"a\""});
    // A face equal to the font in force is neither written nor registered again.
    EXPECT_EQ(translateNext(r), Records{"T\"b\""});
    // A size attribute counts as a change even when the size is the same.
    EXPECT_EQ(translateNext(r), (Records{"Font(4,10)", "T\"c\""}));
    EXPECT_EQ(translateNext(r), (Records{"Font(4,12)", "T\"d\""}));
    // Changes of size alone reuse handle 4 without asking the host.
    EXPECT_TRUE(r.host.fontRequests.empty());
    // Arial is the first name the host sees and gets handle 0, while the size 12 stays from the
    // tag before.
    EXPECT_EQ(translateNext(r), (Records{"Font(0,12)", "T\"e\""}));
    EXPECT_EQ(r.host.fontRequests, std::vector<std::string>{"Arial"});
}

// The comparison is with the font in force only, not with earlier ones. The third tag therefore
// asks for A again, and the host answers with the same handle 0.
TEST(TextFonts, FontIsRegisteredEachTimeItDiffersFromTheOneInForce) {
    Reader r("<T \"a\" face:A>\n<T \"b\" face:B>\n<T \"c\" face:A>\n");
    EXPECT_EQ(translateNext(r), (Records{"Font(0,0)", "T\"a\""}));
    EXPECT_EQ(translateNext(r), (Records{"Font(1,0)", "T\"b\""}));
    EXPECT_EQ(translateNext(r), (Records{"Font(0,0)", "T\"c\""}));
    EXPECT_EQ(r.host.fontRequests, (std::vector<std::string>{"A", "B", "A"}));
}

TEST(TextFonts, LongFontNameIsCutToItsField) {
    std::string longName(40, 'F');
    Reader r("<T \"x\" face:\"" + longName + "\">\n<T \"y\" face:\"" + longName + "\">\n");
    EXPECT_EQ(translateNext(r), (Records{"Font(0,0)", "T\"x\""}));
    // Of the 40 characters 31 are kept. The host callback also checks that the field's last byte
    // is a terminator.
    EXPECT_EQ(r.host.fontRequests, std::vector<std::string>{longName.substr(0, 31)});
    EXPECT_EQ(std::string(r.ctx->reading.fontInForce.name), longName.substr(0, 31));
    // The same long name again is the font in force.
    EXPECT_EQ(translateNext(r), Records{"T\"y\""});
}

TEST(TextFonts, RefusedFontEndsTheTagBeforeItsText) {
    // Bold stands before the face, so its record is already written when the host refuses. Neither
    // the text nor a switch-off follows in this call.
    Reader r("<T \"x\" bold face:Nope>\n");
    r.host.refused.insert("Nope");
    EXPECT_EQ(translateNext(r, aw::TagResult::Failed), Records{"Attr(8001)"});
    EXPECT_EQ(r.ctx->reading.requestedFont.handle, 0);
}

// ---- Colours -------------------------------------------------------------------

// A colour already in force, as an earlier tag left it.
void colourInForce(Reader &r, const char *name) {
    // Flag and name are set together, as both describe the active colour. No record is written for
    // it.
    r.ctx->reading.textColourActive = true;
    std::strcpy(r.ctx->reading.activeColourName, name);
}

// The first tag asks for the active colour and writes no colour record; the second asks for none,
// so the default is written and both fields are cleared.
TEST(TextColours, ColourInForceGoesOnAndTheNextTagWithoutOneFallsBack) {
    Reader r("<T \"x\" color:Red>\n<T \"y\" face:Times>\n");
    colourInForce(r, "Red");
    EXPECT_EQ(translateNext(r), Records{"T\"x\""});
    EXPECT_STREQ(r.ctx->requestedColourName, "Red");
    // The default colour comes after the font, just before the text.
    EXPECT_EQ(translateNext(r), (Records{"Font(0,0)", "DefaultColour", "T\"y\""}));
    EXPECT_FALSE(r.ctx->reading.textColourActive);
    EXPECT_STREQ(r.ctx->reading.activeColourName, "");
}

// Had the comparison or the reading of the name stopped at the blank or the digits, a colour
// record would come before the text.
TEST(TextColours, NameWithDigitsIsComparedWhole) {
    Reader r("<T \"x\" color:\"Blue 87\">\n");
    colourInForce(r, "Blue 87");
    EXPECT_EQ(translateNext(r), Records{"T\"x\""});
}

// An unknown name ends the active colour just as a missing one does, instead of leaving Red on.
TEST(TextColours, UnknownColourFallsBackAndForgetsTheColourInForce) {
    Reader r("<T \"x\" color:\"No such colour\">\n");
    colourInForce(r, "Red");
    EXPECT_EQ(translateNext(r), (Records{"DefaultColour", "T\"x\""}));
    EXPECT_FALSE(r.ctx->reading.textColourActive);
    EXPECT_STREQ(r.ctx->reading.activeColourName, "");
}

TEST(TextColours, ColourCanBeSwitchedOnAgainAfterAnUnknownOne) {
    Reader r("<T \"a\" color:Red>\n<T \"b\" color:Nope>\n<T \"c\" color:Red>\n<T \"d\" color:\"Blue 87\">\n");
    EXPECT_EQ(translateNext(r), (Records{"Colour(ff)", "T\"a\""}));
    EXPECT_EQ(translateNext(r), (Records{"DefaultColour", "T\"b\""}));
    // Red is written anew because the unknown name cleared the active colour.
    EXPECT_EQ(translateNext(r), (Records{"Colour(ff)", "T\"c\""}));
    // Going from one colour straight to another writes the default first and then the new colour.
    EXPECT_EQ(translateNext(r), (Records{"DefaultColour", "Colour(de0000)", "T\"d\""}));
}

} // namespace
