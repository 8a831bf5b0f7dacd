#include "output_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "progress.h"
#include "spool.h"

namespace awconvert {

namespace fs = std::filesystem;

namespace {

constexpr size_t kWriteBuffer = 256 * 1024;
constexpr int kMostLinksFollowed = 40; // as the kernel's own limit

// mkstemp() makes files that only their owner can use, so commit() applies this mask to 0666; the
// default 022 gives 0644.
mode_t creationMask = 022;

// The temporary files with a name right now: an interruption removes them.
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

// Removes the named temporaries and ends the process as the signal asks;
// with temporariesMutex held, so that no rename is cut in half.
[[noreturn]] void endBySignal(int signal) {
    for (const std::string &path : temporaries) {
        ::unlink(path.c_str());
    }
    temporaries.clear();
    eraseProgressBarBeforeExit();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

std::string directoryOf(const std::string &path) {
    fs::path directory = fs::path(path).parent_path();
    return directory.empty() ? "." : directory.string();
}

// Where a path that names nothing yet would create its file: a dangling
// symbolic link leads to the name it holds.
std::string nameToCreate(const std::string &path, std::string &error) {
    fs::path current(path);
    for (int hops = 0; hops < kMostLinksFollowed; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current.string();
        }
        std::error_code failed;
        fs::path next = fs::read_symlink(current, failed);
        if (failed) {
            error = "cannot follow the link " + current.string() + ": " + failed.message();
            return {};
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    error = "cannot write " + path + ": too many levels of symbolic links";
    return {};
}

// Whether this process may link a descriptor itself (AT_EMPTY_PATH): a
// privilege, or a recent kernel.  Until it is refused once, it is tried
// first, since it spares looking the descriptor up in /proc.
std::atomic<bool> linkingDescriptorRefused{false};

// Gives an unnamed file (O_TMPFILE) the name to; 0 or the errno.
int linkUnnamed(int fd, const std::string &to) {
    if (!linkingDescriptorRefused.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) {
            return 0;
        }
        if (errno == EEXIST) {
            return errno;
        }
        if (errno == ENOENT || errno == EPERM || errno == EINVAL) {
            linkingDescriptorRefused.store(true, std::memory_order_relaxed);
        }
    }
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    return errno;
}

// The write buffers of the outputs this thread has committed or dropped,
// for its next ones: a batch writes one file after another.
thread_local std::vector<std::unique_ptr<char[]>> returnedWriteBuffers;
constexpr size_t kWriteBuffersKept = 2;

std::unique_ptr<char[]> takeWriteBuffer() {
    if (returnedWriteBuffers.empty()) {
        return std::unique_ptr<char[]>(new char[kWriteBuffer]);
    }
    std::unique_ptr<char[]> taken = std::move(returnedWriteBuffers.back());
    returnedWriteBuffers.pop_back();
    return taken;
}

void giveBackWriteBuffer(std::unique_ptr<char[]> buffer) {
    if (buffer == nullptr || returnedWriteBuffers.size() >= kWriteBuffersKept) {
        return;
    }
    try {
        returnedWriteBuffers.push_back(std::move(buffer));
    } catch (const std::bad_alloc &) {
        // Not kept: the next output makes its own.
    }
}

// Hidden names beside the target: .NAME. and six letters.
std::string hiddenPrefix(const std::string &target) {
    return (fs::path(directoryOf(target)) / ("." + fs::path(target).filename().string() + ".")).string();
}

std::string hiddenNameFor(const std::string &target) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = hiddenPrefix(target);
    for (int i = 0; i < 6; ++i) {
        name += letters[random() % (sizeof letters - 1)];
    }
    return name;
}

// mkstemp's way to a hidden name: the descriptor, the name through name.
int makeHiddenFile(const std::string &target, std::string &name) {
    std::string pattern = hiddenPrefix(target) + "XXXXXX";
    std::vector<char> chars(pattern.begin(), pattern.end());
    chars.push_back('\0');
    int fd = ::mkstemp(chars.data());
    name = chars.data();
    return fd;
}

// Copies everything of from (from its start) to the end of to; false with
// errno on failure.
bool copyDescriptor(int from, int to, char *buffer, size_t size) {
    if (::lseek(from, 0, SEEK_SET) < 0) {
        return false;
    }
    for (;;) {
        ssize_t n = ::read(from, buffer, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0;
        }
        if (!writeAll(to, std::string_view(buffer, static_cast<size_t>(n)))) {
            return false;
        }
    }
}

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
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
        return;
    }
    try {
        std::thread([signals] {
            int signal = 0;
            if (sigwait(&signals, &signal) != 0) {
                return;
            }
            std::lock_guard lock(temporariesMutex);
            endBySignal(signal);
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the signals end the process as they would.
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    }
}

void endWithMessage(std::string_view message, std::string_view reason) {
    // The lock may be held by the thread that failed: then the names stay.
    if (temporariesMutex.try_lock()) {
        for (const std::string &path : temporaries) {
            ::unlink(path.c_str());
        }
    }
    eraseProgressBarBeforeExit();
    writeAll(STDERR_FILENO, message);
    if (!reason.empty()) {
        writeAll(STDERR_FILENO, reason);
        writeAll(STDERR_FILENO, "\n");
    }
    std::_Exit(1);
}

void endOnClosedStandardOutput() {
    std::lock_guard lock(temporariesMutex);
    endBySignal(SIGPIPE);
}

bool isStandardOutput(const std::string &path) {
    if (path == "-" || path == "/dev/stdout") {
        return true;
    }
    struct stat target {
    }, output{};
    return ::stat(path.c_str(), &target) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
           target.st_dev == output.st_dev && target.st_ino == output.st_ino;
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

void DescriptorSink::take(std::string_view bytes) {
    if (!writeAll(fd_, bytes)) {
        if (errno == EPIPE && fd_ == STDOUT_FILENO) {
            endOnClosedStandardOutput();
        }
        throw WriteFailure("cannot write to " + what_ + ": " + std::strerror(errno));
    }
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
    discard();
    giveBackWriteBuffer(std::move(buffer_));
}

// Looks at what the path leads to and opens what the bytes go into.
bool OutputFile::open() {
    struct stat info {};
    // Most outputs are new files, which one look that does not follow links
    // tells; a link is looked at again through what it leads to.
    if (::lstat(path_.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            fail(systemError("cannot write " + path_));
            return false;
        }
        target_ = path_;
        way_ = Way::NewFile;
        return openFor(target_);
    }
    if (S_ISLNK(info.st_mode) && ::stat(path_.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            fail(systemError("cannot write " + path_));
            return false;
        }
        std::string error;
        target_ = nameToCreate(path_, error);
        if (!error.empty()) {
            fail(error);
            return false;
        }
        way_ = Way::NewFile;
        return openFor(target_);
    }
    if (S_ISDIR(info.st_mode)) {
        fail("cannot write " + path_ + ": it is a directory");
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        way_ = Way::Straight;
        target_ = path_;
        fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            fail(systemError("cannot write " + path_));
            return false;
        }
        return true;
    }
    std::array<char, PATH_MAX> real{};
    if (::realpath(path_.c_str(), real.data()) == nullptr) {
        fail(systemError("cannot write " + path_));
        return false;
    }
    target_ = real.data();
    if (info.st_nlink > 1) {
        way_ = Way::RewriteInPlace;
        try {
            fd_ = openUnnamedTemporary();
        } catch (const WriteFailure &failure) {
            fail(failure.what());
            return false;
        }
        return true;
    }
    way_ = Way::ReplaceFile;
    keepsOwner_ = true;
    mode_ = info.st_mode & 07777;
    owner_ = info.st_uid;
    group_ = info.st_gid;
    return openFor(target_);
}

// An unnamed file in the target's directory, else a hidden named one.
bool OutputFile::openFor(const std::string &target) {
    std::string directory = directoryOf(target);
    // A new file is made with the mode any new file gets (the creation mask
    // applied by the system), so it needs no change of mode later.
    fd_ = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, way_ == Way::NewFile ? 0666 : 0600);
    if (fd_ >= 0) {
        return true;
    }
    fd_ = makeHiddenFile(target, temporary_);
    if (fd_ < 0) {
        fail(systemError("cannot create a file in " + directory));
        return false;
    }
    way_ = Way::NamedTemporary;
    keepTemporary(temporary_);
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
    if (fd_ < 0) {
        return;
    }
    ::close(fd_);
    fd_ = -1;
    if (way_ == Way::NamedTemporary) {
        ::unlink(temporary_.c_str());
        forgetTemporary(temporary_);
    }
}

bool OutputFile::flush() {
    if (room_ == nullptr) {
        return true; // nothing was buffered
    }
    if (!writeAll(fd_, std::string_view(buffer_.get(), static_cast<size_t>(room_ - buffer_.get())))) {
        fail(systemError("cannot write " + path_));
        return false;
    }
    room_ = buffer_.get();
    return true;
}

// What does not fit the room left in the buffer: the buffer goes out
// first, and what is larger than the buffer goes out as it stands.
void OutputFile::take(std::string_view bytes) {
    if (!error_.empty()) {
        return;
    }
    if (way_ == Way::Unopened) {
        if (!open()) {
            return;
        }
        buffer_ = takeWriteBuffer();
        room_ = buffer_.get();
        roomEnd_ = room_ + kWriteBuffer;
    }
    if (bytes.size() > static_cast<size_t>(roomEnd_ - room_)) {
        if (!flush()) {
            return;
        }
        if (bytes.size() > kWriteBuffer) {
            if (!writeAll(fd_, bytes)) {
                fail(systemError("cannot write " + path_));
            }
            return;
        }
    }
    if (!bytes.empty()) { // an empty view may have no bytes at all to copy from
        std::memcpy(room_, bytes.data(), bytes.size());
        room_ += bytes.size();
    }
}

std::string OutputFile::commit() {
    if (error_.empty() && way_ == Way::Unopened) {
        take({}); // an empty output is a file too
    }
    if (!error_.empty() || !flush()) {
        return error_;
    }
    std::string problem = place();
    if (!problem.empty()) {
        fail(problem);
        return error_;
    }
    return {};
}

// The complete content takes the target's place.
std::string OutputFile::place() {
    if (way_ == Way::Straight) {
        int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0 ? std::string() : systemError("cannot write " + path_);
    }
    if (way_ == Way::RewriteInPlace) {
        return copyIntoTarget();
    }
    mode_t mode = keepsOwner_ ? mode_ : 0666 & ~creationMask;
    if (keepsOwner_ && (owner_ != ::geteuid() || group_ != ::getegid()) && ::fchown(fd_, owner_, group_) != 0) {
        mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID)); // never these bits for another owner
    }
    bool madeWithItsMode = way_ == Way::NewFile; // see openFor
    if (!madeWithItsMode && ::fchmod(fd_, mode) != 0) {
        return systemError("cannot set the permissions of " + path_);
    }
    if (way_ == Way::NamedTemporary) {
        if (::close(std::exchange(fd_, -1)) != 0) {
            std::string reason = systemError("cannot write " + path_);
            ::unlink(temporary_.c_str());
            forgetTemporary(temporary_);
            return reason;
        }
        std::lock_guard lock(temporariesMutex); // no interruption between the rename and forgetting the name
        temporaries.erase(temporary_);
        return renameOver(temporary_);
    }
    std::string reason = linkInto(target_, way_ == Way::ReplaceFile, mode);
    ::close(std::exchange(fd_, -1));
    return reason;
}

