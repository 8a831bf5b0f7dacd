// The document model built from record streams made by hand: paragraph
// and character formatting in force, tables, sections told apart from the
// follow-up announcements of one section, the footnote appendix, header and
// footer blocks.  The pieces the builder hands on are gathered back into
// whole sections and tables (recorded_model.h).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "appendix_finder.h"
#include "flow_builder.h"
#include "record_view.h"
#include "recorded_model.h"
#include "synthetic_records.h"

namespace {

using namespace clitest;

// Feeds handmade record lists to the model builder and checks the sections, paragraphs, tables and
// footnotes that come out. documentOf wraps a list as the main stream with no header or footer
// blocks; a test that needs one adds it to blocks before calling buildModel. The results are then
// reduced with paragraphs and textOf, so that the checks read as plain strings and numbers. The
// section tests run one check over a table of announcement sequences. The last test bypasses the
// builder and drives AppendixFinder through partsOf, because its answer depends on how the records
// are split into calls.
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

// Tables are left out, so positions in the result can differ from those in blocks. The pointers
// lead into blocks, so the model must outlive them and must not change while they are in use.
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

// One sequence of announcements and the model expected from it. The length of headers is also the
// expected number of sections. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct SectionCase {
    const char *name;
    std::vector<awhost::RecordData> records;
    // per section: first, odd, even header numbers (-2: no such pair)
    std::vector<std::array<int32_t, 3>> headers;
    std::vector<std::string> firstSectionText;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter; without it a failure
// would print the raw bytes of the struct.
void PrintTo(const SectionCase &c, std::ostream *out) { *out << c.name; }

class Sections : public ::testing::TestWithParam<SectionCase> {};

// An announcement that starts with 1 is ambiguous until the next one arrives. Followed by 1 or 2
// it was for the first page: 1 with header 2, then 2 with header 0, gives first 2 and odd 0.
// Followed by 0 it was for the odd pages: 1 with header 0, then 0 with header 4, gives odd 0 and
// even 4. Once a 2 has completed a section, a further 1 or 2 opens a new one.
TEST_P(Sections, FollowUpsJoinTheirSectionAndANewAnnouncementStartsOne) {
    const SectionCase &c = GetParam();
    auto model = buildModel(documentOf(c.records));
    // Stops on a wrong count, because the loop and the text check below index the sections.
    ASSERT_EQ(model.sections.size(), c.headers.size());
    for (size_t i = 0; i < c.headers.size(); ++i) {
        const auto &s = model.sections[i];
        // A missing pair gives -2 because -1 is taken: the tests announce -1 where a pair exists
        // but has no block.
        auto header = [](const std::optional<awconvert::HeaderFooterPair> &p) { return p ? p->header : -2; };
        EXPECT_EQ(header(s.first), c.headers[i][0]) << "section " << i;
        EXPECT_EQ(header(s.odd), c.headers[i][1]) << "section " << i;
        EXPECT_EQ(header(s.even), c.headers[i][2]) << "section " << i;
    }
    std::vector<std::string> texts;
    // Only the first section's text is compared. A follow-up inside a paragraph must not split it,
    // so "a" and "b" come back as "ab".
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
    // The doubled paragraph end makes an empty paragraph between the notes.
    records.insert(records.end(), {text("note one"), paragraphEnd(), paragraphEnd(), text("note two"), paragraphEnd()});
    HeldDocument d = documentOf(records);
    auto model = buildModel(d);
    EXPECT_TRUE(model.hasFootnotes);
    auto body = paragraphs(model.sections[0].blocks);
    // A count of one shows that none of the separator's own paragraphs stay behind in the body.
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(textOf(*body[0]), "body");
    auto notes = paragraphs(model.footnotes);
    // Two notes and the empty paragraph between them, which is kept; hence the second note is at
    // index 2.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(textOf(*notes[0]), "note one");
    EXPECT_EQ(textOf(*notes[2]), "note two");
}

TEST(ModelBuilder, HeaderBlocksStartFromTheParagraphFormattingTheMainFlowLeft) {
    HeldDocument d = documentOf({announce(2, 0, -1), indents(0, 0, 0, 3), text("body"), paragraphEnd()});
    // The key 0 is the header number announced in the main stream. The block sets a font but no
    // indents, so any alignment it shows must come from the main flow.
    d.blocks[0] = stream({awhost::Font{1, 9}, text("head"), paragraphEnd()});
    auto model = buildModel(d);
    // Checked first because indexing the map with a missing key would quietly insert an empty
    // entry.
    ASSERT_EQ(model.headerFooters.count(0), 1u);
    auto ps = paragraphs(model.headerFooters[0]);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(textOf(*ps[0]), "head");
    // Justified comes from the 3 in the indents of the main stream.
    EXPECT_EQ(ps[0]->format.alignment, awconvert::Alignment::Justified);
    EXPECT_EQ(ps[0]->inlines[0].format.size, 9);
}

// ---- Events as the records come ------------------------------------------------

// Every event as a line, with what shows which: a paragraph's alignment, a
// cell's index and shading, a piece's text, kind or name.
class EventLog : public awconvert::FlowSink {
public:
    std::vector<std::string> lines;

