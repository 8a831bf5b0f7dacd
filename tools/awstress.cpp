// awstress - writes a document made of one structure repeated, for the
// growth benchmark (bench/growth).
//
//   awstress colours 20000 -o colours-20000.aw
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docgen.h"
#include "docgen_stress.h"

namespace {

// Writes a document that repeats one structure a given number of times. The command line is split
// into options and positional arguments first, and main then reads the two positionals as
// structure and count, checks the count against that structure and only then lets write open the
// output. Requests for help or the list are answered before the positionals are counted, so they
// work without any. Bad arguments give exit status 2, a failed open or write gives 1.
constexpr std::string_view kUsage =
    "usage: awstress STRUCTURE COUNT [-o FILE]\n"
    "       awstress --list\n"
    "\n"
    "Writes an Applix Words 4.x document made of COUNT of one structure, in a\n"
    "minimal frame: the same structure and count always give the same bytes,\n"
    "and the document grows in proportion to the count.  Names are looked up\n"
    "in the order hardest for a search from the start of a table.\n"
    "\n"
    "COUNT is digits with an optional K, M or G (powers of 1024).\n"
    "\n"
    "options:\n"
    "  -o, --output FILE  the file to write; - or no option: standard output\n"
    "  -l, --list         print the structures and what COUNT counts in each, and stop\n"
    "  -h, --help         print this help and stop\n";

struct Arguments {
    // These views point into argv, which lives as long as the program, so no copies are needed.
    std::vector<std::string_view> positional;
    std::string output = "-";
    bool help = false;
    bool list = false;
};

int usageError(const std::string &message) {
    std::fprintf(stderr, "awstress: %s\nTry 'awstress --help' for more information.\n", message.c_str());
    return 2;
}

// Returns 0 when the arguments were understood, otherwise the exit status
// after an error message.
int parseArguments(int argc, char **argv, Arguments &arguments) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            arguments.help = true;
        } else if (arg == "-l" || arg == "--list") {
            arguments.list = true;
        } else if (arg == "-o" || arg == "--output" || arg.starts_with("--output=")) {
            // Stays empty both when -o is the last argument and when the given name is empty, so
            // the one test below covers both cases.
            std::string_view value;
            if (arg.starts_with("--output=")) {
                value = arg.substr(std::string_view("--output=").size());
            } else if (i + 1 < argc) {
                value = argv[++i];
            }
            if (value.empty())
                return usageError("option '" + std::string(arg) + "' needs a file name");
            arguments.output = std::string(value);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Unlike the value after -o, a negative-looking argument in a positional place ends
            // here: "-5" is reported as an option, not as a count.
            return usageError("unknown option '" + std::string(arg) + "'");
        } else {
            // A lone dash is one character long and so also lands here as a positional. Their
            // number is not limited in this loop; main insists on exactly two.
            arguments.positional.push_back(arg);
        }
    }
    return 0;
}

void listStructures() {
    for (const awdocgen::StressInfo &info : awdocgen::stressStructures()) {
        // The precision arguments bound each read, because a string_view need not end in a zero.
        // Names are padded on the right to 17 columns, and a longer one would be printed whole,
        // pushing its line out of step.
        std::printf("%-17.*s %.*s (COUNT: %.*s, at most %llu)\n", static_cast<int>(info.name.size()), info.name.data(),
                    static_cast<int>(info.document.size()), info.document.data(), static_cast<int>(info.counts.size()),
                    info.counts.data(), static_cast<unsigned long long>(info.maxCount));
    }
}

// Returns the exit status for main. The count must already have passed checkStressCount, since
// nothing is checked here before the file is opened, and opening empties an existing file.
int write(awdocgen::Stress structure, std::uint64_t count, const std::string &output) {
    const bool toStdout = output == "-";
    std::FILE *file = toStdout ? stdout : std::fopen(output.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "awstress: cannot open '%s' for writing: %s\n", output.c_str(), std::strerror(errno));
        return 1;
    }
    bool ok = awdocgen::writeStressDocument(structure, count, file);
    // Closing is part of writing: data still in the buffer may fail only at this point, so its
    // result decides success too. It also has to precede the removal below.
    if (!toStdout && std::fclose(file) != 0)
        ok = false;
    if (!ok) {
        std::fprintf(stderr, "awstress: writing '%s' failed: %s\n", output.c_str(), std::strerror(errno));
        if (!toStdout)
            std::remove(output.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    Arguments arguments;
    if (int status = parseArguments(argc, argv, arguments); status != 0)
        return status;
    if (arguments.help) {
        std::fputs(kUsage.data(), stdout);
        return 0;
    }
    if (arguments.list) {
        listStructures();
        return 0;
    }
    if (arguments.positional.size() != 2)
        return usageError("give a structure and a count (see --list)");
    const std::string name(arguments.positional[0]);
    std::optional<awdocgen::Stress> structure = awdocgen::parseStress(name);
    if (!structure)
        return usageError("unknown structure '" + name + "' (see --list)");
    // The count shares the size syntax of awgen, so suffixes are powers of 1024: "64K" means 65536
    // repetitions, not 64000.
    std::optional<std::uint64_t> count = awdocgen::parseSize(arguments.positional[1]);
    if (!count)
        return usageError("'" + std::string(arguments.positional[1]) + "' is not a count (write e.g. 20000 or 64K)");
    // The limit belongs to the structure, so this can run only once both positionals have been
    // parsed.
    if (std::string problem = awdocgen::checkStressCount(*structure, *count); !problem.empty())
        return usageError(problem);
    return write(*structure, *count, arguments.output);
}
