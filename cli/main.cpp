// awconvert: converts Applix Words 4.x documents into text, HTML,
// OpenDocument text, Word (DOCX), Markdown, JSON Lines or a readable record
// listing.
//
//   awconvert report.aw                    text on standard output
//   awconvert -o report.html report.aw     an HTML page
//   awconvert -j 8 -o out/ docs/*.aw       many documents in parallel
//
// This file reads the command line and turns it into jobs; batch.cpp runs
// them.  Exit status: 0 success, 1 a document failed, 2 a usage error, 3
// every document converted but some only in part (damaged).
#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include <CLI/CLI.hpp>

#include "batch.h"
#include "output_file.h"

namespace fs = std::filesystem;
using namespace awconvert;

namespace {

// Carries the program from process setup to the start of the batch. main installs the signal and
// terminate handling and calls run, which lets CLI11 fill a CommandLine, checks it and copies it
// into BatchOptions. The output format has to be settled before planJobs is called, since it
// decides what may go to standard output and which extension each output gets. A bad command line
// ends with status 2 before any document is converted, while a clash over one document's output is
// only noted in that document's job.
constexpr int kUsageError = 2;

#ifndef AW_VERSION
// The fallback when the build does not define the macro. A definition must be a string or convert
// to one, as it is appended to a std::string for --version and assigned to options.version.
#define AW_VERSION "unknown"
#endif

// Filled by CLI11 through the references that addOptions hands it, then only read. An empty
// output, to, extract or date means that the option was not given, so a default put there would
// count as the user's choice.
struct CommandLine {
    std::vector<std::string> files;
    std::string output;
    std::string to;
    std::string encoding = "windows-1252";
    // One document at a time unless asked; 0 is a valid request, which run replaces by
    // usableProcessors().
    int jobs = 1;
    bool quiet = false;
    bool strict = false;
    std::string extract;
    std::string date;
};

// Returns the status as well as printing, so that a check can report and leave in one return
// statement.
int usageError(const std::string &message) {
    std::cerr << "awconvert: " << message << "\nRun with --help for more information.\n";
    return kUsageError;
}

// Must know each name that the --to check in addOptions lets through: run dereferences the result
// without looking, so a name added only there would read an empty optional.
std::optional<OutputFormat> formatFromName(std::string_view name) {
    if (name == "text")
        return OutputFormat::Text;
    if (name == "html")
        return OutputFormat::Html;
    if (name == "json")
        return OutputFormat::Json;
    if (name == "records")
        return OutputFormat::Records;
    if (name == "odt")
        return OutputFormat::Odt;
    if (name == "docx")
        return OutputFormat::Docx;
    if (name == "markdown" || name == "md")
        return OutputFormat::Markdown;
    return std::nullopt;
}

// The format an output file's extension asks for; text for any other.
OutputFormat formatFromPath(const std::string &path) {
    // Only the last extension counts, dot included: "a.odt.HTML" gives ".HTML". A name that is
    // nothing but ".html" has no extension for std::filesystem and so means text.
    std::string ext = fs::path(path).extension().string();
    for (char &c : ext) {
        // tolower is undefined for negative values other than EOF, which a plain char from 0x80 up
        // can be, hence the cast to unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (ext == ".html" || ext == ".htm")
        return OutputFormat::Html;
    if (ext == ".json" || ext == ".jsonl")
        return OutputFormat::Json;
    if (ext == ".records")
        return OutputFormat::Records;
    if (ext == ".odt")
        return OutputFormat::Odt;
    if (ext == ".docx")
        return OutputFormat::Docx;
    if (ext == ".md" || ext == ".markdown")
        return OutputFormat::Markdown;
    return OutputFormat::Text;
}

// The formats whose output is a zip package, not text.
bool isPackage(OutputFormat format) { return format == OutputFormat::Odt || format == OutputFormat::Docx; }

bool sameFile(const std::string &a, const std::string &b) {
    std::error_code error;
    // Compares the files themselves and not the spelling of their paths, so "a.aw", "./a.aw" and a
    // link to it are the same. An output that does not exist yet, or a failed query, counts as
    // different.
    return fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error);
}

// CLI11 keeps references to the fields of cl and writes them during parse, so cl must stay in
// place until parsing is over. Values that fail a check raise a ParseError there, and run relies
// on that for to, encoding and jobs.
void addOptions(CLI::App &app, CommandLine &cl) {
    app.add_option("files", cl.files,
                   "Documents to convert; - or none reads standard input (copied into a temporary file in $TMPDIR "
                   "first)")
        ->type_name("FILE");
    app.add_option("-o,--output", cl.output,
                   "Where to write: a file for one document, a directory for several (names kept, extension "
                   "changed); - or none is standard output")
        ->type_name("FILE|DIR");
    app.add_option("-t,--to", cl.to,
                   "Output format: text, html, odt (OpenDocument text), docx (Word), markdown (CommonMark with "
                   "GitHub tables, strike-through and footnotes; headers and footers left out), json (JSON Lines) "
                   "or records; by default from the output file's extension (.txt, .html/.htm, .odt, .docx, "
                   ".md/.markdown, .json/.jsonl, .records), else text")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "html", "odt", "docx", "markdown", "md", "json", "records"}));
    app.add_option("--encoding", cl.encoding,
                   "How the document's bytes from 0x80 up are read: windows-1252 (default) or latin1 (strict "
                   "ISO-8859-1)")
        ->type_name("NAME")
        ->check(CLI::IsMember({"windows-1252", "cp1252", "latin1", "iso-8859-1"}));
    app.add_option("-j,--jobs", cl.jobs, "Convert N documents at a time (0: one per processor this process may use)")
        ->type_name("N")
        ->check(CLI::Range(0, 1024));
    app.add_flag("-q,--quiet", cl.quiet,
                 "No progress bar, warnings or summary; errors and damaged documents are still reported");
    app.add_flag("--strict", cl.strict,
                 "A damaged document (cut off, or unreadable from some point on) fails with no output, instead of "
                 "being converted as far as it can be read");
    app.add_option("--extract", cl.extract,
                   "Write each embedded graphic's document into DIR (the HTML page links to it)")
        ->type_name("DIR");
    app.add_option("--date", cl.date,
                   "The date that date fields show (YYYY-MM-DD or today); without it, each shows the date its "
                   "document stores")
        ->type_name("DATE");
}

