// The "Globals" tag: the indent per outline level.
#include <gtest/gtest.h>

#include <string>

#include "header/globals.h"
#include "header_reader.h"
#include "scanner/tags.h"

using awtest::HeaderReader;

namespace {

struct GlobalsCase {
    const char *tag;
    // The value expected after the tag; 0 where the tag gives no indent.
    int32_t levelIndent;
};

// Makes GoogleTest describe a case by its tag text instead of its bytes.
void PrintTo(const GlobalsCase &c, std::ostream *os) { *os << c.tag; }

class GlobalsTag : public testing::TestWithParam<GlobalsCase> {};

TEST_P(GlobalsTag, SetsTheLevelIndentAndGoesOnWithTheNextTagLine) {
    HeaderReader r(std::string(GetParam().tag) + "\n<start_flow>\n");
    ASSERT_EQ(r.nextTag(), aw::kTagGlobals);
    EXPECT_EQ(aw::readGlobals(r.ctx()), aw::TagResult::Handled);
    EXPECT_EQ(r.ctx()->levelIndent, GetParam().levelIndent);
    // The handler must stop where the next tag can still be read, neither inside its own tag nor
    // beyond the following line.
    EXPECT_EQ(r.nextTag(), aw::kTagStartFlow);
}

// Attributes without a value and unknown ones are passed over together with their numbers: in
// "unknown:12 levelindent:90 other" the 12 has no effect and 90 is taken.
INSTANTIATE_TEST_SUITE_P(Attributes, GlobalsTag,
                         testing::Values(GlobalsCase{"<Globals levelindent:250>", 250},
                                         GlobalsCase{"<Globals levelindent:250 facingpages>", 250},
                                         GlobalsCase{"<Globals levelindent:250 levelindent:400>",
                                                     400},                                // the last one counts
                                         GlobalsCase{"<Globals LevelIndent:-125>", -125}, // names match in any case
                                         GlobalsCase{"<Globals facingpages hyphmethod:1>", 0},
                                         GlobalsCase{"<Globals unknown:12 levelindent:90 other>", 90},
                                         GlobalsCase{"<Globals  levelindent:30  >", 30}, GlobalsCase{"<Globals>", 0}));

// The value reader stops on the ">" after a digit: the next tag line must not
// be read as part of the tag.
TEST(GlobalsTag, AttributeEndingInADigitBeforeTheTagEnd) {
    // Two tags of the same kind make an overrun visible: if the first call read on into the second
    // line, the indent would already be 999 and the next tag would be "start_flow".
    HeaderReader r("<Globals levelindent:250>\n<Globals levelindent:999 extra>\n<start_flow>\n");
    ASSERT_EQ(r.nextTag(), aw::kTagGlobals);
    EXPECT_EQ(aw::readGlobals(r.ctx()), aw::TagResult::Handled);
    EXPECT_EQ(r.ctx()->levelIndent, 250);
    ASSERT_EQ(r.nextTag(), aw::kTagGlobals);
    EXPECT_EQ(aw::readGlobals(r.ctx()), aw::TagResult::Handled);
    EXPECT_EQ(r.ctx()->levelIndent, 999);
}

TEST(GlobalsTag, EndOfInputFails) {
    {
        HeaderReader r("<Globals levelindent:250"); // inside the tag
        ASSERT_EQ(r.nextTag(), aw::kTagGlobals);
        EXPECT_EQ(aw::readGlobals(r.ctx()), aw::TagResult::Failed);
    }
    {
        // The attribute takes effect as soon as it is read and is not taken back by the failure,
        // so the indent is 250 although the result is Failed.
        HeaderReader r("<Globals levelindent:250 hyph"); // after a complete attribute
        ASSERT_EQ(r.nextTag(), aw::kTagGlobals);
        EXPECT_EQ(aw::readGlobals(r.ctx()), aw::TagResult::Failed);
        EXPECT_EQ(r.ctx()->levelIndent, 250);
    }
    {
        // Even a complete tag fails here, because the handler itself looks for the next tag line
        // before it returns. The colour handler, by contrast, reports Handled at the end of input.
        HeaderReader r("<Globals levelindent:250>\n"); // no tag line follows
        ASSERT_EQ(r.nextTag(), aw::kTagGlobals);
        EXPECT_EQ(aw::readGlobals(r.ctx()), aw::TagResult::Failed);
        EXPECT_EQ(r.ctx()->levelIndent, 250);
    }
}

TEST(GlobalsTag, ShortReadsGiveTheSameResult) {
    // The blanks move the attributes far from the tag name, so the handler has to get across them,
    // with many refills when the pieces are small.
    std::string doc = "<Globals " + std::string(3500, ' ') + "facingpages levelindent:321>\n<start_flow>\n";
    // Pieces of 1, 2 and 7 bytes split the attribute names and the digits of 321 at different
    // places; the result must equal that of the undivided text.
    for (size_t chunk : {size_t{1} << 20, size_t{1}, size_t{2}, size_t{7}}) {
        HeaderReader r(doc, chunk);
        ASSERT_EQ(r.nextTag(), aw::kTagGlobals);
        EXPECT_EQ(aw::readGlobals(r.ctx()), aw::TagResult::Handled) << chunk;
        EXPECT_EQ(r.ctx()->levelIndent, 321) << chunk;
        EXPECT_EQ(r.nextTag(), aw::kTagStartFlow) << chunk;
    }
}

} // namespace
