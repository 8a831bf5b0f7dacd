// The tools a user opens our packages with, run from the tests: the schema
// and packaging check beside the project, and the clients (LibreOffice,
// pandoc) when they are installed.  Each check says when its tool is
// missing, so a test can skip with that message instead of failing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clitest {

struct ToolRun {
    int status = -1; // exit status; 128 + signal when killed by one
    std::string out; // standard output
    std::string err; // standard error
};

// Runs a program (found on PATH when it has no slash) with its arguments.
ToolRun runTool(const std::vector<std::string> &argv, const std::filesystem::path &workingDirectory = {});

// The program's path when it is on PATH (or is an executable path).
std::optional<std::filesystem::path> findTool(std::string_view name);

// The package checker (schemas and packaging rules), when the shared
// folder beside the project and xmllint are there.
std::optional<std::filesystem::path> packageValidator();

// Why a client check cannot run here ("pandoc is not installed"), or
// nothing when it can.
std::optional<std::string> missingTool(std::string_view name);

// The words of a UTF-8 text, in order: runs of characters between white
// space, with punctuation that hugs a word kept on it.
std::vector<std::string> words(std::string_view utf8);

// The words of expected that actual lacks, in order: each expected word is
// looked for after the previous one found, so actual may have more (a
// client puts headers, footers and note marks where it likes) but not fewer
// and not in another order.
std::vector<std::string> wordsMissingInOrder(const std::vector<std::string> &expected,
                                             const std::vector<std::string> &actual);

// The text LibreOffice reads from a document (its plain-text export), and
// pandoc's (pandoc -f from -t plain).  The run's status and messages are
// in the ToolRun; out holds the text.
ToolRun libreOfficeText(const std::filesystem::path &document, const std::filesystem::path &scratch);
ToolRun pandocText(const std::filesystem::path &document, std::string_view from);

} // namespace clitest
