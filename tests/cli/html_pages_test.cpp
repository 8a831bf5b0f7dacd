// Pages as a reader sees them: tabs that reach their stops and leave a
// separator in the text, one box for neighbouring paragraphs bordered
// alike, pictures and files found where the document's author put them
// (never on another machine), page breaks and printed pages; and the text
// output's headers and footers and its defence against control bytes.
#include <gtest/gtest.h>

#include "cli_test_support.h"
#include "held_document.h"
#include "html_page.h"
#include "html_renderer.h"
#include "synthetic_records.h"

namespace {

using namespace clitest;
using awconvert::OutputFormat;
namespace fs = std::filesystem;

awconvert::RenderOptions options() {
    awconvert::RenderOptions o;
    o.date = {2026, 3, 5};
    o.version = "9.9";
    return o;
}

HtmlPage htmlOf(HeldDocument &d) {
    HtmlPage page(convertHeld(d, OutputFormat::Html, options()));
    EXPECT_TRUE(page.parsed());
    EXPECT_TRUE(page.errors().empty()) << ::testing::PrintToString(page.errors());
    return HtmlPage(convertHeld(d, OutputFormat::Html, options()));
}

// A price list: a right stop, a decimal stop and a centred one, with a
// leader before the first; each tab's box reaches its stop (the last
// tab's box holds the others), and the text after a right, decimal or
// centred stop stands at it.
TEST(HtmlTabs, EachStopKindPlacesTheTextAfterIt) {
    HeldDocument d;
    d.main =
        stream({announce(2, -1, -1), awhost::TabStops{{{1, 2880}, {3, 4320}, {2, 5760}}}, text("Apples"),
                awhost::Tab{1}, text("2"), awhost::Tab{0}, text("12.75"), awhost::Tab{0}, text("kg"), paragraphEnd()});
    HtmlPage page = htmlOf(d);
    const std::string p = "//div[@class='aw-body']/p[1]";
    // The tabs stay in the text: copied or searched, the words stay apart.
    EXPECT_EQ(page.first(p), "Apples\t2\t12.75\tkg");
    EXPECT_EQ(page.values(p + "//span[@class='aw-to-stop']/@style"),
              (std::vector<std::string>{"min-width:288pt", "min-width:216pt", "min-width:144pt"}));
    EXPECT_EQ(page.values(p + "//span[@class='aw-stop aw-stop-right aw-after-leader']"),
              (std::vector<std::string>{"2"}));
    EXPECT_EQ(page.count(p + "//span[@class='aw-tab aw-leader']"), 1u);
    EXPECT_EQ(page.values(p + "//span[@class='aw-stop aw-stop-decimal']"), (std::vector<std::string>{"12"}));
    EXPECT_EQ(page.values(p + "//span[@class='aw-stop aw-stop-centre']"), (std::vector<std::string>{"kg"}));
    EXPECT_EQ(convertHeld(d, OutputFormat::Text, options()), "Apples\t2\t12.75\tkg\n");
}

// Where each tab of a paragraph reaches: its own stop, the default stops
// every half inch from the margin past the last one set, measured from
// where the first line begins, and no further than the line's end (the
// page is 612pt wide with one-inch margins); any 32-bit position.
TEST(HtmlTabs, StopPositionsAndTheDefaultStopsAfterThem) {
    struct Case {
        const char *what;
        std::vector<awhost::TabStop> stops;
        int32_t firstIndent;
        int tabs;
        std::vector<std::string> reaches; // the first tab's last: outermost first
        int32_t leftIndent = 0, rightIndent = 0;
    };
    const Case cases[] = {
        {"no stops set", {}, 0, 3, {"min-width:108pt", "min-width:72pt", "min-width:36pt"}},
        {"defaults after a stop between them",
         {{0, 1000}},
         0,
         3,
         {"min-width:108pt", "min-width:72pt", "min-width:50pt"}},
        {"a hanging first line", {{0, 720}}, -720, 1, {"min-width:72pt"}},
        {"a stop before the first line's start", {{0, 100}}, 720, 1, {"min-width:0pt"}},
        {"past the line's end (468pt)", {{0, 9400}, {0, INT32_MAX}}, 360, 2, {"min-width:450pt", "min-width:450pt"}},
        {"indents narrow the line", {{0, 9360}}, 0, 1, {"min-width:396pt"}, 720, 720},
        {"the smallest position",
         {{0, 1440}, {0, INT32_MIN}},
         0,
         3,
         {"min-width:36pt", "min-width:0pt", "min-width:72pt"}},
    };
    for (const Case &c : cases) {
        std::vector<awhost::RecordData> records{announce(2, -1, -1), awhost::TabStops{c.stops},
                                                indents(c.leftIndent, c.rightIndent, c.firstIndent, 0)};
        for (int i = 0; i < c.tabs; ++i) {
            records.push_back(text("x"));
            records.push_back(awhost::Tab{0});
        }
        records.push_back(paragraphEnd());
        HeldDocument d;
        d.main = stream(records);
        HtmlPage page = htmlOf(d);
        EXPECT_EQ(page.values("//span[@class='aw-to-stop']/@style"), c.reaches) << c.what;
    }
}

// Past what the page can hold from a paragraph's start (a paragraph that
// goes out in parts) or nest (very many tabs), a tab guesses its room
// from the text since the last one, half an em a character; the text
// still keeps every tab.
TEST(HtmlTabs, TabsThatCannotReachTheirStopGuessTheirRoom) {
    HeldDocument d;
    d.main = stream({announce(2, -1, -1), awhost::TextRun{std::string(70000, 'a')}, awhost::Tab{0}, text("abc"),
                     awhost::Tab{0}, text("de"), awhost::Tab{0}, paragraphEnd()});
    HtmlPage page = htmlOf(d);
    EXPECT_EQ(page.count("//span[@class='aw-to-stop']"), 0u);
    EXPECT_EQ(page.values("//span[@class='aw-tab aw-tab-guess']/@style"),
              (std::vector<std::string>{"width:max(0.5em,calc(36pt - 35000.0em))",
                                        "width:max(0.5em,calc(36pt - 1.5em))", "width:max(0.5em,calc(36pt - 1.0em))"}));
    EXPECT_EQ(page.first("//div[@class='aw-body']/p"), std::string(70000, 'a') + "\tabc\tde\t");

    // Running prose before a tab: a box would set it apart, so this tab
    // and the later ones, however far their stops, guess.
    HeldDocument prose;
    prose.main = stream({announce(2, -1, -1), awhost::TabStops{{{0, 720}, {0, 1440}, {0, 100000}}}, awhost::Font{0, 10},
                         text("ab"), awhost::Tab{0}, awhost::TextRun{std::string(300, 'p')}, awhost::Tab{0}, text("cd"),
                         awhost::Tab{0}, paragraphEnd()});
    HtmlPage prosePage = htmlOf(prose);
    EXPECT_EQ(prosePage.values("//span[@class='aw-to-stop']/@style"), (std::vector<std::string>{"min-width:36pt"}));
    EXPECT_EQ(prosePage.count("//span[@class='aw-tab aw-tab-guess']"), 2u);

    // A paragraph whose start has gone out (pictures enough to fill the
    // page's buffer, though they take no width that is counted).
    std::vector<awhost::RecordData> pictures{announce(2, -1, -1)};
    for (int i = 0; i < 1000; ++i) {
        pictures.push_back(awhost::Picture{"p", 0, 0, 2});
    }
    pictures.insert(pictures.end(), {awhost::Tab{0}, text("x"), paragraphEnd()});
    HeldDocument gone;
    gone.main = stream(pictures);
    HtmlPage gonePage = htmlOf(gone);
    EXPECT_EQ(gonePage.count("//span[@class='aw-to-stop']"), 0u);
    EXPECT_EQ(gonePage.count("//span[@class='aw-tab aw-tab-guess']"), 1u);

    std::vector<awhost::RecordData> many{announce(2, -1, -1)};
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        many.push_back(text("w"));
        many.push_back(awhost::Tab{0});
        expected += "w\t";
    }
    many.push_back(paragraphEnd());
    HeldDocument wide;
    wide.main = stream(many);
    HtmlPage widePage = htmlOf(wide);
    EXPECT_EQ(widePage.count("//span[@class='aw-to-stop']"), 32u);
    EXPECT_EQ(widePage.count("//span[@class='aw-tab aw-tab-guess']"), 8u);
    EXPECT_EQ(widePage.first("//div[@class='aw-body']/p"), expected);
}