    void beginParagraph(const awconvert::ParaFormat &f) override {
        static constexpr const char *alignments[] = {"left", "right", "centred", "justified"};
        lines.push_back(std::string("para ") + alignments[static_cast<int>(f.alignment)]);
    }
    void text(const awconvert::CharFormat &, std::string_view bytes) override {
        lines.push_back("text " + std::string(bytes));
    }
    void tab(const awconvert::CharFormat &, const awconvert::TabPiece &t) override {
        lines.push_back("tab " + std::to_string(t.index));
    }
    void field(const awconvert::CharFormat &, const awconvert::FieldPiece &f) override {
        lines.push_back("field " + std::to_string(f.kind));
    }
    void picture(const awconvert::CharFormat &, const awconvert::PicturePiece &p) override {
        lines.push_back("picture " + std::string(p.name));
    }
    void endParagraph() override { lines.push_back("end para"); }
    void beginRow(const awconvert::RowStart &row) override {
        lines.push_back("row " + std::to_string(row.widths.size()));
    }
    void beginCell(const awconvert::CellStart &c) override {
        lines.push_back("cell " + std::to_string(c.index) + " shading " + std::to_string(c.shading));
    }
    void endCell() override { lines.push_back("end cell"); }
    void endRow() override { lines.push_back("end row"); }
    void endTable() override { lines.push_back("end table"); }
    void pageBreak() override { lines.push_back("page break"); }
};

// A record, and the events the builder hands on when it has applied it.
struct Step {
    awhost::RecordData record;
    std::vector<std::string> events;
};

struct StreamCase {
    const char *name;
    std::vector<Step> steps;
};

void PrintTo(const StreamCase &c, std::ostream *out) { *out << c.name; }

class Streaming : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streaming, EachRecordsEventsGoOnBeforeTheNextRecord) {
    EventLog log;
    awconvert::FlowBuilder builder(log);
    std::vector<awhost::RecordData> records;
    for (const Step &step : GetParam().steps) {
        records.push_back(step.record);
    }
    HeldStream held = stream(records);
    for (size_t i = 0; i < held.records.size(); ++i) {
        log.lines.clear();
        builder.apply(awconvert::viewOf(held.records[i]));
        EXPECT_EQ(log.lines, GetParam().steps[i].events) << "after record " << i;
    }
}

