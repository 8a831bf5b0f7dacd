// The OpenDocument package driven with the model's events, as the builder
// sends them (and as it will send paired footnotes and stored field
// values), read back part by part through libzip and libxml2.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "cli_test_support.h"
#include "held_document.h"
#include "odt_package.h"
#include "odt_package_reader.h"
#include "package_tools.h"

namespace {

using namespace clitest;
using namespace awconvert;
namespace fs = std::filesystem;

// A document's lookups and options, and its package written from events.
struct OdtRun {
    // The lookups and blocks stay open to the tests, which add borders, links and header blocks
    // after this constructor has run. The folder is where relative pictures and links are looked
    // up.
    explicit OdtRun(std::string folder = {}) {
        lookups.fontNames = {"Times New Roman", "Courier New"};
        options.date = {2026, 3, 5};
        options.version = "9.9";
        name = {"letter.aw", "letter\xe9", 100, std::move(folder)};
        package = std::make_unique<OdtPackage>(name, lookups, options, blocks);
    }

    OdtPackage &flow() { return *package; }

    void paragraph(const std::string &text, const ParaFormat &format = {}, const CharFormat &look = {}) {
        // The copy lives on the heap, so its address holds when the vector grows and when the
        // caller's format, often a temporary, is gone. The package may then go on using the
        // reference it was given at beginParagraph.
        held.push_back(std::make_unique<ParaFormat>(format));
        package->beginParagraph(*held.back());
        if (!text.empty()) {
            package->text(look, text);
        }
        package->endParagraph();
    }

    // A header or footer block rendered as the format renders it.
    void block(int32_t number, const std::string &text) {
        // The writer comes from the package but writes into a sink of its own, and it is closed
        // before that text is read and stored. The number is the key by which a HeaderFooterPair
        // names the block.
        StringSink out;
        std::unique_ptr<BlockWriter> writer = package->blockWriter(out);
        ParaFormat format;
        writer->beginParagraph(format);
        writer->text({}, text);
        writer->endParagraph();
        writer->close();
        blocks.store(number, RenderedBlock{true, out.text});
    }

    std::string archive() {
        StringSink out;
        package->write(out);
        return out.text;
    }

