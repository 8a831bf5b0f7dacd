// What the awconvert tests share: running the built program, fixture and
// golden files, a fresh working directory per test, reading and writing
// files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace clitest {

struct RunResult {
    int status = -1; // exit status; 128 + signal when killed by one
    std::string out;
    std::string err;
};

// Runs awconvert with the arguments, standard input from the file given
// (or nothing), in the working directory given (or the current one).
RunResult runAwconvert(const std::vector<std::string> &arguments, const std::string &standardInput = {},
                       const std::filesystem::path &workingDirectory = {});

// The same with no standard input and the process's address space
// limited to that many bytes.
RunResult runAwconvertWithin(size_t addressSpace, const std::vector<std::string> &arguments);

// The same with standard error on a pseudo-terminal of the width given and
// TERM set as given; err is everything the terminal received.
RunResult runAwconvertOnTerminal(const std::vector<std::string> &arguments, unsigned short columns,
                                 const std::string &term);

// awconvert running with its standard output into a pipe whose reading
// end the test holds (standard error goes to a file).
struct PipedRun {
    int pid = -1;
    int out = -1; // the reading end
    std::string errPath;
};
PipedRun startAwconvertIntoPipe(const std::vector<std::string> &arguments);
// Closes the reading end (if still open) and waits: the status, and
// standard error in err.
RunResult finishPipedRun(PipedRun &run);
// Waits (a while at most) until the pipe holds as much as it can, its last
// page perhaps partly filled: its writer is then held up in write().
bool waitUntilPipeFull(int fd);

// A document of that many paragraphs of one line each, long enough for
// many fill calls and output larger than any buffer on the way.
std::string longDocument(int paragraphs);

std::filesystem::path fixture(const std::string &name);
std::filesystem::path golden(const std::string &name);
// An empty directory of the running test's own.
std::filesystem::path workDirectory();

std::string readFile(const std::filesystem::path &path);
void writeFile(const std::filesystem::path &path, const std::string &content);
// The files of a directory by name, hidden ones included.
std::vector<std::string> listDirectory(const std::filesystem::path &directory);

} // namespace clitest
