// Where an output file's bytes go, whatever the path leads to: a new file
// appears whole, a file is replaced keeping its mode, a file with several
// names is written into so that every name sees it, a symbolic link is
// written through to the file it names, a device or FIFO is written
// straight into and stays what it is.  Nothing else in the directory
// changes, and while the bytes are being written no name is there for a
// killed process to leave behind.  Writes of every size arrive in order.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "cli_test_support.h"
#include "output_file.h"

namespace {

using namespace clitest;
namespace fs = std::filesystem;

mode_t modeOf(const fs::path &path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

mode_t creationMask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string commitContent(const fs::path &target, const std::string &content) {
    awconvert::rememberCreationMask();
    awconvert::OutputFile file(target.string());
    file.write(content);
    return file.commit();
}

enum class Before { Nothing, File, RestrictedFile, LinkedFile, SymbolicLink, DanglingLink };

TEST(OutputFile, WritesWhereThePathLeadsKeepingWhatStoodThere) {
    for (Before before : {Before::Nothing, Before::File, Before::RestrictedFile, Before::LinkedFile,
                          Before::SymbolicLink, Before::DanglingLink}) {
        SCOPED_TRACE(static_cast<int>(before));
        fs::path dir = workDirectory();
        fs::path target = dir / "out.txt";
        fs::path written = target; // the file that gets the content
        std::vector<std::string> expected = {"out.txt"};
        mode_t mode = 0666 & ~creationMask();
        switch (before) {
        case Before::Nothing: break;
        case Before::File: writeFile(target, "earlier\n"); break;
        case Before::RestrictedFile:
            writeFile(target, "earlier\n");
            ::chmod(target.c_str(), 0640);
            mode = 0640;
            break;
        case Before::LinkedFile:
            writeFile(target, "earlier\n");
            fs::create_hard_link(target, dir / "second-name.txt");
            expected.push_back("second-name.txt");
            break;
        case Before::SymbolicLink:
            writeFile(dir / "elsewhere.txt", "elsewhere\n");
            ::chmod((dir / "elsewhere.txt").c_str(), 0600);
            mode = 0600;
            [[fallthrough]];
        case Before::DanglingLink:
            fs::create_symlink("elsewhere.txt", target);
            expected.push_back("elsewhere.txt");
            written = dir / "elsewhere.txt";
            break;
        }
        ASSERT_EQ(commitContent(target, "new content\n"), "");

        EXPECT_EQ(readFile(written), "new content\n");
        EXPECT_EQ(modeOf(written), mode);
        EXPECT_EQ(fs::is_symlink(target), before == Before::SymbolicLink || before == Before::DanglingLink);
        if (before == Before::LinkedFile) {
            EXPECT_EQ(readFile(dir / "second-name.txt"), "new content\n"); // still one file
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listDirectory(dir), expected);
    }
}

// The character device is a terminal of the test's own rather than
// /dev/null: were the device replaced by a file, the machine would not
// lose its /dev/null (a terminal's directory takes no new names), and
// what the terminal receives shows the bytes went into it.
TEST(OutputFile, DevicesAndFifosAreWrittenStraightInto) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    const std::string device = ::ttyname(slave);
    EXPECT_EQ(commitContent(device, "into the terminal\n"), "");
    struct stat deviceInfo {};
    ASSERT_EQ(::stat(device.c_str(), &deviceInfo), 0);
    EXPECT_TRUE(S_ISCHR(deviceInfo.st_mode)) << device;
    char got[64] = {};
    ssize_t n = ::read(master, got, sizeof got);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<size_t>(n) : 0), "into the terminal\n");
    ::close(slave);
    ::close(master);

    fs::path fifo = workDirectory() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = readFile(fifo); });
    std::string content(300000, 'x'); // more than the pipe holds: it is read while written
    EXPECT_EQ(commitContent(fifo, content), "");
    reader.join();
    EXPECT_EQ(received, content);
    struct stat info {};
    ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// -o /dev/stdout is standard output, wherever that goes: into a log
// that already holds lines, the output follows them.
TEST(OutputFile, StandardOutputByNameIsWrittenWhereItStands) {
    fs::path dir = workDirectory();
    std::string expected = runAwconvert({fixture("plain.aw").string()}).out;
    ASSERT_FALSE(expected.empty());
    std::string command = "{ echo earlier; '" + std::string(AW_CLI_PROGRAM) + "' -o /dev/stdout '" +
                          fixture("plain.aw").string() + "'; } > '" + (dir / "log.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(readFile(dir / "log.txt"), "earlier\n" + expected);
    EXPECT_EQ(listDirectory(dir), std::vector<std::string>{"log.txt"});
}

// Run as root, awconvert replacing another user's file leaves it theirs.
TEST(OutputFile, AReplacedFileKeepsItsOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can hand a file to another user";
    }
    fs::path target = workDirectory() / "theirs.txt";
    writeFile(target, "earlier\n");
    ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(commitContent(target, "new content\n"), "");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(target), "new content\n");
}