    HeldDocument lookups;
    RenderOptions options;
    DocumentName name;
    HeaderFooterCache blocks;
    // Declared after the lookups, options, name and blocks it is built with, so it is destroyed
    // before them.
    std::unique_ptr<OdtPackage> package;
    std::vector<std::unique_ptr<ParaFormat>> held; // formats stay until their paragraph ends
};

// A package's two main parts, parsed.
struct Parts {
    // Parsing must give a tree and leave no libxml2 message. Google Test's ASSERT macros cannot be
    // used in a constructor, so a test whose part did not parse goes on and gets empty answers.
    explicit Parts(const std::string &archive)
        : content(packagePart(archive, "content.xml")), styles(packagePart(archive, "styles.xml")) {
        EXPECT_TRUE(content.parsed() && content.errors().empty()) << ::testing::PrintToString(content.errors());
        EXPECT_TRUE(styles.parsed() && styles.errors().empty()) << ::testing::PrintToString(styles.errors());
    }
    OdfXml content;
    OdfXml styles;
};

// The XPath of a property of the automatic style of the paragraph whose
// text is given.
std::string paragraphProperty(const std::string &text, const std::string &property) {
    // The inner path finds the style name of the paragraph whose whole string value equals the
    // text; the outer one finds the style with that name. The text stands between apostrophes, so
    // it must not contain one. The property may be an attribute or a longer path such as
    // style:tab-stops/style:tab-stop[1]/@style:position.
    return "//office:automatic-styles/style:style[@style:name=//text:p[.='" + text +
           "']/@text:style-name]/style:paragraph-properties/" + property;
}

std::string textProperty(const std::string &text, const std::string &property) {
    return "//office:automatic-styles/style:style[@style:name=//text:span[.='" + text +
           "']/@text:style-name]/style:text-properties/" + property;
}

TEST(OdtPackage, PartsComeInTheirOrderAndTheManifestListsEveryOne) {
    OdtRun run;
    run.flow().beginSection({});
    run.paragraph("hello");
    run.flow().endSection({});
    std::string archive = run.archive();
    std::vector<PackageEntry> entries = packageEntries(archive);
    ASSERT_FALSE(entries.empty());
    // OpenDocument wants the mimetype entry first and uncompressed, so that the type can be read
    // at a fixed place near the start of the file without unpacking it.
    EXPECT_EQ(entries[0].name, "mimetype");
    EXPECT_TRUE(entries[0].stored);
    EXPECT_EQ(entries[0].bytes, "application/vnd.oasis.opendocument.text");

    OdfXml manifest(packagePart(archive, "META-INF/manifest.xml"));
    std::vector<std::string> listed = manifest.values("//manifest:file-entry/@manifest:full-path");
    // The expected list is built from the archive itself: "/" for the package as a whole, then the
    // entries in archive order. Comparing whole vectors catches a missing part, a duplicate and a
    // change of order alike.
    std::vector<std::string> present{"/"};
    for (const PackageEntry &entry : entries) {
        if (entry.name != "mimetype" && entry.name != "META-INF/manifest.xml") {
            present.push_back(entry.name);
        }
    }
    EXPECT_EQ(listed, present);
    EXPECT_EQ(manifest.first("//manifest:file-entry[@manifest:full-path='/']/@manifest:media-type"),
              "application/vnd.oasis.opendocument.text");

    OdfXml meta(packagePart(archive, "meta.xml"));
    EXPECT_EQ(meta.first("//meta:generator"), "awconvert 9.9");
    // Byte E9 of the title has become the two UTF-8 bytes C3 A9.
    EXPECT_EQ(meta.first("//dc:title"), "letter\xc3\xa9");
    Parts parts(archive);
    EXPECT_EQ(parts.content.first("/office:document-content/@office:version"), "1.3");
    EXPECT_EQ(parts.styles.first("/office:document-styles/@office:version"), "1.3");
    EXPECT_EQ(parts.content.values("//office:text/text:p"), (std::vector<std::string>{"hello"}));
}

TEST(OdtParagraphs, FormattingBecomesTheirStylesProperties) {
    struct Case {
        std::string text;
        ParaFormat format;
        std::string property, expected;
    };
    // Lengths go in as twentieths of a point and come out as points: 720 / 20 is 36pt, -360 / 20
    // is -18pt, and a tab at 4320 is 216pt.
    ParaFormat right, centred, justified, indents, hanging, spaced, oneAndAHalf, twice, tabs, decimal, boxed, shaded;
    right.alignment = Alignment::Right;
    centred.alignment = Alignment::Centred;
    justified.alignment = Alignment::Justified;
    indents.leftIndent = 720;
    indents.rightIndent = 1440;
    hanging.firstIndent = -360;
    spaced.spaceBefore = 240;
    spaced.spaceAfter = 120;
    oneAndAHalf.lineClass = 1;
    twice.lineClass = 2;
    tabs.tabs = {{TabKind::Left, 1440}, {TabKind::Right, 4320}, {TabKind::Centred, 5760}};
    decimal.tabs = {{TabKind::Decimal, 2880}};
    // Border and shading are keys into the run's lookups, filled in below, not values of their
    // own.
    boxed.border = 2000;
    shaded.shading = 1000;
    const Case cases[] = {
        {"right", right, "@fo:text-align", "end"},
        {"centred", centred, "@fo:text-align", "center"},
        {"justified", justified, "@fo:text-align", "justify"},
        {"indents", indents, "@fo:margin-left", "36pt"},
        {"indents", indents, "@fo:margin-right", "72pt"},
        {"hanging", hanging, "@fo:text-indent", "-18pt"},
        {"spaced", spaced, "@fo:margin-top", "12pt"},
        {"spaced", spaced, "@fo:margin-bottom", "6pt"},
        {"one and a half", oneAndAHalf, "@fo:line-height", "150%"},
        {"double", twice, "@fo:line-height", "200%"},
        {"tabs", tabs, "style:tab-stops/style:tab-stop[1]/@style:position", "72pt"},
        {"tabs", tabs, "style:tab-stops/style:tab-stop[2]/@style:type", "right"},
        {"tabs", tabs, "style:tab-stops/style:tab-stop[2]/@style:position", "216pt"},
        {"tabs", tabs, "style:tab-stops/style:tab-stop[3]/@style:type", "center"},
        {"decimal", decimal, "style:tab-stops/style:tab-stop/@style:type", "char"},
        {"decimal", decimal, "style:tab-stops/style:tab-stop/@style:char", "."},
        {"boxed", boxed, "@fo:border-left", "1.5pt solid #ff0000"},
        {"boxed", boxed, "@fo:border-bottom", "2.25pt double #000080"},
        {"boxed", boxed, "@fo:padding", "2pt"},
        {"shaded", shaded, "@fo:background-color", "#808080"},
    };
    OdtRun run;
    // The braces zero the sides not set here, top and right, and a zero side gives no border
    // attribute; the last check of this test looks for that.
    BorderDescription border{};
    // Colours hold red in the low byte, so 0x0000ff is written #ff0000 and 0x800000 is written
    // #000080. The second number picks the line: 3 gives 1.5pt solid, 8 gives 2.25pt double.
    border.left = {0x0000ff, 3};
    border.bottom = {0x800000, 8};
    run.lookups.borders[2000] = border;
    // Half of the first colour over the second: 50 percent black on white is 127.5 per channel,
    // written as 80 hexadecimal, 128.
    run.lookups.shadings[1000] = ShadingDescription{0, 50, 0x000000, 0xffffff};
    // A text with several cases is written once per case; its paragraphs are formatted alike, so
    // they lead to the same style.
    for (const Case &c : cases) {
        run.paragraph(c.text, c.format);
    }
    Parts parts(run.archive());
    for (const Case &c : cases) {
        EXPECT_EQ(parts.content.first(paragraphProperty(c.text, c.property)), c.expected)
            << c.text << " " << c.property;
    }
    // What a paragraph does not set, its style does not say.
    EXPECT_EQ(parts.content.count(paragraphProperty("right", "@fo:margin-left")), 0u);
    EXPECT_EQ(parts.content.count(paragraphProperty("boxed", "@fo:border-top")), 0u);
}

// Styles are shared by content: the two right-aligned paragraphs use one style and the centred one
// another, which makes two paragraph styles for three paragraphs. The two bold runs share the
// single text style, and the plain run of the third paragraph adds none.
TEST(OdtParagraphs, IdenticalFormattingSharesOneStyle) {
    OdtRun run;
    ParaFormat right, centred;
    right.alignment = Alignment::Right;
    centred.alignment = Alignment::Centred;
    CharFormat bold;
    bold.bold = true;
    run.paragraph("a", right, bold);
    run.paragraph("b", right, bold);
    run.paragraph("c", centred);
    Parts parts(run.archive());
    std::string a = parts.content.first("//text:p[.='a']/@text:style-name");
    EXPECT_EQ(a, parts.content.first("//text:p[.='b']/@text:style-name"));
    EXPECT_NE(a, parts.content.first("//text:p[.='c']/@text:style-name"));
    EXPECT_EQ(parts.content.first("//text:p[.='a']/text:span/@text:style-name"),
              parts.content.first("//text:p[.='b']/text:span/@text:style-name"));
    EXPECT_EQ(parts.content.count("//office:automatic-styles/style:style[@style:family='paragraph']"), 2u);
    EXPECT_EQ(parts.content.count("//office:automatic-styles/style:style[@style:family='text']"), 1u);
}

TEST(OdtParagraphs, ATabWithALeaderDrawsItToItsStop) {
    OdtRun run;
    ParaFormat format;
    // The leader belongs to the tab in the events but to the stop in OpenDocument, so the
    // paragraph's style depends on tabs that arrive after beginParagraph.
    format.tabs = {{TabKind::Left, 1440}, {TabKind::Right, 8640}};
    run.flow().beginParagraph(format);
    run.flow().text({}, "Soup");
    run.flow().tab({}, TabPiece{false, 0});
    run.flow().text({}, "bowl");
    // The piece says whether there is a leader and which stop it goes to, counted from 0; XPath
    // counts from 1, so stop 1 here is tab-stop[2] below.
    run.flow().tab({}, TabPiece{true, 1});
    run.flow().text({}, "6.50");
    run.flow().endParagraph();
    Parts parts(run.archive());
    EXPECT_EQ(parts.content.count("//text:p/text:tab"), 2u);
    std::string stops = "//office:automatic-styles/style:style/style:paragraph-properties/style:tab-stops/";
    EXPECT_EQ(parts.content.count(stops + "style:tab-stop[1]/@style:leader-style"), 0u);
    EXPECT_EQ(parts.content.first(stops + "style:tab-stop[2]/@style:leader-style"), "dotted");
    EXPECT_EQ(parts.content.first(stops + "style:tab-stop[2]/@style:leader-text"), ".");
}

TEST(OdtText, RunsKeepTheirLook) {
    struct Case {
        std::string text;
        CharFormat look;
        std::string property, expected;
    };
    CharFormat bold, italic, underline, strike, raised, lowered, coloured, face;
    bold.bold = true;
    italic.italic = true;
    underline.underline = true;
    strike.strike = true;
    raised.position = Position::Raised;
    lowered.position = Position::Lowered;
    coloured.colour = 0x0080ff;
    face.font = 1;
    face.size = 14;
    const Case cases[] = {
        {"bold", bold, "@fo:font-weight", "bold"},
        {"italic", italic, "@fo:font-style", "italic"},
        {"underline", underline, "@style:text-underline-style", "solid"},
        {"strike", strike, "@style:text-line-through-style", "solid"},
        {"raised", raised, "@style:text-position", "super 58%"},
        {"lowered", lowered, "@style:text-position", "sub 58%"},
        {"coloured", coloured, "@fo:color", "#ff8000"},
        {"face", face, "@style:font-name", "Courier New"},
        {"face", face, "@fo:font-size", "14pt"},
    };
    OdtRun run;
    ParaFormat format;
    run.flow().beginParagraph(format);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Neighbouring cases with the same text describe one run: "face" has a case for its font
        // and one for its size but is written once. The test for i == 0 keeps cases[i - 1] inside
        // the array.
        if (i == 0 || cases[i].text != cases[i - 1].text) {
            run.flow().text(cases[i].look, cases[i].text);
        }
    }
    run.flow().endParagraph();
    Parts parts(run.archive());
    for (const Case &c : cases) {
        EXPECT_EQ(parts.content.first(textProperty(c.text, c.property)), c.expected) << c.text;
    }
    EXPECT_EQ(parts.content.count(textProperty("bold", "@fo:font-style")), 0u);
    // The lookups hold two fonts, but just the one that a run sets is declared. Both parts carry
    // the declaration, since style:font-name refers to a font face in its own part.
    EXPECT_EQ(parts.content.values("//office:font-face-decls/style:font-face/@style:name"),
              (std::vector<std::string>{"Courier New"}));
    EXPECT_EQ(parts.styles.values("//office:font-face-decls/style:font-face/@style:name"),
              (std::vector<std::string>{"Courier New"}));
}

