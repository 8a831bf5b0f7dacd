// Header/footer blocks: their numbering, their binding to the sections
// that name them, the block table, and the HeaderFooter announcements.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "body/header_footer_announcement.h"
#include "core/output.h"
#include "test_host.h"

namespace {

using testhost::decodeHeaderFooter;
using testhost::document;
using testhost::hdrftrBlock;
using testhost::HeaderFooterRecord;
using testhost::section;
using testhost::Session;

// Finds the first match, so the text passed in must be unique up to its closing quote: "<T
// \"t1\">" does not match inside "<T \"t11\">". A miss records a failure and returns -1, so the
// comparison that uses the result normally fails too.
int32_t offsetOf(const std::string &doc, std::string_view text) {
    size_t at = doc.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return static_cast<int32_t>(at);
}

// The first buffer of the document: the mode-0 announcement comes first.
HeaderFooterRecord firstAnnouncement(Session &s) {
    // The checks below are EXPECT because the gtest ASSERT macros return without a value and so
    // cannot be used in a function that returns a record.
    std::vector<uint8_t> buffer(AW_MAX_FILL_BYTES);
    int32_t size = 0;
    int32_t percent = -1;
    EXPECT_EQ(awFillBuffer(s.ctx, buffer.data(), &size, &percent, nullptr), AW_OK);
    // The record is decoded from the start of the buffer, so at least one whole record must have
    // been written.
    EXPECT_GE(size, AW_LENGTH_HEADER_FOOTER);
    return decodeHeaderFooter(buffer.data());
}

// The two block names are given in document order, while header and footer are the numbers
// expected for the references to "A" and "B". With the blocks "B","A" the header's block stands
// second, so header is 1 and footer is 0.
struct BindingCase {
    const char *firstBlock;
    const char *secondBlock;
    int32_t header;
    int32_t footer;
};

// gtest finds this overload by argument-dependent lookup and uses it to describe the case when a
// test fails.
void PrintTo(const BindingCase &c, std::ostream *os) { *os << "blocks " << c.firstBlock << "," << c.secondBlock; }

class Binding : public testing::TestWithParam<BindingCase> {};

TEST_P(Binding, BlocksAreBoundToTheReferencesThatNameThem) {
    const BindingCase &c = GetParam();
    // The section always names "A" as header and "B" as footer; only the order of the blocks
    // changes between the cases. A number that followed the references instead of the blocks would
    // pass the first case and fail the second.
    std::string doc = document(section("pagewidth:250 oddheader:Normal \"A\" oddfooter:Normal \"B\"") + "<P>\n",
                               hdrftrBlock(c.firstBlock, "first") + hdrftrBlock(c.secondBlock, "second"));
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    EXPECT_EQ(s.ctx->currentSection.oddHeaderBlock, c.header);
    EXPECT_EQ(s.ctx->currentSection.oddFooterBlock, c.footer);
    ASSERT_NE(s.ctx->hdrFtrBlocks, nullptr);
    // Each entry is the stream offset of the block's first tag.
    EXPECT_EQ(s.ctx->hdrFtrBlocks[0], offsetOf(doc, "<T \"first\">"));
    // The entries follow the order of the blocks, so this offset belongs to entry 1 in both cases,
    // whichever reference it serves.
    EXPECT_EQ(s.ctx->hdrFtrBlocks[1], offsetOf(doc, "<T \"second\">"));
    // The table has more room than the two blocks need, and the spare entries must read as zero.
    for (int32_t i = 2; i < s.ctx->hdrFtrCapacity; ++i) {
        EXPECT_EQ(s.ctx->hdrFtrBlocks[i], 0) << i;
    }

    // The section names just an odd pair, so one record covers all pages: mode 2 with the odd
    // header and footer. The page width of 250 arrives as 360, a factor of 1.44.
    HeaderFooterRecord r = firstAnnouncement(s);
    EXPECT_EQ(r.mode, 2);
    EXPECT_EQ(r.geometry[0], 360);
    EXPECT_EQ(r.header, c.header);
    EXPECT_EQ(r.footer, c.footer);
}

INSTANTIATE_TEST_SUITE_P(HeadersFooters, Binding,
                         testing::Values(BindingCase{"A", "B", 0, 1}, BindingCase{"B", "A", 1, 0}));

// An unreferenced block still uses up a number. "Nobody" is block 1, so "B" becomes block 2 and
// not 1, and entry 1 stays zero because no section was bound to it.
TEST(HeadersFooters, ABlockNoSectionNamesLeavesItsEntryZero) {
    std::string doc = document(section("oddheader:Normal \"A\" oddfooter:Normal \"B\"") + "<P>\n",
                               hdrftrBlock("A", "a") + hdrftrBlock("Nobody", "z") + hdrftrBlock("B", "b"));
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    EXPECT_EQ(s.ctx->currentSection.oddHeaderBlock, 0);
    EXPECT_EQ(s.ctx->currentSection.oddFooterBlock, 2);
    EXPECT_EQ(s.ctx->hdrFtrBlocks[0], offsetOf(doc, "<T \"a\">"));
    EXPECT_EQ(s.ctx->hdrFtrBlocks[1], 0);
    EXPECT_EQ(s.ctx->hdrFtrBlocks[2], offsetOf(doc, "<T \"b\">"));
}

TEST(HeadersFooters, OnlyTheFirstSectionThatNamesABlockIsRenumbered) {
    // The blocks stand in the opposite order to the references.  The second
    // section inherits the even header as it was read, before the binding,
    // and its own reference to "B" keeps its own number.
    std::string doc = document(section("evenheader:Normal \"A\" firstheader:Normal \"B\"") + "<P>\n" +
                                   section("evenheader:Inherit oddfooter:Normal \"B\"") + "<P>\n",
                               hdrftrBlock("B", "b") + hdrftrBlock("A", "a"));
    // As read, the references are numbered "A" 0, "B" 1 and, in the second section, "B" 2. Binding
    // then gives the first section the block numbers, "B" 0 and "A" 1, while the second section
    // keeps the 0 it inherited and its own 2.
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    EXPECT_EQ(s.ctx->sections[0].firstHeaderBlock, 0);
    EXPECT_EQ(s.ctx->sections[0].evenHeaderBlock, 1);
    EXPECT_STREQ(s.ctx->sections[1].evenHeaderName, "A");
    EXPECT_EQ(s.ctx->sections[1].evenHeaderBlock, 0);
    EXPECT_EQ(s.ctx->sections[1].oddFooterBlock, 2);
    EXPECT_EQ(s.ctx->hdrFtrBlocks[0], offsetOf(doc, "<T \"b\">"));
    EXPECT_EQ(s.ctx->hdrFtrBlocks[1], offsetOf(doc, "<T \"a\">"));
    // Number 2 belongs to a reference and not to a block. There are two blocks, so this entry has
    // no offset.
    EXPECT_EQ(s.ctx->hdrFtrBlocks[2], 0);
}

TEST(HeadersFooters, ABlockFarFromItsFirstTagAndANamelessBlock) {
    // The nameless block is not numbered; the content of "A" begins more
    // than a window's length after its tag.
    std::string doc = document(section("oddheader:Normal \"A\"") + "<P>\n",
                               "<start_hdrftr>\n<T \"x\">\n<end_hdrftr>\n<start_hdrftr \"A\">\n" +
                                   std::string(5000, 'j') + "\n<T \"content\">\n<end_hdrftr>\n");
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    // If the nameless block were counted, "A" would be number 1 here.
    EXPECT_EQ(s.ctx->currentSection.oddHeaderBlock, 0);
    // The offset is that of the first tag inside the block, past the 5000 filler characters, and
    // not that of the "start_hdrftr" line.
    EXPECT_EQ(s.ctx->hdrFtrBlocks[0], offsetOf(doc, "<T \"content\">"));
}

TEST(HeadersFooters, TheTableGrowsPastTenBlocks) {
    std::string blocks;
    // Twelve blocks, "B0" to "B11", do not fit in ten entries, so the table must grow while the
    // blocks are being counted; the capacity expected afterwards is 20.
    for (int i = 0; i < 12; ++i) {
        blocks += hdrftrBlock("B" + std::to_string(i), "t" + std::to_string(i));
    }
    std::string doc = document(section("oddheader:Normal \"B11\"") + "<P>\n", blocks);
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    EXPECT_EQ(s.ctx->hdrFtrCapacity, 20);
    EXPECT_EQ(s.ctx->currentSection.oddHeaderBlock, 11);
    EXPECT_EQ(s.ctx->hdrFtrBlocks[11], offsetOf(doc, "<T \"t11\">"));
    // Only "B11" is named by the section, so the other entries must be zero. That includes 12 to
    // 19, which the growth added and no block reached: new room has to be cleared.
    for (int32_t i = 0; i < 20; ++i) {
        if (i != 11) {
            EXPECT_EQ(s.ctx->hdrFtrBlocks[i], 0) << i;
        }
    }
}

// ---- Announcements, on a bare context ----------------------------------------------
struct Announcer {
    std::unique_ptr<ReaderContext> ctx = std::make_unique<ReaderContext>();
    // The context writes into this buffer from beginOutput on, so the buffer has to live as long
    // as the announcements go on.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(AW_MAX_FILL_BYTES);

