// Converting many documents: one job per input, run on -j worker threads
// (each document on a context of its own; contexts share nothing), the
// output of each written as it is made into its output file (output_file.h)
// or onto standard output, in input order: the document standard output is
// at goes out as it is made, the ones after it wait in a spool until their
// turn.  Failures are reported with their reason and counted while the
// other documents go on, damaged documents (converted only in part) too; a
// progress bar and a summary line.  Standard input is copied into a
// temporary file first, so that it is read like any document, whatever it
// is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "converter.h"
#include "encoding.h"
#include "field_text.h"
#include "progress.h"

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
    bool datesGiven = false; // --date was given
    int jobs = 1;
    bool quiet = false;  // no progress bar, warnings or summary
    bool strict = false; // a damaged document fails, with no output
    BarTerminal terminal = BarTerminal::None;
    std::optional<std::string> extractDirectory;
    std::string version;
};

// The exit status of a batch.
inline constexpr int kAllConverted = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kSomeDamaged = 3; // all converted, some only in part

// Runs every job; the exit status: kAllConverted, kSomeFailed when any
// failed, else kSomeDamaged when any was damaged.
int runBatch(const std::vector<Job> &jobs, const BatchOptions &options);

// How many processors this process may run on (its CPU affinity), at least 1.
int usableProcessors();

} // namespace awconvert
