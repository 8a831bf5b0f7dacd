// The stress documents' promises: every structure gives valid markup with
// the count asked for, the same bytes every time and wherever they are
// written, and a document that grows in proportion to the count; awstress
// writes them and refuses bad arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "docgen.h"
#include "docgen_stress.h"
#include "markup_checker.h"
#include "tool_outcome.h"

namespace {

using awdocgen::Stress;
using awtest::DocumentSummary;

// The measures are compared for equality with this, so anything the frame around a structure adds
// to a counter must be subtracted, as the ParagraphStyles case does with one style tag.
constexpr std::uint64_t kCount = 40;

struct StructureCase {
    Stress structure;
    // How much of the structure the document holds, as the checker counts it.
    std::function<std::uint64_t(const DocumentSummary &)> measured;
};

// Reads the number of tags with this keyword, zero when there are none. The result is unsigned: a
// document without any style tag would make the ParagraphStyles case wrap round to a huge number,
// which fails the comparison.
std::uint64_t tag(const DocumentSummary &s, const char *keyword) {
    // The map is const, so operator[] is not available; its std::less<> lets find() take the
    // keyword without building a std::string.
    auto it = s.tags.find(keyword);
    return it == s.tags.end() ? 0 : static_cast<std::uint64_t>(it->second);
}

// One case for every structure (the last test makes sure of that).
const StructureCase kCases[] = {
    {Stress::Colours, [](const DocumentSummary &s) { return s.colourDefinitions; }},
    {Stress::Styles, [](const DocumentSummary &s) { return s.styleParents; }},
    {Stress::ParagraphStyles, [](const DocumentSummary &s) { return tag(s, "style") - 1; }},
    {Stress::Sections, [](const DocumentSummary &s) { return s.sections; }},
    {Stress::HeadersFooters, [](const DocumentSummary &s) { return s.headerFooterBlocks.size(); }},
    {Stress::Fonts, [](const DocumentSummary &s) { return s.formattedRuns; }},
    {Stress::TabStops, [](const DocumentSummary &s) { return s.tabStopItems; }},
    {Stress::Cells, [](const DocumentSummary &s) { return tag(s, "CE"); }},
    {Stress::Rows, [](const DocumentSummary &s) { return tag(s, "RS"); }},
    {Stress::Fields, [](const DocumentSummary &s) { return s.dateFields + s.pageNumberFields + s.shownFields; }},
    {Stress::Links, [](const DocumentSummary &s) { return s.hyperlinks; }},
    {Stress::Footnotes, [](const DocumentSummary &s) { return s.footnoteBodies.size(); }},
    {Stress::Pictures, [](const DocumentSummary &s) { return s.filePictures.size(); }},
    {Stress::Objects, [](const DocumentSummary &s) { return s.objects.size(); }},
    {Stress::Attributes, [](const DocumentSummary &s) { return s.mostRunAttributes; }},
    {Stress::TextTag, [](const DocumentSummary &s) { return s.longestString; }},
    {Stress::Paragraph, [](const DocumentSummary &s) { return tag(s, "T"); }},
    {Stress::HeaderText, [](const DocumentSummary &s) { return s.longestString; }},
};

std::string nameOf(Stress structure) { return std::string(awdocgen::stressInfo(structure).name); }

TEST(StressDocuments, EachIsValidMarkupWithTheCountAskedFor) {
    for (const StructureCase &c : kCases) {
        // The expectations below let the loop go on after a failure, so each message needs the
        // name of its structure.
        SCOPED_TRACE(nameOf(c.structure));
        const std::string document = awdocgen::generateStressDocument(c.structure, kCount);
        // The checker gets the generator's own line limit, which ties the two together if that
        // constant changes.
        const awtest::CheckResult result = awtest::checkDocument(document, awdocgen::kMaxLineBytes);
        EXPECT_TRUE(result.problems.empty()) << awtest::describeProblems(result);
        EXPECT_EQ(c.measured(result.summary), kCount);
    }
}

// With a count of one the first item is also the last, so separators and closing tags have no
// second item to lean on.
TEST(StressDocuments, TheSmallestCountGivesValidMarkupToo) {
    for (const StructureCase &c : kCases) {
        SCOPED_TRACE(nameOf(c.structure));
        const awtest::CheckResult result =
            awtest::checkDocument(awdocgen::generateStressDocument(c.structure, 1), awdocgen::kMaxLineBytes);
        EXPECT_TRUE(result.problems.empty()) << awtest::describeProblems(result);
        EXPECT_EQ(c.measured(result.summary), 1u);
    }
}

// The growth benchmark compares the costs of a document at N and 16N; that
// says something only when the second document is about 16 times larger.
TEST(StressDocuments, GrowInProportionToTheCount) {
    // Goes through the library's list and not kCases, as only sizes are compared and no measure is
    // needed.
    for (const awdocgen::StressInfo &info : awdocgen::stressStructures()) {
        SCOPED_TRACE(std::string(info.name));
        const std::string first = awdocgen::generateStressDocument(info.structure, 1000);
        // A second run has to give the same bytes, so nothing in a document may depend on time,
        // addresses or leftover state.
        EXPECT_EQ(first, awdocgen::generateStressDocument(info.structure, 1000));
        // What the frame around the structure takes does not grow.
        const std::size_t frame = awdocgen::generateStressDocument(info.structure, 1).size();
        // The frame was measured at a count of 1 and so includes one item. Items of equal size
        // would give 15999 / 999, about 16.02, whereas quadratic growth would come out near 256.
        const double growth =
            static_cast<double>(awdocgen::generateStressDocument(info.structure, 16000).size() - frame) /
            static_cast<double>(first.size() - frame);
        EXPECT_GT(growth, 15.0);
        EXPECT_LT(growth, 18.0); // numbered names take a digit more
    }
}

TEST(StressDocuments, NamesAndCountsAreCheckedAndClampedToTheirRange) {
    // Collects the names to show that no two structures share one: a duplicate would leave the set
    // smaller than the list.
    std::set<std::string> names;
    for (const awdocgen::StressInfo &info : awdocgen::stressStructures()) {
        SCOPED_TRACE(std::string(info.name));
        names.insert(std::string(info.name));
        EXPECT_EQ(awdocgen::parseStress(info.name), info.structure);
        // Compares addresses, so stressInfo() has to return the very entry of the list and not an
        // equal copy.
        EXPECT_EQ(&awdocgen::stressInfo(info.structure), &info);
        // An empty string means the count is accepted; anything else is the complaint. Both ends
        // of the range, 1 and maxCount, belong to it.
        EXPECT_EQ(awdocgen::checkStressCount(info.structure, 1), "");
        EXPECT_EQ(awdocgen::checkStressCount(info.structure, info.maxCount), "");
        EXPECT_NE(awdocgen::checkStressCount(info.structure, 0), "");
        EXPECT_NE(awdocgen::checkStressCount(info.structure, info.maxCount + 1), "");
        // The generator does not refuse a zero that checkStressCount() rejects, but raises it to
        // one.
        EXPECT_EQ(awdocgen::generateStressDocument(info.structure, 0),
                  awdocgen::generateStressDocument(info.structure, 1));
    }
    EXPECT_EQ(names.size(), awdocgen::stressStructures().size());
    // One letter short of "colours", so a mere prefix must not be taken for a name.
    EXPECT_EQ(awdocgen::parseStress("colour"), std::nullopt);
    EXPECT_EQ(awdocgen::parseStress(""), std::nullopt);
}

TEST(StressDocuments, FileWriterGivesTheStringsBytesAndReportsAFailedWrite) {
    // Thousands of footnotes make the document far larger than the 8192-byte buffer below, so
    // reading it back takes several rounds.
    const std::string expected = awdocgen::generateStressDocument(Stress::Footnotes, 5000);
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(awdocgen::writeStressDocument(Stress::Footnotes, 5000, file));
    // Besides going back to the start, this is needed between writing and reading on the same
    // stream.
    std::rewind(file);
    std::string written;
    char buffer[8192];
    std::size_t n;
    // The last block is usually short, so only the n bytes read are appended; zero ends the loop.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        written.append(buffer, n);
    std::fclose(file);
    EXPECT_EQ(written, expected);

    // Writes to this device fail for lack of space, but stdio may notice only when its buffer is
    // flushed, so the writer has to report errors that come late.
    std::FILE *full = std::fopen("/dev/full", "wb");
    // Skipping leaves the test at once, which is why the comparison of the bytes comes first.
    if (full == nullptr)
        GTEST_SKIP() << "no /dev/full here";
    EXPECT_FALSE(awdocgen::writeStressDocument(Stress::Footnotes, 5000, full));
    std::fclose(full);
}

TEST(StressDocuments, EveryStructureHasACase) {
    // A set, so that a structure listed twice cannot make up for one that is left out.
    std::set<Stress> covered;
    for (const StructureCase &c : kCases)
        covered.insert(c.structure);
    EXPECT_EQ(covered.size(), awdocgen::stressStructures().size());
}

// ---- awstress -------------------------------------------------------------------

using awtest::Outcome;
using awtest::readFile;

std::string uniquePath(const char *what) { return awtest::uniquePath("awstress", what); }

Outcome awstress(const std::string &arguments) { return awtest::runProgram(AWSTRESS_PATH, arguments); }

TEST(Awstress, WritesTheLibrarysDocumentToAFileOrStandardOutput) {
    const std::string expected = awdocgen::generateStressDocument(Stress::Cells, 2048);
    const std::string path = uniquePath("cells.aw");
    // The suffix K stands for 1024, so 2K has to give the same document as the 2048 above.
    Outcome toFile = awstress("cells 2K -o " + path);
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(readFile(path), expected);
    std::remove(path.c_str());

    Outcome toStdout = awstress("cells 2048");
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    // The whole output is compared, so the program may print nothing but the document there.
    EXPECT_EQ(toStdout.out, expected);
}

TEST(Awstress, ListsEveryStructureWithWhatItsCountCounts) {
    Outcome list = awstress("--list");
    EXPECT_EQ(list.status, 0);
    for (const awdocgen::StressInfo &info : awdocgen::stressStructures()) {
        // The blank after the name keeps a longer name that begins with it from counting as a
        // match.
        EXPECT_NE(list.out.find(std::string(info.name) + " "), std::string::npos) << info.name;
        EXPECT_NE(list.out.find("COUNT: " + std::string(info.counts)), std::string::npos) << info.name;
    }
    Outcome help = awstress("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: awstress"), std::string::npos);
}