    // The values are chosen to be told apart. The geometry runs from 1 to 6 in the order of the
    // record, so a swapped field shows up, and the block numbers 10/11, 20/21 and 30/31 identify
    // the first, even and odd pairs.
    explicit Announcer(int32_t firstPage, int32_t evenPages) {
        aw::SectionRecord &s = ctx->currentSection;
        s.pageWidth = 1;
        s.pageHeight = 2;
        s.leftMargin = 3;
        s.topMargin = 4;
        s.rightMargin = 5;
        s.bottomMargin = 6;
        s.firstHeaderBlock = 10;
        s.firstFooterBlock = 11;
        s.evenHeaderBlock = 20;
        s.evenFooterBlock = 21;
        s.oddHeaderBlock = 30;
        s.oddFooterBlock = 31;
        s.firstPage = firstPage;
        s.evenPages = evenPages;
        aw::beginOutput(ctx.get(), buffer.data());
    }

    // What the body loop does after a text tag.
    void afterText() {
        // The even flag is looked at before the odd one because announcing the odd pair can set
        // the even flag. In this order the even pair waits for the next text tag; with the two
        // blocks swapped, both pairs would go out after the same one.
        if (ctx->reading.evenAnnouncementPending) {
            aw::announceHeaderFooter(ctx.get(), aw::Announcement::EvenPair);
            ctx->reading.evenAnnouncementPending = false;
        }
        if (ctx->reading.oddAnnouncementPending) {
            aw::announceHeaderFooter(ctx.get(), aw::oddPairOf(ctx->currentSection));
            ctx->reading.oddAnnouncementPending = false;
        }
    }

