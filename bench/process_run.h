// Runs a program as a whole process and measures it: wall time and the
// peak resident memory the kernel reports for it.
//
// A process started from a large one is charged the memory its parent held
// when it started (the kernel keeps the high-water mark of the address
// space that exec replaces).  awbench holds whole documents in memory, so it
// starts a small launcher (awmeasure) that starts the program and reports
// the figures of a child whose parent held almost nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace awbench {

struct ProcessRun {
    bool started = false;
    int exitStatus = -1;      // the exit code, or -1 when it did not exit normally
    double seconds = 0;       // wall time from start to exit
    int64_t peakRssBytes = 0; // ru_maxrss of the process
};

// Runs argv[0] with the arguments, standard output and error sent to
// /dev/null, and measures it directly (what awmeasure does).
ProcessRun runProcess(const std::vector<std::string> &argv);

// Runs argv through the launcher and reads its report.
ProcessRun runMeasured(const std::string &launcher, const std::vector<std::string> &argv);

// The launcher's report: one line "EXIT SECONDS PEAK_RSS_BYTES".
std::string formatReport(const ProcessRun &run);
bool parseReport(const std::string &line, ProcessRun &run);

} // namespace awbench
