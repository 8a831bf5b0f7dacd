// Running one of the generator programs as a user would, for the tests of
// its command line: exit status, standard output and standard error.
#pragma once

#include <string>

namespace awtest {

struct Outcome {
    int status; // the exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

// The whole file, or "" when it cannot be read.
std::string readFile(const std::string &path);

// A path in the test temporary folder that no other call, test or parallel
// test process uses: "<prefix>_<test>_<n>_<what>".
std::string uniquePath(const std::string &prefix, const char *what);

// Runs `program arguments` through the shell (arguments are the test's own
// words, never outside input) with both outputs caught in files.
Outcome runProgram(const std::string &program, const std::string &arguments);

} // namespace awtest
