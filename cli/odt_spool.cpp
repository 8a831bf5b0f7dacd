/*
 * Keeps a growing run of bytes in two parts: the file holds the first inFile_ bytes and buffer_
 * the ones after them, so an offset counts across both. Marks are taken at the current size and
 * therefore stand in rising order, which lets moveTo() and copyTo() walk them once, sending the
 * bytes up to a mark before dealing with its note.
 */
#include "odt_spool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "spool.h"

namespace awconvert {

namespace {

// Loops because write() may take only part of the bytes; a call cut short by a signal is repeated.
void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw WriteFailure(std::string("cannot write a temporary file: ") + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace

MarkedSpool::~MarkedSpool() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void MarkedSpool::write(std::string_view bytes) {
    // The buffer goes out first to keep the bytes in order. With 500 KiB held, 20 KiB more empties
    // it and is then buffered, while a piece above 512 KiB goes straight to the file.
    if (buffer_.size() + bytes.size() > kBufferBytes) {
        spill();
        if (bytes.size() > kBufferBytes) {
            writeAll(fd_, bytes);
            inFile_ += bytes.size();
            return;
        }
    }
    buffer_.append(bytes);
}

void MarkedSpool::spill() {
    if (buffer_.empty()) {
        // Reached when one oversized piece meets an empty buffer: write() needs the descriptor
        // next.
        if (fd_ < 0) {
            fd_ = openUnnamedTemporary();
        }
        return;
    }
    if (fd_ < 0) {
        fd_ = openUnnamedTemporary();
    }
    writeAll(fd_, buffer_);
    inFile_ += buffer_.size();
    buffer_.clear();
}

void MarkedSpool::forEachChunk(uint64_t from, uint64_t to, const std::function<void(std::string_view)> &chunk) {
    std::string block;
    while (from < to && from < inFile_) {
        size_t want = static_cast<size_t>(std::min<uint64_t>({to, inFile_}) - from);
        block.resize(std::min<size_t>(want, kBufferBytes));
        // pread() leaves the file's write position alone, so appending can go on after a read.
        ssize_t n = ::pread(fd_, block.data(), block.size(), static_cast<off_t>(from));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw WriteFailure(std::string("cannot read back a temporary file: ") +
                               (n < 0 ? std::strerror(errno) : "it is shorter than written"));
        }
        chunk(std::string_view(block.data(), static_cast<size_t>(n)));
        from += static_cast<uint64_t>(n);
    }
    // The rest lies in the buffer. With 1000 bytes in the file, the range 900 to 1100 ends with
    // buffer bytes 0 to 100.
    if (from < to) {
        size_t start = static_cast<size_t>(from - inFile_);
        size_t end = static_cast<size_t>(std::min<uint64_t>(to, size()) - inFile_);
        if (start < end) {
            chunk(std::string_view(buffer_).substr(start, end - start));
        }
    }
}

// The marks get new offsets from out, which must not be this spool, as marks_ is being walked.
void MarkedSpool::moveTo(NoteSink &out) {
    uint64_t at = 0;
    for (const Mark &mark : marks_) {
        forEachChunk(at, mark.offset, [&](std::string_view bytes) { out.write(bytes); });
        out.markNote(mark.number);
        at = mark.offset;
    }
    forEachChunk(at, size(), [&](std::string_view bytes) { out.write(bytes); });
    clear();
}

void MarkedSpool::copyTo(ByteSink &out, const std::function<void(int32_t, ByteSink &)> &note) {
    uint64_t at = 0;
    for (const Mark &mark : marks_) {
        forEachChunk(at, mark.offset, [&](std::string_view bytes) { out.write(bytes); });
        note(mark.number, out);
        at = mark.offset;
    }
    forEachChunk(at, size(), [&](std::string_view bytes) { out.write(bytes); });
}

void MarkedSpool::copyRange(uint64_t offset, uint64_t length, ByteSink &out) {
    forEachChunk(offset, offset + length, [&](std::string_view bytes) { out.write(bytes); });
}

void MarkedSpool::clear() {
    buffer_.clear();
    marks_.clear();
    inFile_ = 0;
    if (fd_ >= 0) {
        // The file is reused from its start: what is left past the new end
        // is never read, as reads stop at size().
        if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
}

} // namespace awconvert
