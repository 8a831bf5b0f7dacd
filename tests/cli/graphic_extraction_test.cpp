// Where --extract puts a run's graphics: documents of one name in one run
// keep apart, the outputs name the files actually written, a document that
// fails leaves none behind, and names that are not UTF-8 still give valid
// JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

#include "cli_test_support.h"
#include "graphic_extraction.h"
#include "html_page.h"

namespace {

using namespace clitest;
namespace fs = std::filesystem;
using nlohmann::json;

// A document with one embedded chart for each box: chart i is drawn as
// "AG_BOX " + boxes[i], which tells the extracted files apart.
std::string documentWithCharts(const std::vector<std::string> &boxes) {
    std::string flow, objects;
    for (size_t i = 0; i < boxes.size(); ++i) {
        std::string name = "C" + std::to_string(i);
        flow += "<T \"Chart " + std::to_string(i) + ": \">\n<S_F doctype:201 >\n<FV>\n<picture \"" + name +
                "\" width:1000 height:500 >\n<E_F>\n<P \"Normal\">\n";
        objects += "<object \"" + name + "\":201 x>\n*START GRAPHICS VERSION=430/320 ENCODING=7BIT\n" +
                   "AG_PAGESIZE 850 990\nAG_BOX " + boxes[i] + "\n*END GRAPHICS\n<end_data>\n";
    }
    return "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<start_styles>\n"
           "<style \"Normal\" face:\"Times New Roman\" size:12 >\n<end_styles>\n<start_flow>\n<WP400>\n" +
           flow + "<section  pagewidth:8500 pageheight:11000 >\n<end_flow>\n" + objects +
           "<end_documents>\n*END WORDS\n";
}

// What the extracted file of a chart drawn with this box holds.
std::string extractedChart(const std::string &box) {
    return "*BEGIN GRAPHICS VERSION=430/320 ENCODING=7BIT\nW 1000 H 500\nAG_BOX " + box + "\n*END GRAPHICS\n";
}

// The description line of each document in a JSON Lines output.
std::vector<json> descriptions(const std::string &out) {
    std::vector<json> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        json value = json::parse(line); // throws on text that is not UTF-8
        if (value.contains("document")) {
            found.push_back(value.at("document"));
        }
    }
    return found;
}

void put(const fs::path &path, const std::string &content) {
    fs::create_directories(path.parent_path());
    writeFile(path, content);
}

// What a directory holds; nothing when there is none.
std::vector<std::string> filesIn(const fs::path &directory) {
    return fs::exists(directory) ? listDirectory(directory) : std::vector<std::string>{};
}

bool mentions(const json &warnings, const std::string &words) {
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const json &w) { return w.get<std::string>().find(words) != std::string::npos; });
}