// Emphasis and links that span a tab are closed before its box and opened
// again after it, so that the page's elements nest.
TEST(HtmlTabs, RunsAcrossATabKeepTheirLook) {
    HeldDocument d;
    d.main = stream({announce(2, -1, -1), awhost::TabStops{{{1, 2880}}}, awhost::CharAttribute{AW_ATTR_BOLD_ON},
                     text("Total"), awhost::Tab{0}, text("9"), awhost::CharAttribute{AW_ATTR_BOLD_OFF}, text(" net"),
                     paragraphEnd()});
    HtmlPage page = htmlOf(d);
    EXPECT_EQ(page.values("//div[@class='aw-body']/p//b"), (std::vector<std::string>{"Total", "9"}));
    EXPECT_EQ(page.first("//span[@class='aw-stop aw-stop-right']"), "9 net");
}

// Each paragraph registers its border anew: neighbours whose borders look
// the same share one box, one whose border differs starts another.
TEST(HtmlBoxes, NeighboursBorderedAlikeShareOneBox) {
    HeldDocument d;
    BorderDescription thin{};
    thin.left = thin.right = thin.top = thin.bottom = {0x000000, 2};
    BorderDescription thick = thin;
    thick.bottom = {0x0000ff, 3};
    d.borders[2000] = thin;
    d.borders[2001] = thin;
    d.borders[2002] = thick;
    d.main = stream({announce(2, -1, -1), awhost::Border{0, 2000}, text("one"), paragraphEnd(), awhost::Border{0, 2001},
                     text("two"), paragraphEnd(), awhost::Border{0, 2002}, text("three"), paragraphEnd(),
                     awhost::Border{0, -1}, text("free"), paragraphEnd()});
    HtmlPage page = htmlOf(d);
    EXPECT_EQ(page.count("//div[@class='aw-box']"), 2u);
    EXPECT_EQ(page.values("//div[@class='aw-box'][1]/p"), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(page.values("//div[@class='aw-box'][2]/p"), (std::vector<std::string>{"three"}));
    EXPECT_EQ(page.first("//div[@class='aw-body']/p"), "free");
}

// A paragraph in a table cell draws its own border, with room inside it.
TEST(HtmlBoxes, ABorderedParagraphInACellHasPadding) {
    HeldDocument d;
    BorderDescription thin{};
    thin.left = {0x000000, 2};
    d.borders[2000] = thin;
    d.main = stream({announce(2, -1, -1), row({1440}), awhost::Border{0, 2000}, text("cell"), tableEnd()});
    HtmlPage page = htmlOf(d);
    EXPECT_EQ(page.first("//td/p/@style"), "border-left:1px solid #000000;padding:1pt 4pt;");
}

// Pictures the document names by path: from its own folder when the path
// is relative, marked when not there (but not looked for outside it), and
// never fetched from another machine.
TEST(HtmlPictures, PathsAreTheDocumentsAndOtherMachinesAreNotReached) {
    fs::path dir = workDirectory();
    fs::create_directories(dir / "pics");
    writeFile(dir / "pics" / "here.png", "png");
    const std::string folder = dir.string();
    struct Case {
        const char *name;
        std::string src;      // of the image, or empty when a box stands instead
        std::string boxClass; // of the box
    };
    const Case cases[] = {
        {"pics/here.png", "file://" + folder + "/pics/here.png", ""},
        {"pics\\here.png", "file://" + folder + "/pics/here.png", ""},
        {"pics/gone.png", "", "aw-picture aw-missing"},
        {"pics/../../elsewhere/gone.png", "file://" + dir.parent_path().string() + "/elsewhere/gone.png", ""},
        {"/srv/pictures/x.png", "file:///srv/pictures/x.png", ""},
        {"C:\\pictures\\x.png", "file:///C:/pictures/x.png", ""},
        {"//harbour/share/x.png", "", "aw-picture aw-remote"},
        {"\\\\harbour\\share\\x.png", "", "aw-picture aw-remote"},
    };
    for (const Case &c : cases) {
        HeldDocument d;
        d.name = {"doc.aw", "doc", 10, folder};
        d.main = stream({announce(2, -1, -1), awhost::Picture{c.name, 1000, 1000, 0}, paragraphEnd()});
        HtmlPage page = htmlOf(d);
        EXPECT_EQ(page.first("//img/@src"), c.src) << c.name;
        EXPECT_EQ(page.first("//span[contains(@class,'aw-picture')]/@class"), c.boxClass) << c.name;
        if (c.src.empty()) {
            EXPECT_NE(page.first("//span[contains(@class,'aw-picture')]").find(c.name), std::string::npos) << c.name;
        }
    }
}

TEST(HtmlLinks, RelativeFilesAreFromTheDocumentsFolder) {
    struct Case {
        std::string jump, file, folder;
        std::string href;
    };
    const Case cases[] = {
        {"winter", "notes/timetable.aw", "/srv/docs", "file:///srv/docs/notes/timetable.aw#winter"},
        {"", "notes\\caf\xe9.aw", "/srv/my docs", "file:///srv/my%20docs/notes/caf%C3%A9.aw"},
        {"", "/elsewhere/a.aw", "/srv/docs", "file:///elsewhere/a.aw"},
        {"", "C:\\a.aw", "/srv/docs", "file:///C:/a.aw"},
        {"", "https://example.org/a", "/srv/docs", "https://example.org/a"},
        {"", "notes/timetable.aw", "", "notes/timetable.aw"},
    };
    for (const Case &c : cases) {
        awconvert::LinkTargets link;
        link.jump = c.jump;
        link.file = c.file;
        EXPECT_EQ(awconvert::linkHref(link, awconvert::Encoding::Windows1252, c.folder), c.href) << c.file;
    }
}

// The whole program: a picture and a linked file beside the document are
// found from a page written elsewhere, whatever folder awconvert runs in.
TEST(HtmlPictures, APageWrittenElsewhereShowsThePictureBesideTheDocument) {
    fs::path dir = workDirectory();
    fs::create_directories(dir / "letters" / "pics");
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "run");
    writeFile(dir / "letters" / "pics" / "boat.png", "png");
    writeFile(dir / "letters" / "pics" / "tides.aw", "linked");
    writeFile(dir / "letters" / "note.aw", R"(*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:10 >
<end_styles>
<start_flow>
<WP400>
<S_F doctype:5 >
<FV>
<picture "pics/boat.png" width:1000 height:1000 >
<E_F>
<S_F fieldtype:16 >
<T "macro \"WP_HYPERLINK@\" -pass \"\" -pass \"pics/tides.aw\"">
<FV>
<T "tides" >
<E_F>
<P "Normal">
<section  pagewidth:8500 pageheight:11000 >
<end_flow>
<end_documents>
*END WORDS
)");
    RunResult r =
        runAwconvert({"--to", "html", "-o", (dir / "out").string() + "/", "../letters/note.aw"}, {}, dir / "run");
    ASSERT_EQ(r.status, 0) << r.err;
    HtmlPage page(readFile(dir / "out" / "note.html"));
    const std::string folder = fs::canonical(dir / "letters").string();
    EXPECT_EQ(page.first("//img/@src"), "file://" + folder + "/pics/boat.png");
    EXPECT_EQ(page.first("//a[@data-link='1']/@href"), "file://" + folder + "/pics/tides.aw");
    EXPECT_EQ(page.first("//a[@data-link='1']/@class"), "aw-link");
}

