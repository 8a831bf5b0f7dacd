/*
 * Runs a command line through the shell with both outputs redirected to fresh temporary files,
 * then reads the files back, removes them and returns their texts with the exit status.
 */
#include "tool_outcome.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace awtest {

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string uniquePath(const std::string &prefix, const char *what) {
    static int calls = 0;
    // Needs a running test: outside one, current_test_info() returns null.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + prefix + "_" + test->name() + "_" + std::to_string(++calls) + "_" + what;
}

Outcome runProgram(const std::string &program, const std::string &arguments) {
    const std::string prefix = program.substr(program.find_last_of('/') + 1);
    const std::string out = uniquePath(prefix, "stdout");
    const std::string err = uniquePath(prefix, "stderr");
    const std::string command = program + " " + arguments + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    // std::system() gives a wait status, which the macros turn into an exit code. The files must
    // be read before the removals below.
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return outcome;
}

} // namespace awtest
