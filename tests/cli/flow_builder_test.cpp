// The document model built from record streams made by hand: paragraph
// and character formatting in force, tables, sections told apart from the
// follow-up announcements of one section, the footnote appendix, header and
// footer blocks.  The pieces the builder hands on are gathered back into
// whole sections and tables (recorded_model.h).
#include <gtest/gtest.h>

#include "appendix_finder.h"
#include "record_view.h"
#include "recorded_model.h"
#include "synthetic_records.h"

namespace {

using namespace clitest;

HeldDocument documentOf(const std::vector<awhost::RecordData> &records) {
    HeldDocument d;
    d.main = stream(records);
    return d;
}

std::string textOf(const Paragraph &p) {
    std::string s;
    for (const Inline &i : p.inlines) {
        if (const auto *t = std::get_if<TextPiece>(&i.piece)) {
            s += t->bytes;
        } else if (std::holds_alternative<awconvert::TabPiece>(i.piece)) {
            s += "<tab>";
        }
    }
    return s;
}

std::vector<const Paragraph *> paragraphs(const Blocks &blocks) {
    std::vector<const Paragraph *> out;
    for (const Block &b : blocks) {
        if (const auto *p = std::get_if<Paragraph>(&b)) {
            out.push_back(p);
        }
    }
    return out;
}

TEST(ModelBuilder, ParagraphFormattingBelongsToTheParagraphItPrecedes) {
    auto model = buildModel(documentOf({
        announce(2, -1, -1),
        awhost::CharacterSet{7},
        indents(720, 0, -360, 2),
        awhost::ParagraphSpacing{120, 240},
        awhost::LineSpacing{2},
        text("One"),
        paragraphEnd(),
        indents(0, 0, 0, 0),
        text("Two"),
        paragraphEnd(),
    }));
    ASSERT_EQ(model.sections.size(), 1u);
    auto ps = paragraphs(model.sections[0].blocks);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(textOf(*ps[0]), "One");
    EXPECT_EQ(ps[0]->format.leftIndent, 720);
    EXPECT_EQ(ps[0]->format.firstIndent, -360);
    EXPECT_EQ(ps[0]->format.alignment, awconvert::Alignment::Centred);
    EXPECT_EQ(ps[0]->format.spaceBefore, 120);
    EXPECT_EQ(ps[0]->format.lineClass, 2);
    EXPECT_EQ(ps[1]->format.leftIndent, 0);
    EXPECT_EQ(ps[1]->format.alignment, awconvert::Alignment::Left);
    EXPECT_EQ(ps[1]->format.spaceAfter, 240); // unchanged formatting stays in force
}

// The border of a bordered paragraph ends just before its paragraph end,
// where the reader patches the record in: it concerns the next paragraph.
TEST(ModelBuilder, BorderEndedBeforeTheParagraphEndStaysWithThatParagraph) {
    auto model = buildModel(documentOf({
        announce(2, -1, -1),
        awhost::Border{0, 2000},
        awhost::Shading{0, 1000},
        text("boxed"),
        awhost::Border{0, -1},
        paragraphEnd(),
        awhost::Shading{0, 0},
        text("plain"),
        paragraphEnd(),
    }));
    auto ps = paragraphs(model.sections[0].blocks);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0]->format.border, 2000);
    EXPECT_EQ(ps[0]->format.shading, 1000);
    EXPECT_EQ(ps[1]->format.border, -1);
    EXPECT_EQ(ps[1]->format.shading, 0);
}

TEST(ModelBuilder, CharacterFormattingAndLinksFollowTheirRecords) {
    auto model = buildModel(documentOf({
        announce(2, -1, -1),
        awhost::Font{3, 14},
        awhost::CharAttribute{AW_ATTR_BOLD_ON},
        text("a"),
        awhost::CharAttribute{AW_ATTR_BOLD_OFF},
        awhost::CharAttribute{AW_ATTR_RAISED_ON},
        text("b"),
        awhost::CharAttribute{AW_ATTR_RAISED_OFF},
        awhost::TextColour{false, 0x0000ff},
        linkStart(2),
        text("c"),
        awhost::Hyperlink{},
        awhost::TextColour{true, 0},
        text("d"),
        paragraphEnd(),
    }));
    auto ps = paragraphs(model.sections[0].blocks);
    ASSERT_EQ(ps.size(), 1u);
    const auto &pieces = ps[0]->inlines;
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_TRUE(pieces[0].format.bold);
    EXPECT_EQ(pieces[0].format.font, 3);
    EXPECT_EQ(pieces[0].format.size, 14);
    EXPECT_FALSE(pieces[1].format.bold);
    EXPECT_EQ(pieces[1].format.position, awconvert::Position::Raised);
    EXPECT_EQ(pieces[2].format.link, 2);
    EXPECT_EQ(pieces[2].format.colour, 0x0000ffu);
    EXPECT_EQ(pieces[2].format.position, awconvert::Position::Normal);
    EXPECT_EQ(pieces[3].format.link, 0);
    EXPECT_FALSE(pieces[3].format.colour.has_value());
}

