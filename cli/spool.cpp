/*
 * Keeps bytes in arrival order in two parts: the earlier ones in an unlinked temporary file, the
 * later ones in memory_. take adds to memory_ until the limit would be passed, then spill moves
 * memory_ to the file; copyTo gives back the file's part first and then memory_. inFile_ counts
 * the bytes written to the file and bounds the reading.
 */
#include "spool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace awconvert {

namespace {

constexpr size_t kCopyChunk = 256 * 1024;

std::string temporaryDirectory() {
    const char *dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

void writeFully(int fd, const char *data, size_t size) {
    // write may accept fewer bytes than asked, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw WriteFailure(std::string("cannot write a temporary file in ") + temporaryDirectory() + ": " +
                               std::strerror(errno));
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

} // namespace

int openUnnamedTemporary() {
    std::string pattern = (std::filesystem::path(temporaryDirectory()) / ".awconvert-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp replaces the X's in place, so it needs a writable, NUL-ended copy of the pattern.
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        throw WriteFailure("cannot create a temporary file in " + temporaryDirectory() + ": " + std::strerror(errno));
    }
    ::unlink(name.data());
    return fd;
}

Spool::~Spool() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void Spool::take(std::string_view bytes) {
    if (memory_.size() + bytes.size() <= memoryLimit_) {
        memory_.append(bytes);
        return;
    }
    // A piece that would pass the limit goes to the file after what is in
    // memory, without being copied into memory first: some writers hand
    // over pieces of a hundred kilobytes and more.
    spill();
    // spill has just emptied memory_, so the order is kept either way. With a limit of 262144 and
    // 200000 bytes in memory, a piece of 100000 waits in memory after the spill, while one of
    // 300000 goes straight to the file.
    if (bytes.size() >= memoryLimit_) {
        writeFully(fd_, bytes.data(), bytes.size());
        inFile_ += bytes.size();
    } else {
        memory_.append(bytes);
    }
}

void Spool::spill() {
    if (fd_ < 0) {
        fd_ = openUnnamedTemporary();
    }
    writeFully(fd_, memory_.data(), memory_.size());
    inFile_ += memory_.size();
    memory_.clear();
    if (memory_.capacity() > 2 * memoryLimit_) {
        memory_.shrink_to_fit();
    }
}

void Spool::moveTo(ByteSink &target) {
    // If copying throws, clear is not reached and the bytes are still kept.
    copyTo(target);
    clear();
}

// Reads the file by position, so that the writes that may follow still
// append at its end.
void Spool::copyTo(ByteSink &target) const {
    if (inFile_ > 0) {
        std::string chunk(static_cast<size_t>(std::min<uint64_t>(inFile_, kCopyChunk)), '\0');
        uint64_t done = 0;
        while (done < inFile_) {
            size_t want = static_cast<size_t>(std::min<uint64_t>(inFile_ - done, chunk.size()));
            ssize_t n = ::pread(fd_, chunk.data(), want, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Zero means the file ended before inFile_ bytes were read; without this test the loop
            // would not end.
            if (n <= 0) {
                throw WriteFailure(std::string("cannot read back a temporary file: ") +
                                   (n < 0 ? std::strerror(errno) : "it is shorter than written"));
            }
            target.write(std::string_view(chunk.data(), static_cast<size_t>(n)));
            done += static_cast<uint64_t>(n);
        }
    }
    target.write(memory_);
}

void Spool::clear() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    inFile_ = 0;
    memory_.clear();
}

} // namespace awconvert
