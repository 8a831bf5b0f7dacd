// The hand-written examples follow the same rules as generated documents,
// each is listed in examples/README.md, and each shows what its entry says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "markup_checker.h"

namespace {

// AW_SOURCE_DIR is set at build time, so the examples are found whatever directory the test runs
// in.
const std::filesystem::path kExamples = std::filesystem::path(AW_SOURCE_DIR) / "examples";

// Binary mode keeps the bytes as they are on disk, so the checker can see a carriage return. A
// file that cannot be opened gives an empty string, which the checker reports as an empty
// document.
std::string readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

awtest::CheckResult check(const char *name) { return awtest::checkDocument(readFile(kExamples / name), 300); }

// A tag that does not occur counts as 0.
int tags(const awtest::DocumentSummary &s, const char *keyword) {
    auto it = s.tags.find(keyword);
    return it == s.tags.end() ? 0 : it->second;
}

// The directory is walked instead of a list of names, so a new example is covered as soon as it is
// added, and it fails until the README has its entry.
TEST(Examples, EveryExampleFollowsTheRulesAndHasItsReadmeEntry) {
    const std::string readme = readFile(kExamples / "README.md");
    int examples = 0;
    for (const auto &entry : std::filesystem::directory_iterator(kExamples)) {
        if (entry.path().extension() != ".aw")
            continue;
        ++examples;
        const std::string name = entry.path().filename().string();
        // Lines stay short enough to read; section tags are the longest.
        const awtest::CheckResult result = awtest::checkDocument(readFile(entry.path()), 300);
        EXPECT_TRUE(result.problems.empty()) << name << ":\n" << awtest::describeProblems(result);
        // The search text includes the list dash, the backquotes and the dash after them, so a
        // mere mention of the file elsewhere in the README does not count as its entry.
        EXPECT_NE(readme.find("- `" + name + "` - "), std::string::npos)
            << name << " has no entry in examples/README.md";
    }
    // An empty directory would otherwise pass, since the loop would check nothing.
    EXPECT_GT(examples, 0);
}

// Exact counts pin what the entry names in numbers; the lower bounds leave room to extend the
// sample without touching the test.
TEST(Examples, SampleShowsEverythingItsEntryPromises) {
    const awtest::CheckResult result = awtest::checkDocument(readFile(kExamples / "sample.aw"), 300);
    const awtest::DocumentSummary &s = result.summary;
    EXPECT_GE(s.styleParents, 5);
    EXPECT_GE(s.colourDefinitions, 3);
    EXPECT_GE(s.formattedRuns, 8);
    EXPECT_GE(s.localTabStops, 3);
    EXPECT_EQ(s.sections, 2);
    EXPECT_EQ(s.multiColumnSections, 1);
    EXPECT_EQ(tags(s, "column_break"), 1);
    EXPECT_EQ(s.headerFooterBlocks.size(), 4u);
    EXPECT_EQ(s.tables, 1);
    EXPECT_EQ(s.hyperlinks, 1);
    EXPECT_EQ(s.dateFields, 1);
    EXPECT_EQ(s.footnoteReferences.size(), 1u);
    EXPECT_GE(s.highBytes, 10);
    EXPECT_GE(s.borders, 1);
    const std::string text = readFile(kExamples / "sample.aw");
    // The summary has no counters for these attributes, so they are searched in the raw text. The
    // blanks around bold, italic and underline keep the search from matching inside a longer word.
    for (const char *attribute : {" bold ", " italic ", " underline ", "color:\"", "face:\"", "size:", "justifycenter",
                                  "justifyright", "leftindent:"}) {
        EXPECT_NE(text.find(attribute), std::string::npos) << attribute;
    }
}

// One claim about one example; a file may have several rows.
struct Shows {
    const char *file;
    const char *what;
    std::function<bool(const awtest::DocumentSummary &)> holds;
};

TEST(Examples, FocusedExamplesShowWhatTheirEntriesSay) {
    using S = awtest::DocumentSummary;
    const Shows cases[] = {
        {"tables.aw", "several tables, all ended, with borders and shading",
         [](const S &s) { return s.tables >= 4 && s.lastCells == s.tables && s.borders >= 5 && s.shadings >= 2; }},
        {"tables.aw", "built-in colour names only", [](const S &s) { return s.colourDefinitions == 0; }},
        {"fields-and-links.aw", "dates, page numbers, shown fields and links",
         [](const S &s) {
             return s.dateFields == 7 && s.pageNumberFields == 2 && s.shownFields == 3 && s.hyperlinks == 4;
         }},
        {"sections.aw", "four sections with headers, columns and breaks",
         [](const S &s) {
             // The nine blocks are those written after the main flow; the inherited reference
             // names none and is counted apart.
             return s.sections == 4 && s.landscapeSections == 1 && s.multiColumnSections == 2 &&
                    s.inheritedHeaders == 1 && s.headerFooterBlocks.size() == 9 && tags(s, "column_break") == 2 &&
                    tags(s, "page_break") == 1;
         }},
        {"footnotes.aw", "three footnotes whose bodies stand in another order",
         [](const S &s) {
             // The lists have the same length but must differ as sequences. That both hold the
             // same names is checked by the checker itself, whose problems the first test requires
             // to be empty.
             return s.footnoteReferences.size() == 3 && s.footnoteBodies.size() == 3 &&
                    s.footnoteBodies != s.footnoteReferences;
         }},
        {"objects.aw", "two embedded objects and two pictures from files",
         [](const S &s) {
             return s.objects.size() == 2 && s.embeddedPictures.size() == 2 && s.filePictures.size() == 3;
         }},
        {"styles-and-colours.aw", "colours, inherited styles, borders, shading and tabs",
         [](const S &s) {
             return s.colourDefinitions >= 5 && s.styleParents >= 15 && s.borders >= 4 && s.shadings >= 2 &&
                    s.localTabStops == 2 && s.tabs >= 8 && s.escapes >= 4 && s.highBytes >= 8;
         }},
    };
    // Each row checks its file afresh and looks only at the summary.
    for (const Shows &c : cases) {
        EXPECT_TRUE(c.holds(check(c.file).summary)) << c.file << ": " << c.what;
    }
}

} // namespace