// A reader of the markup folds white space: the document's own runs of
// spaces, its tabs and line ends must survive that.
TEST(OdtText, SpacesTabsAndMarkupCharactersComeBackAsWritten) {
    OdtRun run;
    run.paragraph("  two  spaces\tthen <&> caf\xe9\nnext");
    std::string content = packagePart(run.archive(), "content.xml");
    // Compared as raw markup, since a query for the paragraph's text would not show which elements
    // stand for the white space. The two leading spaces become one text:s with a count of 2;
    // between words the first space stays a character and the second becomes a text:s. The tab and
    // the line end turn into elements, and E9 into C3 A9.
    EXPECT_NE(content.find("<text:p text:style-name=\"P1\"><text:s text:c=\"2\"/>two <text:s/>spaces<text:tab/>then "
                           "&lt;&amp;&gt; caf\xc3\xa9<text:line-break/>next</text:p>"),
              std::string::npos)
        << content;
}

// Note texts arrive after the body; each is put back at its mark, in a
// paragraph or a table cell, however far the body has spilled to disk.
TEST(OdtNotes, EachNoteStandsAtItsMark) {
    for (size_t filler : {size_t{0}, size_t{300000}}) {
        SCOPED_TRACE(filler);
        OdtRun run;
        run.flow().beginSection({});
        if (filler != 0) {
            run.paragraph(std::string(filler, 'x'));
        }
        ParaFormat format;
        run.flow().beginParagraph(format);
        run.flow().text({}, "Body");
        // What is written between beginNoteMark and endNoteMark becomes the note's citation, not
        // text of the paragraph. The number ties the mark to a later beginNote.
        run.flow().beginNoteMark(1);
        run.flow().text({}, "1");
        run.flow().endNoteMark();
        run.flow().text({}, " after");
        run.flow().endParagraph();
        run.flow().beginRow(RowStart{{1440}, {}});
        run.flow().beginCell(CellStart{});
        run.flow().beginParagraph(format);
        run.flow().text({}, "Cell");
        run.flow().beginNoteMark(2);
        run.flow().text({}, "*");
        run.flow().endNoteMark();
        run.flow().endParagraph();
        run.flow().endCell();
        run.flow().endRow();
        run.flow().endTable();
        run.flow().beginParagraph(format);
        run.flow().text({}, "Lost");
        run.flow().beginNoteMark(3);
        run.flow().text({}, "3");
        run.flow().endNoteMark();
        run.flow().endParagraph();
        run.flow().endSection({});
        run.flow().beginFootnotes();
        // The notes come in the reverse order of their marks, so they have to be placed by number,
        // not by arrival.
        run.flow().beginNote(2);
        run.paragraph("second note");
        run.flow().endNote();
        run.flow().beginNote(1);
        run.paragraph("first note");
        run.paragraph("more");
        run.flow().endNote();
        Parts parts(run.archive());
        const OdfXml &c = parts.content;
        EXPECT_EQ(c.count("//text:note[@text:note-class='footnote']"), 3u);
        // The string value of a paragraph takes in its notes, so the paragraph is found by how it
        // starts and not by its whole text.
        EXPECT_EQ(c.first("//text:p[starts-with(.,'Body')]/text:note/text:note-citation"), "1");
        EXPECT_EQ(c.values("//text:p[starts-with(.,'Body')]/text:note/text:note-body/text:p"),
                  (std::vector<std::string>{"first note", "more"}));
        // These are the direct text nodes of the paragraph: the note stands between them and its
        // mark is in neither.
        EXPECT_EQ(c.values("//text:p[starts-with(.,'Body')]/text()"), (std::vector<std::string>{"Body", " after"}));
        EXPECT_EQ(c.first("//table:table-cell/text:p/text:note/text:note-citation"), "*");
        EXPECT_EQ(c.values("//table:table-cell/text:p/text:note/text:note-body/text:p"),
                  (std::vector<std::string>{"second note"}));
        // A note whose text never came is still a note, an empty one.
        EXPECT_EQ(c.values("//text:p[starts-with(.,'Lost')]/text:note/text:note-body/text:p"),
                  (std::vector<std::string>{""}));
        // No rule sets off notes that stand at their marks.
        EXPECT_EQ(c.count("//office:text/text:p[.='']"), 0u);
        if (filler != 0) {
            EXPECT_EQ(c.first("//office:text/text:p[1]").size(), filler);
        }
    }
}