// Until commit() the directory shows nothing new, and a file never
// committed leaves the target as it was.
TEST(OutputFile, NothingIsNamedUntilTheFileIsComplete) {
    fs::path dir = workDirectory();
    int probe = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) {
        GTEST_SKIP() << "this file system has no unnamed files";
    }
    ::close(probe);
    writeFile(dir / "kept.txt", "earlier\n");
    for (const char *name : {"new.txt", "kept.txt"}) {
        {
            awconvert::OutputFile file((dir / name).string());
            file.write(std::string(600000, 'y')); // past the buffer: on its way to the disk
            EXPECT_EQ(listDirectory(dir), std::vector<std::string>{"kept.txt"}) << name;
        }
        EXPECT_EQ(listDirectory(dir), std::vector<std::string>{"kept.txt"}) << name;
        EXPECT_EQ(readFile(dir / "kept.txt"), "earlier\n");
    }
}

// Whether the process has a descriptor open on something in dir other
// than the file skip (the document it reads).
bool writesInto(int pid, const fs::path &dir, const fs::path &skip) {
    std::error_code error;
    for (const auto &entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::string target = fs::read_symlink(entry.path(), error).string();
        if (!error && target.starts_with(dir.string() + "/") && target != skip.string()) {
            return true;
        }
    }
    return false;
}

// awconvert killed outright halfway through writing -o leaves the folder
// as it was: the output being written has no name yet.
TEST(OutputFile, AKilledConversionLeavesNothingBehind) {
    fs::path dir = fs::canonical(workDirectory());
    int probe = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) {
        GTEST_SKIP() << "this file system has no unnamed files";
    }
    ::close(probe);
    fs::path input = dir / "long.aw";
    writeFile(input, longDocument(300000));
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "replacing a file" : "a new file");
        std::vector<std::string> expected{"long.aw"};
        if (existing) {
            writeFile(dir / "out.txt", "earlier\n");
            expected.push_back("out.txt");
        }
        PipedRun run = startAwconvertIntoPipe({"-q", "-o", (dir / "out.txt").string(), input.string()});
        ASSERT_GE(run.pid, 0);
        bool caught = false;
        for (int tries = 0; tries < 200000 && !caught; ++tries) {
            caught = writesInto(run.pid, dir, input);
        }
        ASSERT_TRUE(caught) << "the output was never seen open";
        ::kill(run.pid, SIGSTOP); // held in the middle of writing
        EXPECT_EQ(listDirectory(dir), expected);
        ::kill(run.pid, SIGKILL);
        RunResult r = finishPipedRun(run);
        EXPECT_EQ(r.status, 128 + SIGKILL) << "it ended before the kill: " << r.err;
        EXPECT_EQ(listDirectory(dir), expected);
        if (existing) {
            EXPECT_EQ(readFile(dir / "out.txt"), "earlier\n");
        }
    }
}

TEST(OutputFile, WritesOfEverySizeArriveInOrder) {
    fs::path target = workDirectory() / "out.bin";
    std::string expected;
    {
        awconvert::OutputFile file(target.string());
        // Small writes that fill the buffer, one that does not fit what is
        // left of it, one larger than the whole buffer, and empty ones.
        for (size_t size : {0, 1, 7, 4096, 250000, 30000, 0, 600000, 3}) {
            std::string piece(size, '\0');
            for (size_t i = 0; i < size; ++i) {
                piece[i] = static_cast<char>('a' + (expected.size() + i) % 26);
            }
            file.write(piece);
            expected += piece;
        }
        ASSERT_EQ(file.commit(), "");
    }
    EXPECT_EQ(readFile(target), expected);
}

// Outputs written one after another take over the buffer of the one before:
// each file holds its own bytes only, whether the one before was committed
// or dropped, larger or smaller.
TEST(OutputFile, OutputsOneAfterAnotherHoldOnlyTheirOwnBytes) {
    fs::path dir = workDirectory();
    struct Output {
        const char *name;
        size_t size;
        char fill;
        bool committed;
    };
    const Output outputs[] = {
        {"large.txt", 200000, 'a', true}, {"dropped.txt", 5000, 'b', false}, {"small.txt", 10, 'c', true},
        {"empty.txt", 0, 'd', true},      {"middle.txt", 3000, 'e', true},
    };
    std::vector<std::string> expected;
    for (const Output &o : outputs) {
        awconvert::OutputFile file((dir / o.name).string());
        file.write(std::string(o.size, o.fill));
        if (o.committed) {
            ASSERT_EQ(file.commit(), "") << o.name;
            expected.push_back(o.name);
        }
    }
    for (const Output &o : outputs) {
        if (o.committed) {
            EXPECT_EQ(readFile(dir / o.name), std::string(o.size, o.fill)) << o.name;
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listDirectory(dir), expected);
}

} // namespace
