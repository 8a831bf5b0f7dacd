// awconvert writing onto standard output as a pipe: the output starts
// while the document is still being read, and a reader that goes away
// (awconvert file | head) ends awconvert as it ends cat, without a word.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "cli_test_support.h"

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// How far the process has read into the file at path, as its descriptor's
// offset shows; -1 when it has no descriptor open on it.
long long readOffset(int pid, const fs::path &path) {
    std::error_code error;
    fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto &entry : fs::directory_iterator(fds, error)) {
        if (fs::read_symlink(entry.path(), error) != path) {
            continue;
        }
        std::string info = readFile("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
        size_t at = info.find("pos:");
        return at == std::string::npos ? -1 : std::stoll(info.substr(at + 4));
    }
    return -1;
}

TEST(StandardOutput, TextHtmlAndMarkdownStartBeforeTheDocumentIsRead) {
    fs::path path = fs::canonical(workDirectory()) / "long.aw";
    writeFile(path, longDocument(60000));
    const long long size = static_cast<long long>(fs::file_size(path));
    for (const char *format : {"text", "html", "markdown"}) {
        PipedRun run = startAwconvertIntoPipe({"-q", "--to", format, path.string()});
        ASSERT_GE(run.pid, 0);
        // Nothing reads the pipe: once it is full awconvert waits, and it
        // has read only part of the document if it wrote as it went.
        ASSERT_TRUE(waitUntilPipeFull(run.out)) << format;
        long long offset = readOffset(run.pid, path);
        EXPECT_GT(offset, 0) << format << ": the document is not open any more";
        EXPECT_LT(offset, size / 2) << format;
        ::kill(run.pid, SIGTERM);
        finishPipedRun(run);
    }
}

TEST(StandardOutput, AReaderThatGoesAwayEndsItQuietly) {
    fs::path dir = workDirectory();
    fs::path path = dir / "long.aw";
    writeFile(path, longDocument(20000));
    for (const char *jobs : {"1", "3"}) {
        PipedRun run = startAwconvertIntoPipe({"-j", jobs, path.string(), path.string(), path.string()});
        ASSERT_GE(run.pid, 0);
        char first[100];
        ASSERT_EQ(::read(run.out, first, sizeof first), static_cast<ssize_t>(sizeof first)); // as head does
        RunResult r = finishPipedRun(run);
        EXPECT_EQ(r.status, 128 + SIGPIPE) << jobs << r.err;
        EXPECT_EQ(r.err, "") << jobs;
        EXPECT_EQ(listDirectory(dir), std::vector<std::string>{"long.aw"}) << jobs;
    }
}

} // namespace