using Events = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Records, Streaming,
    ::testing::Values(
        // Text goes on as it comes: the paragraph is not kept to its end.
        StreamCase{"AParagraphsPieces",
                   {{indents(0, 0, 0, 3), {}},
                    {text("one "), {"para justified", "text one "}},
                    {text("two"), {"text two"}},
                    {awhost::Tab{0}, {"tab 0"}},
                    {awhost::Field{5, 4}, {"field 5"}},
                    {paragraphEnd(), {"end para"}}}},
        // A row and its cells begin before their text, a cell with the
        // shading the reader sent at its start (its end's handle 0 is no
        // shading of the next); the cell the row did not reach is empty.
        StreamCase{"ATableRow",
                   {{row({1000, 1000, 1000}), {"row 3"}},
                    {awhost::Shading{1, 1000}, {}},
                    {text("A1"), {"cell 0 shading 1000", "para left", "text A1"}},
                    {awhost::Shading{1, 0}, {}},
                    {awhost::CellEnd{}, {"end para", "end cell"}},
                    {text("B1"), {"cell 1 shading 0", "para left", "text B1"}},
                    {tableEnd(), {"end para", "end cell", "cell 2 shading 0", "end cell", "end row", "end table"}}}},
        // The formatting of a paragraph that opens with a field comes after
        // the field, at its first text: the field waits for it.
        StreamCase{"AFieldBeforeTheFirstText",
                   {{awhost::Field{5, 4}, {}},
                    {awhost::Font{0, 10}, {}},
                    {indents(0, 0, 0, 1), {}},
                    {text("x"), {"para right", "field 5", "text x"}},
                    {paragraphEnd(), {"end para"}}}},
        // ... or, for a paragraph without text, at its end.
        StreamCase{"APageNumberAlone",
                   {{awhost::Field{3, 0}, {}},
                    {awhost::Picture{"logo.png", 100, 100, 0}, {}},
                    {indents(0, 0, 0, 2), {}},
                    {paragraphEnd(), {"para centred", "field 3", "picture logo.png", "end para"}}}},
        // A page break ends the paragraph it interrupts: its formatting is
        // the one in force.
        StreamCase{"HeldPiecesBeforeAPageBreak",
                   {{awhost::Field{3, 0}, {}},
                    {awhost::PageBreak{}, {"para left", "field 3", "end para", "page break"}}}}),
    [](const auto &info) { return std::string(info.param.name); });

// A paragraph of fields alone holds a few of them, then begins with the
// formatting in force and passes the rest on as they come.
TEST(Streaming, HeldPiecesAreBounded) {
    EventLog log;
    awconvert::FlowBuilder builder(log);
    HeldStream held = stream({awhost::Field{3, 0}});
    for (size_t i = 0; i < awconvert::FlowBuilder::kHeldPieces; ++i) {
        builder.apply(awconvert::viewOf(held.records[0]));
    }
    EXPECT_TRUE(log.lines.empty());
    builder.apply(awconvert::viewOf(held.records[0]));
    ASSERT_EQ(log.lines.size(), awconvert::FlowBuilder::kHeldPieces + 2);
    EXPECT_EQ(log.lines.front(), "para left");
    builder.apply(awconvert::viewOf(held.records[0]));
    EXPECT_EQ(log.lines.size(), awconvert::FlowBuilder::kHeldPieces + 3);
}

// The character formatting a leading field shows: the paragraph's own,
// sent after it, in place of the previous paragraph's, except what records
// set before it.
struct HeldFormatCase {
    const char *name;
    std::vector<awhost::RecordData> records; // the paragraph after a big, bold, red one
    int32_t font, size;
    bool bold;
    std::optional<uint32_t> colour;
    awconvert::Position position;
    int32_t link;
};

void PrintTo(const HeldFormatCase &c, std::ostream *out) { *out << c.name; }

class HeldFormat : public ::testing::TestWithParam<HeldFormatCase> {};

