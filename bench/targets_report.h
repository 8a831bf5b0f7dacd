// Collects what the benchmarks measured and, after the run, sets it against
// the targets: the reader's speed against a plain line scan of the same
// bytes, awconvert against the reader alone, awconvert's peak memory, and
// how time grows with the document's size.  Every ratio comes from this
// one run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace awbench {

struct Measured {
    double seconds = 0; // wall time of one iteration (the fastest repetition)
    std::map<std::string, double> counters;
};

// A console reporter that also keeps every run by its registered name.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;
    const Measured *find(const std::string &name) const;

private:
    std::map<std::string, Measured> measured_;
};

struct TargetSettings {
    std::vector<std::string> shapes; // every shape measured
    std::string small;               // size label of the small documents ("10M")
    std::string large;               // size label of the large documents ("200M"), empty when not run
    double largeOverSmall = 20;      // the size ratio of the two
};

// Prints the table of targets; returns how many measured targets failed.
int reportTargets(const CollectingReporter &results, const TargetSettings &settings);

} // namespace awbench
