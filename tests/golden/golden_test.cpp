// The reader's output for a fixed set of documents, compared with golden
// records taken before any change to how fast it runs: every byte of every
// stream, and the calls that deliver them, must stay as they were.
//
// After a change that is meant to alter the output, record again with
//   AW_GOLDEN_UPDATE=1 ./build/tests/golden/test_golden
// and review the difference of tests/golden/data in the commit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docgen.h"
#include "golden_record.h"
#include "tricky_documents.h"

namespace {

namespace fs = std::filesystem;

struct GoldenCase {
    std::string name;    // also the golden file's name
    std::string example; // a file of examples/, or empty for a generated document
    awdocgen::DocgenOptions generated{};
    std::string made; // a hand-made document (tricky_documents.h), when neither
};

awdocgen::DocgenOptions generatedOptions(awdocgen::Shape shape, uint64_t bytes, uint64_t seed, int lineWidth = 80,
                                         bool colourTable = true) {
    awdocgen::DocgenOptions options;
    options.shape = shape;
    options.targetBytes = bytes;
    options.seed = seed;
    options.lineWidth = lineWidth;
    options.colourTable = colourTable;
    return options;
}

// Test names and failure messages show the case's name.
void PrintTo(const GoldenCase &c, std::ostream *out) { *out << c.name; }

GoldenCase exampleCase(const std::string &file) { return {"example-" + file, file + ".aw", {}, {}}; }

GoldenCase generatedCase(const std::string &name, awdocgen::Shape shape, uint64_t bytes, uint64_t seed,
                         int lineWidth = 80, bool colourTable = true) {
    return {name, {}, generatedOptions(shape, bytes, seed, lineWidth, colourTable), {}};
}

std::vector<GoldenCase> goldenCases() {
    std::vector<GoldenCase> cases;
    for (const char *example :
         {"sample", "tables", "fields-and-links", "sections", "footnotes", "objects", "styles-and-colours"}) {
        cases.push_back(exampleCase(example));
    }
    // Every shape small, then the shapes whose lists grow long at larger
    // sizes: many footnotes, links, objects, sections and header/footer
    // blocks, and strings far longer than the input window.
    using awdocgen::Shape;
    for (Shape shape : awdocgen::allShapes()) {
        cases.push_back(generatedCase("gen-" + std::string(awdocgen::shapeName(shape)) + "-96K", shape, 96 * 1024, 1));
    }
    cases.push_back(generatedCase("gen-footnotes-1M", Shape::Footnotes, 1024 * 1024, 2));
    cases.push_back(generatedCase("gen-mixed-1M", Shape::Mixed, 1024 * 1024, 3));
    cases.push_back(generatedCase("gen-sections-512K", Shape::Sections, 512 * 1024, 4));
    cases.push_back(generatedCase("gen-objects-512K", Shape::Objects, 512 * 1024, 5));
    cases.push_back(generatedCase("gen-fields-512K", Shape::Fields, 512 * 1024, 6));
    cases.push_back(generatedCase("gen-prose-128K-narrow", Shape::Prose, 128 * 1024, 7, 40, false));
    cases.push_back(generatedCase("gen-long-runs-1M", Shape::LongRuns, 1024 * 1024, 8));
    cases.push_back(generatedCase("gen-short-paragraphs-512K", Shape::ShortParagraphs, 512 * 1024, 9));
    cases.push_back(generatedCase("gen-tables-512K", Shape::Tables, 512 * 1024, 10));
    for (auto &[name, document] : awgolden::trickyDocuments()) {
        cases.push_back({name, {}, {}, document});
    }
    return cases;
}

std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path goldenPath(const GoldenCase &c) { return fs::path(AW_SOURCE_DIR) / "tests/golden/data" / (c.name + ".txt"); }

std::string documentOf(const GoldenCase &c) {
    if (!c.made.empty()) {
        return c.made;
    }
    if (!c.example.empty()) {
        return readFile(fs::path(AW_SOURCE_DIR) / "examples" / c.example);
    }
    return awdocgen::generateDocument(c.generated);
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, StreamsAreAsRecorded) {
    const GoldenCase &c = GetParam();
    std::string document = documentOf(c);
    ASSERT_FALSE(document.empty()) << c.name;
    std::string actual = awgolden::recordDocument(document);

    fs::path path = goldenPath(c);
    const char *update = std::getenv("AW_GOLDEN_UPDATE");
    if (update != nullptr && std::string(update) == "1") {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "recorded " << path;
    }
    ASSERT_TRUE(fs::exists(path)) << "no golden record " << path << " (record with AW_GOLDEN_UPDATE=1)";
    std::string expected = readFile(path);
    std::string difference = awgolden::firstDifference(expected, actual);
    EXPECT_TRUE(difference.empty()) << c.name << " differs from its golden record at " << difference;
}

INSTANTIATE_TEST_SUITE_P(Documents, Golden, ::testing::ValuesIn(goldenCases()),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) {
                             std::string name;
                             for (char ch : info.param.name) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

// The recorder itself must see a change in any part of what it records.
TEST(GoldenRecord, NoticesAChangedByte) {
    std::string document = readFile(fs::path(AW_SOURCE_DIR) / "examples/sample.aw");
    ASSERT_FALSE(document.empty());
    std::string before = awgolden::recordDocument(document, {false});
    size_t at = document.find("<T \"");
    ASSERT_NE(at, std::string::npos);
    document[at + 4] = document[at + 4] == 'x' ? 'y' : 'x';
    std::string after = awgolden::recordDocument(document, {false});
    EXPECT_FALSE(awgolden::firstDifference(before, after).empty());
    EXPECT_TRUE(awgolden::firstDifference(before, before).empty());
}

} // namespace
