// The awgen command line: it writes the library's document, and it refuses
// bad arguments with a message and status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "docgen.h"
#include "tool_outcome.h"

namespace {

using awtest::Outcome;
using awtest::readFile;

std::string uniquePath(const char *what) { return awtest::uniquePath("awgen", what); }

Outcome awgen(const std::string &arguments) { return awtest::runProgram(AWGEN_PATH, arguments); }

// The library, called in-process, gives the expected bytes, so the test compares the tool's
// argument handling and not the document itself. Both runs ask for the same options in different
// spellings: 150K is 150 * 1024 = 153600, and the second run mixes short options with the
// --seed=42 form.
TEST(Awgen, WritesTheLibrarysDocumentToAFileOrStandardOutput) {
    awdocgen::DocgenOptions options;
    options.shape = awdocgen::Shape::Tables;
    options.targetBytes = 150 * 1024;
    options.seed = 42;
    options.lineWidth = 60;
    const std::string expected = awdocgen::generateDocument(options);

    const std::string path = uniquePath("tables.aw");
    Outcome toFile = awgen("--shape tables --size 150K --seed 42 --line-width 60 -o " + path);
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(readFile(path), expected);
    std::remove(path.c_str());

    Outcome toStdout = awgen("-s tables -n 153600 --seed=42 -w 60");
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, expected);
}

// The blank in "<color " limits the search to the definition tag, so a color: attribute on a text
// run cannot match. Finding the Normal style shows that a real document came out, since an empty
// output would pass the first search too.
TEST(Awgen, BuiltInColoursOptionLeavesOutTheColourDefinitions) {
    Outcome run = awgen("--shape prose --size 100K --builtin-colours");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("<color "), std::string::npos);
    EXPECT_NE(run.out.find("<style \"Normal\""), std::string::npos);
}

// The line feed in each searched name makes sure that the name ends its line in the list.
TEST(Awgen, HelpAndShapeListGoToStandardOutput) {
    Outcome help = awgen("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: awgen"), std::string::npos);
    Outcome shapes = awgen("--list-shapes");
    EXPECT_EQ(shapes.status, 0);
    EXPECT_NE(shapes.out.find("short-paragraphs\n"), std::string::npos);
    EXPECT_NE(shapes.out.find("mixed\n"), std::string::npos);
}

TEST(Awgen, RefusesBadArgumentsWithAMessage) {
    struct BadArguments {
        const char *arguments;
        const char *message;
    };
    // 300M and 1K are well-formed sizes that fail the range check, while 10Q fails as a size,
    // hence the different messages.
    const BadArguments cases[] = {
        {"--shape poems", "unknown shape 'poems'"},
        {"--shape", "needs a shape name"},
        {"--size 10Q", "'10Q' is not a size"},
        {"--size 300M", "between"},
        {"--size 1K", "between"},
        {"--seed -1", "'-1' is not a seed"},
        {"--line-width 20", "line width"},
        {"--line-width wide", "is not a line width"},
        {"--colour", "unknown option '--colour'"},
        {"-o", "needs a file name"},
        {"--help=yes", "takes no value"},
    };
    // Standard output must stay empty, so a refused call cannot pass part of a document down a
    // pipe.
    for (const BadArguments &c : cases) {
        Outcome run = awgen(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_TRUE(run.out.empty()) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << " gave: " << run.err;
    }
}

// Status 1 marks a failure while running, as against 2 for bad arguments.
TEST(Awgen, ReportsAFileItCannotWrite) {
    Outcome run = awgen("--size 100K -o /nonexistent-directory/file.aw");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot open '/nonexistent-directory/file.aw'"), std::string::npos) << run.err;
}

} // namespace
