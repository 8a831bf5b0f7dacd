/*
 * Forks, sets up the descriptors in the child, runs the program there and hands its exit status
 * and output back to the test. Output normally goes through scratch files, which the parent reads
 * and deletes once the child has ended; a pseudo-terminal or a pipe replaces one of them where a
 * test needs a live reader. Scratch names depend only on the test process's id, so one run must be
 * finished before the next starts, and a piped run lasts until finishPipedRun.
 */
#include "cli_test_support.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace clitest {

namespace fs = std::filesystem;

namespace {

struct Scratch {
    std::string out, err;
};

// Called before the fork, so parent and child agree on the names; a call in the child would see
// another process id.
Scratch scratchFiles() {
    fs::path scratch = fs::path(AW_CLI_WORK) / "runs";
    fs::create_directories(scratch);
    std::string stem = (scratch / ("run-" + std::to_string(::getpid()))).string();
    return {stem + ".out", stem + ".err"};
}

// In the child: awconvert with the arguments, standard input from the file
// (or /dev/null), standard output onto outFd, standard error onto errFd.
[[noreturn]] void runInChild(const std::vector<std::string> &arguments, const std::string &standardInput,
                             const fs::path &workingDirectory, int outFd, int errFd) {
    std::vector<std::string> argv{AW_CLI_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These pointers lead into argv's own strings, so argv must be complete here and outlive the
    // exec.
    std::vector<char *> args;
    for (std::string &a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    // Opened before the chdir, so a relative input path starts from the test's directory, not from
    // workingDirectory.
    int in = ::open(standardInput.empty() ? "/dev/null" : standardInput.c_str(), O_RDONLY);
    // A failed open in the caller arrives here as a negative descriptor. 126 means the setup
    // failed, 127 that the exec did; _exit skips the exit handlers and buffered output copied from
    // the test process.
    if (in < 0 || outFd < 0 || errFd < 0 || ::dup2(in, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) {
        ::_exit(126);
    }
    if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) {
        ::_exit(126);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
}

// Exit status 3 gives 3, death by SIGTERM (15) gives 143, and a failed fork or wait gives -1.
int waitFor(pid_t child) {
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

RunResult runAwconvert(const std::vector<std::string> &arguments, const std::string &standardInput,
                       const fs::path &workingDirectory) {
    Scratch scratch = scratchFiles();
    pid_t child = ::fork();
    if (child == 0) {
        runInChild(arguments, standardInput, workingDirectory,
                   ::open(scratch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                   ::open(scratch.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    }
    RunResult result;
    // The files are complete only once the child has ended, so the wait comes before the reads.
    result.status = waitFor(child);
    result.out = readFile(scratch.out);
    result.err = readFile(scratch.err);
    fs::remove(scratch.out);
    fs::remove(scratch.err);
    return result;
}

RunResult runAwconvertWithin(size_t addressSpace, const std::vector<std::string> &arguments) {
    Scratch scratch = scratchFiles();
    pid_t child = ::fork();
    if (child == 0) {
        // Set between fork and exec: the test process keeps its own limit, while the program
        // inherits this one and must even load within it.
        rlimit limit{addressSpace, addressSpace};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(126);
        }
        runInChild(arguments, {}, {}, ::open(scratch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                   ::open(scratch.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    }
    RunResult result;
    result.status = waitFor(child);
    result.out = readFile(scratch.out);
    result.err = readFile(scratch.err);
    fs::remove(scratch.out);
    fs::remove(scratch.err);
    return result;
}

RunResult runAwconvertOnTerminal(const std::vector<std::string> &arguments, unsigned short columns,
                                 const std::string &term) {
    Scratch scratch = scratchFiles();
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    RunResult result;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        return result;
    }
    termios raw{}; // bytes as written: no newline translation
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        ::setenv("TERM", term.c_str(), 1);
        runInChild(arguments, {}, {}, ::open(scratch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), slave);
    }
    ::close(slave);
    char buffer[4096];
    // Read before waiting, since a child that fills the terminal's buffer blocks until someone
    // reads. The loop can end only because the parent has closed its own copy of the slave.
    for (;;) {
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break; // EIO once the child's end is closed
        }
        result.err.append(buffer, static_cast<size_t>(n));
    }
    ::close(master);
    result.status = waitFor(child);
    result.out = readFile(scratch.out);
    fs::remove(scratch.out);
    return result;
}

PipedRun startAwconvertIntoPipe(const std::vector<std::string> &arguments) {
    PipedRun run;
    int ends[2];
    // Close-on-exec keeps the reading end out of the program, so the test holds the only one; the
    // dup2 copy on descriptor 1 lacks the flag and survives.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return run;
    }
    run.errPath = scratchFiles().err;
    run.pid = ::fork();
    if (run.pid == 0) {
        runInChild(arguments, {}, {}, ends[1], ::open(run.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    }
    ::close(ends[1]);
    run.out = ends[0];
    return run;
}

// The pipe is closed before the wait: a child held up in write() then fails with a broken pipe
// instead of blocking forever. What the pipe still held is dropped, so result.out stays empty.
RunResult finishPipedRun(PipedRun &run) {
    if (run.out >= 0) {
        ::close(run.out);
        run.out = -1;
    }
    RunResult result;
    result.status = waitFor(run.pid);
    result.err = readFile(run.errPath);
    fs::remove(run.errPath);
    return result;
}

bool waitUntilPipeFull(int fd) {
    int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    // FIONREAD counts the bytes without taking them. A 65536-byte pipe counts as full above 61440;
    // after 6000 tries 5 ms apart, about 30 seconds, it gives up.
    for (int tries = 0; tries < 6000; ++tries) {
        int held = 0;
        if (::ioctl(fd, FIONREAD, &held) == 0 && held > capacity - 4096) {
            return true;
        }
        ::usleep(5000);
    }
    return false;
}

std::string longDocument(int paragraphs) {
    std::string text = "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<start_styles>\n<style \"Normal\" size:12 >\n"
                       "<end_styles>\n<start_flow>\n<WP400>\n";
    // The number makes each paragraph distinct; a count of 0 leaves just the header and the
    // closing lines.
    for (int i = 0; i < paragraphs; ++i) {
        text += "<T \"Paragraph " + std::to_string(i) + " of a long document, with words enough to fill a line.\">\n";
        text += "<P \"Normal\">\n";
    }
    return text + "<section pagewidth:8500 pageheight:11000 >\n<end_flow>\n*END WORDS\n";
}

fs::path fixture(const std::string &name) { return fs::path(AW_CLI_FIXTURES) / name; }

fs::path golden(const std::string &name) { return fs::path(AW_CLI_GOLDEN) / name; }

// Needs a running test, and each call empties the directory again, so call it once, before writing
// files.
fs::path workDirectory() {
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterized tests have slashes in their names, which would nest directories:
    // "Sizes/Suite.Name/0" becomes "Sizes_Suite.Name_0".
    std::replace(name.begin(), name.end(), '/', '_');
    fs::path directory = fs::path(AW_CLI_WORK) / name;
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory;
}

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces earlier content; the directory must already exist. The stream closes on return, so a
// program started next sees the data.
void writeFile(const fs::path &path, const std::string &content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::vector<std::string> listDirectory(const fs::path &directory) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order; sorting lets tests compare against a sorted list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace clitest
