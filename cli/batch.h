// Converting many documents: one job per input, run on -j worker threads
// (each document on a context of its own; contexts share nothing), the
// output of each written as it is made into a temporary file that takes
// the output's name once complete or, for standard output, into a spool
// that goes out in input order; failures reported with their reason and
// counted while the other documents go on; a progress bar and a summary
// line.  Standard input is copied into a temporary file first, so that it
// is read like any document, whatever it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "converter.h"
#include "encoding.h"
#include "field_text.h"

namespace awconvert {

std::string_view formatName(OutputFormat format);
// The extension an output file of this format gets: ".txt", ".html", ...
std::string_view formatExtension(OutputFormat format);

struct Job {
    std::string input;                  // a path, or "-" for standard input
    std::string output;                 // a path; empty: standard output
    std::optional<std::string> refused; // a reason to fail the job without reading it
};

struct BatchOptions {
    OutputFormat format = OutputFormat::Text;
    Encoding encoding = Encoding::Windows1252;
    CivilDate date;
    int jobs = 1;
    bool quiet = false;    // no progress bar, warnings or summary
    bool progress = false; // standard error is a terminal
    std::optional<std::string> extractDirectory;
    std::string version;
};

// Runs every job; the exit status: 0 when all succeeded, 1 otherwise.
int runBatch(const std::vector<Job> &jobs, const BatchOptions &options);

} // namespace awconvert
