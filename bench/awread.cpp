// awread: reads documents through the reader once or several times and
// prints the speed of the fastest read (processor time), for quick checks
// and for profilers (callgrind, perf) that should see the reader alone.
//
//   awread FILE... [-n N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "bench_host.h"
#include "memory_stream.h"

namespace {

// Processor time used by the whole process, so waiting does not count. Only the difference of two
// calls is of use.
double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char **argv) {
    int runs = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc) {
            // Text that is not a number gives 0 from atoi and is raised to 1, so at least one read
            // takes place. A -n at the very end has no number after it and is taken as a file
            // name.
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: awread FILE... [-n N]\n");
        return 2;
    }
    int status = 0;
    std::vector<uint8_t> buffer(AW_MAX_FILL_BYTES);
    for (const std::string &file : files) {
        std::string bytes = awbench::readWholeFile(file);
        if (bytes.empty()) {
            std::fprintf(stderr, "awread: cannot read %s\n", file.c_str());
            status = 1;
            continue;
        }
        awhost::MemoryStream stream(bytes);
        double best = 0;
        awbench::ReadSummary read;
        for (int r = 0; r < runs; ++r) {
            // Rewinding happens before the clock is read, so it is not timed.
            stream.seek(0, 0);
            double start = processorSeconds();
            read = awbench::readMainStream(stream.stream(), stream.size(), buffer);
            double seconds = processorSeconds() - start;
            // The first run is always taken, as the starting 0 would otherwise beat every real
            // time.
            best = r == 0 || seconds < best ? seconds : best;
        }
        // Time is from the fastest run, the counts and results from the last. 10485760 bytes in
        // 0.05 s print as 200.0 MB/s.
        std::printf("%s: %.1f MB/s (%.1f ms), %llu fill calls, %llu record bytes, results %d/%d\n", file.c_str(),
                    static_cast<double>(bytes.size()) / best / (1 << 20), best * 1000,
                    static_cast<unsigned long long>(read.fillCalls), static_cast<unsigned long long>(read.recordBytes),
                    read.openResult, read.lastResult);
        // Once 1, the status stays 1, even if later files read well.
        status = read.openResult == AW_OK && read.lastResult == AW_OK ? status : 1;
    }
    return status;
}