TEST(ModelBuilder, TabsCountFromEachParagraphsStart) {
    auto model = buildModel(documentOf({
        announce(2, -1, -1),
        awhost::TabStops{{{1, 5760}}},
        text("a"),
        awhost::Tab{1},
        text("b"),
        awhost::Tab{0},
        paragraphEnd(),
        awhost::Tab{0},
        text("c"),
        paragraphEnd(),
    }));
    auto ps = paragraphs(model.sections[0].blocks);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(textOf(*ps[0]), "a<tab>b<tab>");
    const auto &first = std::get<awconvert::TabPiece>(ps[0]->inlines[1].piece);
    const auto &second = std::get<awconvert::TabPiece>(ps[0]->inlines[3].piece);
    EXPECT_TRUE(first.leader);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(std::get<awconvert::TabPiece>(ps[1]->inlines[0].piece).index, 0);
    ASSERT_EQ(ps[0]->format.tabs.size(), 1u);
    EXPECT_EQ(ps[0]->format.tabs[0].kind, awconvert::TabKind::Right);
    EXPECT_EQ(ps[0]->format.tabs[0].position, 5760);
}

// Two rows of two cells: a cell's last paragraph has no end of its own,
// the first row's last cell ends with CellEnd, the table's last with the
// end record; cell shading and borders open after a row or cell end and
// close before the next.
TEST(ModelBuilder, TablesCollectRowsCellsAndTheirParagraphs) {
    auto model = buildModel(documentOf({
        announce(2, -1, -1),
        text("before"),
        paragraphEnd(),
        row({1000, 2000}),
        awhost::Shading{1, 1000},
        awhost::Border{1, 2000},
        text("A1"),
        awhost::Shading{1, 0},
        awhost::Border{1, -1},
        awhost::CellEnd{},
        text("B1"),
        paragraphEnd(),
        text("B1 again"),
        awhost::CellEnd{},
        row({1000, 2000}),
        text("A2"),
        awhost::CellEnd{},
        tableEnd(),
        text("after"),
        paragraphEnd(),
    }));
    const auto &blocks = model.sections[0].blocks;
    ASSERT_EQ(blocks.size(), 3u);
    const auto *table = std::get_if<Table>(&blocks[1]);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows.size(), 2u);
    const auto &r0 = table->rows[0];
    EXPECT_EQ(r0.start.widths, (std::vector<int32_t>{1000, 2000}));
    ASSERT_EQ(r0.cells.size(), 2u);
    ASSERT_EQ(r0.cells[0].paragraphs.size(), 1u);
    EXPECT_EQ(textOf(r0.cells[0].paragraphs[0]), "A1");
    EXPECT_EQ(r0.cells[0].start.shading, 1000);
    EXPECT_EQ(r0.cells[0].start.border, 2000);
    ASSERT_EQ(r0.cells[1].paragraphs.size(), 2u);
    EXPECT_EQ(textOf(r0.cells[1].paragraphs[1]), "B1 again");
    EXPECT_EQ(r0.cells[1].start.shading, 0);
    const auto &r1 = table->rows[1];
    ASSERT_EQ(r1.cells.size(), 2u); // the empty last cell is kept
    EXPECT_EQ(textOf(r1.cells[0].paragraphs[0]), "A2");
    EXPECT_TRUE(r1.cells[1].paragraphs.empty());
    EXPECT_EQ(textOf(std::get<Paragraph>(blocks[2])), "after");
}

struct SectionCase {
    const char *name;
    std::vector<awhost::RecordData> records;
    // per section: first, odd, even header numbers (-2: no such pair)
    std::vector<std::array<int32_t, 3>> headers;
    std::vector<std::string> firstSectionText;
};

void PrintTo(const SectionCase &c, std::ostream *out) { *out << c.name; }

class Sections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(Sections, FollowUpsJoinTheirSectionAndANewAnnouncementStartsOne) {
    const SectionCase &c = GetParam();
    auto model = buildModel(documentOf(c.records));
    ASSERT_EQ(model.sections.size(), c.headers.size());
    for (size_t i = 0; i < c.headers.size(); ++i) {
        const auto &s = model.sections[i];
        auto header = [](const std::optional<awconvert::HeaderFooterPair> &p) { return p ? p->header : -2; };
        EXPECT_EQ(header(s.first), c.headers[i][0]) << "section " << i;
        EXPECT_EQ(header(s.odd), c.headers[i][1]) << "section " << i;
        EXPECT_EQ(header(s.even), c.headers[i][2]) << "section " << i;
    }
    std::vector<std::string> texts;
    for (const Paragraph *p : paragraphs(model.sections[0].blocks)) {
        texts.push_back(textOf(*p));
    }
    EXPECT_EQ(texts, c.firstSectionText);
}