TEST_P(HeldFormat, TheLeadingFieldShowsItsParagraphsCharacterFormatting) {
    const HeldFormatCase &c = GetParam();
    std::vector<awhost::RecordData> records{announce(2, -1, -1),
                                            awhost::Font{0, 18},
                                            awhost::CharAttribute{AW_ATTR_BOLD_ON},
                                            awhost::TextColour{false, 0x0000ff},
                                            text("Title"),
                                            paragraphEnd()};
    records.insert(records.end(), c.records.begin(), c.records.end());
    records.push_back(paragraphEnd());
    RecordedModel model = buildModel(documentOf(records));
    auto ps = paragraphs(model.sections[0].blocks);
    ASSERT_EQ(ps.size(), 2u);
    ASSERT_FALSE(ps[1]->inlines.empty());
    const Inline &field = ps[1]->inlines[0];
    ASSERT_TRUE(std::holds_alternative<awconvert::FieldPiece>(field.piece));
    EXPECT_EQ(field.format.font, c.font);
    EXPECT_EQ(field.format.size, c.size);
    EXPECT_EQ(field.format.bold, c.bold);
    EXPECT_EQ(field.format.colour, c.colour);
    EXPECT_EQ(field.format.position, c.position);
    EXPECT_EQ(field.format.link, c.link);
}

INSTANTIATE_TEST_SUITE_P(
    Paragraphs, HeldFormat,
    ::testing::Values(
        // The emphasis as the paragraph's records left it, before the
        // text's own bold; the font and colour the text has.
        HeldFormatCase{"FromTheParagraphsRecords",
                       {awhost::Field{5, 4}, awhost::Font{1, 10}, awhost::CharAttribute{AW_ATTR_BOLD_OFF},
                        indents(0, 0, 0, 1), awhost::CharAttribute{AW_ATTR_BOLD_ON}, awhost::TextColour{true, 0},
                        text("x")},
                       1, 10, false, std::nullopt, awconvert::Position::Normal, 0},
        // No paragraph record after the attributes: they cannot be told
        // from the text's own, and count as the paragraph's.
        HeldFormatCase{"AsTheFirstTextHasIt",
                       {awhost::Field{5, 4}, awhost::CharAttribute{AW_ATTR_BOLD_OFF}, awhost::Font{1, 10}, text("x")},
                       1, 10, false, 0x0000ffu, awconvert::Position::Normal, 0},
        // A paragraph without text: its formatting is known at its end.
        HeldFormatCase{"AtTheEnd",
                       {awhost::Field{3, 0}, awhost::Font{1, 9}, awhost::CharAttribute{AW_ATTR_BOLD_OFF},
                        indents(0, 0, 0, 2)},
                       1, 9, false, 0x0000ffu, awconvert::Position::Normal, 0},
        // What records set before the field stays the field's; its
        // position and link are never the text's.
        HeldFormatCase{"WhatRecordsSetBeforeItStays",
                       {awhost::Font{2, 7}, linkStart(3), awhost::Field{5, 4}, awhost::Hyperlink{},
                        awhost::Font{1, 10}, awhost::CharAttribute{AW_ATTR_BOLD_OFF},
                        awhost::CharAttribute{AW_ATTR_RAISED_ON}, text("x")},
                       2, 7, false, 0x0000ffu, awconvert::Position::Normal, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Finding the appendix -----------------------------------------------------

// The parts the finder gives the records, fed in calls of the sizes and
// percentages given.
std::vector<awconvert::FlowPart> partsOf(const HeldStream &s, const std::vector<std::pair<size_t, int32_t>> &calls) {
    std::vector<awconvert::FlowPart> parts;
    awconvert::AppendixFinder finder;
    auto deliver = [&](const awconvert::RecordView &, awconvert::FlowPart part) { parts.push_back(part); };
    size_t at = 0;
    // Each pair is one call: how many records it takes and the percentage it reports. The counts
    // must not add up to more than the records held, and a call needs a record left to start at,
    // since its offset is read.
    for (const auto &[count, percent] : calls) {
        std::vector<awconvert::RecordView> views;
        for (size_t i = at; i < at + count; ++i) {
            views.push_back(awconvert::viewOf(s.records[i]));
        }
        finder.feed(views, percent, s.records[at].offset, deliver);
        at += count;
    }
    // Records still held back when the input ends are delivered here, so that every record gets a
    // part.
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