TEST(OdtNotes, NotesThatAreNotPairedFollowTheBody) {
    OdtRun run;
    run.flow().beginSection({});
    run.paragraph("Body1");
    run.flow().endSection({});
    run.flow().beginFootnotes();
    // No beginNote precedes this paragraph, so it belongs to no mark and stays behind the body. An
    // empty paragraph with a bottom border stands between as the rule, which is why the list below
    // has "" in the middle.
    run.paragraph("1 The note.");
    Parts parts(run.archive());
    EXPECT_EQ(parts.content.values("//office:text/text:p"), (std::vector<std::string>{"Body1", "", "1 The note."}));
    EXPECT_EQ(parts.content.first(paragraphProperty("", "@fo:border-bottom")), "0.5pt solid #000000");
}

TEST(OdtSections, EachLayoutIsAMasterPageThatItsFirstBlockNames) {
    OdtRun run;
    // The numbers are the keys the pairs below refer to: in HeaderFooterPair{2, 3} block 2 is the
    // header and block 3 the footer. The blocks are stored before sectionSettled is sent for the
    // section that uses them.
    run.block(0, "odd head");
    run.block(1, "even head");
    run.block(2, "first head");
    run.block(3, "foot");
    Section letter;
    // Page sizes are in 1440ths of an inch: 12240 is 8.5in, 15840 is 11in and a margin of 1080 is
    // 0.75in.
    letter.page = {12240, 15840, 1440, 1080, 1440, 1080};
    letter.first = HeaderFooterPair{2, 3};
    letter.odd = HeaderFooterPair{0, 3};
    letter.even = HeaderFooterPair{1, 3};
    Section wide;
    wide.page = {15840, 12240, 720, 720, 720, 720};

    run.flow().beginSection(letter);
    run.flow().sectionSettled(letter);
    run.paragraph("one");
    run.flow().endSection(letter);
    // Settled in the middle of its first paragraph.
    run.flow().beginSection(letter);
    ParaFormat format;
    run.flow().beginParagraph(format);
    run.flow().text({}, "two");
    run.flow().sectionSettled(letter);
    run.flow().endParagraph();
    run.paragraph("two more");
    run.flow().endSection(letter);
    // Settled only once its first table has ended; set in columns.
    run.flow().beginSection(wide);
    // Columns that start before the section's first block become part of its page layout; the gap
    // of 720 is 0.5in.
    run.flow().columnsStart(ColumnsStart{2, 720});
    run.flow().beginRow(RowStart{{1440}, {}});
    run.flow().beginCell(CellStart{});
    run.paragraph("three");
    run.flow().endCell();
    run.flow().endRow();
    run.flow().endTable();
    run.flow().sectionSettled(wide);
    run.flow().columnBreak();
    run.paragraph("next column");
    run.flow().columnsEnd();
    run.flow().endSection(wide);
    Parts parts(run.archive());
    const OdfXml &c = parts.content;
    const OdfXml &s = parts.styles;

    // A style name is unique only within its family, so both are tested: a table style and a
    // paragraph style may have the same name.
    auto masterOf = [&](const std::string &family, const std::string &styleName) {
        return c.first("//office:automatic-styles/style:style[@style:family='" + family + "' and @style:name='" +
                       styleName + "']/@style:master-page-name");
    };
    std::string first = masterOf("paragraph", c.first("//text:p[.='one']/@text:style-name"));
    std::string second = masterOf("paragraph", c.first("//text:p[.='two']/@text:style-name"));
    std::string third = masterOf("table", c.first("//table:table/@table:style-name"));
    ASSERT_FALSE(first.empty());
    // Two sections with the same page and the same blocks share one master page.
    EXPECT_EQ(first, second);
    ASSERT_FALSE(third.empty());
    EXPECT_NE(first, third);
    // A master page name on a style starts a new page, so it may stand on the first block of a
    // section and not on the paragraphs after it.
    EXPECT_EQ(masterOf("paragraph", c.first("//text:p[.='two more']/@text:style-name")), "");

    std::string master = "//style:master-page[@style:name='" + first + "']";
    EXPECT_EQ(s.values(master + "/style:header/text:p"), (std::vector<std::string>{"odd head"}));
    EXPECT_EQ(s.values(master + "/style:header-left/text:p"), (std::vector<std::string>{"even head"}));
    EXPECT_EQ(s.values(master + "/style:header-first/text:p"), (std::vector<std::string>{"first head"}));
    EXPECT_EQ(s.values(master + "/style:footer/text:p"), (std::vector<std::string>{"foot"}));
    EXPECT_EQ(s.count("//style:master-page[@style:name='" + third + "']/style:header"), 0u);
    auto layout = [&](const std::string &masterName, const std::string &property) {
        return s.first("//style:page-layout[@style:name=//style:master-page[@style:name='" + masterName +
                       "']/@style:page-layout-name]/style:page-layout-properties/" + property);
    };
    EXPECT_EQ(layout(first, "@fo:page-width"), "8.5000in");
    EXPECT_EQ(layout(first, "@fo:margin-top"), "0.7500in");
    EXPECT_EQ(layout(third, "@fo:page-width"), "11.0000in");
    EXPECT_EQ(layout(third, "@style:print-orientation"), "landscape");
    EXPECT_EQ(layout(first, "style:columns/@fo:column-count"), "");
    EXPECT_EQ(layout(third, "style:columns/@fo:column-count"), "2");
    EXPECT_EQ(layout(third, "style:columns/@fo:column-gap"), "0.5000in");
    // Columns that cover the section need no text:section, unlike those in the OdtBreaks test,
    // which begin after a paragraph.
    EXPECT_EQ(c.count("//text:section"), 0u);
    EXPECT_EQ(c.first(paragraphProperty("next column", "@fo:break-before")), "column");
    // A header's styles are the styles part's own.
    EXPECT_EQ(s.count("//office:automatic-styles/style:style[@style:name=//style:header/text:p/@text:style-name]"), 1u);
    EXPECT_EQ(c.count("//office:automatic-styles/style:style[@style:name=//text:p[.='odd head']/@text:style-name]"),
              0u);
}