INSTANTIATE_TEST_SUITE_P(
    Announcements, Sections,
    ::testing::Values(
        SectionCase{"Neither", {announce(2, 0, 1), text("a"), paragraphEnd()}, {{-2, 0, -2}}, {"a"}},
        // The follow-up comes after the first text, inside the paragraph.
        SectionCase{"FirstPageOnly",
                    {announce(1, 2, 3), text("a"), announce(2, 0, 1), text("b"), paragraphEnd()},
                    {{2, 0, -2}},
                    {"ab"}},
        SectionCase{"FirstPageAndEvenPages",
                    {announce(1, 2, 3), text("a"), announce(1, 0, 1), text("b"), announce(0, 4, 5), paragraphEnd()},
                    {{2, 0, 4}},
                    {"ab"}},
        SectionCase{
            "EvenPagesOnly", {announce(1, 0, 1), text("a"), announce(0, 4, 5), paragraphEnd()}, {{-2, 0, 4}}, {"a"}},
        SectionCase{"TwoSections",
                    {announce(2, 0, 1), text("a"), paragraphEnd(), awhost::PageBreak{}, announce(2, 2, 3), text("b"),
                     paragraphEnd()},
                    {{-2, 0, -2}, {-2, 2, -2}},
                    {"a"}},
        SectionCase{"LaterSectionWithEvenPages",
                    {announce(2, 0, 1), text("a"), paragraphEnd(), announce(1, 2, 3), text("b"), announce(0, 4, 5),
                     paragraphEnd()},
                    {{-2, 0, -2}, {-2, 2, 4}},
                    {"a"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ModelBuilder, TheAppendixGoesToTheFootnotesWithoutItsSeparator) {
    std::vector<awhost::RecordData> records{announce(2, -1, -1), text("body"), paragraphEnd()};
    auto separator = footnoteSeparator();
    records.insert(records.end(), separator.begin(), separator.end());
    records.insert(records.end(), {text("note one"), paragraphEnd(), paragraphEnd(), text("note two"), paragraphEnd()});
    HeldDocument d = documentOf(records);
    auto model = buildModel(d);
    EXPECT_TRUE(model.hasFootnotes);
    auto body = paragraphs(model.sections[0].blocks);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(textOf(*body[0]), "body");
    auto notes = paragraphs(model.footnotes);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(textOf(*notes[0]), "note one");
    EXPECT_EQ(textOf(*notes[2]), "note two");
}

TEST(ModelBuilder, HeaderBlocksStartFromTheParagraphFormattingTheMainFlowLeft) {
    HeldDocument d = documentOf({announce(2, 0, -1), indents(0, 0, 0, 3), text("body"), paragraphEnd()});
    d.blocks[0] = stream({awhost::Font{1, 9}, text("head"), paragraphEnd()});
    auto model = buildModel(d);
    ASSERT_EQ(model.headerFooters.count(0), 1u);
    auto ps = paragraphs(model.headerFooters[0]);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(textOf(*ps[0]), "head");
    EXPECT_EQ(ps[0]->format.alignment, awconvert::Alignment::Justified);
    EXPECT_EQ(ps[0]->inlines[0].format.size, 9);
}

// ---- Finding the appendix -----------------------------------------------------

// The parts the finder gives the records, fed in calls of the sizes and
// percentages given.
std::vector<awconvert::FlowPart> partsOf(const HeldStream &s, const std::vector<std::pair<size_t, int32_t>> &calls) {
    std::vector<awconvert::FlowPart> parts;
    awconvert::AppendixFinder finder;
    auto deliver = [&](const awconvert::RecordView &, awconvert::FlowPart part) { parts.push_back(part); };
    size_t at = 0;
    for (const auto &[count, percent] : calls) {
        std::vector<awconvert::RecordView> views;
        for (size_t i = at; i < at + count; ++i) {
            views.push_back(awconvert::viewOf(s.records[i]));
        }
        finder.feed(views, percent, s.records[at].offset, deliver);
        at += count;
    }
    finder.finish(deliver);
    return parts;
}

TEST(FindAppendix, TheSeparatorCountsFromTheCallThatReportedTheEndOfTheMainFlow) {
    using awconvert::FlowPart;
    // A paragraph of 20 hyphens in the body (call 1), the real separator in
    // the call that reports 100 percent (call 2), split across the end of
    // that call in the second case.
    std::vector<awhost::RecordData> records{paragraphEnd(), paragraphEnd(),    text("--------------------"),
                                            paragraphEnd(), text("more body"), paragraphEnd()};
    auto separator = footnoteSeparator();
    records.insert(records.end(), separator.begin(), separator.end());
    records.push_back(text("note"));
    HeldStream s = stream(records);
    const std::vector<FlowPart> expected{FlowPart::Body,      FlowPart::Body,      FlowPart::Body,
                                         FlowPart::Body,      FlowPart::Body,      FlowPart::Body,
                                         FlowPart::Separator, FlowPart::Separator, FlowPart::Separator,
                                         FlowPart::Separator, FlowPart::Footnotes};
    EXPECT_EQ(partsOf(s, {{5, 40}, {6, 100}}), expected);
    EXPECT_EQ(partsOf(s, {{5, 40}, {3, 100}, {3, INT32_MIN}}), expected);
    EXPECT_EQ(partsOf(s, {{5, 40}, {6, 90}}), std::vector<FlowPart>(11, FlowPart::Body));
}

} // namespace
