// awmeasure PROGRAM [ARGUMENTS...]: runs the program with its output and
// errors sent to /dev/null, and prints one line: its exit status, its wall
// time in seconds and its peak resident memory in bytes.  awbench runs
// converters through it, so that their memory is measured from a small
// parent (see process_run.h).
#include <cstdio>
#include <string>
#include <vector>

#include "process_run.h"

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("usage: awmeasure PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    awbench::ProcessRun run = awbench::runProcess(args);
    std::fputs(awbench::formatReport(run).c_str(), stdout);
    return run.started ? 0 : 1;
}
