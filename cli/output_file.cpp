/*
 * Writes files through a temporary that takes the target's name only when complete. OutputFile
 * gathers bytes in a buffer, take() empties it to the descriptor when the room runs out, and
 * commit() writes the rest, sets the permissions, closes and renames. The set of temporaries,
 * guarded by a mutex, is shared with a signal thread that deletes what is listed there before the
 * process ends. The first failure is kept in error_, and later bytes are then ignored.
 */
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

// mkstemp() makes files that only their owner can use, so commit() applies this mask to 0666; the
// default 022 gives 0644.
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

// Reads errno, so it must run before any cleanup that could change it.
std::string systemError(const std::string &what) { return what + ": " + std::strerror(errno); }

} // namespace

void rememberCreationMask() {
    // umask() tells the old mask only by setting a new one, hence the second call that puts it
    // back.
    creationMask = ::umask(0);
    ::umask(creationMask);
}

void removeTemporariesOnInterrupt() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Threads started later inherit the blocked set, which leaves the signals to sigwait() below.
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
        return;
    }
    std::thread([signals] {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) {
            return;
        }
        {
            // Held until the process ends, so no other thread can list a new temporary or rename
            // an output meanwhile.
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
            // The signal is still blocked in this thread; without this, raise() would only leave
            // it pending.
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, signal);
            pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
            std::raise(signal);
        }
        // Reached only if raise() returns; SIGINT, which is 2, then gives the status 130.
        std::_Exit(128 + signal);
    }).detach();
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. On false,
// errno still tells the cause.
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

namespace {

constexpr size_t kWriteBuffer = 256 * 1024;

} // namespace

void DescriptorSink::take(std::string_view bytes) {
    if (!writeAll(fd_, bytes)) {
        throw WriteFailure("cannot write to " + what_ + ": " + std::strerror(errno));
    }
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create() {
    std::filesystem::path target(path_);
    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    // "out/a.txt" gives "out/.a.txt.XXXXXX"; the same directory matters because rename() works
    // only within one file system. mkstemp() fills in the X's in place, so it needs a writable,
    // terminated copy.
    std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) {
        fail(systemError("cannot create a temporary file in " + directory.string()));
        return false;
    }
    temporary_ = name.data();
    keepTemporary(temporary_);
    buffer_.reset(new char[kWriteBuffer]);
    room_ = buffer_.get();
    roomEnd_ = room_ + kWriteBuffer;
    return true;
}

void OutputFile::fail(std::string reason) {
    if (error_.empty()) {
        error_ = std::move(reason);
    }
    discard();
    room_ = roomEnd_ = nullptr; // later writes are dropped
}

void OutputFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(temporary_.c_str());
        forgetTemporary(temporary_);
    }
}

bool OutputFile::flush() {
    if (room_ == nullptr) {
        return true; // nothing was buffered
    }
    if (!writeAll(fd_, std::string_view(buffer_.get(), static_cast<size_t>(room_ - buffer_.get())))) {
        fail(systemError("cannot write " + temporary_));
        return false;
    }
    room_ = buffer_.get();
    return true;
}

// What does not fit the room left in the buffer: the buffer goes out
// first, and what is larger than the buffer goes out as it stands.
void OutputFile::take(std::string_view bytes) {
    if (!error_.empty() || (fd_ < 0 && !create())) {
        return;
    }
    if (bytes.size() > static_cast<size_t>(roomEnd_ - room_)) {
        if (!flush()) {
            return;
        }
        if (bytes.size() > kWriteBuffer) {
            if (!writeAll(fd_, bytes)) {
                fail(systemError("cannot write " + temporary_));
            }
            return;
        }
    }
    std::memcpy(room_, bytes.data(), bytes.size());
    room_ += bytes.size();
}

std::string OutputFile::commit() {
    // Without any write there is no temporary yet; making one here yields an empty target file.
    if (error_.empty() && fd_ < 0) {
        create();
    }
    if (!error_.empty() || !flush()) {
        return error_;
    }
    if (::fchmod(fd_, 0666 & ~creationMask) != 0) {
        fail(systemError("cannot set the permissions of " + temporary_));
        return error_;
    }
    // Given up before close(), so that the destructor does not close the number again; the failure
    // path must therefore unlink by itself.
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        std::string reason = systemError("cannot write " + temporary_);
        ::unlink(temporary_.c_str());
        forgetTemporary(temporary_);
        return reason;
    }
    std::lock_guard lock(temporariesMutex); // no interruption between the rename and forgetting the name
    temporaries.erase(temporary_);
    // The name is already out of the set, so a failure only unlinks; forgetTemporary() would lock
    // the mutex this thread holds.
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        std::string reason = systemError("cannot rename " + temporary_ + " to " + path_);
        ::unlink(temporary_.c_str());
        return reason;
    }
    return {};
}

std::string writeFileAtomically(const std::string &path, std::string_view content) {
    OutputFile file(path);
    file.write(content);
    return file.commit();
}

std::string makeNamedTemporary(const std::string &stem, int &fd) {
    const char *dir = std::getenv("TMPDIR");
    std::filesystem::path directory(dir != nullptr && *dir != '\0' ? dir : "/tmp");
    std::string pattern = (directory / ("." + stem + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkstemp(name.data());
    if (fd < 0) {
        throw WriteFailure(systemError("cannot create a temporary file in " + directory.string()));
    }
    keepTemporary(name.data());
    return name.data();
}

// Unlinks first, so that an interruption between the two steps still finds the name listed.
void removeTemporary(const std::string &path) {
    ::unlink(path.c_str());
    forgetTemporary(path);
}

} // namespace awconvert
