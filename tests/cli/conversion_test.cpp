// Whole documents through the built program: the text and the record
// listing against golden files, the HTML page parsed and searched for the
// structures it must hold, the JSON lines, standard input and output, the
// encodings, and embedded graphics extracted and linked.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_test_support.h"
#include "html_page.h"

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// Runs the built converter on fixture documents and checks its exit status, messages and output
// from outside, without calling its classes. Most runs go through convert, which adds the options
// below, while the tests on standard input start the program themselves. Text and record output is
// compared byte for byte with golden files, HTML is parsed and queried by path, and JSON is parsed
// line by line. The date is pinned because letter.aw prints it: with the day of the run, its
// golden text would match on one day only. Tests that write files do so under a directory from
// workDirectory.
const std::vector<std::string> kFixedDate{"--date", "2026-03-05"};

// Options come first and the document last, so convert("letter.aw", {"--to", "json"}) runs with
// --date 2026-03-05 --to json and then the fixture's path. An option in extra that takes a value
// must bring it along, or it would swallow the document's path.
RunResult convert(const std::string &document, std::vector<std::string> extra) {
    std::vector<std::string> args = kFixedDate;
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(fixture(document).string());
    return runAwconvert(args);
}

TEST(Conversion, TextMatchesTheGoldenFiles) {
    for (const char *name : {"letter", "plain", "graphic"}) {
        RunResult r = convert(std::string(name) + ".aw", {"--to", "text"});
        EXPECT_EQ(r.status, 0) << r.err;
        // A warning fails the test even when the exit status is 0.
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, readFile(golden(std::string(name) + ".txt"))) << name;
    }
}

TEST(Conversion, RecordListingMatchesTheGoldenFile) {
    RunResult r = convert("letter.aw", {"--to", "records"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, readFile(golden("letter.records")));
}

TEST(Conversion, StandardInputToStandardOutput) {
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{}, std::vector<std::string>{"-"}, std::vector<std::string>{"-o", "-", "-"}}) {
        std::vector<std::string> all = kFixedDate;
        all.insert(all.end(), args.begin(), args.end());
        RunResult r = runAwconvert(all, fixture("letter.aw").string());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, readFile(golden("letter.txt")));
    }
    fs::path dir = workDirectory();
    RunResult toDirectory = runAwconvert({"-o", dir.string(), "-"}, fixture("plain.aw").string());
    EXPECT_EQ(toDirectory.status, 0) << toDirectory.err;
    EXPECT_EQ(readFile(dir / "stdin.txt"), readFile(golden("plain.txt")));
}