// Turns the inputs and -o into jobs; 0 or the status of a usage error.
int planJobs(const CommandLine &cl, OutputFormat format, std::vector<Job> &jobs) {
    // With no file named, standard input becomes an ordinary input called "-", so the code below
    // has one case fewer.
    std::vector<std::string> inputs = cl.files.empty() ? std::vector<std::string>{"-"} : cl.files;
    if (std::count(inputs.begin(), inputs.end(), "-") > 1) {
        return usageError("standard input (-) can be read only once");
    }
    bool toStandardOutput = cl.output.empty() || isStandardOutput(cl.output);
    if (toStandardOutput) {
        // Text, Markdown, JSON Lines and record listings may follow one another on one stream;
        // whole HTML pages and zip packages may not.
        if (inputs.size() > 1 && format == OutputFormat::Html) {
            return usageError("several documents as HTML need -o DIR (one page per document)");
        }
        if (inputs.size() > 1 && isPackage(format)) {
            return usageError("several documents as " + std::string(formatName(format)) +
                              " need -o DIR (one file per document)");
        }
        if (isPackage(format) && ::isatty(STDOUT_FILENO) != 0) {
            return usageError(std::string(formatName(format)) +
                              " is a binary format: give -o FILE, or redirect standard output");
        }
        for (const std::string &input : inputs) {
            // An empty output path stands for standard output.
            jobs.push_back({input, {}, std::nullopt});
        }
        return 0;
    }

    // A directory is asked for by naming one that exists or by a final "/";
    // several documents never make one up out of a file name.
    std::error_code error;
    // The final "/" matters when nothing exists there yet: "-o out/" makes a directory, while "-o
    // out" with one document names a file. run makes the same distinction when it picks the
    // format, so the two must change together.
    bool directory = fs::is_directory(cl.output, error) || cl.output.ends_with('/');
    if (!directory && inputs.size() > 1) {
        if (fs::exists(cl.output, error)) {
            return usageError("-o " + cl.output + ": not a directory (several documents need -o DIR)");
        }
        return usageError("-o " + cl.output + ": several documents need a directory: an existing one, or -o " +
                          cl.output + "/ to make it");
    }
    if (!directory) {
        Job job{inputs.front(), cl.output, std::nullopt};
        if (job.input != "-" && sameFile(job.input, job.output)) {
            // Not a usage error: the job stays in the list and carries the reason with it.
            job.refused = "the output " + job.output + " would overwrite the document";
        }
        jobs.push_back(job);
        return 0;
    }
    if (fs::exists(cl.output, error) && !fs::is_directory(cl.output, error)) {
        return usageError("-o " + cl.output + ": not a directory (several documents need -o DIR)");
    }
    // Makes missing parents too. It returns false for a directory that was already there, so only
    // the error code tells a failure.
    fs::create_directories(cl.output, error);
    if (error) {
        return usageError("cannot create the directory " + cl.output + ": " + error.message());
    }
    std::map<std::string, std::string> taken; // output path -> the input that has it
    for (const std::string &input : inputs) {
        // Drops the folder and the last extension only: "docs/a.b.aw" gives "a.b". A path that
        // ends in "/" has no stem and takes the name "document" below.
        std::string stem = input == "-" ? "stdin" : fs::path(input).stem().string();
        if (stem.empty()) {
            stem = "document";
        }
        Job job{input, (fs::path(cl.output) / (stem + std::string(formatExtension(format)))).string(), std::nullopt};
        // emplace leaves an existing entry alone, so at->second is still the first input with that
        // path. With "-o out/" and HTML, x/r.aw and y/r.aw both give out/r.html: the first keeps
        // it and the second is refused.
        auto [at, fresh] = taken.emplace(job.output, input);
        if (!fresh) {
            job.refused = "the output " + job.output + " is already the output of " + at->second;
        } else if (input != "-" && sameFile(input, job.output)) {
            job.refused = "the output " + job.output + " would overwrite the document";
        }
        jobs.push_back(job);
    }
    return 0;
}

