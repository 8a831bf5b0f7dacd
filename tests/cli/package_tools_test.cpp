// The word comparison the client checks rest on: a client may add words
// (headers, note marks) but must not lose or reorder ours.
#include "package_tools.h"

#include <gtest/gtest.h>

namespace clitest {
namespace {

TEST(PackageTools, WordsSplitAtAnyWhiteSpace) {
    EXPECT_EQ(words("  one\ttwo\r\nthree  "), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(words(" \n\t").empty());
}

TEST(PackageTools, MissingWordsKeepOrder) {
    struct Case {
        std::vector<std::string> expected, actual, missing;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, {"x", "a", "y", "b", "c", "z"}, {}},
        {{"a", "b", "c"}, {"a", "c"}, {"b"}},
        {{"a", "b"}, {"b", "a"}, {"b"}},
        {{"a", "a"}, {"a"}, {"a"}},
        {{}, {"a"}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(wordsMissingInOrder(c.expected, c.actual), c.missing);
    }
}

TEST(PackageTools, ToolsRunAndReportWhatTheyPrint) {
    ToolRun run = runTool({"sh", "-c", "printf out; printf err >&2; exit 3"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "out");
    EXPECT_EQ(run.err, "err");
    EXPECT_EQ(runTool({"no-such-program-here"}).status, 127);
}

} // namespace
} // namespace clitest
