#include "output_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace awconvert {

namespace {

mode_t creationMask = 022;

// The temporary files being written right now.
std::mutex temporariesMutex;
std::set<std::string> temporaries;

void keepTemporary(const std::string &path) {
    std::lock_guard lock(temporariesMutex);
    temporaries.insert(path);
}

void forgetTemporary(const std::string &path) {
    std::lock_guard lock(temporariesMutex);
    temporaries.erase(path);
}

std::string systemError(const std::string &what) { return what + ": " + std::strerror(errno); }

} // namespace

void rememberCreationMask() {
    creationMask = ::umask(0);
    ::umask(creationMask);
}

void removeTemporariesOnInterrupt() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
        return;
    }
    std::thread([signals] {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) {
            return;
        }
        {
            std::lock_guard lock(temporariesMutex);
            for (const std::string &path : temporaries) {
                ::unlink(path.c_str());
            }
            temporaries.clear();
            if (::isatty(STDERR_FILENO) != 0) {
                writeAll(STDERR_FILENO, "\r\033[K"); // the progress bar's line
            }
            // The process ends as the signal asks, with nothing half-written.
            std::signal(signal, SIG_DFL);
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, signal);
            pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
            std::raise(signal);
        }
        std::_Exit(128 + signal);
    }).detach();
}

bool writeAll(int fd, std::string_view content) {
    const char *p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::string writeFileAtomically(const std::string &path, std::string_view content) {
    std::filesystem::path target(path);
    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return systemError("cannot create a temporary file in " + directory.string());
    }
    std::string temporary(name.data());
    keepTemporary(temporary);
    auto fail = [&](const std::string &reason) {
        ::close(fd);
        ::unlink(temporary.c_str());
        forgetTemporary(temporary);
        return reason;
    };
    if (!writeAll(fd, content)) {
        return fail(systemError("cannot write " + temporary));
    }
    if (::fchmod(fd, 0666 & ~creationMask) != 0) {
        return fail(systemError("cannot set the permissions of " + temporary));
    }
    if (::close(fd) != 0) {
        ::unlink(temporary.c_str());
        forgetTemporary(temporary);
        return systemError("cannot write " + temporary);
    }
    std::lock_guard lock(temporariesMutex); // no interruption between the rename and forgetting the name
    temporaries.erase(temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string reason = systemError("cannot rename " + temporary + " to " + path);
        ::unlink(temporary.c_str());
        return reason;
    }
    return {};
}

} // namespace awconvert