// What ends the process when nothing else could: a message in place of
// the runtime's own, and status 1.  Nothing here allocates, as the reason
// may well be that there is no memory left.
[[noreturn]] void endOnUncaughtException() {
    // Throwing the exception again is the way to learn its type here. bad_alloc and system_error
    // derive from std::exception, so their handlers must come before the general one.
    try {
        // Null when terminate was called with no exception in flight, such as for a joinable
        // thread being destroyed; the last message then serves.
        if (std::exception_ptr current = std::current_exception()) {
            std::rethrow_exception(current);
        }
    } catch (const std::bad_alloc &) {
        endWithMessage("awconvert: out of memory\n");
    } catch (const std::system_error &e) {
        endWithMessage("awconvert: ", e.what());
    } catch (const std::exception &e) {
        endWithMessage("awconvert: internal error: ", e.what());
    } catch (...) {
    }
    endWithMessage("awconvert: internal error\n");
}

// Declared ahead so that main can stand before the definition; both are in the unnamed namespace
// and name one function.
int run(int argc, char **argv);

} // namespace

int main(int argc, char **argv) {
    // A closed pipe shows as a failed write: standard output then ends the
    // process quietly (output_file.h), any other output reports it.
    std::signal(SIGPIPE, SIG_IGN);
    // Set before run does any work, so that it also covers exceptions that escape from a thread,
    // which the handlers in main cannot catch.
    std::set_terminate(endOnUncaughtException);
    rememberCreationMask();
    removeTemporariesOnInterrupt();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        endWithMessage("awconvert: out of memory\n");
    } catch (const std::system_error &e) {
        endWithMessage("awconvert: ", e.what());
    }
}

namespace {

int run(int argc, char **argv) {
    CLI::App app{"awconvert converts Applix Words 4.x documents into text, HTML, OpenDocument text (odt), Word "
                 "(docx), Markdown, JSON Lines or a readable listing of the reader's output records.",
                 "awconvert"};
    app.set_version_flag("--version", std::string("awconvert ") + AW_VERSION);
    app.footer("Exit status: 0 when every document was converted, 1 when any failed, 2 for a usage error, 3 when "
               "every document was converted but some only in part (damaged: what was lost is reported).");
    CommandLine cl;
    addOptions(app, cl);
    try {
        // Help and version requests arrive as exceptions derived from ParseError, so they are
        // caught first; app.exit prints their text and returns 0. Real mistakes give status 2 in
        // place of CLI11's own exit codes.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        std::cerr << "awconvert: " << e.what() << "\nRun with --help for more information.\n";
        return kUsageError;
    }

    BatchOptions options;
    options.version = AW_VERSION;
    options.quiet = cl.quiet;
    options.strict = cl.strict;
    options.terminal = standardErrorTerminal();
    // The option's check admits four names, so whatever is not one of the two Latin-1 names here
    // is a name for Windows-1252.
    options.encoding =
        (cl.encoding == "latin1" || cl.encoding == "iso-8859-1") ? Encoding::Latin1 : Encoding::Windows1252;
    options.jobs = cl.jobs == 0 ? usableProcessors() : cl.jobs;
    if (cl.date == "today") {
        options.date = today();
        // Tells the renderers to prefer this date to the one a field stores. Without --date,
        // today's date is still filled in below, but the Markdown writer, for one, uses it only
        // for a date field with no stored text.
        options.datesGiven = true;
    } else if (!cl.date.empty()) {
        std::optional<CivilDate> date = parseIsoDate(cl.date);
        if (!date) {
            return usageError("--date " + cl.date + ": not a date of the form YYYY-MM-DD, nor today");
        }
        options.date = *date;
        options.datesGiven = true;
    } else {
        options.date = today();
    }
    if (!cl.to.empty()) {
        options.format = *formatFromName(cl.to);
    } else {
        std::error_code error;
        // The extension counts only when -o names one file. "-o page.html a.aw" gives HTML, but an
        // existing directory called page.html, or a second document, gives text unless --to says
        // otherwise.
        bool singleFile = cl.files.size() <= 1 && !cl.output.empty() && !isStandardOutput(cl.output) &&
                          !fs::is_directory(cl.output, error) && !cl.output.ends_with('/');
        options.format = singleFile ? formatFromPath(cl.output) : OutputFormat::Text;
    }
    if (!cl.extract.empty()) {
        // Made when the first graphic is written.
        std::error_code error;
        // A path that does not exist passes; only something there that is not a directory is
        // refused, before any conversion starts.
        if (fs::exists(cl.extract, error) && !fs::is_directory(cl.extract, error)) {
            return usageError("--extract " + cl.extract + ": not a directory");
        }
        options.extractDirectory = cl.extract;
    }

    std::vector<Job> jobs;
    // planJobs may already have made the output directory by now, so checks that should leave the
    // disk untouched belong above this call.
    if (int status = planJobs(cl, options.format, jobs); status != 0) {
        return status;
    }
    return runBatch(jobs, options);
}

} // namespace
