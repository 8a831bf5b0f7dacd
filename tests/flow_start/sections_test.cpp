// The section list the flow start collects: page setup from the section
// attributes, header/footer references, and which section tags count.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "test_host.h"

namespace {

using testhost::document;
using testhost::section;
using testhost::Session;

// One row of the page setup table: the attribute text as it stands between the section keyword and
// the ">", then the values the record must hold. A field whose attribute is missing from the text
// is expected to be 0, so each row also checks that an attribute leaves the other fields alone.
struct PageSetupCase {
    const char *attributes;
    int32_t width, height, landscape, newPage;
    // In the order of the record's checks, not of the attributes in the text: the row with
    // leftmargin:99 rightmargin:-99 topmargin:1000 bottommargin:1 therefore lists 142, 1440, -142,
    // 1.
    int32_t left, top, right, bottom;
    int32_t columns, spacing;
    int32_t pageNumberFormat;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageSetupCase. Without it a failing row would be shown as raw bytes instead of its attributes.
void PrintTo(const PageSetupCase &c, std::ostream *os) { *os << c.attributes; }

class PageSetup : public testing::TestWithParam<PageSetupCase> {};

TEST_P(PageSetup, AttributesSetTheRecord) {
    const PageSetupCase &c = GetParam();
    // The section tag is the only one in the flow, so its record is number 0 and nothing inherited
    // or numbered earlier can affect it.
    Session s(document(section(c.attributes) + "<P>\n"));
    ASSERT_EQ(s.open(), AW_OK);
    // Fatal, because the next line takes a reference to the first record.
    ASSERT_EQ(s.ctx->sectionCount, 1);
    const aw::SectionRecord &r = s.ctx->sections[0];
    EXPECT_EQ(r.pageWidth, c.width);
    EXPECT_EQ(r.pageHeight, c.height);
    EXPECT_EQ(r.landscape, c.landscape);
    EXPECT_EQ(r.newPage, c.newPage);
    EXPECT_EQ(r.leftMargin, c.left);
    EXPECT_EQ(r.topMargin, c.top);
    EXPECT_EQ(r.rightMargin, c.right);
    EXPECT_EQ(r.bottomMargin, c.bottom);
    EXPECT_EQ(r.columnCount, c.columns);
    EXPECT_EQ(r.columnSpacing, c.spacing);
    // Stays 0 in every row, including those that set columns.
    EXPECT_EQ(r.columnFlag, 0);
    EXPECT_EQ(r.pageNumberFormat, c.pageNumberFormat);
    // No references: every block number is "none".
    EXPECT_EQ(r.firstHeaderBlock, -1);
    EXPECT_EQ(r.firstFooterBlock, -1);
    EXPECT_EQ(r.evenHeaderBlock, -1);
    EXPECT_EQ(r.evenFooterBlock, -1);
    EXPECT_EQ(r.oddHeaderBlock, -1);
    EXPECT_EQ(r.oddFooterBlock, -1);
    EXPECT_FALSE(r.evenPages);
    EXPECT_FALSE(r.firstPage);
    // awInitDoc made it current.
    EXPECT_EQ(s.ctx->currentSection.pageWidth, c.width);
    // Opening has used up section 0, so the next one to take is index 1, which here equals
    // sectionCount.
    EXPECT_EQ(s.ctx->nextSection, 1);
}

// Measures come out as value * 1.44 with the fraction dropped towards zero: 250 gives 360, 99
// gives 142 (from 142.56), -99 gives -142 and 1 gives 1. Landscape swaps width and height wherever
// it stands in the tag, and also sets newPage. Page number formats 1, 2, 3 and 4 map to 2, 1, 4
// and 3; 0 resets the field to 0, while 7 and -1 keep what an earlier attribute set, hence the 4
// after "3 7 -1".
INSTANTIATE_TEST_SUITE_P(
    Sections, PageSetup,
    testing::Values(PageSetupCase{"pagewidth:250 pageheight:500", 360, 720, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                    PageSetupCase{"pagewidth:250 pageheight:500 landscape", 720, 360, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                    PageSetupCase{"landscape pagewidth:250 pageheight:500", 720, 360, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                    PageSetupCase{"leftmargin:99 rightmargin:-99 topmargin:1000 bottommargin:1", 0, 0, 0, 0, 142, 1440,
                                  -142, 1, 0, 0, 0},
                    PageSetupCase{"columns:2 gutterwidth:500", 0, 0, 0, 0, 0, 0, 0, 0, 2, 720, 0},
                    PageSetupCase{"pagenumfmt:1", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
                    PageSetupCase{"pagenumfmt:2", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                    PageSetupCase{"pagenumfmt:3", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4},
                    PageSetupCase{"pagenumfmt:4", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
                    PageSetupCase{"pagenumfmt:7", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                    PageSetupCase{"pagenumfmt:3 pagenumfmt:7 pagenumfmt:-1", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4},
                    PageSetupCase{"pagenumfmt:3 pagenumfmt:0", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                    // Names are matched whatever their case; unknown ones and those
                    // without an effect change nothing.
                    PageSetupCase{"PageWidth:250 LEFTMARGIN:99 Columns:3", 360, 0, 0, 0, 142, 0, 0, 0, 3, 0, 0},
                    PageSetupCase{"frobnicate:12 pagewidth:250 bindingmargin:7 sectnumval:3 even_page pagenumval:9",
                                  360, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                    PageSetupCase{"next_page", 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
                    PageSetupCase{"next_column", 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
                    // Blanks doubled between attributes, and one before the ">".
                    PageSetupCase{"pagewidth:250  pageheight:500 ", 360, 720, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

// The orientation change needs a page break on both sides. The landscape section gets newPage
// itself and passes it to the portrait section after it; the third section follows a portrait one
// and gets none, so the flag is not handed on further.
TEST(Sections, LandscapeStartsANewPageForTheSectionAfterIt) {
    Session s(document(section("landscape pagewidth:250") + "<P>\n" + section("pagewidth:300") + "<P>\n" +
                       section("pagewidth:400") + "<P>\n"));
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_EQ(s.ctx->sectionCount, 3);
    EXPECT_TRUE(s.ctx->sections[0].newPage);
    EXPECT_TRUE(s.ctx->sections[1].newPage); // after the landscape one
    EXPECT_FALSE(s.ctx->sections[1].landscape);
    EXPECT_FALSE(s.ctx->sections[2].newPage);
    // 400 * 1.44 = 576: the widths are read per section and not carried over from the one before.
    EXPECT_EQ(s.ctx->sections[2].pageWidth, 576);
}

// Block numbers are handed out in the order the references appear in the tags, not in the order of
// the record's fields: first header 0, even footer 1, odd header 2, odd footer 3, then 4 for the
// second section's odd header.
TEST(Sections, NormalReferencesTakeTheQuotedNameAndTheNextNumber) {
    Session s(document(
        section("firstheader:Normal \"First head\" pagewidth:250 evenfooter:Normal \"E\" oddheader:Normal \"Odd head\" "
                "oddfooter:Normal \"F\"") +
        "<P>\n" + section("oddheader:Normal \"Second\" leftmargin:99") + "<P>\n" +
        section("oddheader:None evenheader:Other") + "<P>\n"));
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_EQ(s.ctx->sectionCount, 3);
    const aw::SectionRecord &a = s.ctx->sections[0];
    EXPECT_STREQ(a.firstHeaderName, "First head");
    EXPECT_EQ(a.firstHeaderBlock, 0);
    EXPECT_EQ(a.pageWidth, 360); // the attribute after a name is read
    EXPECT_STREQ(a.evenFooterName, "E");
    EXPECT_EQ(a.evenFooterBlock, 1);
    EXPECT_STREQ(a.oddHeaderName, "Odd head");
    EXPECT_EQ(a.oddHeaderBlock, 2);
    EXPECT_STREQ(a.oddFooterName, "F"); // directly before the ">"
    EXPECT_EQ(a.oddFooterBlock, 3);
    // The first header alone sets firstPage and the even footer alone sets evenPages; the other
    // half of each pair stays at -1 below.
    EXPECT_TRUE(a.firstPage);
    EXPECT_TRUE(a.evenPages);
    EXPECT_EQ(a.firstFooterBlock, -1);
    EXPECT_EQ(a.evenHeaderBlock, -1);

    // Numbers run on through the document.
    const aw::SectionRecord &b = s.ctx->sections[1];
    EXPECT_STREQ(b.oddHeaderName, "Second");
    EXPECT_EQ(b.oddHeaderBlock, 4);
    EXPECT_EQ(b.leftMargin, 142);
    // Both flags belong to the section whose tag has the reference. An odd header sets neither of
    // them.
    EXPECT_FALSE(b.firstPage);
    EXPECT_FALSE(b.evenPages);

    // Another word leaves the pair alone, but the even flag is still set.
    const aw::SectionRecord &c = s.ctx->sections[2];
    EXPECT_EQ(c.oddHeaderBlock, -1);
    EXPECT_STREQ(c.oddHeaderName, "");
    EXPECT_EQ(c.evenHeaderBlock, -1);
    EXPECT_TRUE(c.evenPages);
    // Five Normal references took 0 to 4. None and Other use up no number, otherwise later
    // references would no longer match their blocks.
    EXPECT_EQ(s.ctx->nextHdrFtrNumber, 5);
}

// The first section's references are numbered 0 to 3 in tag order: odd header 0, even header 1,
// odd footer 2, even footer 3. Inheriting the even header must bring over 1 together with its odd
// partner 0, and leave the footers untouched.
TEST(Sections, InheritCopiesThePreviousEvenPairAndItsOddPartner) {
    Session s(document(section("oddheader:Normal \"H1\" evenheader:Normal \"E1\" oddfooter:Normal \"F1\" "
                               "evenfooter:Normal \"G1\"") +
                       "<P>\n" + section("evenheader:Inherit") + "<P>\n" + section("evenfooter:Inherit") + "<P>\n"));
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_EQ(s.ctx->sectionCount, 3);
    const aw::SectionRecord &b = s.ctx->sections[1];
    EXPECT_STREQ(b.evenHeaderName, "E1");
    EXPECT_EQ(b.evenHeaderBlock, 1);
    EXPECT_EQ(b.oddHeaderBlock, 0);
    EXPECT_STREQ(b.oddHeaderName, ""); // the odd partner's name is not copied
    EXPECT_TRUE(b.evenPages);
    EXPECT_EQ(b.evenFooterBlock, -1);
    EXPECT_EQ(b.oddFooterBlock, -1);

    // The third inherits from the second, which had no footers.
    const aw::SectionRecord &c = s.ctx->sections[2];
    // Inherit looks back one section only. The first section has footers 2 and 3, but they are not
    // searched for past the second one.
    EXPECT_EQ(c.evenFooterBlock, -1);
    EXPECT_EQ(c.oddFooterBlock, -1);
    EXPECT_EQ(c.evenHeaderBlock, -1);
    EXPECT_TRUE(c.evenPages);
}

// There is no previous record to copy from, so the block numbers must stay at -1 rather than be
// read from in front of the list. The page width shows that the attributes after Inherit are still
// read.
TEST(Sections, InheritInTheFirstSectionOnlySetsEvenPages) {
    Session s(document(section("evenheader:Inherit evenfooter:Inherit pagewidth:250") + "<P>\n"));
    ASSERT_EQ(s.open(), AW_OK);
    const aw::SectionRecord &a = s.ctx->sections[0];
    EXPECT_TRUE(a.evenPages);
    EXPECT_EQ(a.evenHeaderBlock, -1);
    EXPECT_EQ(a.oddHeaderBlock, -1);
    EXPECT_EQ(a.evenFooterBlock, -1);
    EXPECT_EQ(a.oddFooterBlock, -1);
    EXPECT_EQ(a.pageWidth, 360);
}

// document() closes the flow after the first section, so the other two stand behind an end tag.
// The second end_flow must not start the collection again.
TEST(Sections, OnlyThoseBeforeTheFirstEndFlowAreCollected) {
    Session s(document(section("pagewidth:250") + "<T \"a\">\n<P>\n",
                       section("pagewidth:500") + "<end_flow>\n" + section("pagewidth:600")));
    ASSERT_EQ(s.open(), AW_OK);
    EXPECT_EQ(s.ctx->sectionCount, 1);
}

TEST(Sections, ATagWithoutAttributesReadsNothingBeyondIt) {
    // The text tags after the bare section tags carry what would be
    // attributes if the section tags were read past their ">".
    Session s(document("<section>\n<T \"a b\" leftmargin:99 pagewidth:1>\n<section >\n<T \"a\" leftmargin:99>\n" +
                       section("pagewidth:250")));
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_EQ(s.ctx->sectionCount, 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.ctx->sections[i].leftMargin, 0) << i;
        EXPECT_EQ(s.ctx->sections[i].pageWidth, 0) << i;
        EXPECT_EQ(s.ctx->sections[i].oddHeaderBlock, -1) << i;
    }
    EXPECT_EQ(s.ctx->sections[2].pageWidth, 360);
}

// The oversized tag adds no record, not even for the pagewidth:500 at its start, and the section
// behind it is not reached. The open still succeeds, since one section was collected before.
TEST(Sections, ATagThatDoesNotEndInItsBlockEndsTheCollection) {
    std::string longTag = "<section  pagewidth:500 " + std::string(5000, 'q') + ">\n";
    Session s(document(section("pagewidth:250") + "<P>\n" + longTag + section("pagewidth:600")));
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_EQ(s.ctx->sectionCount, 1);
    EXPECT_EQ(s.ctx->sections[0].pageWidth, 360);
}

// The digits 25 are followed by a continuation, the passed-over ">" and a 0, so the value read is
// 250 and the height 250 * 1.44 = 360. The input is built by hand because document() would append
// an end_flow tag.
TEST(Sections, InputEndingInsideATagKeepsWhatWasRead) {
    // The ">" is the first character of a continuation line, so the value
    // reader passes over it and meets the end of the input; the value it was
    // reading is still applied.
    Session t(std::string(testhost::kStartLine) + "<start_flow>\n<WP400>\n" +
              "<section  leftmargin:99 pageheight:25\\\n>0");
    ASSERT_EQ(t.open(), AW_OK);
    ASSERT_EQ(t.ctx->sectionCount, 1);
    EXPECT_EQ(t.ctx->sections[0].leftMargin, 142);
    EXPECT_EQ(t.ctx->sections[0].pageHeight, 360);
    EXPECT_EQ(t.ctx->reading.parseState, aw::kRunning);
    // The input has a single section tag, so the read position is back at the start of it after
    // the collection.
    EXPECT_TRUE(t.atReadPos().starts_with("<section"));
}

// A failed open leaves the context in place, so its count can be read; the Session destructor then
// checks that every block was given back.
TEST(Sections, ADocumentWithoutSectionsFailsToOpen) {
    Session s(document("<T \"a\">\n<P>\n"));
    EXPECT_EQ(s.open(), AW_FAILED);
    EXPECT_EQ(s.ctx->sectionCount, 0);
}

} // namespace