// A section whose pairs never settle (the document ends, or the next
// section begins, first) still defines the style its first block names.
TEST(OdtSections, ASectionThatNeverSettlesStillNamesItsMasterPage) {
    OdtRun run;
    Section section;
    section.page = {12240, 15840, 1440, 1440, 1440, 1440};
    run.flow().beginSection(section);
    run.paragraph("unsettled");
    // No sectionSettled has been sent, so the master page has to be defined from what beginSection
    // and endSection gave.
    run.flow().endSection(section);
    run.flow().beginSection(section);
    run.paragraph("last");
    Parts parts(run.archive());
    for (const char *text : {"unsettled", "last"}) {
        std::string style = parts.content.first("//text:p[.='" + std::string(text) + "']/@text:style-name");
        std::string master = parts.content.first("//office:automatic-styles/style:style[@style:name='" + style +
                                                 "']/@style:master-page-name");
        EXPECT_FALSE(master.empty()) << text;
        // Exactly one definition: none would leave the paragraph naming a page style that does not
        // exist, and two would clash.
        EXPECT_EQ(parts.styles.count("//style:master-page[@style:name='" + master + "']"), 1u) << text;
    }
}

TEST(OdtBreaks, PageAndColumnBreaksGoOnTheNextBlock) {
    OdtRun run;
    run.paragraph("before");
    // A break is an event of its own here, but in OpenDocument it is a property of the block that
    // follows, so it has to be kept until that block's style is made.
    run.flow().pageBreak();
    run.paragraph("new page");
    // These columns start after a paragraph of the same page, so they become a text:section; a
    // page layout would cover the text before them as well.
    run.flow().columnsStart(ColumnsStart{2, 360});
    run.paragraph("left column");
    run.flow().columnBreak();
    run.paragraph("right column");
    run.flow().columnsEnd();
    run.paragraph("after");
    run.flow().pageBreak();
    // The block after this break is a table, and its table style takes the break. The paragraph in
    // the cell must not repeat it, so it is among the plain ones below.
    run.flow().beginRow(RowStart{{1440}, {}});
    run.flow().beginCell(CellStart{});
    run.paragraph("in a table");
    run.flow().endCell();
    run.flow().endRow();
    run.flow().endTable();
    Parts parts(run.archive());
    const OdfXml &c = parts.content;
    EXPECT_EQ(c.first(paragraphProperty("new page", "@fo:break-before")), "page");
    EXPECT_EQ(c.first(paragraphProperty("right column", "@fo:break-before")), "column");
    for (const char *plain : {"before", "left column", "after", "in a table"}) {
        EXPECT_EQ(c.count(paragraphProperty(plain, "@fo:break-before")), 0u) << plain;
    }
    EXPECT_EQ(c.first("//style:style[@style:name=//table:table/@table:style-name]/style:table-properties/"
                      "@fo:break-before"),
              "page");
    EXPECT_EQ(c.values("//text:section/text:p"), (std::vector<std::string>{"left column", "right column"}));
    std::string columns = "//style:style[@style:name=//text:section/@text:style-name]/style:section-properties/"
                          "style:columns/";
    EXPECT_EQ(c.first(columns + "@fo:column-count"), "2");
    EXPECT_EQ(c.first(columns + "@fo:column-gap"), "0.2500in");
}