TEST(Conversion, HtmlPageHoldsTablesLinksHeadersFootnotesAndRuns) {
    fs::path dir = workDirectory();
    RunResult r = convert("letter.aw", {"-o", (dir / "letter.html").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string html = readFile(dir / "letter.html");
    HtmlPage page(html);
    ASSERT_TRUE(page.parsed());
    EXPECT_TRUE(page.errors().empty()) << ::testing::PrintToString(page.errors());
    EXPECT_EQ(page.count("//meta[@charset='utf-8']"), 1u);

    // The page has the section's size and margins.
    EXPECT_EQ(page.first("//div[@class='aw-page']/@style"),
              "width:612pt;min-height:792pt;padding:54pt 72pt 54pt 72pt;");
    // Header and footer blocks, read as secondary streams.
    EXPECT_EQ(page.first("//div[@class='aw-header' and @data-block='0']/p"), "Harbour news");
    EXPECT_EQ(page.first("//div[@class='aw-header']/p/@style"), "text-align:right;");
    EXPECT_EQ(page.first("//div[@class='aw-footer' and @data-block='1']/p"), "Page #");
    // Runs: font, size, bold, raised, colour.
    EXPECT_EQ(page.first("//div[@class='aw-body']/p[1]"), "Tide tables & <notes>");
    EXPECT_EQ(page.first("//div[@class='aw-body']/p[1]/span/@style"),
              "font-family:'Helvetica',sans-serif;font-size:16pt;");
    EXPECT_EQ(page.first("//div[@class='aw-body']/p[1]/span/b"), "Tide tables & <notes>");
    EXPECT_EQ(page.values("//div[@class='aw-body']/p[2]//b"), (std::vector<std::string>{"North Quay"}));
    EXPECT_EQ(page.first("//div[@class='aw-body']/p[2]"),
              "Printed on 2026-03-05 for the North Quay and its caf\xc3\xa9s.");
    EXPECT_EQ(page.first("//sup"), "1");
    EXPECT_EQ(page.first("//span[contains(@style,'color:#ff0000')]"), "red");
    // The tab moves to a right stop with a dotted leader.
    EXPECT_EQ(page.count("//span[@class='aw-tab aw-leader']"), 1u);
    // Paragraph indents and alignment.
    EXPECT_EQ(page.first("//p[.//i]/@style"), "text-align:justify;margin-left:36pt;text-indent:-18pt;");
    // The bordered, shaded paragraph.
    EXPECT_EQ(page.first("//div[@class='aw-box']/p"), "Closed on Sundays.");
    EXPECT_EQ(page.first("//div[@class='aw-box']/@style"),
              "border-left:1px solid #000000;border-top:1px solid #000000;border-right:1px solid #000000;"
              "border-bottom:2px solid #009bff;background-color:#e6f5ff;");
    // The table with its column widths (twips as points) and its cells.
    EXPECT_EQ(page.values("//table[@class='aw-table']/colgroup/col/@style"),
              (std::vector<std::string>{"width:108pt", "width:72pt"}));
    EXPECT_EQ(page.first("//table/@style"), "width:180pt");
    EXPECT_EQ(page.values("//table//tr[1]/td/p"), (std::vector<std::string>{"Boat", "Arrives"}));
    EXPECT_EQ(page.values("//table//tr[2]/td/p"), (std::vector<std::string>{"Belle-Ile", "07:40"}));
    EXPECT_NE(page.first("//table//tr[1]/td[1]/@style").find("border-bottom:1px solid #000000;background-color:"),
              std::string::npos);
    // Links with the targets activating them gave.
    EXPECT_EQ(page.first("//a[@href='https://example.org/tides']"), "tide page");
    // A relative file is the author's, from the document's own folder.
    std::string folder = fs::absolute(fixture("letter.aw")).parent_path().string();
    EXPECT_EQ(page.first("//a[@data-link='2']/@href"), "file://" + folder + "/no-such-folder/timetable.aw#winter");
    EXPECT_EQ(page.first("//a[@data-link='2']/@title"), "file not found: no-such-folder/timetable.aw");
    // The date field and the footnote appendix.
    EXPECT_EQ(page.first("//span[contains(@class,'aw-date')]/@data-date"), "2026-03-05");
    // The footnote, linked from its mark and back.
    EXPECT_EQ(page.first("//div[contains(@class,'aw-footnotes')]/div[@id='fn-1']/p"), "Or so the harbour master says.");
    EXPECT_EQ(page.first("//a[@class='aw-note-ref']/@href"), "#fn-1");
    EXPECT_EQ(page.first("//a[@class='aw-note-ref']/@id"), "fnref-1");
}

TEST(Conversion, JsonLinesDescribeTheDocumentThenItsRecords) {
    RunResult r = convert("letter.aw", {"--to", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(lines, line);) {
        objects.push_back(nlohmann::json::parse(line));
    }
    ASSERT_GT(objects.size(), 10u);
    const auto &doc = objects[0].at("document");
    EXPECT_EQ(doc.at("fonts"),
              nlohmann::json::parse(R"([{"handle":0,"name":"Times New Roman"},{"handle":1,"name":"Helvetica"}])"));
    EXPECT_EQ(doc.at("sections").size(), 1u);
    EXPECT_EQ(doc.at("sections")[0].at("odd"), nlohmann::json::parse(R"({"header":0,"footer":1})"));
    EXPECT_EQ(doc.at("links")[0].at("jump"), "https://example.org/tides");
    EXPECT_EQ(doc.at("links")[1].at("file"), "no-such-folder/timetable.aw");
    EXPECT_TRUE(doc.at("links")[1].at("fileMissing").get<bool>());
    EXPECT_TRUE(doc.at("footnotes").get<bool>());
    size_t texts = 0, blocks = 0;
    for (size_t i = 1; i < objects.size(); ++i) {
        EXPECT_TRUE(objects[i].contains("stream") && objects[i].contains("type")) << objects[i];
        texts += objects[i].at("type") == "TextRun" ? 1 : 0;
        blocks += objects[i].at("stream") == "headerFooter" ? 1 : 0;
    }
    EXPECT_GT(texts, 10u);
    EXPECT_GT(blocks, 0u);
    auto cafe = std::find_if(objects.begin(), objects.end(),
                             [](const nlohmann::json &j) { return j.value("text", "") == "\xc3\xa9"; });
    EXPECT_NE(cafe, objects.end());
}

TEST(Conversion, HighBytesFollowTheChosenEncoding) {
    RunResult byDefault = convert("letter.aw", {});
    RunResult strict = convert("letter.aw", {"--encoding", "latin1"});
    EXPECT_NE(byDefault.out.find("Coffee\t2.50 \xe2\x82\xac\n"), std::string::npos) << byDefault.out;
    // Read as Latin-1 the byte is a control character, which text output
    // never writes as it is.
    EXPECT_NE(strict.out.find("Coffee\t2.50 \xef\xbf\xbd\n"), std::string::npos) << strict.out;
    EXPECT_NE(strict.err.find("1 control character of the text shown as U+FFFD"), std::string::npos) << strict.err;
    EXPECT_EQ(byDefault.err.find("control character"), std::string::npos) << byDefault.err;
    fs::path dir = workDirectory();
    RunResult html = convert("letter.aw", {"--encoding", "latin1", "-o", (dir / "page.html").string()});
    HtmlPage page(readFile(dir / "page.html"));
    EXPECT_TRUE(page.errors().empty()) << ::testing::PrintToString(page.errors());
}

TEST(Conversion, EmbeddedGraphicsAreExtractedAndLinked) {
    fs::path dir = workDirectory();
    fs::create_directories(dir / "pages");
    RunResult r = convert("graphic.aw",
                          {"--extract", (dir / "graphics").string(), "-o", (dir / "pages" / "graphic.html").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listDirectory(dir / "graphics"), (std::vector<std::string>{"graphic-graphic-0.graphics"}));
    // The graphics document as it stands in the file, made to stand alone:
    // its start line and its page size (the picture's source size).
    EXPECT_EQ(readFile(dir / "graphics" / "graphic-graphic-0.graphics"),
              "*BEGIN GRAPHICS VERSION=430/320 ENCODING=7BIT\nW 1000 H 500\nAG_BOX 100 100 400 200\n*END GRAPHICS\n");
    HtmlPage page(readFile(dir / "pages" / "graphic.html"));
    EXPECT_TRUE(page.errors().empty()) << ::testing::PrintToString(page.errors());
    EXPECT_EQ(page.first("//a[@class='aw-graphic']/@href"), "../graphics/graphic-graphic-0.graphics");
    EXPECT_EQ(page.first("//a[@class='aw-graphic']/span/@style"), "width:72pt;height:36pt;");
    // The picture the document names is not beside it.
    EXPECT_EQ(page.count("//img"), 0u);
    EXPECT_EQ(page.first("//span[@class='aw-picture aw-missing']/@style"), "width:144pt;height:108pt;");
    EXPECT_EQ(page.first("//span[@class='aw-picture aw-missing']"), "picture not found: photo.png");

    RunResult json = convert("graphic.aw", {"--to", "json", "--extract", (dir / "graphics").string()});
    auto doc = nlohmann::json::parse(json.out.substr(0, json.out.find('\n'))).at("document");
    EXPECT_EQ(doc.at("graphics")[0].at("name"), "0");
    EXPECT_EQ(doc.at("graphics")[0].at("savedAs"), (dir / "graphics" / "graphic-graphic-0.graphics").string());
}

} // namespace

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// Standard input from a pipe is read like a file, through a temporary copy
// that does not outlive the run.
TEST(Conversion, StandardInputFromAPipe) {
    fs::path dir = workDirectory();
    fs::create_directories(dir / "tmp");
    // The TMPDIR assignment applies to the converter alone, not to cat. The quotes keep paths with
    // spaces in one piece.
    std::string command = "cat '" + fixture("letter.aw").string() + "' | TMPDIR='" + (dir / "tmp").string() + "' '" +
                          AW_CLI_PROGRAM + "' --date 2026-03-05 --to text";
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    // The output is read to its end before pclose, so the program never writes into a closed pipe.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    // A shell pipeline reports the status of its last command, so this is the converter's status
    // and not that of cat.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(out, readFile(golden("letter.txt")));
    EXPECT_TRUE(listDirectory(dir / "tmp").empty()) << ::testing::PrintToString(listDirectory(dir / "tmp"));
}

} // namespace

// A date field shows the date its document stores, unless the user gives
// one: text and HTML alike.
TEST(Conversion, DateFieldsShowTheStoredDateUnlessOneIsGiven) {
    fs::path document = fs::path(AW_SOURCE_DIR) / "examples" / "fields-and-links.aw";
    struct Case {
        std::vector<std::string> dateOption;
        std::string shown, notShown;
    };
    const Case cases[] = {
        {{}, "22 December 2025", "2001"},
        {{"--date", "2001-02-03"}, "February 3, 2001", "22 December 2025"},
    };
    for (const Case &c : cases) {
        for (const char *format : {"text", "html"}) {
            std::vector<std::string> args = c.dateOption;
            args.insert(args.end(), {"-t", format, document.string()});
            RunResult r = runAwconvert(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.out.find(c.shown), std::string::npos) << format << ": " << c.shown;
            EXPECT_EQ(r.out.find(c.notShown), std::string::npos) << format << ": " << c.notShown;
        }
    }
}