    // Every record written so far, as (mode, header, footer).
    std::vector<std::vector<int32_t>> records() const {
        std::vector<std::vector<int32_t>> out;
        int32_t written = aw::outputWritten(ctx.get());
        // A remainder would mean that a record was cut short or that something other than
        // announcements was written.
        EXPECT_EQ(written % AW_LENGTH_HEADER_FOOTER, 0);
        for (int32_t at = 0; at + AW_LENGTH_HEADER_FOOTER <= written; at += AW_LENGTH_HEADER_FOOTER) {
            HeaderFooterRecord r = decodeHeaderFooter(buffer.data() + at);
            // Each record carries the page geometry again, so it is checked against the
            // constructor's 1 to 6 for every one of them.
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(r.geometry[i], i + 1);
            }
            out.push_back({r.mode, r.header, r.footer});
        }
        return out;
    }
};

// Each inner list is {mode, header, footer}. The three outer lists hold just the records added at
// their step, not the running total.
struct OpeningCase {
    int32_t firstPage;
    int32_t evenPages;
    std::vector<std::vector<int32_t>> atStart;     // mode 0
    std::vector<std::vector<int32_t>> afterFirst;  // after the first text tag
    std::vector<std::vector<int32_t>> afterSecond; // after the second
};

void PrintTo(const OpeningCase &c, std::ostream *os) {
    *os << "firstPage " << c.firstPage << " evenPages " << c.evenPages;
}

class Opening : public testing::TestWithParam<OpeningCase> {};

TEST_P(Opening, TheFirstSectionIsAnnouncedInSteps) {
    const OpeningCase &c = GetParam();
    Announcer a(c.firstPage, c.evenPages);
    aw::announceHeaderFooter(a.ctx.get(), aw::Announcement::Opening);
    EXPECT_EQ(a.records(), c.atStart);
    // records() decodes everything since beginOutput, so the expectation has to accumulate in the
    // same way.
    auto expected = c.atStart;
    a.afterText();
    expected.insert(expected.end(), c.afterFirst.begin(), c.afterFirst.end());
    EXPECT_EQ(a.records(), expected);
    a.afterText();
    expected.insert(expected.end(), c.afterSecond.begin(), c.afterSecond.end());
    EXPECT_EQ(a.records(), expected);
    // A third text tag must add nothing: by now both pending flags have been used up in every
    // case.
    a.afterText();
    EXPECT_EQ(a.records(), expected);
}

// With both flags set, the opening sends the first-page pair (10, 11), the first text tag the odd
// pair (30, 31) and the second the even pair (20, 21). Without a first page the odd pair goes out
// at once and the rest moves up a step. The odd pair has mode 1 when even pages differ and mode 2
// when it serves all pages.
INSTANTIATE_TEST_SUITE_P(HeadersFooters, Opening,
                         testing::Values(OpeningCase{1, 1, {{1, 10, 11}}, {{1, 30, 31}}, {{0, 20, 21}}},
                                         OpeningCase{1, 0, {{1, 10, 11}}, {{2, 30, 31}}, {}},
                                         OpeningCase{0, 1, {{1, 30, 31}}, {{0, 20, 21}}, {}},
                                         OpeningCase{0, 0, {{2, 30, 31}}, {}, {}}));