TEST(OdtTables, ColumnsFromTheWidestRowAndCellsWithTheirLook) {
    OdtRun run;
    BorderDescription border{};
    border.top = {0x000000, 2};
    run.lookups.borders[2000] = border;
    // At 100 percent the first colour covers the second entirely, and 0x00ffff with red in the low
    // byte is #ffff00.
    run.lookups.shadings[1000] = ShadingDescription{0, 100, 0x00ffff, 0xffffff};
    ParaFormat format;
    // The second list holds the row's cell margins in twentieths of a point: 100, 20 and 40 show
    // up as 5pt on the left, 1pt at the top and 2pt at the bottom.
    run.flow().beginRow(RowStart{{1440, 2880}, {100, 20, 100, 40}});
    // The cell gives its column, its border key and its shading key; -1 stands for no border and 0
    // for no shading, as the empty answers for B1 and A1 show.
    run.flow().beginCell(CellStart{0, 2000, 0});
    run.paragraph("A1");
    run.flow().endCell();
    run.flow().beginCell(CellStart{1, -1, 1000});
    run.paragraph("B1");
    run.flow().endCell();
    run.flow().endRow();
    // This row has a third column, so the table's columns come from here, although the first row
    // has already been sent. The widths add up to 1440 + 2880 + 720 = 5040, or 3.5in.
    run.flow().beginRow(RowStart{{1440, 2880, 720}, {}});
    for (size_t i = 0; i < 3; ++i) {
        run.flow().beginCell(CellStart{i, -1, 0});
        run.paragraph("row 2");
        run.flow().endCell();
    }
    run.flow().endRow();
    run.flow().endTable();
    run.paragraph("between");
    run.flow().beginRow(RowStart{{1440}, {}});
    run.flow().beginCell(CellStart{});
    run.flow().endCell();
    run.flow().endRow();
    run.flow().endTable();
    Parts parts(run.archive());
    const OdfXml &c = parts.content;
    EXPECT_EQ(c.values("//table:table[1]/table:table-row[1]/table:table-cell/text:p"),
              (std::vector<std::string>{"A1", "B1"}));
    EXPECT_EQ(c.values("//style:style[@style:name=//table:table[1]/table:table-column/@table:style-name]/"
                       "style:table-column-properties/@style:column-width"),
              (std::vector<std::string>{"1.0000in", "2.0000in", "0.5000in"}));
    EXPECT_EQ(c.count("//table:table[1]/table:table-column"), 3u);
    EXPECT_EQ(c.first("//style:style[@style:name=//table:table[1]/@table:style-name]/style:table-properties/"
                      "@style:width"),
              "3.5000in");
    auto cell = [&](const std::string &text, const std::string &property) {
        return c.first("//style:style[@style:name=//table:table-cell[.='" + text +
                       "']/@table:style-name]/style:table-cell-properties/@" + property);
    };
    EXPECT_EQ(cell("A1", "fo:padding-left"), "5pt");
    EXPECT_EQ(cell("A1", "fo:padding-top"), "1pt");
    EXPECT_EQ(cell("A1", "fo:padding-bottom"), "2pt");
    EXPECT_EQ(cell("A1", "fo:border-top"), "0.5pt solid #000000");
    EXPECT_EQ(cell("A1", "fo:background-color"), "");
    EXPECT_EQ(cell("B1", "fo:background-color"), "#ffff00");
    EXPECT_EQ(cell("B1", "fo:border-top"), "");
    std::vector<std::string> names = c.values("//table:table/@table:name");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    // The paragraphs in cells are not direct children of office:text, so this also shows that no
    // filler paragraph was put around the tables.
    EXPECT_EQ(c.values("//office:text/text:p"), (std::vector<std::string>{"between"}));
}

// What a date style shows for a date, read the way a word processor reads
// the style's parts.
std::string showDate(const OdfXml &xml, const std::string &styleName, const CivilDate &date) {
    static constexpr const char *months[] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
    static constexpr const char *days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    // The children of the style, in order, are the pieces of the date. The loop below takes them
    // by position, with the path in parentheses so that the index counts over the whole result,
    // and stops at the first empty position.
    std::string style = "//number:date-style[@style:name='" + styleName + "']/*";
    std::string out;
    auto two = [](unsigned v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    for (size_t i = 1;; ++i) {
        std::string at = "(" + style + ")[" + std::to_string(i) + "]";
        if (xml.count(at) == 0) {
            break;
        }
        // XPath's self axis tells which element stands at this position. One that is not known
        // here ends up as "?" in the output, so the comparison with formatDate fails instead of
        // passing over it.
        std::string name = xml.count(at + "/self::number:day") != 0           ? "day"
                           : xml.count(at + "/self::number:month") != 0       ? "month"
                           : xml.count(at + "/self::number:year") != 0        ? "year"
                           : xml.count(at + "/self::number:day-of-week") != 0 ? "weekday"
                           : xml.count(at + "/self::number:text") != 0        ? "text"
                                                                              : "other";
        bool isLong = xml.first(at + "/@number:style") == "long";
        bool textual = xml.first(at + "/@number:textual") == "true";
        if (name == "day") {
            out += isLong ? two(date.day) : std::to_string(date.day);
        } else if (name == "month") {
            // For March, a textual month is March in the long style and Mar otherwise; a numeric
            // one is 03 or 3.
            std::string month = months[date.month - 1];
            out += textual ? (isLong ? month : month.substr(0, 3))
                           : (isLong ? two(date.month) : std::to_string(date.month));
        } else if (name == "year") {
            // The long year is 2026; the short one is 2026 % 100 = 26, padded so that 2005 gives
            // 05.
            out += isLong ? std::to_string(date.year) : two(static_cast<unsigned>(date.year % 100));
        } else if (name == "weekday") {
            std::chrono::sys_days d{std::chrono::year{date.year} / std::chrono::month{date.month} /
                                    std::chrono::day{date.day}};
            // c_encoding counts from Sunday as 0, which is the order of the days table: 2026-03-05
            // is a Thursday, index 4.
            out += days[std::chrono::weekday{d}.c_encoding()];
        } else if (name == "text") {
            out += xml.first(at);
        } else {
            out += "?";
        }
    }
    return out;
}

TEST(OdtFields, DatesShowTheDocumentsFormAndPageNumbersAreLive) {
    OdtRun run;
    ParaFormat format;
    const std::vector<uint8_t> codes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42};
    for (uint8_t code : codes) {
        run.flow().beginParagraph(format);
        run.flow().text({}, "date " + std::to_string(code) + ": ");
        // The empty last member means that no text is stored with the field, so the date shown is
        // worked out from options.date.
        run.flow().field({}, FieldPiece{static_cast<uint8_t>(FieldKind::Date), code, {}});
        run.flow().endParagraph();
    }
    run.flow().beginParagraph(format);
    run.flow().field({}, FieldPiece{static_cast<uint8_t>(FieldKind::Date), 8, "Tuesday, March 3, 1998"});
    run.flow().text({}, " page ");
    run.flow().field({}, FieldPiece{static_cast<uint8_t>(FieldKind::PageNumber), 0, {}});
    run.flow().text({}, " of ");
    run.flow().field({}, FieldPiece{static_cast<uint8_t>(FieldKind::PageNumber), 0, "7"});
    run.flow().endParagraph();
    Parts parts(run.archive());
    const OdfXml &c = parts.content;
    // Dates that show another day than the document's: the data style
    // must give the same form for any day.
    const CivilDate days[] = {{2026, 3, 5}, {1998, 11, 24}};
    for (uint8_t code : codes) {
        std::string paragraph = "//text:p[starts-with(.,'date " + std::to_string(code) + ": ')]";
        std::string styleName = c.first(paragraph + "/text:date/@style:data-style-name");
        ASSERT_FALSE(styleName.empty()) << int{code};
        EXPECT_EQ(c.first(paragraph + "/text:date"), formatDate(run.options.date, code)) << int{code};
        EXPECT_EQ(c.first(paragraph + "/text:date/@text:date-value"), "2026-03-05");
        // The first date has a one-digit day and month, which shows padding; the second has two
        // digits in both and another weekday, year and month name.
        for (const CivilDate &day : days) {
            EXPECT_EQ(showDate(c, styleName, day), formatDate(day, code)) << int{code};
        }
    }
    EXPECT_EQ(c.first("//text:p[contains(.,'page')]/text:date"), "Tuesday, March 3, 1998");
    // Without a stored text the page number shows "#" until a word processor counts the pages; the
    // stored "7" is kept as it is.
    EXPECT_EQ(c.values("//text:page-number"), (std::vector<std::string>{"#", "7"}));
    EXPECT_EQ(c.values("//text:page-number/@text:select-page"), (std::vector<std::string>{"current", "current"}));
}

