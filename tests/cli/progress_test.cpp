// The progress bar: its line fits the width it is given, and the bar fills
// with the bytes read; on a terminal it redraws itself within the
// terminal's width, with escape codes only where the terminal has them, and
// off a terminal there is no bar at all.  The reader's progress reaches it
// while a single document is being read.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_test_support.h"
#include "converter.h"
#include "progress.h"
#include "spool.h"

namespace {

using namespace clitest;
using awconvert::ProgressBar;
using awconvert::ProgressFigures;

TEST(ProgressBar, LineFitsTheWidthShrinkingTheBarThenDroppingDetails) {
    const ProgressFigures some{3, 10, 1536, 10240, 2.0};
    struct Case {
        ProgressFigures figures;
        size_t columns;
        const char *line;
    };
    // 1.5 KiB of 10.0 KiB is 15 %: 3 of 24 marks, 2 of 16, none of 6.
    const Case cases[] = {
        {some, 80, "[###.....................] 3/10 files, 1.5 KiB of 10.0 KiB, 768 B/s"},
        {some, 60, "[##..............] 3/10 files, 1.5 KiB of 10.0 KiB, 768 B/s"},
        {some, 50, "[......] 3/10 files, 1.5 KiB of 10.0 KiB, 768 B/s"},
        {some, 40, "[.....] 3/10 files, 1.5 KiB of 10.0 KiB"},
        {some, 30, "[#......] 3/10 files, 1.5 KiB"},
        {some, 20, "3/10 files, 1.5 KiB"},
        {some, 10, "3/10 file"},
        // No total: the bar counts files; no rate in the first moments.
        {{1, 4, 100, 0, 0.0}, 40, "[#####...............] 1/4 files, 100 B"},
        {{4, 4, 3 << 20, 3 << 20, 1.0}, 80, "[########################] 4/4 files, 3.0 MiB of 3.0 MiB, 3.0 MiB/s"},
    };
    for (const Case &c : cases) {
        std::string line = ProgressBar::formatLine(c.figures, c.columns);
        EXPECT_EQ(line, c.line) << c.columns;
        EXPECT_LT(line.size(), c.columns) << line;
    }
}

TEST(ProgressBar, TheReadersProgressThroughOneDocumentIsReported) {
    std::filesystem::path path = workDirectory() / "long.aw";
    writeFile(path, longDocument(20000));
    int64_t size = static_cast<int64_t>(std::filesystem::file_size(path));
    awconvert::ConversionRequest request;
    std::vector<int64_t> reported;
    request.progress = [&](int64_t bytes) { reported.push_back(bytes); };
    awconvert::Spool out;
    awconvert::ConversionResult result = awconvert::convertDocument(awconvert::fileInput(path.string()), request, out);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_GE(reported.size(), 20u); // many steps on the way, not one at the end
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_GT(reported.front(), 0);
    EXPECT_LT(reported.front(), size / 10);
    EXPECT_EQ(reported.back(), size);
}

// The bar on a terminal of 50 columns: each redraw (what lies between two
// carriage returns) fits in 49 columns, escape codes only when TERM has them.
TEST(ProgressBar, OnATerminalTheBarFitsItsWidthAndUsesEscapesOnlyWhereTheyWork) {
    std::filesystem::path path = workDirectory() / "long.aw";
    writeFile(path, longDocument(2000));
    for (const char *term : {"xterm", "dumb"}) {
        RunResult r =
            runAwconvertOnTerminal({"-o", (path.parent_path() / "long.txt").string(), path.string()}, 50, term);
        ASSERT_EQ(r.status, 0) << term << r.err;
        ASSERT_NE(r.err.find('['), std::string::npos) << term << ": no bar drawn: " << r.err;
        bool dumb = std::string(term) == "dumb";
        EXPECT_EQ(r.err.find('\033') == std::string::npos, dumb) << term << ": " << r.err;
        std::string plain = r.err;
        for (size_t at; (at = plain.find("\033[K")) != std::string::npos;) {
            plain.erase(at, 3);
        }
        size_t start = 0;
        for (size_t end; (end = plain.find_first_of("\r\n", start)) != std::string::npos; start = end + 1) {
            EXPECT_LT(end - start, 50u) << term << ": " << plain.substr(start, end - start);
        }
        EXPECT_TRUE(plain.substr(start).find_first_not_of(' ') == std::string::npos) << term; // nothing left behind
    }
    // Standard error a file: no bar, and so no carriage return or escape.
    RunResult file = runAwconvert({"-o", (path.parent_path() / "long.txt").string(), path.string()});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.err, "");
}

} // namespace