std::string OutputFile::renameOver(const std::string &temporary) {
    if (::rename(temporary.c_str(), target_.c_str()) != 0) {
        std::string reason = systemError("cannot put the output in place as " + path_);
        ::unlink(temporary.c_str());
        return reason;
    }
    return {};
}

// The unnamed file gets the target's name: straight when there is none yet,
// through a hidden name renamed over the target when there is one (the
// only moment, two system calls long, when a killed process could leave a
// name behind).
std::string OutputFile::linkInto(const std::string &target, bool replacing, mode_t mode) {
    std::lock_guard lock(temporariesMutex); // an interruption waits until the names are settled
    if (!replacing) {
        int linked = linkUnnamed(fd_, target);
        if (linked == 0) {
            return {};
        }
        if (linked != EEXIST) {
            return copyThroughNamedFile(mode);
        }
        // Made by someone else meanwhile: replaced like any file.
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string hidden = hiddenNameFor(target);
        int linked = linkUnnamed(fd_, hidden);
        if (linked == EEXIST) {
            continue;
        }
        if (linked != 0) {
            return copyThroughNamedFile(mode);
        }
        return renameOver(hidden);
    }
    return "cannot create a file beside " + path_ + ": every name tried is taken";
}

// Where an unnamed file cannot be given a name (no /proc, and the process
// may not link a descriptor): its content goes into a hidden named file
// that is renamed over the target.
std::string OutputFile::copyThroughNamedFile(mode_t mode) {
    std::string name;
    int named = makeHiddenFile(target_, name);
    if (named < 0) {
        return systemError("cannot create a file beside " + path_);
    }
    bool copied = copyDescriptor(fd_, named, buffer_.get(), kWriteBuffer) && ::fchmod(named, mode) == 0;
    std::string reason = copied ? std::string() : systemError("cannot write " + path_);
    if (::close(named) != 0 && reason.empty()) {
        reason = systemError("cannot write " + path_);
    }
    if (!reason.empty()) {
        ::unlink(name.c_str());
        return reason;
    }
    return renameOver(name);
}

// A file with several names is written into, so that all of them keep
// seeing it; its content is complete before the first byte goes in.
std::string OutputFile::copyIntoTarget() {
    int target = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (target < 0) {
        return systemError("cannot write " + path_);
    }
    bool copied = copyDescriptor(fd_, target, buffer_.get(), kWriteBuffer);
    std::string reason = copied ? std::string() : systemError("cannot write " + path_);
    if (::close(target) != 0 && reason.empty()) {
        reason = systemError("cannot write " + path_);
    }
    ::close(std::exchange(fd_, -1));
    return reason;
}

std::string writeFileAtomically(const std::string &path, std::string_view content) {
    OutputFile file(path);
    file.write(content);
    return file.commit();
}

std::string makeNamedTemporary(const std::string &stem, int &fd) {
    const char *dir = std::getenv("TMPDIR");
    fs::path directory(dir != nullptr && *dir != '\0' ? dir : "/tmp");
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