// A page break that ends a section (the next one starts a new page) is
// the page box's own end: not before the section's footer, and not a page
// of its own; one inside a section stays.
TEST(HtmlPrinting, PageBreaksAtASectionsEndsAreThePageBoxes) {
    HeldDocument d;
    d.main = stream({announce(2, -1, 0), text("one"), paragraphEnd(), awhost::PageBreak{}, text("two"), paragraphEnd(),
                     awhost::PageBreak{}, announce(2, -1, 0), awhost::PageBreak{}, text("three"), paragraphEnd()});
    d.blocks[0] = stream({text("foot"), paragraphEnd()});
    HtmlPage page = htmlOf(d);
    EXPECT_EQ(page.count("//div[@class='aw-page']"), 2u);
    EXPECT_EQ(page.values("//div[@class='aw-page'][1]/div[@class='aw-body']/*"),
              (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ(page.count("//div[@class='aw-page'][1]/div[@class='aw-body']/hr[@class='aw-page-break']"), 1u);
    EXPECT_EQ(page.values("//div[@class='aw-page'][2]/div[@class='aw-body']/*"), (std::vector<std::string>{"three"}));
    EXPECT_EQ(page.values("//div[@class='aw-page']/div[@class='aw-footer']/p"),
              (std::vector<std::string>{"foot", "foot"}));
    // Printed, a page of the document is a printed page.
    EXPECT_NE(page.first("//style").find("@page{size:612pt 792pt;margin:72pt 72pt 72pt 72pt}"), std::string::npos);
}

// Text has no pages: each different header and footer text a section has
// (first page, odd and even pages) is shown once.
TEST(TextHeaders, EachDifferentHeaderAndFooterOfASectionOnce) {
    HeldDocument d;
    d.main = stream({announce(1, 2, 3), announce(1, 0, 1), announce(0, 4, 5), text("body"), paragraphEnd()});
    d.blocks[0] = stream({text("odd head"), paragraphEnd()});
    d.blocks[1] = stream({text("foot"), paragraphEnd()});
    d.blocks[2] = stream({text("first head"), paragraphEnd()});
    d.blocks[3] = stream({text("foot"), paragraphEnd()});
    d.blocks[4] = stream({text("odd head"), paragraphEnd()});
    d.blocks[5] = stream({text("even foot"), paragraphEnd()});
    EXPECT_EQ(convertHeld(d, OutputFormat::Text, options()), "first head\n\nodd head\n\nbody\n\nfoot\n\neven foot\n");
}

// Control characters of the document never reach a terminal as they are:
// in the body, a cell, a header, a picture's name.
TEST(TextControls, ControlBytesAreShownAsReplacements) {
    HeldDocument d;
    d.main = stream({announce(2, 0, -1), text("\x1b[31mred\x07 back\x08\x7f ok\tend\r"), paragraphEnd(), row({1000}),
                     text("cell\x1b]0;t\x9b"), tableEnd(), awhost::Picture{"a\x1b\n.gif", 1, 1, 0}, paragraphEnd()});
    d.blocks[0] = stream({text("\x1bhead"), paragraphEnd()});
    const std::string r = "\xef\xbf\xbd";
    std::string windows1252 = convertHeld(d, OutputFormat::Text, options());
    EXPECT_EQ(windows1252, r + "head\n\n" + r + "[31mred" + r + " back" + r + r + " ok\tend\ncell" + r +
                               "]0;t\xe2\x80\xba\n[picture a" + r + r + ".gif]\n");
    awconvert::RenderOptions latin1 = options();
    latin1.encoding = awconvert::Encoding::Latin1;
    EXPECT_NE(convertHeld(d, OutputFormat::Text, latin1).find("cell" + r + "]0;t" + r + "\n"), std::string::npos);
}

// Through the program: nothing raw on the output, and one warning.
TEST(TextControls, AWarningSaysHowManyWereReplaced) {
    fs::path dir = workDirectory();
    writeFile(dir / "bell.aw",
              "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<Applix Words>\n<start_styles>\n"
              "<style \"Normal\" face:\"Times New Roman\" size:10 >\n<end_styles>\n<start_flow>\n"
              "<WP400>\n<T \"ring\x07\x07 \x1b[2J\">\n<P \"Normal\">\n<T \"again\x07\">\n<P \"Normal\">\n"
              "<section  pagewidth:8500 pageheight:11000 >\n<end_flow>\n<end_documents>\n*END WORDS\n");
    RunResult r = runAwconvert({"--to", "text", "bell.aw"}, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find_first_of(std::string("\x07\x1b", 2)), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ring\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd[2J"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("4 control characters of the text shown as U+FFFD"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("control character", r.err.find("control character") + 1), std::string::npos) << r.err;
}

} // namespace