TEST(HeadersFooters, ModesOneToThreeAndOthers) {
    Announcer even(1, 1);
    aw::announceHeaderFooter(even.ctx.get(), aw::Announcement::NewSection); // the first-page pair only at the start
    // The odd pair has just been sent as mode 1, so the even pair is still owed and the odd one is
    // not.
    EXPECT_TRUE(even.ctx->reading.evenAnnouncementPending);
    EXPECT_FALSE(even.ctx->reading.oddAnnouncementPending);
    // AllPages sends the odd pair as mode 2 even though this section has even pages; the choice
    // between modes 1 and 2 is made by the caller here.
    aw::announceHeaderFooter(even.ctx.get(), aw::Announcement::AllPages);
    aw::announceHeaderFooter(even.ctx.get(), aw::Announcement::EvenPair);
    aw::announceHeaderFooter(even.ctx.get(), static_cast<aw::Announcement>(4)); // none of the pairs
    aw::announceHeaderFooter(even.ctx.get(), static_cast<aw::Announcement>(-1));
    // Five calls give three records: the two values outside the pairs write nothing.
    EXPECT_EQ(even.records(), (std::vector<std::vector<int32_t>>{{1, 30, 31}, {2, 30, 31}, {0, 20, 21}}));

    Announcer plain(0, 0);
    aw::announceHeaderFooter(plain.ctx.get(), aw::Announcement::NewSection);
    EXPECT_FALSE(plain.ctx->reading.evenAnnouncementPending);
    EXPECT_EQ(plain.records(), (std::vector<std::vector<int32_t>>{{2, 30, 31}}));
}

// A missing reference is announced as -1, since 0 is a valid block number. The geometry comes in
// the order width, height, left, top, right, bottom, each value times 1.44: 250 gives 360 and 400
// gives 576.
TEST(HeadersFooters, ASectionWithoutReferencesAnnouncesNone) {
    Session s(document(section("pagewidth:250 pageheight:500 leftmargin:100 topmargin:200 rightmargin:300 "
                               "bottommargin:400") +
                       "<P>\n"));
    ASSERT_EQ(s.open(), AW_OK);
    HeaderFooterRecord r = firstAnnouncement(s);
    EXPECT_EQ(r.mode, 2);
    EXPECT_EQ(r.header, -1);
    EXPECT_EQ(r.footer, -1);
    const int32_t geometry[6] = {360, 720, 144, 288, 432, 576};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.geometry[i], geometry[i]) << i;
    }
}

// Thousands of sections, the blocks after the flow in the opposite order:
// each block is bound to the first section that names it, letter case
// counting, however far down the list that section stands.
TEST(HeadersFooters, BlocksOfThousandsOfSectionsFindTheFirstSectionNamingThem) {
    const int32_t count = 2000;
    const int32_t footers = 300; // shared: section i names footer i % footers
    std::string flow;
    // Section i is the only one to name header "H" + i, while footer "F" + j is named by sections
    // j, j + 300, j + 600 and so on.
    for (int32_t i = 0; i < count; ++i) {
        flow += section("oddheader:Normal \"H" + std::to_string(i) + "\" oddfooter:Normal \"F" +
                        std::to_string(i % footers) + "\"") +
                "<P>\n";
    }
    std::string blocks;
    // The headers are written last to first, so "H1999" is block 0 and "H0" is block 1999. The
    // footers follow from 2000 to 2299.
    for (int32_t i = count - 1; i >= 0; --i) {
        blocks += hdrftrBlock("H" + std::to_string(i), "h" + std::to_string(i));
    }
    for (int32_t j = 0; j < footers; ++j) {
        blocks += hdrftrBlock("F" + std::to_string(j), "f" + std::to_string(j));
    }
    // Differs from the existing "H7" in letter case alone. It takes number 2300, and a comparison
    // that ignored case would bind it.
    blocks += hdrftrBlock("h7", "nobody");
    const std::string doc = document(flow, blocks);
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_NE(s.ctx->hdrFtrBlocks, nullptr);
    // ASSERT stops at the first mismatch, where EXPECT could print thousands of failures.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t header = count - 1 - i;
        ASSERT_EQ(s.ctx->sections[i].oddHeaderBlock, header) << i;
        ASSERT_EQ(s.ctx->hdrFtrBlocks[header], offsetOf(doc, "<T \"h" + std::to_string(i) + "\">")) << i;
    }
    // The first section to name "F" + j is section j, so the loop looks at the first 300 sections;
    // the later ones that share a footer are not bound to its block.
    for (int32_t j = 0; j < footers; ++j) {
        ASSERT_EQ(s.ctx->sections[j].oddFooterBlock, count + j) << j;
        ASSERT_EQ(s.ctx->hdrFtrBlocks[count + j], offsetOf(doc, "<T \"f" + std::to_string(j) + "\">")) << j;
    }
    EXPECT_EQ(s.ctx->hdrFtrBlocks[count + footers], 0); // "h7" names no section's block
}

} // namespace
