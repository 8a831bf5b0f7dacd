// awconvert as a user runs it: options, usage errors, unreadable and
// damaged documents, where the output goes, and batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sched.h>
#include <sstream>

#include "cli_test_support.h"

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// Counts newlines, so a last line without one is not included.
size_t lineCount(const std::string &text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// No file of a failed conversion stays behind, not even a temporary one.
void expectOnly(const fs::path &directory, std::vector<std::string> names) {
    // listDirectory() returns its names sorted, so the expected ones can be given in any order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(listDirectory(directory), names) << directory;
}

TEST(CommandLine, HelpDescribesTheOptions) {
    // Help that was asked for is a success: it goes to standard output with status 0, unlike the
    // pointer to --help in a usage error.
    RunResult r = runAwconvert({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char *word : {"Usage:", "--output", "--to", "--encoding", "--jobs", "--quiet", "--extract", "--date"}) {
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
    RunResult v = runAwconvert({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_TRUE(v.out.starts_with("awconvert ")) << v.out;
}

TEST(CommandLine, UsageErrorsGiveAClearMessageAndStatusTwo) {
    fs::path dir = workDirectory();
    writeFile(dir / "a.aw", readFile(fixture("plain.aw")));
    writeFile(dir / "b.aw", readFile(fixture("plain.aw")));
    struct Case {
        std::vector<std::string> args;
        const char *says;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--to", "pdf", "x.aw"}, "pdf"},
        {{"--encoding", "utf-16"}, "utf-16"},
        {{"-j", "-3"}, "-3"},
        {{"--date", "2026-13-01"}, "YYYY-MM-DD"},
        {{"-", "-"}, "standard input"},
        {{"--to", "html", (dir / "a.aw").string(), (dir / "b.aw").string()}, "-o DIR"},
        {{"-o", (dir / "a.aw").string(), (dir / "a.aw").string(), (dir / "b.aw").string()}, "not a directory"},
        {{"-o", (dir / "book.html").string(), (dir / "a.aw").string(), (dir / "b.aw").string()},
         "several documents need a directory"},
    };
    for (const Case &c : cases) {
        RunResult r = runAwconvert(c.args);
        EXPECT_EQ(r.status, 2) << c.args.front();
        EXPECT_TRUE(r.err.starts_with("awconvert: ")) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_EQ(readFile(dir / "a.aw"), readFile(fixture("plain.aw"))); // untouched by the refused -o
    EXPECT_FALSE(fs::exists(dir / "book.html"));                      // no directory made up of a file name
}

TEST(CommandLine, UnreadableDocumentsAreReportedByNameAndReason) {
    fs::path dir = workDirectory();
    fs::create_directory(dir / "folder.aw");
    writeFile(dir / "empty.aw", "");
    static constexpr char garbage[] = "\x7f"
                                      "ELF\x02\x01\x01\0\0\0binary\xff\xfe";
    writeFile(dir / "garbage.aw", std::string(garbage, sizeof garbage - 1));
    struct Case {
        const char *name;
        const char *reason;
    };
    const Case cases[] = {
        {"missing.aw", "cannot open: No such file or directory"},
        {"folder.aw", "not a regular file"},
        {"empty.aw", "empty"},
        {"garbage.aw", "not a document of this format"},
    };
    for (const Case &c : cases) {
        std::string input = (dir / c.name).string();
        RunResult r = runAwconvert({"-o", (dir / "out" / "page.html").string(), input});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_TRUE(r.err.starts_with("awconvert: " + input + ": ")) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(lineCount(r.err), 1u) << r.err;
        EXPECT_FALSE(fs::exists(dir / "out" / "page.html")) << c.name;
    }
}

// A conversion that fails leaves an earlier output as it was.
TEST(CommandLine, AnOutputIsReplacedOnlyByAFinishedConversion) {
    fs::path dir = workDirectory();
    writeFile(dir / "page.txt", "earlier\n");
    writeFile(dir / "broken.aw", "*BEGIN WORDS VERSION=430/320\n<start_flow>\n<WP400>\n<T \"cut off");
    writeFile(dir / "garbage.aw", "this is not a document\n");
    // Not a document at all, and a damaged one that --strict refuses.
    for (std::vector<std::string> args : {std::vector<std::string>{(dir / "garbage.aw").string()},
                                          std::vector<std::string>{"--strict", (dir / "broken.aw").string()}}) {
        args.insert(args.begin(), {"-o", (dir / "page.txt").string()});
        RunResult r = runAwconvert(args);
        EXPECT_EQ(r.status, 1) << args.back() << r.err;
        EXPECT_EQ(readFile(dir / "page.txt"), "earlier\n");
        expectOnly(dir, {"broken.aw", "garbage.aw", "page.txt"});
    }

    RunResult same = runAwconvert({"-o", (dir / "broken.aw").string(), (dir / "broken.aw").string()});
    EXPECT_EQ(same.status, 1);
    EXPECT_NE(same.err.find("would overwrite the document"), std::string::npos) << same.err;
}

// Damage inside a document that keeps its first and last lines reaches the
// reader: every such document ends in a result or a clear message, never a
// crash or a hang.
TEST(CommandLine, DocumentsDamagedAnywhereEndCleanly) {
    fs::path dir = workDirectory();
    std::string letter = readFile(fixture("letter.aw"));
    size_t bodyStart = letter.find('\n') + 1;
    size_t bodyEnd = letter.rfind("*END");
    std::vector<std::string> inputs;
    for (size_t cut = bodyStart; cut < bodyEnd; cut += 97) {
        std::string damaged = letter.substr(0, cut) + letter.substr(std::min(bodyEnd, cut + 41));
        std::string name = (dir / ("damaged-" + std::to_string(cut) + ".aw")).string();
        writeFile(name, damaged);
        inputs.push_back(name);
    }
    std::vector<std::string> args{"-q", "-j", "4", "-o", (dir / "out").string() + "/"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    RunResult r = runAwconvert(args);
    EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 3) << r.status << r.err;
    // Whatever failed said why, one line per document, naming it.
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with("awconvert: " + dir.string() + "/damaged-")) << line;
    }
}

TEST(CommandLine, TheOutputFormatFollowsTheOutputFilesExtension) {
    fs::path dir = workDirectory();
    struct Case {
        const char *file;
        const char *begins;
    };
    const Case cases[] = {
        {"page.html", "<!DOCTYPE html>"},  {"page.HTM", "<!DOCTYPE html>"},   {"page.jsonl", "{\"document\":"},
        {"page.json", "{\"document\":"},   {"page.records", "HeaderFooter "}, {"page.txt", "A plain document."},
        {"page.out", "A plain document."},
    };
    for (const Case &c : cases) {
        RunResult r = runAwconvert({"-o", (dir / c.file).string(), fixture("plain.aw").string()});
        EXPECT_EQ(r.status, 0) << c.file << r.err;
        std::string written = readFile(dir / c.file);
        EXPECT_TRUE(written.starts_with(c.begins)) << c.file << ": " << written.substr(0, 60);
    }
    RunResult forced =
        runAwconvert({"--to", "records", "-o", (dir / "forced.html").string(), fixture("plain.aw").string()});
    EXPECT_TRUE(readFile(dir / "forced.html").starts_with("HeaderFooter ")) << forced.err;
}

// One broken document among good ones: it is reported and counted, the
// others are converted, and the status says something failed.
TEST(CommandLine, ABatchGoesOnPastABrokenDocument) {
    fs::path dir = workDirectory();
    fs::create_directory(dir / "in");
    writeFile(dir / "in" / "letter.aw", readFile(fixture("letter.aw")));
    writeFile(dir / "in" / "plain.aw", readFile(fixture("plain.aw")));
    writeFile(dir / "in" / "broken.aw", "this is not a document\n");
    writeFile(dir / "in" / "graphic.aw", readFile(fixture("graphic.aw")));
    RunResult r = runAwconvert({"-j", "3", "-o", (dir / "out").string() + "/", (dir / "in" / "broken.aw").string(),
                                (dir / "in" / "graphic.aw").string(), (dir / "in" / "letter.aw").string(),
                                (dir / "in" / "plain.aw").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("awconvert: " + (dir / "in" / "broken.aw").string() + ": not a document of this format"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("awconvert: 3 converted, 1 failed"), std::string::npos) << r.err;
    expectOnly(dir / "out", {"graphic.txt", "letter.txt", "plain.txt"});

    RunResult quiet = runAwconvert({"-q", "-o", (dir / "quiet").string() + "/", (dir / "in" / "broken.aw").string(),
                                    (dir / "in" / "plain.aw").string()});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(lineCount(quiet.err), 1u) << quiet.err; // the failure only: no summary
}

TEST(CommandLine, OutputsInADirectoryKeepTheirNamesAndNeverCollide) {
    fs::path dir = workDirectory();
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    writeFile(dir / "a" / "same.aw", readFile(fixture("plain.aw")));
    writeFile(dir / "b" / "same.aw", readFile(fixture("plain.aw")));
    // Both inputs would become same.html. One of them is written, and the second is reported as a
    // failure instead of replacing it, so the status is 1 although both documents are sound.
    RunResult r = runAwconvert({"--to", "html", "-o", (dir / "out").string() + "/", (dir / "a" / "same.aw").string(),
                                (dir / "b" / "same.aw").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find((dir / "b" / "same.aw").string() + ": the output"), std::string::npos) << r.err;
    expectOnly(dir / "out", {"same.html"});

    // One document and a directory: the name is kept there too.
    RunResult one = runAwconvert({"--to", "json", "-o", (dir / "out").string(), fixture("plain.aw").string()});
    EXPECT_EQ(one.status, 0) << one.err;
    // The format is asked for as json and the file gets the extension .jsonl. The page from the
    // run before is still there, as a directory in use is not cleared.
    expectOnly(dir / "out", {"plain.jsonl", "same.html"});
}

// Documents in parallel come out exactly as one at a time, and on standard
// output in the order they were named.
TEST(CommandLine, ParallelJobsGiveTheSameOutputs) {
    fs::path dir = workDirectory();
    std::vector<std::string> inputs;
    for (int i = 0; i < 12; ++i) {
        std::string name = (dir / ("doc" + std::to_string(i) + ".aw")).string();
        writeFile(name, readFile(fixture(i % 2 == 0 ? "letter.aw" : "plain.aw")));
        inputs.push_back(name);
    }
    auto run = [&](const char *jobs, const std::string &out) {
        std::vector<std::string> args{"-q", "--date", "2026-03-05", "-j", jobs, "--to", "records", "-o", out};
        args.insert(args.end(), inputs.begin(), inputs.end());
        return runAwconvert(args);
    };
    ASSERT_EQ(run("1", (dir / "serial").string() + "/").status, 0);
    ASSERT_EQ(run("4", (dir / "parallel").string() + "/").status, 0);
    for (int i = 0; i < 12; ++i) {
        std::string file = "doc" + std::to_string(i) + ".records";
        EXPECT_EQ(readFile(dir / "parallel" / file), readFile(dir / "serial" / file)) << file;
    }

    std::vector<std::string> args{"-q", "-j", "4", "--to", "records"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    RunResult all = runAwconvert(args);
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        expected += readFile(dir / "serial" / ("doc" + std::to_string(i) + ".records"));
    }
    EXPECT_EQ(all.out, expected);
}

} // namespace

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// More documents than the workers may run ahead of the one standard output
// waits for: they still come out whole and in the order named.
TEST(CommandLine, ManyDocumentsOnStandardOutputComeInTheOrderNamed) {
    fs::path dir = workDirectory();
    std::vector<std::string> args{"-q", "-j", "3", "--date", "2026-03-05", "--to", "text"};
    std::string expected;
    // Thirty documents for three workers, in a rotation of three kinds. Documents 0, 1 and 2 are
    // letter, plain and graphic and document 3 is a letter again, so neighbours always differ and
    // a swap shows.
    for (int i = 0; i < 30; ++i) {
        const char *name = i % 3 == 0 ? "letter" : (i % 3 == 1 ? "plain" : "graphic");
        std::string path = (dir / ("doc" + std::to_string(i) + ".aw")).string();
        writeFile(path, readFile(fixture(std::string(name) + ".aw")));
        args.push_back(path);
        // The expected text is put together from the golden files in the order of the arguments,
        // so the content is checked along with the order. The fixed date above keeps the result
        // independent of the day of the run.
        expected += readFile(golden(std::string(name) + ".txt"));
    }
    RunResult r = runAwconvert(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

} // namespace

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// A damaged document gives what could be read of it and one line saying
// what was lost; only --strict refuses it.  A DOS end-of-file byte after
// the end line is no damage at all.
TEST(CommandLine, DamagedDocumentsAreConvertedAsFarAsTheyGo) {
    fs::path dir = workDirectory();
    const std::string letter = readFile(fixture("letter.aw"));
    const std::string whole = runAwconvert({"--date", "2026-03-05", fixture("letter.aw").string()}).out;
    const std::string firstParagraph = "Tide tables & <notes>\n"; // of the text, after the header
    ASSERT_NE(whole.find(firstParagraph), std::string::npos) << whole;
    struct Case {
        const char *name;
        std::string content;
        int status;
        const char *says; // nullptr: nothing on standard error
    };
    const Case cases[] = {
        {"cut.aw", letter.substr(0, letter.size() / 2), 3, "cut off after 1.0 KiB, in the middle of its text"},
        {"no-end.aw", letter.substr(0, letter.rfind("*END")), 3, "cut off after the end of its text"},
        {"dos-eof.aw", letter + "\x1a", 0, nullptr},
        {"dos-eof-crlf.aw", letter + "\r\n\x1a\x1a", 0, nullptr},
    };
    for (const Case &c : cases) {
        std::string input = (dir / c.name).string();
        writeFile(input, c.content);
        RunResult r = runAwconvert({"--date", "2026-03-05", input});
        EXPECT_EQ(r.status, c.status) << c.name << r.err;
        if (c.says == nullptr) {
            EXPECT_EQ(r.err, "") << c.name;
            EXPECT_EQ(r.out, whole) << c.name;
            continue;
        }
        // One line that names the file once and says what was lost.
        EXPECT_TRUE(r.err.starts_with("awconvert: " + input + ": " + c.says)) << r.err;
        EXPECT_EQ(lineCount(r.err), 1u) << r.err;
        EXPECT_EQ(r.err.find(input), r.err.rfind(input)) << r.err;
        EXPECT_NE(r.out.find(firstParagraph), std::string::npos) << c.name << ": " << r.out;

        RunResult strict = runAwconvert({"--strict", "-o", (dir / "strict.txt").string(), input});
        EXPECT_EQ(strict.status, 1) << c.name;
        EXPECT_NE(strict.err.find("--strict"), std::string::npos) << strict.err;
        EXPECT_FALSE(fs::exists(dir / "strict.txt")) << c.name;
    }
}

// A batch counts damaged documents among the converted, and its status
// tells "all converted, some in part" (3) from "something failed" (1).
TEST(CommandLine, ABatchCountsDamagedDocuments) {
    fs::path dir = workDirectory();
    const std::string letter = readFile(fixture("letter.aw"));
    writeFile(dir / "whole.aw", letter);
    writeFile(dir / "cut.aw", letter.substr(0, letter.size() / 2));
    writeFile(dir / "garbage.aw", "not a document\n");
    RunResult damaged = runAwconvert(
        {"-j", "2", "-o", (dir / "out").string() + "/", (dir / "whole.aw").string(), (dir / "cut.aw").string()});
    EXPECT_EQ(damaged.status, 3) << damaged.err;
    EXPECT_NE(damaged.err.find("awconvert: 2 converted, 1 damaged, 0 failed"), std::string::npos) << damaged.err;
    EXPECT_FALSE(readFile(dir / "out" / "cut.txt").empty());

    RunResult failed =
        runAwconvert({"-o", (dir / "out").string() + "/", (dir / "cut.aw").string(), (dir / "garbage.aw").string()});
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_NE(failed.err.find("awconvert: 1 converted, 1 damaged, 1 failed"), std::string::npos) << failed.err;
}

// Messages speak of the document, never of the reader's entry points or
// result codes, and name the file once.
TEST(CommandLine, MessagesSayWhatIsWrongInTheDocumentsTerms) {
    fs::path dir = workDirectory();
    const std::string letter = readFile(fixture("letter.aw"));
    writeFile(dir / "header-only.aw", letter.substr(0, letter.find('\n') + 1));
    writeFile(dir / "garbage.aw", "*BEGIN WORDS VERSION=430/320\n<WP400\xff\xfe>>>\n*END WORDS\n");
    // A sparse file past 2 GiB: no disk is used.
    {
        std::string huge = (dir / "huge.aw").string();
        writeFile(huge, letter);
        ASSERT_EQ(::truncate(huge.c_str(), int64_t{3} << 30), 0);
    }
    for (const char *name : {"header-only.aw", "garbage.aw", "huge.aw"}) {
        std::string input = (dir / name).string();
        RunResult r = runAwconvert({"-o", (dir / "out.txt").string(), input});
        EXPECT_NE(r.status, 0) << name;
        EXPECT_TRUE(r.err.starts_with("awconvert: " + input + ": ")) << r.err;
        EXPECT_EQ(r.err.find(input), r.err.rfind(input)) << r.err;
        EXPECT_EQ(lineCount(r.err), 1u) << r.err;
        for (const char *internal : {"awInitDoc", "awFillBuffer", "result ", "fill call"}) {
            EXPECT_EQ(r.err.find(internal), std::string::npos) << r.err;
        }
    }
    RunResult huge = runAwconvert({(dir / "huge.aw").string()});
    EXPECT_NE(huge.err.find("too large"), std::string::npos) << huge.err;
}

} // namespace

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// However little memory the process is given (from the least it starts in),
// awconvert ends with status 0 or 1 and its own messages: never the
// runtime's "terminate called" and an abort.  The limits cover running out
// while starting the workers, while converting and while writing.
TEST(CommandLine, RunningOutOfMemoryEndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
#endif
    fs::path dir = workDirectory();
    std::string words;
    for (int i = 0; i < 400000; ++i) {
        words += "word ";
    }
    writeFile(dir / "big.aw", "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<start_flow>\n<WP400>\n<T \"" + words +
                                  "\">\n<P>\n<section pagewidth:8500 pageheight:11000 >\n<end_flow>\n*END WORDS\n");
    constexpr size_t kStep = 128 * 1024;
    size_t least = 0; // below it the runtime itself cannot load
    for (size_t limit = 4 << 20; limit < (size_t{256} << 20) && least == 0; limit += kStep) {
        if (runAwconvertWithin(limit, {"--version"}).status == 0) {
            least = limit;
        }
    }
    ASSERT_NE(least, 0u);
    int outOfMemory = 0;
    for (size_t limit = least; limit < least + (size_t{6} << 20); limit += kStep) {
        RunResult r = runAwconvertWithin(limit, {"-j", "4", "--to", "json", "-o", (dir / "out").string() + "/",
                                                 (dir / "big.aw").string(), fixture("letter.aw").string()});
        EXPECT_TRUE(r.status == 0 || r.status == 1) << limit << ": " << r.status << " " << r.err;
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.starts_with("awconvert: ")) << limit << ": " << line;
        }
        outOfMemory += r.err.find("memory") != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(outOfMemory, 0) << "no limit tried ran out of memory";
}

} // namespace

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// How many threads awconvert runs with on these arguments, counted while
// it waits on a standard output that nobody reads (every worker started).
int threadsOf(const std::vector<std::string> &arguments) {
    PipedRun run = startAwconvertIntoPipe(arguments);
    int threads = -1;
    if (run.pid > 0 && waitUntilPipeFull(run.out)) {
        std::istringstream status(readFile("/proc/" + std::to_string(run.pid) + "/status"));
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("Threads:")) {
                threads = std::stoi(line.substr(8));
            }
        }
    }
    ::kill(run.pid, SIGTERM);
    finishPipedRun(run);
    return threads;
}

// -j 0 starts as many workers as the processors this process may run on,
// not as the machine has: with one or two allowed, as -j 1 or -j 2.
TEST(CommandLine, JobsZeroUsesTheProcessorsTheProcessMayRunOn) {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 3) {
        GTEST_SKIP() << "fewer than three processors to choose from";
    }
    fs::path path = workDirectory() / "long.aw";
    writeFile(path, longDocument(20000));
    std::vector<std::string> documents(8, path.string());
    auto threads = [&](const char *jobs) {
        std::vector<std::string> args{"-q", "-j", jobs};
        args.insert(args.end(), documents.begin(), documents.end());
        return threadsOf(args);
    };
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpus.push_back(cpu);
        }
    }
    const int one = threads("1"), two = threads("2");
    ASSERT_GT(one, 0);
    ASSERT_EQ(two, one + 1);
    for (size_t count : {1u, 2u}) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < count; ++i) {
            CPU_SET(cpus[i], &some);
        }
        ASSERT_EQ(::sched_setaffinity(0, sizeof some, &some), 0); // the child inherits it
        int zero = threads("0");
        ::sched_setaffinity(0, sizeof allowed, &allowed);
        EXPECT_EQ(zero, count == 1 ? one : two) << count << " processors allowed";
    }
}

} // namespace