TEST(OdtLinks, TargetsBecomeWhereTheLinkLeads) {
    struct Case {
        std::string jump, file, expected;
    };
    const Case cases[] = {
        {"https://example.org/tides", "", "https://example.org/tides"},
        {"www.example.org", "", "http://www.example.org"},
        {"", "minutes.aw", "file:///docs/letters/minutes.aw"},
        {"tides", "sub\\harbour log.aw", "file:///docs/letters/sub/harbour%20log.aw#tides"},
        {"#top", "", "#top"},
        {"", "C:\\Reports\\1998.aw", "file:///C:/Reports/1998.aw"},
        {"", "/srv/archive/a.aw", "file:///srv/archive/a.aw"},
    };
    for (const Case &c : cases) {
        LinkTargets link;
        link.jump = c.jump;
        link.file = c.file;
        EXPECT_EQ(odtHref(link, Encoding::Windows1252, "/docs/letters"), c.expected) << c.jump << " " << c.file;
    }

    OdtRun run("/docs/letters");
    LinkTargets link;
    // CharFormat::link refers to this number, not to a position in the list.
    link.number = 1;
    link.jump = "https://example.org/a?b=1&c=2";
    run.lookups.links.push_back(link);
    ParaFormat format;
    CharFormat linked, linkedBold;
    linked.link = 1;
    linkedBold.link = 1;
    linkedBold.bold = true;
    run.flow().beginParagraph(format);
    run.flow().text({}, "see ");
    run.flow().text(linked, "the ");
    // The look changes inside the link, which starts a new run but not a new link: one text:a
    // holds both and reads "the tides".
    run.flow().text(linkedBold, "tides");
    run.flow().text({}, ".");
    run.flow().endParagraph();
    Parts parts(run.archive());
    EXPECT_EQ(parts.content.values("//text:a"), (std::vector<std::string>{"the tides"}));
    EXPECT_EQ(parts.content.first("//text:a/@xlink:href"), "https://example.org/a?b=1&c=2");
}

// The pictures of a document beside it: embedded when the file is an
// image, a frame naming them otherwise.
TEST(OdtPictures, ImageFilesAreEmbeddedAndTheOthersAreFramesNamingThem) {
    fs::path dir = workDirectory();
    // These are the eight bytes of the PNG signature. An image is told by how its data begins, so
    // nothing after them has to be decodable.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a png";
    const std::string jpeg = "\xFF\xD8\xFF\xE0 jpeg";
    const std::string gif = "GIF89a and so on";
    writeFile(dir / "boats.png", png);
    writeFile(dir / "photo.JPG", jpeg);
    fs::create_directories(dir / "pics");
    writeFile(dir / "pics" / "quay.gif", gif);
    // The name says PNG and the contents do not, so this one ends as a frame.
    writeFile(dir / "notes.png", "not an image at all");
    fs::create_directories(dir / "remote");
    // This file makes the //remote cases strict: if the leading slashes were dropped, the name
    // would lead to a real image in the folder.
    writeFile(dir / "remote" / "x.png", png);

    struct Case {
        std::string name;
        std::string part;      // empty: a frame naming it
        std::string mediaType; // of the part
        std::string bytes;     // of the part
    };
    // Parts are numbered in the order of first use. The fourth case names the first file by its
    // full path and gets the same part, so three parts serve four cases.
    const Case cases[] = {
        {"boats.png", "Pictures/1.png", "image/png", png},
        {"photo.JPG", "Pictures/2.jpg", "image/jpeg", jpeg},
        {"pics\\quay.gif", "Pictures/3.gif", "image/gif", gif},
        {(dir / "boats.png").string(), "Pictures/1.png", "image/png", png},
        {"notes.png", "", "", ""},
        {"missing.gif", "", "", ""},
        {"//remote/x.png", "", "", ""},
        {"\\\\remote\\x.png", "", "", ""},
        {"D:\\boats.png", "", "", ""},
    };
    OdtRun run(dir.string());
    ParaFormat format;
    for (const Case &c : cases) {
        run.flow().beginParagraph(format);
        run.flow().text({}, c.name + ": ");
        // The last member false means a picture file, with its size in thousandths of an inch:
        // 2000 by 1500 is 2in by 1.5in. For the embedded graphics below it is true and the size is
        // in 1440ths: 1440 by 720 is 1in by 0.5in.
        run.flow().picture({}, PicturePiece{c.name, 2000, 1500, false});
        run.flow().endParagraph();
    }
    run.lookups.graphicLinks["7"] = "graphics/letter-graphic-7.wmf";
    run.flow().beginParagraph(format);
    run.flow().text({}, "embedded: ");
    run.flow().picture({}, PicturePiece{"7", 1440, 720, true});
    // Graphic 8 has no entry in graphicLinks, so there is nothing for a link to lead to; its size
    // is zero as well.
    run.flow().picture({}, PicturePiece{"8", 0, 0, true});
    run.flow().endParagraph();
    std::string archive = run.archive();
    Parts parts(archive);
    const OdfXml &c = parts.content;
    OdfXml manifest(packagePart(archive, "META-INF/manifest.xml"));
    for (const Case &k : cases) {
        std::string frame = "//text:p[starts-with(.,'" + k.name + ": ')]/draw:frame";
        EXPECT_EQ(c.first(frame + "/@svg:width"), "2.0000in") << k.name;
        EXPECT_EQ(c.first(frame + "/@svg:height"), "1.5000in") << k.name;
        EXPECT_EQ(c.first(frame + "/@text:anchor-type"), "as-char") << k.name;
        if (k.part.empty()) {
            EXPECT_EQ(c.count(frame + "/draw:image"), 0u) << k.name;
            EXPECT_EQ(c.first(frame + "/draw:text-box/text:p"), "picture " + k.name) << k.name;
            continue;
        }
        EXPECT_EQ(c.first(frame + "/draw:image/@xlink:href"), k.part) << k.name;
        EXPECT_EQ(manifest.first("//manifest:file-entry[@manifest:full-path='" + k.part + "']/@manifest:media-type"),
                  k.mediaType);
        EXPECT_EQ(packagePart(archive, k.part), k.bytes) << k.name;
    }
    EXPECT_EQ(manifest.count("//manifest:file-entry[starts-with(@manifest:full-path,'Pictures/')]"), 3u);
    std::string embedded = "//text:p[starts-with(.,'embedded: ')]/draw:frame";
    EXPECT_EQ(c.first(embedded + "[1]/@svg:width"), "1.0000in");
    EXPECT_EQ(c.first(embedded + "[1]/@svg:height"), "0.5000in");
    // The link is read as if the package were a folder, so ../ leads out of it to the directory
    // that holds the document's file.
    EXPECT_EQ(c.first(embedded + "[1]/draw:text-box/text:p/text:a/@xlink:href"), "../graphics/letter-graphic-7.wmf");
    EXPECT_EQ(c.first(embedded + "[1]/draw:text-box/text:p/text:a"), "embedded graphic 7");
    EXPECT_EQ(c.count(embedded + "[2]/draw:text-box/text:p/text:a"), 0u);
    std::vector<std::string> frameNames = c.values("//draw:frame/@draw:name");
    std::sort(frameNames.begin(), frameNames.end());
    EXPECT_EQ(std::adjacent_find(frameNames.begin(), frameNames.end()), frameNames.end());
}

