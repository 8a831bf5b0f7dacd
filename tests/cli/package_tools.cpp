/*
 * Finds programs, runs them with their output captured, and compares texts word by word. runTool
 * resolves its program through findTool, waits for the child to end and returns its status and
 * both streams; the LibreOffice and pandoc helpers are built on it. missingTool and
 * packageValidator use the same lookup, so a check can be skipped before anything is started. No
 * state is kept between calls.
 */
#include "package_tools.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace clitest {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only ASCII white space counts, whatever the locale: bytes of multibyte UTF-8 characters never
// match, so a no-break space stays inside its word.
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

std::optional<fs::path> findTool(std::string_view name) {
    if (name.find('/') != std::string_view::npos) {
        fs::path path(name);
        return ::access(path.c_str(), X_OK) == 0 ? std::optional<fs::path>(path) : std::nullopt;
    }
    const char *pathVariable = std::getenv("PATH");
    std::string_view rest = pathVariable ? pathVariable : "/usr/bin:/bin";
    while (!rest.empty()) {
        // "/usr/bin::/bin" is tried as "/usr/bin", then "." for the empty entry, then "/bin"; the
        // first executable match wins.
        size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

ToolRun runTool(const std::vector<std::string> &argv, const fs::path &workingDirectory) {
    ToolRun run;
    if (argv.empty()) {
        return run;
    }
    std::optional<fs::path> program = findTool(argv[0]);
    if (!program) {
        // The shell's status for a command not found, which the child also gives when execv fails.
        run.status = 127;
        run.err = argv[0] + ": not found";
        return run;
    }
    // Files rather than pipes: a child that prints a lot would fill a pipe and block while the
    // parent sits in waitpid.
    char outTemplate[] = "/tmp/aw-tool-out-XXXXXX";
    char errTemplate[] = "/tmp/aw-tool-err-XXXXXX";
    int out = ::mkstemp(outTemplate);
    int err = ::mkstemp(errTemplate);
    if (out < 0 || err < 0) {
        run.err = "cannot make a temporary file";
        return run;
    }
    // args points into these strings, so they must stay alive and unchanged until the child has
    // called execv.
    std::vector<std::string> arguments = argv;
    arguments[0] = program->string();
    std::vector<char *> args;
    for (std::string &a : arguments) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);

    pid_t child = ::fork();
    // The child leaves through _exit so that it does not flush stdio buffers copied from the
    // parent or run its exit handlers. With /dev/null as input, a tool that reads gets end of file
    // instead of waiting.
    if (child == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) {
            ::_exit(126);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child) {
        // A child killed by signal 9 gives 137. If fork or waitpid fails, status keeps its initial
        // -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::close(out);
    ::close(err);
    // Read by name, since the child's writes moved the offset it shares with the parent's
    // descriptors; a fresh open starts at the beginning.
    run.out = slurp(outTemplate);
    run.err = slurp(errTemplate);
    ::unlink(outTemplate);
    ::unlink(errTemplate);
    return run;
}

std::optional<fs::path> packageValidator() {
    fs::path script = fs::path(AW_SOURCE_DIR).parent_path() / "shared" / "schemas" / "validate-package";
    if (!fs::exists(script) || !findTool("xmllint")) {
        return std::nullopt;
    }
    return script;
}

std::optional<std::string> missingTool(std::string_view name) {
    if (name == "validate-package") {
        if (!packageValidator()) {
            return "the package checker (../shared/schemas/validate-package, with xmllint) is not here";
        }
        return std::nullopt;
    }
    if (!findTool(name)) {
        return std::string(name) + " is not installed";
    }
    return std::nullopt;
}

std::vector<std::string> words(std::string_view utf8) {
    std::vector<std::string> all;
    size_t i = 0;
    while (i < utf8.size()) {
        while (i < utf8.size() && isSpace(static_cast<unsigned char>(utf8[i]))) {
            ++i;
        }
        size_t start = i;
        while (i < utf8.size() && !isSpace(static_cast<unsigned char>(utf8[i]))) {
            ++i;
        }
        // Trailing white space brings the loop round once more with nothing left to take; this
        // keeps an empty word out.
        if (i > start) {
            all.emplace_back(utf8.substr(start, i - start));
        }
    }
    return all;
}

std::vector<std::string> wordsMissingInOrder(const std::vector<std::string> &expected,
                                             const std::vector<std::string> &actual) {
    std::vector<std::string> missing;
    size_t next = 0;
    for (const std::string &word : expected) {
        size_t found = next;
        while (found < actual.size() && actual[found] != word) {
            ++found;
        }
        if (found == actual.size()) {
            // next stays put when a word is missing, so one loss does not hide later matches: for
            // a, b, c against a, c, only b is reported.
            missing.push_back(word);
        } else {
            next = found + 1;
        }
    }
    return missing;
}

ToolRun libreOfficeText(const fs::path &document, const fs::path &scratch) {
    fs::create_directories(scratch / "profile");
    // A profile of the test's own: a user's running office or a second test
    // at the same time would otherwise take the conversion over or lock it.
    std::string profile = "-env:UserInstallation=file://" + fs::absolute(scratch / "profile").string();
    ToolRun run = runTool({"soffice", profile, "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                           scratch.string(), document.string()});
    // report.odt is looked for as report.txt in scratch.
    fs::path text = scratch / document.filename().replace_extension(".txt");
    if (fs::exists(text)) {
        run.out = slurp(text);
    } else if (run.status == 0) {
        // An exit status of zero is not enough: without the text file the run counts as failed.
        run.status = 1;
        run.err += "\nno text file was written";
    }
    return run;
}

ToolRun pandocText(const fs::path &document, std::string_view from) {
    return runTool({"pandoc", "-f", std::string(from), "-t", "plain", "--wrap=none", document.string()});
}

} // namespace clitest
