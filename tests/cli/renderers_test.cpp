// The four outputs of one document made by hand: a header and a footer
// block, paragraphs with escapes, a bordered paragraph, a tab with a leader,
// a table, fields, a link, pictures and a footnote.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_test_support.h"
#include "held_document.h"
#include "html_page.h"
#include "html_renderer.h"
#include "synthetic_records.h"

namespace {

using namespace clitest;
using awconvert::OutputFormat;

// The text, HTML and JSON tests all run on this document, so a change here reaches each of them.
// The JSON test also counts on positions: the title must stay the fourth record, and the separator
// with its note must stay the last six records of the main stream.
HeldDocument sampleDocument() {
    // Formatting records take effect where they stand. The border goes off before its paragraph
    // ends, yet that paragraph is still expected in a box. The last cell has no CellEnd of its
    // own, as the end of the table closes it. The two pictures give their sizes in different
    // units: 2000 is expected as 144pt (thousandths of an inch) and 1440 as 72pt (twentieths of a
    // point).
    std::vector<awhost::RecordData> records{
        announce(2, 0, 1),
        awhost::CharacterSet{7},
        awhost::Font{0, 12},
        text("Title & <more> \"caf\xe9\""),
        paragraphEnd(),
        awhost::Border{0, 2000},
        text("boxed"),
        awhost::Border{0, -1},
        paragraphEnd(),
        awhost::TabStops{{{1, 4320}}},
        text("Tea"),
        awhost::Tab{1},
        text("2.50"),
        paragraphEnd(),
        row({1440, 2880}),
        text("A1"),
        awhost::CellEnd{},
        awhost::CharAttribute{AW_ATTR_BOLD_ON},
        text("B1"),
        awhost::CharAttribute{AW_ATTR_BOLD_OFF},
        tableEnd(),
        text("Dated "),
        awhost::Field{5, 4},
        awhost::Filler{80},
        text(" page "),
        awhost::Field{3, 0},
        awhost::Filler{20},
        paragraphEnd(),
        text("see "),
        linkStart(1),
        text("tides"),
        awhost::Hyperlink{},
        paragraphEnd(),
        awhost::Picture{"boats.gif", 2000, 1000, 0},
        awhost::Picture{"0", 1440, 720, 2},
        paragraphEnd(),
    };
    // The separator is four records long: two paragraph ends, a line of hyphens and a paragraph
    // end. The text after it is rendered as footnotes, though it stands in the main stream like
    // the body.
    auto separator = footnoteSeparator();
    records.insert(records.end(), separator.begin(), separator.end());
    records.insert(records.end(), {text("A note."), paragraphEnd()});

    HeldDocument d;
    // The first name is the one the JSON description shows, and the second becomes the title of
    // the HTML page.
    d.name = {"sample.aw", "sample", 1234, {}};
    d.main = stream(records);
    // The keys are the block numbers the announcement names: 0 as the header, 1 as the footer.
    d.blocks[0] = stream({text("Head"), paragraphEnd()});
    d.blocks[1] = stream({text("Foot"), paragraphEnd()});
    // Font records refer to this list by index, so Font{0, 12} is Times New Roman at 12 points.
    d.fontNames = {"Times New Roman"};
    BorderDescription border{};
    border.left = {0x000000, 2};
    // The key must be the number in the Border record that opens the box. Only the left side is
    // set, so the tests look for border-left.
    d.borders[2000] = border;
    awconvert::LinkTargets link;
    // Ties this target to linkStart(1) in the records; the link's visible text comes from the
    // records and its address from here.
    link.number = 1;
    link.jump = "https://example.org/tides";
    d.links.push_back(link);
    return d;
}

awconvert::RenderOptions options() {
    awconvert::RenderOptions o;
    // A fixed date keeps the expected output the same on whatever day the tests run; date fields
    // show it as 2026-03-05.
    o.date = {2026, 3, 5};
    o.version = "9.9";
    return o;
}

TEST(TextOutput, ReadingOrderWithHeaderFooterTableFieldsAndFootnotes) {
    HeldDocument d = sampleDocument();
    // Empty lines set off the header, the footer and the footnotes. Cells are parted by a tab,
    // just as a tab in a paragraph is. The link shows its text alone, the page number is a # since
    // plain text has no pages, and the byte e9 comes out as the UTF-8 pair c3 a9.
    EXPECT_EQ(convertHeld(d, OutputFormat::Text, options()), "Head\n"
                                                             "\n"
                                                             "Title & <more> \"caf\xc3\xa9\"\n"
                                                             "boxed\n"
                                                             "Tea\t2.50\n"
                                                             "A1\tB1\n"
                                                             "Dated 2026-03-05 page #\n"
                                                             "see tides\n"
                                                             "[picture boats.gif][graphic 0]\n"
                                                             "\n"
                                                             "Foot\n"
                                                             "\n"
                                                             "--------------------\n"
                                                             "A note.\n");
}

// Each section's headers before its body and its footers after it, each
// set off by an empty line: the first page's and the other pages'.
TEST(TextOutput, EverySectionHasItsOwnHeaderAndFooter) {
    HeldDocument d;
    // The arguments are the mode, the header block and the footer block, with -1 for none. Mode 1
    // gives the first page header 2, and the mode 2 announcement after "one" completes the same
    // section with header 0 and footer 1. The next mode 2 announcement opens a second section with
    // header 3.
    d.main = stream({announce(1, 2, -1), text("one"), announce(2, 0, 1), paragraphEnd(), announce(2, 3, 1), text("two"),
                     paragraphEnd()});
    d.blocks[0] = stream({text("odd head"), paragraphEnd()});
    // Named by both sections, so its text is expected twice.
    d.blocks[1] = stream({text("foot"), paragraphEnd()});
    d.blocks[2] = stream({text("first head"), paragraphEnd()});
    d.blocks[3] = stream({text("second head"), paragraphEnd()});
    EXPECT_EQ(convertHeld(d, OutputFormat::Text, options()),
              "first head\n\nodd head\n\none\n\nfoot\n\nsecond head\n\ntwo\n\nfoot\n");
}

TEST(TextOutput, TableCellsStayOnTheirRow) {
    HeldDocument d;
    // The first cell holds two paragraphs, and the second of them has a tab inside its text. Both
    // the paragraph end and that tab must come out as a blank, because a tab in the output line
    // means the next cell.
    d.main = stream({announce(2, -1, -1), row({1000, 1000}), text("one"), paragraphEnd(), text("two\tthree"),
                     awhost::CellEnd{}, text("four"), tableEnd()});
    EXPECT_EQ(convertHeld(d, OutputFormat::Text, options()), "one two three\tfour\n");
}

// A line goes out in parts once it is long; what comes out is the same.
// The cell's first paragraph shows nothing (a lone carriage return) and
// adds no blank; its last is set off from the long one by a blank though
// that one has gone out already.
TEST(TextOutput, LongParagraphsAndRowsComeOutWhole) {
    // Different letters fill the long pieces, so a part that is lost, doubled or out of order
    // shows in the comparison. The first paragraph is 80000 bytes from two runs, while the cell's
    // is 70000 bytes from one.
    const std::string longText(70000, 'x');
    HeldDocument d;
    d.main = stream({announce(2, -1, -1), awhost::TextRun{std::string(40000, 'a')},
                     awhost::TextRun{std::string(40000, 'b')}, paragraphEnd(), row({1000, 1000}), text("\r"),
                     paragraphEnd(), awhost::TextRun{longText}, paragraphEnd(), text("z"), awhost::CellEnd{},
                     text("w"), tableEnd()});
    EXPECT_EQ(convertHeld(d, OutputFormat::Text, options()),
              std::string(40000, 'a') + std::string(40000, 'b') + "\n" + longText + " z\tw\n");
}

TEST(HtmlOutput, PageParsesCleanlyAndHoldsTheDocumentsStructures) {
    HeldDocument d = sampleDocument();
    // Keyed by the picture's name in the records. With an entry here the picture named "0" becomes
    // a link to that path, while boats.gif, which has none, stays an img.
    d.graphicLinks["0"] = "graphics/sample-graphic-0.graphics";
    std::string html = convertHeld(d, OutputFormat::Html, options());
    HtmlPage page(html);
    // Stops the test here, as the queries below mean nothing on a page that was not parsed.
    ASSERT_TRUE(page.parsed());
    EXPECT_TRUE(page.errors().empty()) << ::testing::PrintToString(page.errors());
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n"));
    EXPECT_EQ(page.count("//meta[@charset='utf-8']"), 1u);
    EXPECT_EQ(page.first("//title"), "sample");

    EXPECT_EQ(page.first("//div[contains(@class,'aw-header')]//p"), "Head");
    EXPECT_EQ(page.first("//div[contains(@class,'aw-footer')]//p"), "Foot");
    // The queries return text and attributes as the parser decoded them, so the expected strings
    // hold plain & and < and not their escapes.
    EXPECT_EQ(page.first("//div[@class='aw-body']/p[1]"), "Title & <more> \"caf\xc3\xa9\"");
    EXPECT_NE(page.first("//div[@class='aw-body']/p[1]/span/@style").find("font-family:'Times New Roman',serif"),
              std::string::npos);
    EXPECT_EQ(page.first("//div[@class='aw-box']/p"), "boxed");
    EXPECT_NE(page.first("//div[@class='aw-box']/@style").find("border-left:1px solid #000000"), std::string::npos);
    EXPECT_EQ(page.count("//span[@class='aw-tab aw-leader']"), 1u);
    // The text after the tab gets an element of its own, so that it can be aligned to the stop;
    // its classes tell that the stop is a right one and follows a leader.
    EXPECT_EQ(page.first("//span[@class='aw-stop aw-stop-right aw-after-leader']"), "2.50");

    // Widths are in twentieths of a point: 1440 / 20 = 72 and 2880 / 20 = 144.
    EXPECT_EQ(page.values("//table[@class='aw-table']//col/@style"),
              (std::vector<std::string>{"width:72pt", "width:144pt"}));
    EXPECT_EQ(page.values("//table//td/p"), (std::vector<std::string>{"A1", "B1"}));
    EXPECT_EQ(page.first("//table//b"), "B1");

    EXPECT_EQ(page.first("//span[contains(@class,'aw-date')]"), "2026-03-05");
    EXPECT_EQ(page.first("//span[contains(@class,'aw-page-number')]"), "#");
    EXPECT_EQ(page.first("//a[@href='https://example.org/tides']"), "tides");
    EXPECT_EQ(page.first("//img/@src"), "boats.gif");
    // 2000 thousandths of an inch are 2 inches, or 144pt. The graphic below is in twentieths of a
    // point instead: 1440 / 20 = 72 and 720 / 20 = 36.
    EXPECT_EQ(page.first("//img/@style"), "width:144pt;height:72pt;");
    EXPECT_EQ(page.first("//a[@class='aw-graphic']/@href"), "graphics/sample-graphic-0.graphics");
    EXPECT_EQ(page.first("//a[@class='aw-graphic']/span/@style"), "width:72pt;height:36pt;");
    EXPECT_EQ(page.first("//div[contains(@class,'aw-footnotes')]/p"), "A note.");
}

// The follow-up announcement of a first page comes after the section's
// first text; when that stands in a table's second row, the table has
// begun before the section's headers are known.
TEST(HtmlOutput, ASectionWhoseHeadersAreKnownOnlyInsideItsFirstTable) {
    HeldDocument d;
    // The second row record continues the open table, so one table with two rows is expected. The
    // first row stays empty, which makes "A2" the section's first text. Footer 1 is announced but
    // has no entry in the blocks, and no footer text is expected.
    d.main = stream({announce(1, 2, -1), row({1000}), awhost::CellEnd{}, row({1000}), text("A2"), announce(2, 0, 1),
                     awhost::CellEnd{}, tableEnd(), text("after"), paragraphEnd()});
    d.blocks[0] = stream({text("odd head"), paragraphEnd()});
    d.blocks[2] = stream({text("first head"), paragraphEnd()});
    HtmlPage page(convertHeld(d, OutputFormat::Html, options()));
    EXPECT_TRUE(page.errors().empty()) << ::testing::PrintToString(page.errors());
    // The position among the page's children is tested, not the class: the first page's header
    // must come first and the other pages' second, both ahead of the body, although the table
    // began before the second was known.
    EXPECT_EQ(page.values("//div[@class='aw-page']/div[1]/p"), (std::vector<std::string>{"first head"}));
    EXPECT_EQ(page.values("//div[@class='aw-page']/div[2]/p"), (std::vector<std::string>{"odd head"}));
    EXPECT_EQ(page.count("//div[@class='aw-body']/table//tr"), 2u);
    EXPECT_EQ(page.first("//div[@class='aw-body']/table//tr[2]/td/p"), "A2");
    EXPECT_EQ(page.first("//div[@class='aw-body']/p"), "after");
    // Of the three line ends after "odd head", the first ends that line, the second is the empty
    // line that sets off the header, and the third is the table's empty first row.
    EXPECT_EQ(convertHeld(d, OutputFormat::Text, options()), "first head\n\nodd head\n\n\nA2\nafter\n");
}

TEST(HtmlOutput, ControlCharactersAndMarkupInTheDocumentStayText) {
    HeldDocument d;
    d.name.stem = "a<b";
    d.fontNames = {"Odd'Font\"<x>"};
    // Bytes 01 and 7f are control characters, and the markup between them would close the
    // paragraph and open a script if it went out unescaped.
    d.main = stream({announce(2, -1, -1), awhost::Font{0, 10}, text("x\x01</p><script>\x7f"), paragraphEnd()});
    std::string html = convertHeld(d, OutputFormat::Html, options());
    HtmlPage page(html);
    EXPECT_TRUE(page.errors().empty()) << ::testing::PrintToString(page.errors());
    EXPECT_EQ(page.first("//title"), "a<b");
    EXPECT_EQ(page.count("//script"), 0u);
    // Each control character is replaced by U+FFFD, which is ef bf bd in UTF-8, so the reader of
    // the page can see that something stood there.
    EXPECT_EQ(page.first("//div[@class='aw-body']/p"), "x\xef\xbf\xbd</p><script>\xef\xbf\xbd");
    // The name sits in single quotes in the CSS, so its own single quote needs a backslash. The
    // double quote and the angle brackets matter only to the HTML around it, and the parser has
    // already turned their escapes back.
    EXPECT_EQ(page.first("//div[@class='aw-body']/p/span/@style"),
              "font-family:'Odd\\'Font\"<x>',serif;font-size:10pt;");
}

// A face's markup is made once and used again: faces that come back,
// between others that differ in font, size or colour only, must each keep
// their own.
TEST(HtmlOutput, FacesThatComeBackKeepTheirOwnStyle) {
    HeldDocument d;
    d.fontNames = {"Helvetica", "Courier"};
    // Each step changes one thing: the font, then font and size, then the colour, and the last
    // goes back to the first face. TextColour{true, 0} ends the colour, so the fifth style has no
    // colour in it.
    d.main = stream({announce(2, -1, -1), awhost::Font{0, 12}, text("one"), paragraphEnd(), awhost::Font{1, 12},
                     text("two"), paragraphEnd(), awhost::Font{0, 10}, text("three"), paragraphEnd(),
                     awhost::TextColour{false, 0x0000ff}, text("four"), paragraphEnd(), awhost::TextColour{true, 0},
                     awhost::Font{0, 12}, text("five"), paragraphEnd()});
    HtmlPage page(convertHeld(d, OutputFormat::Html, options()));
    EXPECT_TRUE(page.errors().empty()) << ::testing::PrintToString(page.errors());
    // Colours keep red in their lowest byte, so 0x0000ff becomes #ff0000. The generic family after
    // each name depends on the font: sans-serif for Helvetica, monospace for Courier.
    EXPECT_EQ(page.values("//div[@class='aw-body']/p/span/@style"),
              (std::vector<std::string>{"font-family:'Helvetica',sans-serif;font-size:12pt;",
                                        "font-family:'Courier',monospace;font-size:12pt;",
                                        "font-family:'Helvetica',sans-serif;font-size:10pt;",
                                        "font-family:'Helvetica',sans-serif;font-size:10pt;color:#ff0000;",
                                        "font-family:'Helvetica',sans-serif;font-size:12pt;"}));
}

// A paragraph's CSS is made again only when its formatting changes.
TEST(HtmlOutput, ParagraphsKeepTheStyleOfTheirOwnFormatting) {
    HeldDocument d;
    // "b" has no indents record of its own and must take over those of "a". "c" sets everything
    // back to zero, and "d" repeats the first values, so a style left over from "c" would show
    // there.
    d.main = stream({announce(2, -1, -1), awhost::ParagraphIndents{720, 0, 0, 2}, text("a"), paragraphEnd(), text("b"),
                     paragraphEnd(), awhost::ParagraphIndents{0, 0, 0, 0}, text("c"), paragraphEnd(),
                     awhost::ParagraphIndents{720, 0, 0, 2}, text("d"), paragraphEnd()});
    HtmlPage page(convertHeld(d, OutputFormat::Html, options()));
    EXPECT_TRUE(page.errors().empty()) << ::testing::PrintToString(page.errors());
    // The last value, 2, centres the paragraph, and 720 / 20 = 36 points of left margin.
    const std::string indented = "text-align:center;margin-left:36pt;";
    EXPECT_EQ(page.first("//div[@class='aw-body']/p[1]/@style"), indented);
    EXPECT_EQ(page.first("//div[@class='aw-body']/p[2]/@style"), indented);
    // Formatting that is all zero writes no style attribute, not an empty one.
    EXPECT_EQ(page.count("//div[@class='aw-body']/p[3]/@style"), 0u);
    EXPECT_EQ(page.first("//div[@class='aw-body']/p[4]/@style"), indented);
}

TEST(HtmlOutput, ALongParagraphComesOutWhole) {
    HeldDocument d;
    d.main = stream({announce(2, -1, -1), awhost::TextRun{std::string(50000, 'a')},
                     awhost::CharAttribute{AW_ATTR_BOLD_ON}, awhost::TextRun{std::string(50000, 'b')},
                     awhost::CharAttribute{AW_ATTR_BOLD_OFF}, text("c"), paragraphEnd()});
    HtmlPage page(convertHeld(d, OutputFormat::Html, options()));
    EXPECT_TRUE(page.errors().empty()) << ::testing::PrintToString(page.errors());
    EXPECT_EQ(page.first("//div[@class='aw-body']/p"), std::string(50000, 'a') + std::string(50000, 'b') + "c");
    // Exactly one b element must hold all 50000 letters: sending the paragraph out in parts may
    // neither split the bold run nor leave it open.
    EXPECT_EQ(page.values("//div[@class='aw-body']/p/b"), (std::vector<std::string>{std::string(50000, 'b')}));
}

// A paragraph that begins with a field has its formatting sent after the
// field: a right-aligned date line after a centred title of another size,
// and a footer that is only a centred page number, in the records the
// reader gives for them.
HeldDocument datedLetter() {
    HeldDocument d;
    d.fontNames = {"Times New Roman"};
    // When the second paragraph's field arrives, the 18 point, bold, centred title is still in
    // force, so a field rendered at once would look like the title. The third paragraph sends only
    // a font before its text and no indents, so it keeps the right alignment of the one before.
    d.main = stream({announce(2, -1, 0), awhost::CharacterSet{7}, awhost::Font{0, 18},
                     awhost::CharAttribute{AW_ATTR_BOLD_ON}, indents(0, 0, 0, 2), awhost::Font{0, 18},
                     text("Harbour Report"), paragraphEnd(), awhost::Field{5, 4}, awhost::Filler{80},
                     awhost::Font{0, 10}, awhost::CharAttribute{AW_ATTR_BOLD_OFF}, indents(0, 0, 0, 1),
                     paragraphEnd(), awhost::Field{5, 4}, awhost::Filler{80}, awhost::Font{0, 10}, text(", Boston"),
                     paragraphEnd()});
    // The footer holds no text at all, only the field, so its font and alignment can reach the
    // output only through that field.
    d.blocks[0] = stream({awhost::Field{3, 0}, awhost::Filler{20}, awhost::Font{0, 9}, indents(0, 0, 0, 2),
                          paragraphEnd()});
    return d;
}

// What the page shows of the date lines and the footer.
void expectOwnFormatting(const HtmlPage &page) {
    EXPECT_TRUE(page.errors().empty()) << ::testing::PrintToString(page.errors());
    EXPECT_EQ(page.values("//div[@class='aw-body']/p/@style"),
              (std::vector<std::string>{"text-align:center;", "text-align:right;", "text-align:right;"}));
    EXPECT_EQ(page.values("//div[@class='aw-body']/p/span/@style"),
              (std::vector<std::string>{"font-family:'Times New Roman',serif;font-size:18pt;",
                                        "font-family:'Times New Roman',serif;font-size:10pt;",
                                        "font-family:'Times New Roman',serif;font-size:10pt;"}));
    // The title is bold, so it is left out by its position; a b in a later paragraph would mean
    // the title's bold had leaked into a date line.
    EXPECT_EQ(page.count("//div[@class='aw-body']/p[position()>1]//b"), 0u);
    EXPECT_EQ(page.first("//div[@class='aw-body']/p[3]"), "2026-03-05, Boston");
    EXPECT_EQ(page.first("//div[@class='aw-footer']/p/@style"), "text-align:center;");
    EXPECT_EQ(page.first("//div[@class='aw-footer']/p/span/@style"),
              "font-family:'Times New Roman',serif;font-size:9pt;");
    EXPECT_EQ(page.first("//div[@class='aw-footer']/p/span/span[@class='aw-field aw-page-number']"), "#");
}

TEST(HtmlOutput, AParagraphThatBeginsWithAFieldHasItsOwnFormatting) {
    HeldDocument d = datedLetter();
    expectOwnFormatting(HtmlPage(convertHeld(d, OutputFormat::Html, options())));
}

// The same document as the reader reads it.
TEST(HtmlOutput, AParagraphThatBeginsWithAFieldHasItsOwnFormattingThroughTheReader) {
    std::filesystem::path dir = workDirectory();
    // Each field carries a stored result, 1999-01-01 or 1, between its FV and E_F tags. The checks
    // expect the date from the command line and a # instead, so a stored result that got through
    // would fail them. A paragraph's style stands in the P tag after its text, which is why the
    // formatting arrives after the field.
    writeFile(dir / "dated.aw", R"(*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:10 >
<style "Title" parent "Normal" size:18 bold justifycenter >
<style "Date" parent "Normal" justifyright >
<style "Footer" parent "Normal" size:9 justifycenter >
<end_styles>
<start_flow>
<WP400>
<T "Harbour Report">
<P "Title">
<S_F outdated >
<T "date 4">
<FV>
<T "1999-01-01">
<E_F>
<P "Date">
<S_F outdated >
<T "date 4">
<FV>
<T "1999-01-01">
<E_F>
<T ", Boston">
<P "Date">
<section  pagewidth:8500 pageheight:11000 oddfooter:Normal "Foot" >
<end_flow>
<start_hdrftr "Foot">
<S_F fieldtype:19 >
<T "page">
<FV>
<T "1">
<E_F>
<P "Footer">
<end_hdrftr>
<end_documents>
*END WORDS
)");
    // Runs the program itself in the work directory, which is why the file can be named without a
    // path; the date is the same as in options().
    RunResult r = runAwconvert({"--date", "2026-03-05", "--to", "html", "dated.aw"}, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    expectOwnFormatting(HtmlPage(r.out));
}

TEST(HtmlOutput, LinksLeadToTheirUrlFileOrPlace) {
    struct Case {
        std::string jump, file;
        std::string href;
    };
    const Case cases[] = {
        {"https://example.org/a b", "", "https://example.org/a b"},
        {"www.example.org", "", "http://www.example.org"},
        {"#winter", "", "#winter"},
        {"winter", "notes/timetable.aw", "notes/timetable.aw#winter"},
        {"", "/srv/docs/caf\xe9.aw", "file:///srv/docs/caf%C3%A9.aw"},
        {"", "C:\\Reports\\1998 report.aw", "file:///C:/Reports/1998%20report.aw"},
        {"MAILTO:harbour@example.org", "", "MAILTO:harbour@example.org"},
        {"javascript://%0aalert(1)", "", "#javascript%3A%2F%2F%250aalert%281%29"},
        {"", "javascript:alert(1)", "javascript%3Aalert%281%29"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        awconvert::LinkTargets link;
        link.jump = c.jump;
        link.file = c.file;
        EXPECT_EQ(awconvert::linkHref(link, awconvert::Encoding::Windows1252), c.href) << c.jump << " " << c.file;
    }
}

TEST(JsonOutput, ADescriptionLineThenOneObjectPerRecord) {
    HeldDocument d = sampleDocument();
    std::istringstream lines(convertHeld(d, OutputFormat::Json, options()));
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(lines, line);) {
        // Parsing each line on its own proves that no object runs over several lines; a line that
        // is not JSON throws and fails the test.
        objects.push_back(nlohmann::json::parse(line));
    }
    // Footnote records are part of the main stream and are counted there, so only the two blocks
    // are added.
    size_t records = d.main.records.size() + d.blocks.at(0).records.size() + d.blocks.at(1).records.size();
    ASSERT_EQ(objects.size(), 1 + records);

    const auto &doc = objects[0].at("document");
    EXPECT_EQ(doc.at("name"), "sample.aw");
    EXPECT_EQ(doc.at("encoding"), "windows-1252");
    EXPECT_EQ(doc.at("fonts")[0].at("name"), "Times New Roman");
    EXPECT_EQ(doc.at("links")[0].at("href"), "https://example.org/tides");
    EXPECT_EQ(doc.at("sections")[0].at("odd").at("footer"), 1);
    EXPECT_EQ(doc.at("sections")[0].at("page").at("width"), 12240);
    EXPECT_EQ(doc.at("borders")[0].at("left").at("lineStyle"), 2);
    EXPECT_TRUE(doc.at("footnotes").get<bool>());

    EXPECT_EQ(objects[1].at("type"), "HeaderFooter");
    EXPECT_EQ(objects[1].at("header"), 0);
    // The description is object 0, so object 4 is the fourth record, after the announcement, the
    // character set and the font.
    const auto &title = objects[4];
    EXPECT_EQ(title.at("type"), "TextRun");
    EXPECT_EQ(title.at("stream"), "main");
    EXPECT_EQ(title.at("text"), "Title & <more> \"caf\xc3\xa9\"");
    auto isType = [](const char *type) {
        // Gives an empty string for an object without a type, where at() would throw; the search
        // begins with the description line.
        return [type](const nlohmann::json &j) { return j.value("type", "") == type; };
    };
    auto field = std::find_if(objects.begin(), objects.end(), isType("Field"));
    // The iterator is dereferenced next, so the test must stop here if no field was found. The
    // first field in the document is the date.
    ASSERT_NE(field, objects.end());
    EXPECT_EQ(field->at("kind"), "date");
    EXPECT_EQ(field->at("format"), 4);
    auto cellRow = std::find_if(objects.begin(), objects.end(), isType("TableRow"));
    EXPECT_EQ(cellRow->at("widths"), nlohmann::json({1440, 2880}));
    // With 42 main records this is 36. Object 36 is record 36, the last of the body, because the
    // description shifts the numbering by one; object 37 is the first record of the separator.
    size_t appendix = d.main.records.size() - 6; // the separator and the note after it
    EXPECT_EQ(objects[appendix].at("stream"), "main");
    EXPECT_EQ(objects[1 + appendix].at("stream"), "footnotes");
    // The blocks follow the main stream in the order of their numbers, so the last object belongs
    // to the footer.
    EXPECT_EQ(objects.back().at("stream"), "headerFooter");
    EXPECT_EQ(objects.back().at("block"), 1);
}

TEST(RecordsOutput, OneDecoderLinePerRecordWithTheStreamsMarked) {
    HeldDocument d;
    // The paragraph end right after "body" is the body's own; the separator starts with the next
    // one, and that is where the footnotes mark is expected.
    d.main = stream({announce(2, 0, -1), text("body"), paragraphEnd(), paragraphEnd(), paragraphEnd(),
                     text("--------------------"), paragraphEnd(), text("note")});
    d.blocks[0] = stream({text("head")});
    // A problem is listed after all the records of its stream and before the next stream's mark,
    // with its offset 7 printed as 0x0007.
    d.main.problems.push_back({7, awhost::Fault::BadLength, "length 3 for a TextRun"});
    EXPECT_EQ(convertHeld(d, OutputFormat::Records, {}),
              "HeaderFooter mode=2 page=12240x15840 margins=1440,1440,1440,1440 header=0 footer=-1\n"
              "TextRun \"body\"\n"
              "ParagraphEnd\n"
              "# footnotes\n"
              "ParagraphEnd\n"
              "ParagraphEnd\n"
              "TextRun \"--------------------\"\n"
              "ParagraphEnd\n"
              "TextRun \"note\"\n"
              "! @0x0007 BadLength: length 3 for a TextRun\n"
              "# header/footer block 0\n"
              "TextRun \"head\"\n");
}

} // namespace