// Everything above in one package, as the schemas and packaging rules
// see it.
TEST(OdtPackage, AFullDocumentValidates) {
    std::optional<fs::path> validator = packageValidator();
    if (!validator) {
        GTEST_SKIP() << *missingTool("validate-package");
    }
    fs::path dir = workDirectory();
    writeFile(dir / "boats.png", std::string("\x89PNG\r\n\x1a\n", 8) + "png");
    OdtRun run(dir.string());
    run.block(0, "head");
    run.block(1, "foot");
    BorderDescription border{};
    border.left = {0, 9};
    run.lookups.borders[2000] = border;
    run.lookups.shadings[1000] = ShadingDescription{3, 45, 0, 0xffffff};
    LinkTargets link;
    link.number = 1;
    link.file = "other.aw";
    run.lookups.links.push_back(link);
    Section section;
    section.page = {12240, 15840, 1440, 1440, 1440, 1440};
    // A -1 leaves a place empty: the first page has a header and no footer, even pages a footer
    // and no header.
    section.first = HeaderFooterPair{0, -1};
    section.even = HeaderFooterPair{-1, 1};
    run.flow().beginSection(section);
    ParaFormat format;
    format.tabs = {{TabKind::Decimal, 2000}};
    format.border = 2000;
    format.shading = 1000;
    CharFormat look;
    look.font = 0;
    look.size = 11;
    look.link = 1;
    look.colour = 0x123456;
    run.flow().beginParagraph(format);
    run.flow().text(look, "linked ");
    run.flow().sectionSettled(section);
    // From here the events interleave what is hardest to nest: the unlinked tab, fields, pictures
    // and note break the link off, linked text takes it up again, and then a picture and a note
    // mark's text carry the link themselves.
    run.flow().tab({}, TabPiece{true, 0});
    run.flow().field({}, FieldPiece{static_cast<uint8_t>(FieldKind::Date), 8, {}});
    run.flow().field({}, FieldPiece{static_cast<uint8_t>(FieldKind::PageNumber), 0, {}});
    run.flow().picture({}, PicturePiece{"boats.png", 1000, 1000, false});
    run.flow().picture({}, PicturePiece{"0", 1000, 1000, true});
    run.flow().beginNoteMark(1);
    run.flow().text({}, "1");
    run.flow().endNoteMark();
    run.flow().text(look, " the link goes on ");
    run.flow().picture(look, PicturePiece{"boats.png", 500, 500, false});
    // Note 2 gets no text below, so an empty note has to satisfy the schema as well.
    run.flow().beginNoteMark(2);
    run.flow().text(look, "2");
    run.flow().endNoteMark();
    run.flow().endParagraph();
    run.flow().columnsStart(ColumnsStart{3, 200});
    run.flow().beginRow(RowStart{{2000, 2000}, {50, 50, 50, 50}});
    run.flow().beginCell(CellStart{0, 2000, 1000});
    run.paragraph("cell");
    run.flow().endCell();
    run.flow().beginCell(CellStart{1, -1, 0});
    run.flow().endCell();
    run.flow().endRow();
    run.flow().endTable();
    run.flow().columnBreak();
    run.paragraph("");
    run.flow().columnsEnd();
    run.flow().endSection(section);
    run.flow().beginFootnotes();
    run.flow().beginNote(1);
    run.paragraph("note");
    run.flow().endNote();
    // This paragraph in the footnotes belongs to no note, though the notes around it have marks.
    run.paragraph("stray");
    writeFile(dir / "full.odt", run.archive());
    // Status 0 means that the validator accepted the file; otherwise its output explains the
    // failure.
    ToolRun check = runTool({validator->string(), (dir / "full.odt").string()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

} // namespace
