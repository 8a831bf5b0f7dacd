// The DOCX writer driven with the model's events (and, for header and
// footer blocks, through the records of a document made by hand): what
// each construct becomes in the package's parts, read back with XPath.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_test_support.h"
#include "docx_package.h"
#include "docx_reading.h"
#include "docx_renderer.h"
#include "held_document.h"
#include "synthetic_records.h"

namespace {

using namespace clitest;
using namespace awconvert;
namespace fs = std::filesystem;

// The model keeps a paragraph's format alive until the paragraph ends.
const awconvert::ParaFormat kPlain{};

// The fixed date and version keep the output the same from run to run. The live field test relies
// on the date: 2026, 3, 5 is what it expects as March 5, 2026 and as 03/05/2026.
RenderOptions options() {
    RenderOptions o;
    o.date = {2026, 3, 5};
    o.version = "9.9";
    return o;
}

// A package written from events, opened again.
struct Package {
    std::map<std::string, std::string> entries;

    // A name the package lacks gives empty bytes, just as an empty entry does, so a test that
    // cares about the difference has to ask has() first.
    std::string part(const std::string &name) const {
        auto found = entries.find(name);
        return found != entries.end() ? found->second : std::string();
    }
    bool has(const std::string &name) const { return entries.count(name) != 0; }
};

// Runs the events against a DOCX writer that writes to a string, then unzips that string. The
// events see just the flow; finish() is called here, after the last event and before the bytes are
// read. The lookups come in by reference and may be changed, since a name without a stem is filled
// in.
template <typename Events> Package writeEvents(HeldDocument &lookups, Events events) {
    StringSink out;
    RenderOptions o = options();
    // The stem given here is what the first test finds as the title in the core properties. A test
    // that needs a directory, as the picture test does, sets its own name beforehand and keeps it.
    if (lookups.name.stem.empty()) {
        lookups.name = {"test.aw", "test", 0, {}};
    }
    auto writer = makeDocxEventWriter(out, lookups.name, lookups, o);
    events(writer->flow());
    writer->finish();
    return Package{unzipEntries(out.text)};
}

// Sends one whole paragraph with its text in one piece. Many callers pass a temporary format; it
// lives until this call returns, so past endParagraph, which is as long as the model needs it.
// Empty text sends no text event at all.
void paragraph(FlowSink &flow, const ParaFormat &format, std::string_view text, const CharFormat &run = {}) {
    flow.beginParagraph(format);
    if (!text.empty()) {
        flow.text(run, text);
    }
    flow.endParagraph();
}

// Sizes are in twips, 1440 to the inch: 12240 by 15840 is 8.5 by 11 inches, with margins of one
// inch on the four sides.
Section letterSection() {
    Section s;
    s.page = {12240, 15840, 1440, 1440, 1440, 1440};
    return s;
}

TEST(DocxWriter, EveryPartIsWellFormedAndNamedByTheContentTypesAndRelationships) {
    HeldDocument lookups;
    Package p = writeEvents(lookups, [](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        paragraph(flow, {}, "Hello");
        flow.endSection(s);
    });
    // The parts a plain document has to contain even though it uses no notes, links or pictures.
    // Presence is asserted before parsing, so a missing part fails under its own name and not as a
    // parse error.
    for (const std::string name : {"[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "docProps/app.xml",
                                   "word/document.xml", "word/styles.xml", "word/settings.xml", "word/fontTable.xml",
                                   "word/footnotes.xml", "word/_rels/document.xml.rels"}) {
        ASSERT_TRUE(p.has(name)) << name;
        EXPECT_TRUE(XmlPart(p.part(name)).parsed()) << name;
    }
    XmlPart types(p.part("[Content_Types].xml"));
    EXPECT_EQ(types.first("//ct:Override[@PartName='/word/document.xml']/@ContentType"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    XmlPart rels(p.part("word/_rels/document.xml.rels"));
    // A count of exactly one catches both a part left out of the relationships and one listed
    // twice.
    for (const std::string target : {"styles.xml", "settings.xml", "fontTable.xml", "footnotes.xml"}) {
        EXPECT_EQ(rels.count("//rel:Relationship[@Target='" + target + "']"), 1u) << target;
    }
    XmlPart document(p.part("word/document.xml"));
    EXPECT_EQ(document.first("//w:body/w:p/w:r/w:t"), "Hello");
    // The schema wants the body's own section properties as its last child, after the paragraphs.
    EXPECT_EQ(document.first("name(//w:body/*[last()])"), "w:sectPr");
    XmlPart notes(p.part("word/footnotes.xml"));
    // The ids -1 and 0 are there without a single note in the document; they are the entries for
    // the separator lines. Real notes count from 1, as the note tests below show.
    EXPECT_EQ(notes.values("//w:footnote/@w:id"), (std::vector<std::string>{"-1", "0"}));
    // The title's own prefix is not among those XmlPart registers, so the query goes by local
    // name.
    EXPECT_EQ(XmlPart(p.part("docProps/core.xml")).first("//*[local-name()='title']"), "test");
}

// Drives one format with borders, shading, indents, spacing and tabs through three paragraphs,
// then checks that the formatting sits in named styles, that the style's children stand in the
// order the schema prescribes, and that the values were converted. The order matters because the
// paragraph properties are a sequence in the schema.
TEST(DocxWriter, ParagraphPropertiesInTheSchemasOrder) {
    HeldDocument lookups;
    BorderDescription border{};
    // Colours carry red in the low byte, so 0x0000FF is red and is expected as FF0000. The 4 is
    // expected as the line style thick.
    border.top = {0x0000FF, 4};
    border.left = {0x000000, 1};
    lookups.borders[DocumentLookups::kBorderHandleBase] = border;
    // The 50 mixes black and white half and half: 127.5 for each channel, expected rounded up to
    // 128, which makes the fill 808080.
    lookups.shadings[DocumentLookups::kShadingHandleBase] = ShadingDescription{0, 50, 0x000000, 0xFFFFFF};
    ParaFormat f;
    f.leftIndent = 720;
    f.rightIndent = 360;
    // A negative first indent comes out as a hanging indent of the same size, so -360 is read back
    // as hanging 360.
    f.firstIndent = -360;
    f.alignment = Alignment::Justified;
    f.spaceBefore = 120;
    f.spaceAfter = 240;
    // Line spacing counts 240 to a line, so class 2 is expected as 480.
    f.lineClass = 2;
    // Stops are measured from the left indent here but from the margin in the output. With the
    // indent of 720, 4320 becomes 5040 and 5760 becomes 6480.
    f.tabs = {{TabKind::Right, 4320}, {TabKind::Decimal, 5760}};
    f.border = DocumentLookups::kBorderHandleBase;
    f.shading = DocumentLookups::kShadingHandleBase;
    Package p = writeEvents(lookups, [&](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        flow.beginParagraph(f);
        flow.text({}, "Tea");
        // The flag asks for a leader and the number is the index of the stop the tab goes to.
        // Index 0 is the right stop, so 5040 gets the dots; index 1, the decimal stop, is used
        // without a leader.
        flow.tab({}, TabPiece{true, 0});
        flow.text({}, "2.50");
        flow.tab({}, TabPiece{false, 1});
        // Two stops are set, so indexes 2 and 3 are defaults, 720 apart: 6480 + 720 = 7200 and
        // then 7920. Both have to be written out, although just the second has dots; without the
        // one at 7200 the dots would land on the wrong stop.
        flow.tab({}, TabPiece{true, 3}); // past the last stop set: a default one
        flow.endParagraph();
        paragraph(flow, f, "same formatting, without tabs");
        paragraph(flow, f, "same again");
        flow.endSection(s);
    });
    XmlPart d(p.part("word/document.xml"));
    XmlPart styles(p.part("word/styles.xml"));
    // Paragraphs of one formatting share a style; the tabs a paragraph's
    // leaders mark make it another.
    std::vector<std::string> named = d.values("//w:body/w:p/w:pPr/w:pStyle/@w:val");
    ASSERT_EQ(named.size(), 3u);
    EXPECT_NE(named[0], named[1]);
    EXPECT_EQ(named[1], named[2]);
    // The paragraphs carry nothing but the style's name; formatting written directly beside it
    // would show up in this count.
    EXPECT_EQ(d.count("//w:body/w:p/w:pPr/*[not(self::w:pStyle)]"), 0u);
    EXPECT_EQ(styles.first("//w:style[@w:styleId='" + named[0] + "']/w:basedOn/@w:val"), "Normal");
    std::string pPr = "//w:style[@w:styleId='" + named[0] + "']/w:pPr";
    std::vector<std::string> children;
    // XPath counts positions from 1, hence the bounds. name() answers for the first node of a set
    // alone, so the children are asked for one at a time, and their order is kept in the vector.
    for (size_t i = 1; i <= styles.count(pPr + "/*"); ++i) {
        children.push_back(styles.first("name(" + pPr + "/*[" + std::to_string(i) + "])"));
    }
    EXPECT_EQ(children, (std::vector<std::string>{"w:pBdr", "w:shd", "w:tabs", "w:spacing", "w:ind", "w:jc"}));
    EXPECT_EQ(styles.first("name(" + pPr + "/w:pBdr/*[1])"), "w:top");
    EXPECT_EQ(styles.first(pPr + "/w:pBdr/w:top/@w:val"), "thick");
    EXPECT_EQ(styles.first(pPr + "/w:pBdr/w:top/@w:color"), "FF0000");
    EXPECT_EQ(styles.first(pPr + "/w:shd/@w:fill"), "808080");
    // Stops are from the margin: the left indent added.
    EXPECT_EQ(styles.values(pPr + "/w:tabs/w:tab/@w:pos"), (std::vector<std::string>{"5040", "6480", "7200", "7920"}));
    EXPECT_EQ(styles.values(pPr + "/w:tabs/w:tab/@w:val"),
              (std::vector<std::string>{"right", "decimal", "left", "left"}));
    EXPECT_EQ(styles.values(pPr + "/w:tabs/w:tab[@w:leader='dot']/@w:pos"), (std::vector<std::string>{"5040", "7920"}));
    EXPECT_EQ(styles.first(pPr + "/w:spacing/@w:before"), "120");
    EXPECT_EQ(styles.first(pPr + "/w:spacing/@w:after"), "240");
    EXPECT_EQ(styles.first(pPr + "/w:spacing/@w:line"), "480");
    EXPECT_EQ(styles.first(pPr + "/w:ind/@w:left"), "720");
    EXPECT_EQ(styles.first(pPr + "/w:ind/@w:right"), "360");
    EXPECT_EQ(styles.first(pPr + "/w:ind/@w:hanging"), "360");
    EXPECT_EQ(styles.first(pPr + "/w:jc/@w:val"), "both");
    EXPECT_EQ(d.count("//w:body/w:p[1]/w:r/w:tab"), 3u);
}

// Covers character formatting and text that XML cannot hold as it stands. As with paragraphs, the
// run is expected to name a style and leave the details to the style, again in the schema's order.
TEST(DocxWriter, RunPropertiesFontsAndEscapedText) {
    HeldDocument lookups;
    // The second name is used by no run, so the font table is expected to list the first alone.
    // The ampersand in the first has to be escaped in both parts, or they would not parse.
    lookups.fontNames = {"Courier & Co", "Helvetica"};
    CharFormat run;
    run.font = 0;
    // Sizes are written in half points, so 14 is expected as 28.
    run.size = 14;
    run.bold = run.italic = run.underline = run.strike = true;
    run.position = Position::Raised;
    // Red is the low byte, 99, so the colour is expected as 996633.
    run.colour = 0x336699;
    Package p = writeEvents(lookups, [&](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        flow.beginParagraph(kPlain);
        // The input is in a one-byte encoding and the output in UTF-8: E9 becomes the two bytes C3
        // A9. XML 1.0 forbids the control byte 01 even when escaped, so the replacement character,
        // EF BF BD, is expected in its place.
        flow.text(run, "a <b> & \"c\" caf\xe9\x01");
        flow.text(run, " more");
        flow.text({}, " plain");
        flow.endParagraph();
        flow.endSection(s);
    });
    XmlPart d(p.part("word/document.xml"));
    ASSERT_TRUE(d.parsed());
    XmlPart styles(p.part("word/styles.xml"));
    std::string named = d.first("//w:body/w:p[1]/w:r[1]/w:rPr/w:rStyle/@w:val");
    EXPECT_EQ(d.count("//w:body/w:p[1]/w:r[1]/w:rPr/*"), 1u);
    std::string rPr = "//w:style[@w:type='character' and @w:styleId='" + named + "']/w:rPr";
    std::vector<std::string> children;
    for (size_t i = 1; i <= styles.count(rPr + "/*"); ++i) {
        children.push_back(styles.first("name(" + rPr + "/*[" + std::to_string(i) + "])"));
    }
    EXPECT_EQ(children, (std::vector<std::string>{"w:rFonts", "w:b", "w:i", "w:strike", "w:color", "w:sz", "w:u",
                                                  "w:vertAlign"}));
    EXPECT_EQ(styles.first(rPr + "/w:rFonts/@w:ascii"), "Courier & Co");
    EXPECT_EQ(styles.first(rPr + "/w:color/@w:val"), "996633");
    EXPECT_EQ(styles.first(rPr + "/w:sz/@w:val"), "28");
    EXPECT_EQ(styles.first(rPr + "/w:vertAlign/@w:val"), "superscript");
    // Neighbouring text of one formatting shares a run.
    EXPECT_EQ(d.values("//w:body/w:p[1]/w:r/w:t"),
              (std::vector<std::string>{"a <b> & \"c\" caf\xc3\xa9\xef\xbf\xbd more", " plain"}));
    // Text in the default format gets a run without properties, so no empty element and no style
    // name is left behind.
    EXPECT_EQ(d.count("//w:body/w:p[1]/w:r[2]/w:rPr"), 0u);
    XmlPart fonts(p.part("word/fontTable.xml"));
    EXPECT_EQ(fonts.values("//w:font/@w:name"), (std::vector<std::string>{"Courier & Co"}));
}

TEST(DocxWriter, AFontNameWithAControlByteStillMakesPartsThatParse) {
    HeldDocument lookups;
    // The literal is split because F, a, c and e are hexadecimal digits: written in one piece, the
    // escape would swallow them. The expected names below are split for the same reason.
    lookups.fontNames = {"Bad\x01" "Face"};
    CharFormat run;
    run.font = 0;
    Package p = writeEvents(lookups, [&](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        flow.beginParagraph(kPlain);
        flow.text(run, "x");
        flow.endParagraph();
        flow.endSection(s);
    });
    XmlPart fonts(p.part("word/fontTable.xml"));
    ASSERT_TRUE(fonts.parsed());
    EXPECT_EQ(fonts.values("//w:font/@w:name"), (std::vector<std::string>{"Bad\xef\xbf\xbd" "Face"}));
    XmlPart styles(p.part("word/styles.xml"));
    ASSERT_TRUE(styles.parsed());
    // The same cleaned name has to appear in the styles, since a run's font is matched to the font
    // table by name.
    EXPECT_EQ(styles.count("//w:rFonts[@w:ascii='Bad\xef\xbf\xbd" "Face']"), 1u);
}

// A live field is written as an instruction the client can update, plus the text to show until
// then. The stored value is shown when the field has one; otherwise a date is worked out from the
// options and a page number shows as a hash sign.
TEST(DocxWriter, LiveFieldsShowTheStoredValueElseTheTextOutputs) {
    struct Case {
        FieldPiece field;
        std::string instruction, shown;
    };
    // In these cases 5 comes out as a date and 3 as a page number, and the second number picks the
    // date's layout; 200 falls to the year-first form. The case with 11/02/98 shows that a stored
    // value wins over the date in the options.
    const Case cases[] = {
        {{5, 0, {}}, " DATE \\@ \"MMMM d, yyyy\" ", "March 5, 2026"},
        {{5, 6, {}}, " DATE \\@ \"MM/dd/yyyy\" ", "03/05/2026"},
        {{5, 9, {}}, " DATE \\@ \"dd-MMM-yyyy\" ", "05-Mar-2026"},
        {{5, 200, {}}, " DATE \\@ \"yyyy-MM-dd\" ", "2026-03-05"},
        {{5, 2, "11/02/98"}, " DATE \\@ \"MM/dd/yy\" ", "11/02/98"},
        {{3, 0, {}}, " PAGE ", "#"},
        {{3, 0, "7"}, " PAGE ", "7"},
    };
    // A fresh document for each case keeps the queries simple: the field characters and the shown
    // text found belong to this field alone.
    for (const Case &c : cases) {
        HeldDocument lookups;
        Package p = writeEvents(lookups, [&](FlowSink &flow) {
            Section s = letterSection();
            flow.beginSection(s);
            flow.sectionSettled(s);
            flow.beginParagraph(kPlain);
            flow.field({}, c.field);
            flow.endParagraph();
            flow.endSection(s);
        });
        XmlPart d(p.part("word/document.xml"));
        // The instruction stands between begin and separate and the shown text between separate
        // and end, so the three have to come in this order.
        EXPECT_EQ(d.values("//w:fldChar/@w:fldCharType"), (std::vector<std::string>{"begin", "separate", "end"}))
            << c.instruction;
        EXPECT_EQ(d.first("//w:instrText"), c.instruction);
        EXPECT_EQ(d.values("//w:body/w:p/w:r/w:t"), (std::vector<std::string>{c.shown})) << c.instruction;
    }
}

// The marks arrive in the body before the note bodies do, so the writer has to pair them by the
// model's note numbers. Ids go by the order of the marks: 4 becomes 1, 9 becomes 2 and 12 becomes
// 3.
TEST(DocxWriter, NotesStandAtTheirMarksInTheFootnotesPart) {
    HeldDocument lookups;
    Package p = writeEvents(lookups, [](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        flow.beginParagraph(kPlain);
        flow.text({}, "First lit in 1836");
        flow.beginNoteMark(4);
        CharFormat raised;
        raised.position = Position::Raised;
        // This text equals the id the note gets, 1, and not the model's number, 4. It is therefore
        // dropped from the body, and the list of body texts below has no 1 in it.
        flow.text(raised, "1");
        flow.endNoteMark();
        flow.text({}, " and again");
        flow.beginNoteMark(9); // its mark shows nothing: the note is numbered
        flow.endNoteMark();
        flow.beginNoteMark(12); // no note ever comes for it
        flow.text(raised, "*"); // a mark of its own
        flow.endNoteMark();
        flow.endParagraph();
        flow.endSection(s);
        flow.beginFootnotes();
        flow.beginNote(4);
        paragraph(flow, {}, "1 By the keeper.");
        paragraph(flow, {}, "A second paragraph.");
        flow.endNote();
        flow.beginNote(9);
        flow.endNote();     // a note without blocks still holds a paragraph
        // Since no reference could lead to such a note, its text goes behind the dashes at the end
        // of the body and takes no id in the footnotes part.
        flow.beginNote(77); // no mark refers to it: it follows the body
        paragraph(flow, {}, "Unmarked note.");
        flow.endNote();
    });
    XmlPart d(p.part("word/document.xml"));
    EXPECT_EQ(d.values("//w:footnoteReference/@w:id"), (std::vector<std::string>{"1", "2", "3"}));
    // A mark that reads as its note's number is left to the client's
    // numbering; a mark of its own follows its reference.
    EXPECT_EQ(d.values("//w:footnoteReference[@w:customMarkFollows='1']/@w:id"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(d.first("//w:r[w:footnoteReference/@w:id='3']/following-sibling::w:r[1]/w:t"), "*");
    EXPECT_EQ(d.values("//w:body/w:p/w:r/w:t"), (std::vector<std::string>{"First lit in 1836", " and again", "*",
                                                                          "--------------------", "Unmarked note."}));
    XmlPart n(p.part("word/footnotes.xml"));
    EXPECT_EQ(n.values("//w:footnote/@w:id"), (std::vector<std::string>{"-1", "0", "1", "2", "3"}));
    // The note's own text is kept as it came, with the 1 it starts with.
    EXPECT_EQ(n.values("//w:footnote[@w:id='1']/w:p"),
              (std::vector<std::string>{"1 By the keeper.", "A second paragraph."}));
    // A footnote needs a paragraph to be valid. Note 2 came with no blocks and note 3 never came
    // at all, yet both are expected to hold one.
    EXPECT_EQ(n.count("//w:footnote[@w:id='2']/w:p"), 1u);
    EXPECT_EQ(n.count("//w:footnote[@w:id='3']/w:p"), 1u);
    // The unmarked note was added after the section had ended, and still the section properties
    // have to close the body.
    EXPECT_EQ(d.first("name(//w:body/*[last()])"), "w:sectPr");
}

// Many notes, their marks out of the order of their numbers, a number
// marked twice, bodies for some: each note keeps the id of its first mark,
// and the notes whose bodies never came follow in the order of their numbers.
TEST(DocxWriter, ManyNotesKeepTheIdsOfTheirFirstMarks) {
    constexpr int32_t kNotes = 300;
    // 37 and 300 share no factor, so the products run through the 300 remainders without
    // repeating. The first marks are for notes 1, 38 and 75, and the tenth wraps round: 9 * 37 =
    // 333 gives 34.
    auto numberAt = [](int32_t i) { return (i * 37) % kNotes + 1; }; // every number once, scattered
    HeldDocument lookups;
    Package p = writeEvents(lookups, [&](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        flow.beginParagraph(kPlain);
        for (int32_t i = 0; i < kNotes; ++i) {
            flow.text({}, "w");
            flow.beginNoteMark(numberAt(i));
            flow.endNoteMark();
        }
        // For index 10 the number is 370 % 300 + 1 = 71. It was the eleventh to be marked, so this
        // last mark is expected to carry id 11 and to use up no new one.
        flow.beginNoteMark(numberAt(10)); // marked again
        flow.endNoteMark();
        flow.endParagraph();
        flow.endSection(s);
        flow.beginFootnotes();
        // Bodies come for 1, 4, 7 and so on up to 298, which makes 100 notes; the other 200 are
        // marked but stay without a body.
        for (int32_t number = 1; number <= kNotes; number += 3) {
            flow.beginNote(number);
            paragraph(flow, {}, "note " + std::to_string(number));
            flow.endNote();
        }
    });
    XmlPart d(p.part("word/document.xml"));
    std::vector<std::string> marks = d.values("//w:footnoteReference/@w:id");
    ASSERT_EQ(marks.size(), static_cast<size_t>(kNotes) + 1);
    EXPECT_EQ(marks.back(), "11") << "a second mark names the note of the first";
    std::map<int32_t, int32_t> idOf;
    for (int32_t i = 0; i < kNotes; ++i) {
        EXPECT_EQ(marks[static_cast<size_t>(i)], std::to_string(i + 1));
        idOf[numberAt(i)] = i + 1;
    }
    // The expected order has three stretches: the two separators, the notes with bodies as those
    // arrived, then the rest. The last loop walks a map, which is sorted by its key, the note
    // number, and so gives the order wanted for them.
    std::vector<std::string> expected = {"-1", "0"};
    for (int32_t number = 1; number <= kNotes; number += 3) {
        expected.push_back(std::to_string(idOf[number]));
    }
    for (const auto &[number, id] : idOf) {
        if ((number - 1) % 3 != 0) {
            expected.push_back(std::to_string(id));
        }
    }
    XmlPart n(p.part("word/footnotes.xml"));
    EXPECT_TRUE(n.values("//w:footnote/@w:id") == expected);
    // Note 298 is the last with a body. It was marked at index 81, as 81 * 37 = 2997 leaves 297,
    // so its text is looked up under id 82.
    EXPECT_EQ(n.first("//w:footnote[@w:id='" + std::to_string(idOf[298]) + "']/w:p"), "note 298");
}

// Here the reader gave notes as plain blocks, with no marks and no beginNote around them. Nothing
// ties them to a place in the text, so they are expected in the body, behind a line of dashes.
TEST(DocxWriter, UnpairedNotesFollowTheBodyAfterASeparator) {
    HeldDocument lookups;
    Package p = writeEvents(lookups, [](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        paragraph(flow, {}, "Body.");
        flow.endSection(s);
        flow.beginFootnotes();
        paragraph(flow, {}, "1 A note.");
    });
    XmlPart d(p.part("word/document.xml"));
    EXPECT_EQ(d.values("//w:body/w:p"), (std::vector<std::string>{"Body.", "--------------------", "1 A note."}));
    // The section ends after the notes: they are on its pages.
    EXPECT_EQ(d.count("//w:p//w:sectPr"), 0u);
    EXPECT_EQ(d.first("name(//w:body/*[last()])"), "w:sectPr");
}

// A section whose column layout changes has to be cut into parts, each with its own section
// properties. Section two gives three parts, before, in and after the columns, so with sections
// one and three there are five in all, and the lists below have five values.
TEST(DocxWriter, SectionsColumnsAndBreaks) {
    HeldDocument lookups;
    Package p = writeEvents(lookups, [](FlowSink &flow) {
        Section one = letterSection();
        flow.beginSection(one);
        flow.sectionSettled(one);
        paragraph(flow, {}, "One");
        flow.pageBreak();
        paragraph(flow, {}, "After the break");
        flow.endSection(one);
        Section two;
        // Wider than it is high, so its three parts are expected to say landscape. The portrait
        // sections leave the attribute out, which is why that list has three values and not five.
        two.page = {15840, 12240, 720, 1080, 720, 1080};
        flow.beginSection(two);
        flow.sectionSettled(two);
        paragraph(flow, {}, "Two");
        // Three columns with 360 between them; the text before this call has to be closed off as a
        // single-column part first.
        flow.columnsStart({3, 360});
        paragraph(flow, {}, "Column one");
        flow.columnBreak();
        paragraph(flow, {}, "Column two");
        flow.columnsEnd();
        paragraph(flow, {}, "Full width");
        flow.pageBreak(); // a section ends the page anyway
        flow.endSection(two);
        Section three = letterSection();
        flow.beginSection(three);
        flow.sectionSettled(three);
        // With no paragraph to carry them, the properties of this empty section become the ones
        // that end the body. That is why the list of paragraphs holding section properties has
        // four entries against five sections' worth of properties.
        flow.endSection(three); // a section with nothing in it
    });
    XmlPart d(p.part("word/document.xml"));
    // Each part's w:sectPr ends its last paragraph; the last one ends the body.
    EXPECT_EQ(d.values("//w:body/w:p[w:pPr/w:sectPr]"),
              (std::vector<std::string>{"After the break", "Two", "Column two", "Full width"}));
    EXPECT_EQ(d.values("//w:sectPr/w:pgSz/@w:w"),
              (std::vector<std::string>{"12240", "15840", "15840", "15840", "12240"}));
    EXPECT_EQ(d.values("//w:sectPr/w:pgSz/@w:orient"),
              (std::vector<std::string>{"landscape", "landscape", "landscape"}));
    EXPECT_EQ(d.values("//w:sectPr/w:cols/@w:num"), (std::vector<std::string>{"1", "1", "3", "1", "1"}));
    EXPECT_EQ(d.first("//w:sectPr[w:cols/@w:num='3']/w:cols/@w:space"), "360");
    // Two is the number of times the layout changes inside a section: into the columns and out
    // again. Those parts must go on along the same page and not start a new one.
    EXPECT_EQ(d.count("//w:sectPr[w:type/@w:val='continuous']"), 2u);
    // The attributes are compared in the order they are written, so moving one fails the test even
    // where the meaning is the same. The 540s are half of the 1080 margins.
    EXPECT_EQ(d.values("(//w:sectPr)[2]/w:pgMar/@*"),
              (std::vector<std::string>{"1080", "720", "1080", "720", "540", "540", "0"}));
    // Breaks open the paragraph that follows them.
    EXPECT_EQ(d.first("//w:p[w:r[1]/w:br/@w:type='page']"), "After the break");
    EXPECT_EQ(d.first("//w:p[w:r[1]/w:br/@w:type='column']"), "Column two");
    // Two page breaks were sent. The one at the end of section two is dropped, as the next section
    // starts a new page and the break would add an empty one.
    EXPECT_EQ(d.count("//w:br[@w:type='page']"), 1u);
}

// Builds two tables back to back, the first with rows of different widths, and checks the grid,
// one fully formatted cell and the paragraphs the format requires around and inside tables.
TEST(DocxWriter, TablesWithTheirGridCellWidthsBordersShadingAndMargins) {
    HeldDocument lookups;
    BorderDescription border{};
    border.bottom = {0x000000, 9};
    lookups.borders[DocumentLookups::kBorderHandleBase] = border;
    // With red in the low byte, 0x0000FF is expected as FF0000 for the pattern colour and 0x00FFFF
    // as FFFF00 for the fill.
    lookups.shadings[DocumentLookups::kShadingHandleBase] = ShadingDescription{1, 0, 0x0000FF, 0x00FFFF};
    Package p = writeEvents(lookups, [](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        // This row has one column and the next has two. The grid has to cover both, so it is
        // expected as 2000 and 3000, and the table's width as their sum, 5000.
        flow.beginRow({{2000}, {0, 0, 0, 0}});
        flow.beginCell({0, -1, 0});
        paragraph(flow, {}, "A1");
        flow.endCell();
        flow.endRow();
        // The second list holds the cell margins. The output names them in the order top, left,
        // bottom, right, so 100, 50, 100, 50 is read back as 50, 100, 50, 100: 100 at the sides
        // and 50 above and below.
        flow.beginRow({{2000, 3000}, {100, 50, 100, 50}});
        flow.beginCell({0, DocumentLookups::kBorderHandleBase, DocumentLookups::kShadingHandleBase});
        paragraph(flow, {}, "A2");
        paragraph(flow, {}, "more");
        flow.endCell();
        flow.beginCell({1, -1, 0});
        flow.endCell(); // an empty cell still holds a paragraph
        flow.endRow();
        flow.endTable();
        flow.beginRow({{1000}, {}}); // straight after: kept apart by a paragraph
        flow.beginCell({0, -1, 0});
        paragraph(flow, {}, "Z");
        flow.endCell();
        flow.endRow();
        flow.endTable();
        flow.endSection(s);
    });
    XmlPart d(p.part("word/document.xml"));
    EXPECT_EQ(d.count("//w:body/w:tbl"), 2u);
    // A paragraph is expected behind the last table as well, between it and the section
    // properties. The one behind the first table keeps a client from joining the two tables into
    // one.
    EXPECT_EQ(d.first("name(//w:body/w:tbl[2]/following-sibling::*[1])"), "w:p");
    EXPECT_EQ(d.first("name(//w:body/w:tbl[1]/following-sibling::*[1])"), "w:p");
    EXPECT_EQ(d.values("//w:body/w:tbl[1]/w:tblGrid/w:gridCol/@w:w"), (std::vector<std::string>{"2000", "3000"}));
    EXPECT_EQ(d.first("//w:body/w:tbl[1]/w:tblPr/w:tblW/@w:w"), "5000");
    std::string cell = "//w:body/w:tbl[1]/w:tr[2]/w:tc[1]";
    std::vector<std::string> children;
    for (size_t i = 1; i <= d.count(cell + "/w:tcPr/*"); ++i) {
        children.push_back(d.first("name(" + cell + "/w:tcPr/*[" + std::to_string(i) + "])"));
    }
    // Cell properties are a sequence in the schema too, so their order is checked and not just
    // their presence.
    EXPECT_EQ(children, (std::vector<std::string>{"w:tcW", "w:tcBorders", "w:shd", "w:tcMar"}));
    EXPECT_EQ(d.first(cell + "/w:tcPr/w:tcBorders/w:bottom/@w:val"), "double");
    EXPECT_EQ(d.first(cell + "/w:tcPr/w:shd/@w:color"), "FF0000");
    EXPECT_EQ(d.first(cell + "/w:tcPr/w:shd/@w:fill"), "FFFF00");
    EXPECT_EQ(d.values(cell + "/w:tcPr/w:tcMar/*/@w:w"), (std::vector<std::string>{"50", "100", "50", "100"}));
    EXPECT_EQ(d.values(cell + "/w:p"), (std::vector<std::string>{"A2", "more"}));
    EXPECT_EQ(d.first("//w:body/w:tbl[1]/w:tr[2]/w:tc[2]/w:tcPr/w:tcW/@w:w"), "3000");
    EXPECT_EQ(d.count("//w:body/w:tbl[1]/w:tr[2]/w:tc[2]/w:p"), 1u);
}

TEST(DocxWriter, LinksToUrlsFilesAndPlaces) {
    HeldDocument lookups;
    auto link = [](std::string jump, std::string file) {
        LinkTargets l;
        l.jump = std::move(jump);
        l.file = std::move(file);
        return l;
    };
    // Links are numbered from 1, so link 1 is the first of this list. The four are a web address,
    // a place in the document, a file, and a link with no target.
    lookups.links = {link("https://example.org/tides", ""), link("#winter", ""), link("", "/srv/docs/a b.aw"),
                     link("", "")};
    // A missing file does not take the link away: the third link still leads to its address, and a
    // tooltip says that the file was not found.
    lookups.links[2].fileMissing = true;
    Package p = writeEvents(lookups, [](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        flow.beginParagraph(kPlain);
        // Link 1 comes twice to show that both uses share one relationship. The plain blank sent
        // after each link keeps neighbouring links apart.
        for (int32_t number : {1, 2, 3, 4, 1}) {
            CharFormat f;
            f.link = number;
            flow.text(f, "link" + std::to_string(number));
            flow.text({}, " ");
        }
        flow.endParagraph();
        flow.endSection(s);
    });
    XmlPart d(p.part("word/document.xml"));
    XmlPart rels(p.part("word/_rels/document.xml.rels"));
    EXPECT_EQ(d.values("//w:hyperlink"), (std::vector<std::string>{"link1", "link2", "link3", "link1"}));
    // A jump inside the document becomes an anchor, without its leading hash sign, and needs no
    // relationship. The loop below therefore finds three ids for four hyperlinks.
    EXPECT_EQ(d.first("//w:hyperlink[2]/@w:anchor"), "winter");
    std::vector<std::string> targets;
    for (const std::string &id : d.values("//w:hyperlink/@r:id")) {
        targets.push_back(rels.first("//rel:Relationship[@Id='" + id + "']/@Target"));
        EXPECT_EQ(rels.first("//rel:Relationship[@Id='" + id + "']/@TargetMode"), "External");
    }
    // The path becomes a file address with its blank escaped as %20, while the tooltip below shows
    // the path as it was given.
    EXPECT_EQ(targets, (std::vector<std::string>{"https://example.org/tides", "file:///srv/docs/a%20b.aw",
                                                 "https://example.org/tides"}));
    EXPECT_EQ(d.values("//w:hyperlink/@w:tooltip"), (std::vector<std::string>{"file not found: /srv/docs/a b.aw"}));
    // One relationship per target.
    EXPECT_EQ(rels.count("//rel:Relationship[@Target='https://example.org/tides']"), 1u);
    // A link without a target is its text alone.
    // Linked runs of one look share a style based on the links' style.
    std::string linkStyle = d.first("//w:body/w:p/w:r[w:t='link4']/w:rPr/w:rStyle/@w:val");
    EXPECT_EQ(d.first("//w:hyperlink[1]/w:r/w:rPr/w:rStyle/@w:val"), linkStyle);
    EXPECT_EQ(XmlPart(p.part("word/styles.xml")).first("//w:style[@w:styleId='" + linkStyle + "']/w:basedOn/@w:val"),
              "Hyperlink");
    EXPECT_EQ(d.count("//w:hyperlink//w:rPr/*[not(self::w:rStyle)]"), 0u);
}

// Past what the writer remembers (some thousands of fonts and links) and
// past what its lists keep in memory, every font still stands once in the
// table, in the order first used, whichever of its handles named it and
// once for names that show alike; and every link's relationship leads to
// its own target.
TEST(DocxWriter, ManyFontsAndLinksEachListedOnce) {
    constexpr int kFonts = 9000, kLinks = 5000;
    HeldDocument lookups;
    for (int i = 0; i < kFonts; ++i) {
        lookups.fontNames.push_back("Typeface number " + std::to_string(i) + " & Sons");
    }
    // This name lands at index 9000, which is kFonts, and repeats the name at index 5. A table
    // built by handle instead of by name would list it twice.
    lookups.fontNames.push_back(lookups.fontNames[5]); // a second handle of one name
    // Two names that show alike: no character has either byte.
    lookups.fontNames.push_back("Odd face\x81");
    lookups.fontNames.push_back("Odd face\x8d");
    for (int i = 0; i < kLinks; ++i) {
        LinkTargets l;
        l.jump = "https://example.org/page" + std::to_string(i);
        lookups.links.push_back(l);
    }
    Package p = writeEvents(lookups, [&](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        flow.beginParagraph(kPlain);
        std::vector<int32_t> order;
        // Starts at 8999, the highest handle, and steps down to 1. The order of first use then
        // differs from the order of the handles, so a table sorted by handle would fail.
        for (int32_t i = kFonts - 1; i >= 0; i -= 2) {
            order.push_back(i); // odd handles first, from the top, then the even ones
        }
        for (int32_t i = 0; i < kFonts; i += 2) {
            order.push_back(i);
        }
        // The first four repeat names already used and must add nothing. Of the last two, the
        // first adds one entry and the second shows the same text, so 9001 fonts are expected from
        // 9006 uses.
        order.insert(order.end(), {kFonts, 5, 8999, 0, kFonts + 1, kFonts + 2});
        for (int32_t handle : order) {
            CharFormat f;
            f.font = handle;
            flow.text(f, "x");
        }
        // The second round comes back to link 1 after 5000 others, when the writer may no longer
        // remember its relationship; the id it then uses still has to lead to the right address.
        for (int round = 0; round < 2; ++round) {
            for (int32_t number = 1; number <= kLinks; ++number) {
                CharFormat f;
                f.link = number;
                flow.text(f, "l");
                flow.text({}, " ");
            }
        }
        flow.endParagraph();
        flow.endSection(s);
    });
    XmlPart fonts(p.part("word/fontTable.xml"));
    ASSERT_TRUE(fonts.parsed());
    std::vector<std::string> expected;
    for (int32_t i = kFonts - 1; i >= 0; i -= 2) {
        expected.push_back(lookups.fontNames[static_cast<size_t>(i)]);
    }
    for (int32_t i = 0; i < kFonts; i += 2) {
        expected.push_back(lookups.fontNames[static_cast<size_t>(i)]);
    }
    expected.push_back("Odd face\xef\xbf\xbd");
    EXPECT_TRUE(fonts.values("//w:font/@w:name") == expected) << fonts.count("//w:font") << " fonts";

    XmlPart rels(p.part("word/_rels/document.xml.rels"));
    ASSERT_TRUE(rels.parsed());
    std::vector<std::string> ids = rels.values("//rel:Relationship/@Id");
    std::vector<std::string> targets = rels.values("//rel:Relationship/@Target");
    ASSERT_EQ(ids.size(), targets.size());
    // Ids must be unique, but a target may appear under more than one id here. What counts is
    // where an id leads, so the map goes from id to target.
    std::map<std::string, std::string> targetOf;
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_TRUE(targetOf.emplace(ids[i], targets[i]).second) << "two relationships " << ids[i];
    }
    std::vector<std::string> used = XmlPart(p.part("word/document.xml")).values("//w:hyperlink/@r:id");
    ASSERT_EQ(used.size(), 2u * kLinks);
    for (size_t i = 0; i < used.size(); ++i) {
        // Link number n leads to page n - 1, and the hyperlinks are read in document order.
        // Positions 0 and 5000 are both link 1, one from each round, and both are expected to lead
        // to page 0.
        std::string want = "https://example.org/page" + std::to_string(i % kLinks);
        auto found = targetOf.find(used[i]);
        ASSERT_TRUE(found != targetOf.end()) << "link " << i << " names " << used[i];
        ASSERT_EQ(found->second, want) << "link " << i;
    }
}

// A header or footer part names relationships when its bytes do, however
// the bytes come in pieces: the mention may be split anywhere.
TEST(DocxWriter, RelationMentionsAreFoundAcrossPieces) {
    const std::string withLink = "<w:p><w:hyperlink r:id=\"rIdL1\"><w:r/></w:hyperlink></w:p>";
    const std::string withImage = "<w:p><w:r><a:blip r:embed=\"rIdI1\"/></w:r></w:p>";
    // Both names occur here, but one inside an attribute's value and the other in the text between
    // tags. A plain search for the bytes would take either for a relationship.
    const std::string without = "<w:p><w:hyperlink w:anchor=\"r:id=\"><w:r/></w:hyperlink>r:embed=</w:p>";
    struct Case {
        const std::string *bytes;
        bool mentions;
    };
    for (const Case &c : {Case{&withLink, true}, Case{&withImage, true}, Case{&without, false}}) {
        // Split in two anywhere, and in pieces of one byte.
        for (size_t split = 0; split <= c.bytes->size(); ++split) {
            StringSink out;
            docx::RelationMentions scan(out);
            scan.write(std::string_view(*c.bytes).substr(0, split));
            scan.write(std::string_view(*c.bytes).substr(split));
            EXPECT_EQ(scan.found(), c.mentions) << *c.bytes << " split at " << split;
            // The scanner stands in the output's path, so it also has to pass the bytes on
            // complete and in order.
            EXPECT_EQ(out.text, *c.bytes);
        }
        StringSink out;
        docx::RelationMentions scan(out);
        // Splitting in two crosses one boundary. One byte at a time puts a boundary after each
        // character, so the scanner has to carry its state over many calls.
        for (char byte : *c.bytes) {
            scan.write(std::string_view(&byte, 1));
        }
        EXPECT_EQ(scan.found(), c.mentions) << *c.bytes << " a byte at a time";
        EXPECT_EQ(out.text, *c.bytes);
    }
}

// A picture naming an image beside the document is embedded at its size;
// any other is a box naming it.
TEST(DocxWriter, PicturesAreEmbeddedWhenTheirFileIsAnImageElseFramed) {
    fs::path dir = workDirectory();
    // The explicit length of 24 is needed because the literal holds zero bytes, which would
    // otherwise end it. The size stands in the last eight bytes, high byte first: 20 hex is 32
    // wide and 10 hex is 16 high.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x20\0\0\0\x10", 24) + "rest";
    writeFile(dir / "boats.png", png);
    fs::create_directories(dir / "sub");
    // GIF stores its size low byte first: 8 wide and 4 high. The file lies in a subdirectory for
    // the case that names it with a backslash.
    writeFile(dir / "sub" / "quay.gif", std::string("GIF89a\x08\0\x04\0", 10));
    writeFile(dir / "photo.jpg", "\xff\xd8\xff\xe0 jpeg");
    // Has the extension of an image but not the bytes. It is expected to be framed, so the
    // contents decide and not the name.
    writeFile(dir / "notes.png", "not an image at all");
    struct Case {
        PicturePiece picture;
        std::string extension; // empty: framed
        uint64_t cx = 0, cy = 0;
        std::string label;
    };
    // Sizes are given in thousandths of an inch and written in units of 914400 to the inch: 2000
    // becomes 1828800. With no size given the pixels count, 914400 / 96 = 9525 units for each, so
    // 32 by 16 gives 304800 by 152400. The two network paths are framed although a boats.png lies
    // beside the document, and so is the last case, whose flag marks a graphic.
    const Case cases[] = {
        {{"boats.png", 2000, 1000, false}, "png", 1828800, 914400, ""},
        {{"boats.png", 0, 0, false}, "png", 32 * 9525, 16 * 9525, ""}, // its own pixels, at 96 to the inch
        {{"sub\\quay.gif", 500, 250, false}, "gif", 457200, 228600, ""},
        {{"photo.jpg", 1000, 1000, false}, "jpeg", 914400, 914400, ""},
        {{"notes.png", 1000, 1000, false}, "", 0, 0, "[picture notes.png]"},
        {{"missing.png", 1000, 1000, false}, "", 0, 0, "[picture missing.png]"},
        {{"//harbour/share/boats.png", 1000, 1000, false}, "", 0, 0, "[picture //harbour/share/boats.png]"},
        {{"\\\\harbour\\boats.png", 1000, 1000, false}, "", 0, 0, "[picture \\\\harbour\\boats.png]"},
        {{"boats.png", 1440, 720, true}, "", 0, 0, "[graphic boats.png]"},
    };
    for (const Case &c : cases) {
        HeldDocument lookups;
        // The last field is the document's directory, from which the picture names are resolved.
        lookups.name = {"doc.aw", "doc", 0, dir.string()};
        Package p = writeEvents(lookups, [&](FlowSink &flow) {
            Section s = letterSection();
            flow.beginSection(s);
            flow.sectionSettled(s);
            flow.beginParagraph(kPlain);
            flow.picture({}, c.picture);
            flow.endParagraph();
            flow.endSection(s);
        });
        XmlPart d(p.part("word/document.xml"));
        SCOPED_TRACE(std::string(c.picture.name));
        if (c.extension.empty()) {
            EXPECT_EQ(d.count("//w:drawing"), 0u);
            // The box is a border on the run itself, so the label is looked for in a run that has
            // one.
            EXPECT_EQ(d.first("//w:r[w:rPr/w:bdr]/w:t"), c.label);
            continue;
        }
        EXPECT_EQ(d.first("//wp:inline/wp:extent/@cx"), std::to_string(c.cx));
        EXPECT_EQ(d.first("//wp:inline/wp:extent/@cy"), std::to_string(c.cy));
        std::string id = d.first("//a:blip/@r:embed");
        XmlPart rels(p.part("word/_rels/document.xml.rels"));
        std::string target = rels.first("//rel:Relationship[@Id='" + id + "']/@Target");
        // The number restarts with each package, so it is 1 in every case. The extension comes
        // from the kind of image found: photo.jpg is stored as jpeg.
        EXPECT_EQ(target, "media/image1." + c.extension);
        fs::path source = c.extension == "png"   ? dir / "boats.png"
                          : c.extension == "gif" ? dir / "sub" / "quay.gif"
                                                 : dir / "photo.jpg";
        // The image is expected byte for byte, neither converted nor cut short.
        EXPECT_EQ(p.part("word/" + target), readFile(source));
    }
}

// A graphic that was written to a file of its own is neither embedded nor just framed: its label
// becomes a link. The lookup goes by the picture's name, 0, and the relative path keeps its slash
// while the blank is escaped.
TEST(DocxWriter, AnExtractedGraphicLinksToItsFile) {
    HeldDocument lookups;
    lookups.graphicLinks["0"] = "graphics/doc graphic-0.bin";
    Package p = writeEvents(lookups, [](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        flow.beginParagraph(kPlain);
        flow.picture({}, PicturePiece{"0", 1440, 720, true});
        flow.endParagraph();
        flow.endSection(s);
    });
    XmlPart d(p.part("word/document.xml"));
    EXPECT_EQ(d.first("//w:hyperlink/w:r/w:t"), "[graphic 0]");
    XmlPart rels(p.part("word/_rels/document.xml.rels"));
    EXPECT_EQ(rels.first("//rel:Relationship[@Id='" + d.first("//w:hyperlink/@r:id") + "']/@Target"),
              "graphics/doc%20graphic-0.bin");
}

// Header and footer blocks go through the records, as the converter reads
// them: a first-page pair, odd and even pages.
TEST(DocxWriter, HeadersAndFootersForFirstOddAndEvenPages) {
    HeldDocument d;
    d.name = {"letter.aw", "letter", 0, {}};
    // The second and third numbers are indexes into the blocks, header and then footer, with -1
    // for none. Blocks 0 and 1 are expected on the first page, 2 and 3 on odd pages, and 4 as the
    // header of even pages.
    d.main = stream({announce(1, 0, 1), announce(1, 2, 3), announce(0, 4, -1), text("Body"), paragraphEnd()});
    d.blocks[0] = stream({text("First head"), paragraphEnd()});
    d.blocks[1] = stream({text("First foot"), paragraphEnd()});
    d.blocks[2] = stream({text("Odd head "), linkStart(1), text("tides"), awhost::Hyperlink{}, paragraphEnd()});
    awconvert::LinkTargets tides;
    tides.jump = "https://example.org/tides";
    d.links.push_back(tides);
    d.blocks[3] = stream({text("Odd foot"), paragraphEnd()});
    d.blocks[4] = stream({text("Even head"), paragraphEnd()});
    std::string bytes = convertHeld(d, OutputFormat::Docx, options());
    Package p{unzipEntries(bytes)};
    XmlPart doc(p.part("word/document.xml"));
    XmlPart rels(p.part("word/_rels/document.xml.rels"));
    // Follows the same path a client does: from the reference in the section properties to the
    // relationship's id, on to its target, and from there to the part. The root is matched by a
    // star because headers and footers have different root elements.
    auto shown = [&](const std::string &element, const std::string &type) {
        std::string id = doc.first("//w:sectPr/w:" + element + "[@w:type='" + type + "']/@r:id");
        std::string target = rels.first("//rel:Relationship[@Id='" + id + "']/@Target");
        XmlPart part(p.part("word/" + target));
        return part.first("/*/w:p");
    };
    ASSERT_TRUE(doc.parsed());
    EXPECT_EQ(doc.count("//w:sectPr/w:titlePg"), 1u) << p.part("word/document.xml");
    EXPECT_EQ(shown("headerReference", "first"), "First head");
    EXPECT_EQ(shown("footerReference", "first"), "First foot");
    EXPECT_EQ(shown("headerReference", "default"), "Odd head tides");
    // A link in a header is the header part's relationship.
    std::string oddHeader = rels.first(
        "//rel:Relationship[@Id='" + doc.first("//w:sectPr/w:headerReference[@w:type='default']/@r:id") + "']/@Target");
    // Ids are looked up in the relationships of the part that uses them. An id from the header
    // would mean something else, or nothing, in the main document's list, so the header needs a
    // list of its own.
    XmlPart headerRels(p.part("word/_rels/" + oddHeader + ".rels"));
    std::string linkId = XmlPart(p.part("word/" + oddHeader)).first("//w:hyperlink/@r:id");
    EXPECT_EQ(headerRels.first("//rel:Relationship[@Id='" + linkId + "']/@Target"), "https://example.org/tides");
    EXPECT_EQ(shown("footerReference", "default"), "Odd foot");
    EXPECT_EQ(shown("headerReference", "even"), "Even head");
    EXPECT_EQ(shown("footerReference", "even"), ""); // an empty footer, not the odd pages'
    // Without this setting a client ignores the references for even pages and shows the default
    // ones throughout.
    EXPECT_EQ(XmlPart(p.part("word/settings.xml")).count("//w:evenAndOddHeaders"), 1u);
    XmlPart types(p.part("[Content_Types].xml"));
    // One part each for the first, the odd and the even pages.
    EXPECT_EQ(types.count("//ct:Override[contains(@PartName,'/word/header')]"), 3u);
}

} // namespace

namespace {

// The format asks the reader for paired notes and stored field values.
TEST(DocxWriter, AsksForTheNoteAndFieldRecords) {
    awconvert::StringSink out;
    HeldDocument lookups;
    awconvert::RenderOptions o;
    auto format = awconvert::makeDocxFormat(out, lookups.name, lookups, o);
    // The flags are compared as a whole, so asking for one more kind of record fails the test just
    // as leaving one out does.
    EXPECT_EQ(format->openFlags(), AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT);
}

} // namespace

namespace {

// Text keeps its blanks where a client would otherwise drop them: at
// either end of a run, two in a row, across the pieces of one run.
TEST(DocxWriter, RunsSayWhenTheirBlanksMatter) {
    struct Case {
        std::vector<std::string> pieces; // one run's text, piece by piece
        bool preserved;
    };
    const Case cases[] = {
        {{"plain words"}, false}, {{"plain", " words"}, false},  {{" leading"}, true},  {{"trailing "}, true},
        {{"two  blanks"}, true},  {{"split ", " across"}, true}, {{"ends", " "}, true}, {{"a\nline"}, true},
    };
    for (const Case &c : cases) {
        HeldDocument lookups;
        Package p = writeEvents(lookups, [&](FlowSink &flow) {
            Section s = letterSection();
            flow.beginSection(s);
            flow.sectionSettled(s);
            flow.beginParagraph(kPlain);
            for (const std::string &piece : c.pieces) {
                flow.text({}, piece);
            }
            flow.endParagraph();
            flow.endSection(s);
        });
        XmlPart d(p.part("word/document.xml"));
        std::string joined;
        for (const std::string &piece : c.pieces) {
            joined += piece;
        }
        EXPECT_EQ(d.values("//w:body/w:p/w:r/w:t"), (std::vector<std::string>{joined}));
        // The pieces share one run, so the attribute is there once or not at all.
        EXPECT_EQ(d.count("//w:t[@xml:space='preserve']"), c.preserved ? 1u : 0u) << joined;
    }
}

// A paragraph too long to keep goes out as it grows: its text element
// keeps its blanks then, whatever follows.
TEST(DocxWriter, AVeryLongParagraphComesOutWhole) {
    HeldDocument lookups;
    std::string chunk(1000, 'x');
    Package p = writeEvents(lookups, [&](FlowSink &flow) {
        Section s = letterSection();
        flow.beginSection(s);
        flow.sectionSettled(s);
        flow.beginParagraph(kPlain);
        // Sends 200 pieces of 1000 characters in one format, 200000 in all.
        for (int i = 0; i < 200; ++i) {
            flow.text({}, chunk);
        }
        flow.endParagraph();
        // A short paragraph behind the long one shows that the writer closes the long one properly
        // and starts afresh.
        paragraph(flow, {}, "after");
        flow.endSection(s);
    });
    XmlPart d(p.part("word/document.xml"));
    // The value of a paragraph is the text of its runs joined together, so the check holds however
    // many runs the long text was divided into.
    std::vector<std::string> paragraphs = d.values("//w:body/w:p");
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0], std::string(200 * 1000, 'x'));
    EXPECT_EQ(paragraphs[1], "after");
}

} // namespace