TEST(Awstress, RefusesBadArgumentsWithStatusTwo) {
    struct Case {
        const char *arguments;
        const char *reported;
    };
    // The first three have too few or too many operands; the others have the right shape but a bad
    // name, count or option.
    const Case cases[] = {
        {"", "give a structure and a count"},
        {"colours", "give a structure and a count"},
        {"colours 10 20", "give a structure and a count"},
        {"colour 10", "unknown structure 'colour'"},
        {"colours ten", "'ten' is not a count"},
        {"colours 0", "between 1 and"},
        {"colours 10 --frobnicate", "unknown option '--frobnicate'"},
        {"colours 10 -o", "needs a file name"},
    };
    for (const Case &c : cases) {
        Outcome run = awstress(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.err.find(c.reported), std::string::npos) << c.arguments << ": " << run.err;
        // Standard output stays empty on an error, so a redirected document never holds part of a
        // message.
        EXPECT_EQ(run.out, "") << c.arguments;
    }
}

TEST(Awstress, AFileThatCannotBeWrittenFailsWithStatusOne) {
    // The arguments themselves are valid and only opening the file fails, hence status 1 and not
    // 2.
    Outcome run = awstress("colours 10 -o /nonexistent-folder/x.aw");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot open"), std::string::npos) << run.err;
}

} // namespace
