// Runs a program as a whole process and measures it: wall time and the
// peak resident memory the kernel reports for it.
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
// /dev/null.
ProcessRun runProcess(const std::vector<std::string> &argv);

} // namespace awbench
