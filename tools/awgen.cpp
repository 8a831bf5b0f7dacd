// awgen - writes a generated Applix Words document.
//
//   awgen --shape mixed --size 10M --seed 1 -o file.aw
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "docgen.h"

namespace {

// Turns the command line into one DocgenOptions and has awdocgen write the document to a file or
// to standard output. parseArguments fills an Arguments record and stops at the first argument it
// cannot read, so main acts only on a command line understood to its end. Help and the shape list
// are answered before checkOptions looks at the ranges, and the output is opened only after that
// check, so a refused command line leaves an existing file untouched. The exit status is 0 for
// success, 2 for a bad command line and 1 when opening or writing fails.
constexpr std::string_view kUsage =
    "usage: awgen [options]\n"
    "\n"
    "Writes an Applix Words 4.x document made from a seed: the same options\n"
    "always give the same bytes.\n"
    "\n"
    "options:\n"
    "  -s, --shape NAME       what the document is mostly made of (default mixed):\n"
    "                           prose             styles, character formatting, colours, tabs\n"
    "                           short-paragraphs  a great many paragraphs of a few words\n"
    "                           long-runs         paragraphs of one text run of 5 to 50 KB\n"
    "                           tables            tables with widths, margins, borders, shading\n"
    "                           fields            dates, page numbers and hyperlinks\n"
    "                           footnotes         footnote references and their bodies\n"
    "                           sections          sections with headers, footers, columns\n"
    "                           objects           embedded graphics and pictures\n"
    "                           mixed             all of them\n"
    "  -n, --size SIZE        target size in bytes, or with K, M or G (powers of 1024);\n"
    "                         from 4K to 200M (default 1M)\n"
    "      --seed N           seed of the document (default 1)\n"
    "  -o, --output FILE      the file to write; - or no option: standard output\n"
    "  -w, --line-width N     wrap text strings at N bytes, 40 to 880 (default 80)\n"
    "      --builtin-colours  name only built-in colours instead of defining colours\n"
    "      --list-shapes      print the shape names and stop\n"
    "  -h, --help             print this help and stop\n";

struct Arguments {
    awdocgen::DocgenOptions options;
    // A single dash stands for standard output; main compares against exactly this text, so "-o -"
    // acts like leaving the option out.
    std::string output = "-";
    bool help = false;
    bool listShapes = false;
};

// Hands back the exit status so that a caller can report and return in one statement;
// parseArguments passes it on and main returns it unchanged.
int usageError(const std::string &message) {
    std::fprintf(stderr, "awgen: %s\nTry 'awgen --help' for more information.\n", message.c_str());
    return 2;
}

// Accepts the text only if the whole of it is one number that fits T. std::from_chars skips no
// blanks and takes no plus sign, and for an unsigned T no minus sign either, so " 7", "+7" and,
// for the seed, "-7" are refused. The comparison of end refuses leftovers such as "80x", where the
// conversion itself succeeds after "80".
template <typename T> std::optional<T> parseNumber(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Returns 0 when the arguments were understood, otherwise the exit status
// after an error message.
int parseArguments(int argc, char **argv, Arguments &arguments) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (arg.starts_with("--")) {
            // Splits at the first equals sign only, so "--output=a=b" names the file "a=b". Short
            // options are not split: "-n=10M" stays whole and ends as an unknown option.
            if (std::size_t equals = arg.find('='); equals != std::string_view::npos) {
                name = arg.substr(0, equals);
                inlineValue = arg.substr(equals + 1);
            }
        }
        // An inline value wins; otherwise the next argument is consumed by advancing the loop's
        // own i, so a branch must call this at most once. The next argument is taken even if it
        // starts with a dash, which is what lets "-o -" work. "--seed=" yields an empty value
        // rather than none, and the number parser then refuses it.
        auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < argc)
                return std::string_view(argv[++i]);
            return std::nullopt;
        };
        // Lets a flag refuse "--help=yes" instead of ignoring the part after the equals sign.
        auto takesNoValue = [&]() { return !inlineValue.has_value(); };

        if (name == "-h" || name == "--help") {
            if (!takesNoValue())
                return usageError("option '--help' takes no value");
            arguments.help = true;
        } else if (name == "--list-shapes") {
            if (!takesNoValue())
                return usageError("option '--list-shapes' takes no value");
            arguments.listShapes = true;
        } else if (name == "--builtin-colours") {
            if (!takesNoValue())
                return usageError("option '--builtin-colours' takes no value");
            arguments.options.colourTable = false;
        } else if (name == "-s" || name == "--shape") {
            auto v = value();
            if (!v)
                return usageError("option '" + std::string(name) + "' needs a shape name");
            auto shape = awdocgen::parseShape(*v);
            if (!shape)
                return usageError("unknown shape '" + std::string(*v) + "' (see --list-shapes)");
            arguments.options.shape = *shape;
        } else if (name == "-n" || name == "--size") {
            auto v = value();
            if (!v)
                return usageError("option '" + std::string(name) + "' needs a size");
            auto size = awdocgen::parseSize(*v);
            if (!size)
                return usageError("'" + std::string(*v) + "' is not a size (write e.g. 150000, 100K or 10M)");
            // Only the form of the size has been checked here; whether it lies in the permitted
            // range is left to checkOptions in main. An option given twice keeps its last value.
            arguments.options.targetBytes = *size;
        } else if (name == "--seed") {
            auto v = value();
            if (!v)
                return usageError("option '--seed' needs a number");
            auto seed = parseNumber<std::uint64_t>(*v);
            if (!seed)
                return usageError("'" + std::string(*v) + "' is not a seed (a number from 0 to 18446744073709551615)");
            arguments.options.seed = *seed;
        } else if (name == "-o" || name == "--output") {
            auto v = value();
            if (!v || v->empty())
                return usageError("option '" + std::string(name) + "' needs a file name");
            arguments.output = std::string(*v);
        } else if (name == "-w" || name == "--line-width") {
            auto v = value();
            if (!v)
                return usageError("option '" + std::string(name) + "' needs a number");
            auto width = parseNumber<int>(*v);
            if (!width)
                return usageError("'" + std::string(*v) + "' is not a line width");
            arguments.options.lineWidth = *width;
        } else {
            // Quotes the whole argument, not the split name, so the message shows what was typed,
            // including any value after the equals sign.
            return usageError("unknown option '" + std::string(arg) + "'");
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    Arguments arguments;
    if (int status = parseArguments(argc, argv, arguments); status != 0)
        return status;
    if (arguments.help) {
        // fputs needs a terminating zero, which a string_view does not promise in general; it is
        // there because kUsage covers a whole string literal.
        std::fputs(kUsage.data(), stdout);
        return 0;
    }
    if (arguments.listShapes) {
        for (awdocgen::Shape shape : awdocgen::allShapes())
            std::printf("%.*s\n", static_cast<int>(awdocgen::shapeName(shape).size()),
                        awdocgen::shapeName(shape).data());
        return 0;
    }
    // This check must come before the file is opened and before writeDocument, which clamps
    // out-of-range options silently: without it, a size of 1K would give a document made for the
    // 4K minimum instead of an error.
    if (std::string problem = awdocgen::checkOptions(arguments.options); !problem.empty()) {
        return usageError(problem);
    }

    const bool toStdout = arguments.output == "-";
    // Binary mode keeps the C library from translating line ends on platforms where text mode does
    // so, which would make the bytes differ from one system to another.
    std::FILE *file = toStdout ? stdout : std::fopen(arguments.output.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "awgen: cannot open '%s' for writing: %s\n", arguments.output.c_str(),
                     std::strerror(errno));
        return 1;
    }
    bool ok = awdocgen::writeDocument(arguments.options, file);
    // The file is closed even when writing has already failed, because the test of ok comes later;
    // a failing close also counts as a failed write. Standard output is left open, since this
    // program did not open it.
    if (!toStdout && std::fclose(file) != 0)
        ok = false;
    if (!ok) {
        std::fprintf(stderr, "awgen: writing '%s' failed: %s\n", arguments.output.c_str(), std::strerror(errno));
        // A partly written document is removed so that it cannot be mistaken for a complete one;
        // this runs after the close because some platforms refuse to delete an open file.
        if (!toStdout)
            std::remove(arguments.output.c_str());
        return 1;
    }
    return 0;
}
