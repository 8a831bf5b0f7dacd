/*
 * Starts programs with posix_spawn and measures their time and peak memory. runProcess runs a
 * program directly and takes the figures from wait4. runMeasured instead starts a launcher that
 * does this and reads its one-line report through a pipe. formatReport and parseReport are the two
 * ends of that line and must be changed together.
 */
#include "process_run.h"

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace awbench {

namespace {

// The pointers lead into the strings of argv, which must stay alive and unchanged while the list
// is used. The null at the end is how the new program finds the end of its arguments.
std::vector<char *> argumentList(const std::vector<std::string> &argv) {
    std::vector<char *> args;
    for (const std::string &a : argv) {
        args.push_back(const_cast<char *>(a.c_str()));
    }
    args.push_back(nullptr);
    return args;
}

bool waitFor(pid_t pid, int &status, struct rusage *usage) {
    // A signal can interrupt the wait without the child having ended, so it is repeated in that
    // case.
    while (wait4(pid, &status, 0, usage) == -1) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

} // namespace

ProcessRun runProcess(const std::vector<std::string> &argv) {
    ProcessRun run;
    if (argv.empty()) {
        return run;
    }
    std::vector<char *> args = argumentList(argv);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // Does not search PATH, so the program must be given as a path. The error comes back as the
    // result.
    int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return run;
    }
    run.started = true;
    int status = 0;
    struct rusage usage {};
    if (!waitFor(pid, status, &usage)) {
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // -1 stands for a program ended by a signal, which has no exit code.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Linux gives ru_maxrss in kilobytes: 2048 becomes 2,097,152 bytes.
    run.peakRssBytes = static_cast<int64_t>(usage.ru_maxrss) * 1024;
    return run;
}

std::string formatReport(const ProcessRun &run) {
    char line[96];
    // -2 marks a program that never started, and parseReport turns it back into a failure. A good
    // run reads like "0 1.250000000 2097152".
    std::snprintf(line, sizeof line, "%d %.9f %" PRId64 "\n", run.started ? run.exitStatus : -2, run.seconds,
                  run.peakRssBytes);
    return line;
}

bool parseReport(const std::string &line, ProcessRun &run) {
    int exitStatus = 0;
    double seconds = 0;
    int64_t peak = 0;
    // run is changed only after all three fields were read, so a broken line leaves it as not
    // started.
    if (std::sscanf(line.c_str(), "%d %lf %" SCNd64, &exitStatus, &seconds, &peak) != 3 || exitStatus == -2) {
        return false;
    }
    run.started = true;
    run.exitStatus = exitStatus;
    run.seconds = seconds;
    run.peakRssBytes = peak;
    return true;
}

ProcessRun runMeasured(const std::string &launcher, const std::vector<std::string> &argv) {
    ProcessRun run;
    int fds[2];
    if (pipe(fds) != 0) {
        return run;
    }
    std::vector<std::string> full{launcher};
    full.insert(full.end(), argv.begin(), argv.end());
    std::vector<char *> args = argumentList(full);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order counts: the write end must be copied to standard output before the original
    // descriptor is closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end, or the read loop below would never see the end of
    // the pipe.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    std::string report;
    char buffer[256];
    for (;;) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            report.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            // Stops at the end of the pipe or at a real error; an interrupted read is tried again.
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    // Concerns the launcher's own status, which is 0 whenever the program started. A failing
    // converter therefore still gets through, with its exit status in the report.
    if (!waitFor(pid, status, nullptr) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return run;
    }
    parseReport(report, run);
    return run;
}

} // namespace awbench