TEST(GraphicNames, DocumentsOfOneStemGetDistinctStems) {
    struct Case {
        std::vector<std::string> stems, expected;
    };
    const Case cases[] = {
        {{"report", "letter"}, {"report", "letter"}},
        {{"report", "report", "report"}, {"report", "report-2", "report-3"}},
        // A later document's own stem is not given away.
        {{"report", "report", "report-2"}, {"report", "report-3", "report-2"}},
        {{"report-2", "report", "report"}, {"report-2", "report", "report-3"}},
        // Stems that give the same file name, or one on a case-blind system.
        {{"Report", "report"}, {"Report", "report-2"}},
        {{"a b", "a_b"}, {"a b", "a_b-2"}},
        // A document that is not read takes nothing.
        {{"x", "", "x"}, {"x", "", "x-2"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(awconvert::distinctGraphicStems(c.stems), c.expected) << ::testing::PrintToString(c.stems);
    }
}

TEST(GraphicNames, ExtractedFilesGoUnlessKept) {
    fs::path dir = workDirectory();
    auto made = [&](const std::string &name) {
        writeFile(dir / name, "x");
        return (dir / name).string();
    };
    {
        awconvert::ExtractedFiles dropped;
        dropped.add(made("dropped"));
        awconvert::ExtractedFiles kept;
        kept.add(made("kept"));
        kept.keep();
        awconvert::ExtractedFiles movedFrom;
        movedFrom.add(made("moved"));
        awconvert::ExtractedFiles movedTo(std::move(movedFrom));
        EXPECT_EQ(listDirectory(dir), (std::vector<std::string>{"dropped", "kept", "moved"}));
        movedTo.keep();
    }
    EXPECT_EQ(listDirectory(dir), (std::vector<std::string>{"kept", "moved"}));
}

TEST(GraphicExtraction, DocumentsOfOneNameKeepTheirGraphicsApart) {
    for (const char *jobs : {"1", "2"}) {
        fs::path dir = workDirectory();
        put(dir / "a" / "report.aw", documentWithCharts({"1 1 1 1", "2 2 2 2"}));
        put(dir / "b" / "report.aw", documentWithCharts({"3 3 3 3"}));
        RunResult r =
            runAwconvert({"-j", jobs, "--to", "json", "--extract", "graphics", "a/report.aw", "b/report.aw"}, {}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(listDirectory(dir / "graphics"),
                  (std::vector<std::string>{"report-2-graphic-0.graphics", "report-graphic-0.graphics",
                                            "report-graphic-1.graphics"}));
        // Each document's description names the files it wrote.
        std::vector<json> docs = descriptions(r.out);
        ASSERT_EQ(docs.size(), 2u);
        const std::vector<std::vector<std::string>> boxes{{"1 1 1 1", "2 2 2 2"}, {"3 3 3 3"}};
        for (size_t d = 0; d < docs.size(); ++d) {
            const json &graphics = docs[d].at("graphics");
            ASSERT_EQ(graphics.size(), boxes[d].size()) << docs[d];
            for (size_t g = 0; g < graphics.size(); ++g) {
                EXPECT_EQ(readFile(dir / graphics[g].at("savedAs").get<std::string>()), extractedChart(boxes[d][g]))
                    << graphics[g];
            }
        }
        // The renamed one says so, the other does not.
        EXPECT_FALSE(mentions(docs[0].at("warnings"), "report-2"));
        EXPECT_TRUE(mentions(docs[1].at("warnings"), "report-2-graphic-")) << docs[1].at("warnings");
        EXPECT_NE(r.err.find("b/report.aw: warning: its graphics are named report-2-graphic-"), std::string::npos)
            << r.err;
    }
}

// "a b" and "a_b" have pages of their own, but their graphics' names
// would be one.
TEST(GraphicExtraction, PagesLinkTheFilesWritten) {
    fs::path dir = workDirectory();
    writeFile(dir / "a b.aw", documentWithCharts({"1 1 1 1"}));
    writeFile(dir / "a_b.aw", documentWithCharts({"2 2 2 2"}));
    RunResult r = runAwconvert({"--to", "html", "--extract", "graphics", "-o", "pages/", "a b.aw", "a_b.aw"}, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::pair<const char *, const char *> pages[] = {{"a b.html", "1 1 1 1"}, {"a_b.html", "2 2 2 2"}};
    for (const auto &[page, box] : pages) {
        HtmlPage html(readFile(dir / "pages" / page));
        std::string href = html.first("//a[@class='aw-graphic']/@href");
        ASSERT_TRUE(href.starts_with("../graphics/")) << page << ": " << href;
        EXPECT_EQ(readFile(dir / "pages" / href), extractedChart(box)) << page << ": " << href;
    }
    EXPECT_EQ(listDirectory(dir / "graphics"),
              (std::vector<std::string>{"a_b-2-graphic-0.graphics", "a_b-graphic-0.graphics"}));
}

// Whatever makes a document fail after it extracted a graphic, the graphic
// goes with it; another document of the run keeps its own.
TEST(GraphicExtraction, AFailedDocumentLeavesNoGraphic) {
    struct Case {
        const char *name;
        std::vector<std::string> args;
        std::vector<std::string> otherwise; // what the graphics directory held before
        std::vector<std::string> left;
    };
    const Case cases[] = {
        // Its second graphic cannot take its name (a directory has it).
        {"a later graphic",
         {"--to", "json", "--extract", "graphics", "a/report.aw", "b/other.aw"},
         {"report-graphic-1.graphics"},
         {"other-graphic-0.graphics", "report-graphic-1.graphics"}},
        // Its output cannot be made (its folder is a file).
        {"the output", {"-o", "plain/out.json", "--extract", "graphics", "a/report.aw"}, {}, {}},
    };
    for (const Case &c : cases) {
        fs::path dir = workDirectory();
        put(dir / "a" / "report.aw", documentWithCharts({"1 1 1 1", "2 2 2 2"}));
        put(dir / "b" / "other.aw", documentWithCharts({"3 3 3 3"}));
        writeFile(dir / "plain", "a file, not a folder");
        for (const std::string &taken : c.otherwise) {
            fs::create_directories(dir / "graphics" / taken / "in-use");
        }
        RunResult r = runAwconvert(c.args, {}, dir);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find("a/report.aw: "), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out.find("a/report.aw"), std::string::npos) << c.name;
        std::vector<std::string> left = c.left;
        std::sort(left.begin(), left.end());
        EXPECT_EQ(filesIn(dir / "graphics"), left) << c.name;
    }
}

// Standard output that takes nothing (a full disk): the documents' output
// never gets out, and their graphics go too.
TEST(GraphicExtraction, OutputThatCannotGetOutLeavesNoGraphic) {
    fs::path dir = workDirectory();
    put(dir / "a" / "report.aw", documentWithCharts({"1 1 1 1"}));
    put(dir / "b" / "other.aw", documentWithCharts({"2 2 2 2"}));
    std::string command = "cd '" + dir.string() + "' && '" + AW_CLI_PROGRAM +
                          "' -q --to json --extract graphics a/report.aw b/other.aw > /dev/full";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(filesIn(dir / "graphics"), std::vector<std::string>{});
}

// A file name and an --extract folder that are not UTF-8 (Latin-1 bytes
// from an old archive) reach the JSON as U+FFFD, and the JSON says so; the
// files themselves keep their names.
TEST(GraphicExtraction, NamesThatAreNotUtf8GiveValidJson) {
    fs::path dir = workDirectory();
    const std::string document = "r\xe9sum\xe9.aw", folder = "gr\xe4phics";
    writeFile(dir / document, documentWithCharts({"1 1 1 1"}));
    RunResult r = runAwconvert({"--to", "json", "--extract", folder, document}, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<json> docs;
    ASSERT_NO_THROW(docs = descriptions(r.out)) << r.out;
    ASSERT_EQ(docs.size(), 1u);
    const std::string fffd = "\xef\xbf\xbd";
    EXPECT_EQ(docs[0].at("name"), "r" + fffd + "sum" + fffd + ".aw");
    EXPECT_EQ(docs[0].at("graphics")[0].at("savedAs"), "gr" + fffd + "phics/r_sum_-graphic-0.graphics");
    EXPECT_TRUE(mentions(docs[0].at("warnings"), "U+FFFD")) << docs[0].at("warnings");
    EXPECT_TRUE(mentions(docs[0].at("warnings"), "the file name and the extracted graphics' paths"))
        << docs[0].at("warnings");
    EXPECT_NE(r.err.find("warning: the JSON shows U+FFFD"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(dir / folder / "r_sum_-graphic-0.graphics"), extractedChart("1 1 1 1"));
}

} // namespace
