#include "cli_test_support.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace clitest {

namespace fs = std::filesystem;

RunResult runAwconvert(const std::vector<std::string> &arguments, const std::string &standardInput,
                       const fs::path &workingDirectory) {
    fs::path scratch = fs::path(AW_CLI_WORK) / "runs";
    fs::create_directories(scratch);
    std::string stem = (scratch / ("run-" + std::to_string(::getpid()))).string();
    std::string outPath = stem + ".out", errPath = stem + ".err";

    std::vector<std::string> argv{AW_CLI_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char *> args;
    for (std::string &a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);

    pid_t child = ::fork();
    if (child == 0) {
        int in = ::open(standardInput.empty() ? "/dev/null" : standardInput.c_str(), O_RDONLY);
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) {
            ::_exit(126);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    RunResult result;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

fs::path fixture(const std::string &name) { return fs::path(AW_CLI_FIXTURES) / name; }

fs::path golden(const std::string &name) { return fs::path(AW_CLI_GOLDEN) / name; }

fs::path workDirectory() {
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    fs::path directory = fs::path(AW_CLI_WORK) / name;
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory;
}

std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path &path, const std::string &content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::vector<std::string> listDirectory(const fs::path &directory) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace clitest
