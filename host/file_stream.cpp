#include "file_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace awhost {

// The module sees only the InputStream at the start of the handle; its
// second member leads the callbacks back to the object.  Nothing is thrown
// across them.
FileStream *FileStream::owner(InputStream *stream) {
    // The cast below is right only while the stream is the first member of Handle.
    static_assert(offsetof(Handle, stream) == 0);
    return reinterpret_cast<Handle *>(stream)->owner;
}

int32_t FileStream::readEntry(InputStream *stream, void *buffer, int32_t count) {
    FileStream *self = owner(stream);
    // A refused fast path changes nothing, not even the call counter, so falling through to read()
    // counts the call once.
    if (count == 1 && self->readOneByte(buffer)) {
        return 1;
    }
    try {
        return self->read(buffer, count);
    } catch (...) {
        return -1;
    }
}

int32_t FileStream::seekEntry(InputStream *stream, int32_t offset, int32_t origin) {
    try {
        return owner(stream)->seek(offset, origin);
    } catch (...) {
        return -1;
    }
}

int32_t FileStream::tellEntry(InputStream *stream) {
    try {
        return owner(stream)->tell();
    } catch (...) {
        return -1;
    }
}

namespace {

// The buffers of the streams this thread has ended, for its next ones: a
// thread converts one document after another, each on a stream of its own.
struct ReturnedBuffer {
    size_t size;
    std::unique_ptr<uint8_t[]> bytes;
};
constexpr size_t kBuffersKept = 4; // two streams' worth
thread_local std::vector<ReturnedBuffer> returnedBuffers;

} // namespace

FileStream::Buffer FileStream::takeBuffer(size_t size) {
    for (auto it = returnedBuffers.begin(); it != returnedBuffers.end(); ++it) {
        if (it->size == size) {
            Buffer taken = std::move(it->bytes);
            returnedBuffers.erase(it);
            return taken;
        }
    }
    return std::make_unique_for_overwrite<uint8_t[]>(size); // every byte is read into before it is used
}

void FileStream::giveBack(Buffer buffer, size_t size) {
    if (buffer == nullptr || returnedBuffers.size() >= kBuffersKept) {
        return;
    }
    try {
        returnedBuffers.push_back(ReturnedBuffer{size, std::move(buffer)});
    } catch (const std::bad_alloc &) {
        // Not kept: the next stream makes its own.
    }
}

FileStream::FileStream(size_t bufferSize)
    : bufferSize_(std::max<size_t>(bufferSize, 1)), buffer_(takeBuffer(bufferSize_)) {
    handle_.stream.read = readEntry;
    handle_.stream.seek = seekEntry;
    handle_.stream.tell = tellEntry;
    handle_.owner = this;
}

FileStream::~FileStream() {
    close();
    giveBack(std::move(buffer_), bufferSize_);
    giveBack(std::move(spare_), bufferSize_);
}

void FileStream::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    size_ = 0;
    position_ = 0;
    fileOffset_ = -1;
    bufferStart_ = 0;
    bufferLength_ = 0;
    spareStart_ = 0;
    spareLength_ = 0;
}

bool FileStream::open(const std::string &path) {
    close();
    error_.clear();
    path_ = path;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error_ = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) {
        error_ = "cannot examine " + path + ": " + std::strerror(errno);
        std::fclose(file);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error_ = path + " is not a regular file";
        std::fclose(file);
        return false;
    }
    if (info.st_size > INT32_MAX) {
        error_ =
            path + " is too large (" + std::to_string(info.st_size) + " bytes): documents must be smaller than 2 GiB";
        std::fclose(file);
        return false;
    }
    // The buffer is ours; stdio's own would only copy twice.
    std::setvbuf(file, nullptr, _IONBF, 0);
    file_ = file;
    fileOffset_ = 0;
    size_ = static_cast<int32_t>(info.st_size);
    return true;
}

// The file is read where its descriptor stands, seeking only when the
// stream went elsewhere, so that the descriptor's offset shows how far
// the reading got; and no read goes past the end the size told.
bool FileStream::fillBuffer() {
    ++fileReads_;
    bufferStart_ = position_;
    bufferLength_ = 0;
    int fd = fileno(file_);
    if (fileOffset_ != position_) {
        if (::lseek(fd, static_cast<off_t>(position_), SEEK_SET) < 0) {
            fileOffset_ = -1;
            error_ = "cannot seek in " + path_ + ": " + std::strerror(errno);
            return false;
        }
        fileOffset_ = position_;
    }
    size_t wanted = std::min<size_t>(bufferSize_, static_cast<size_t>(std::max<int64_t>(size_ - position_, 0)));
    while (bufferLength_ < wanted) {
        ssize_t n = ::read(fd, buffer_.get() + bufferLength_, wanted - bufferLength_);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            if (bufferLength_ > 0) {
                return true; // what was read is served; the rest fails when it is asked for
            }
            error_ = "cannot read " + path_ + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) {
            break; // the file is shorter than it was when opened
        }
        bufferLength_ += static_cast<size_t>(n);
        fileOffset_ += n;
    }
    return true;
}

// The reader completes each line one byte at a time: a byte already in the
// buffer is handed over at once.
bool FileStream::readOneByte(void *buffer) {
    if (file_ == nullptr || buffer == nullptr || position_ < bufferStart_ ||
        position_ >= bufferStart_ + static_cast<int64_t>(bufferLength_) || position_ >= size_) {
        return false;
    }
    ++readCalls_;
    *static_cast<uint8_t *>(buffer) = buffer_[static_cast<size_t>(position_ - bufferStart_)];
    position_ += 1;
    return true;
}

bool FileStream::bufferPosition() {
    auto holds = [this](int64_t start, size_t length) {
        return position_ >= start && position_ < start + static_cast<int64_t>(length);
    };
    if (holds(bufferStart_, bufferLength_)) {
        return true;
    }
    if (spare_ == nullptr) {
        spare_ = takeBuffer(bufferSize_); // the file did not fit one buffer
    }
    std::swap(buffer_, spare_);
    std::swap(bufferStart_, spareStart_);
    std::swap(bufferLength_, spareLength_);
    if (holds(bufferStart_, bufferLength_)) {
        return true;
    }
    return fillBuffer(); // over the older of the two
}

int32_t FileStream::read(void *buffer, int32_t count) {
    if (count == 1 && readOneByte(buffer)) {
        return 1;
    }
    ++readCalls_;
    if (file_ == nullptr || buffer == nullptr || count < 0) {
        return -1;
    }
    auto *out = static_cast<uint8_t *>(buffer);
    int32_t done = 0;
    while (done < count && position_ < size_) {
        if (!bufferPosition()) {
            return done > 0 ? done : -1;
        }
        if (bufferLength_ == 0) {
            break; // the file is shorter than it was when opened
        }
        size_t at = static_cast<size_t>(position_ - bufferStart_);
        size_t n = std::min<size_t>(bufferLength_ - at, static_cast<size_t>(count - done));
        std::memcpy(out + done, buffer_.get() + at, n);
        done += static_cast<int32_t>(n);
        position_ += static_cast<int64_t>(n);
    }
    return done;
}

int32_t FileStream::seek(int32_t offset, int32_t origin) {
    ++seekCalls_;
    if (file_ == nullptr) {
        return -1;
    }
    int64_t base = 0;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: base = size_; break;
    default: return -1;
    }
    // The sum is 64-bit and cannot wrap: 2000000000 plus 2000000000 is seen as too large and
    // refused, leaving position_ as it was. A target past the end of the file is accepted, and
    // reads there return 0.
    int64_t target = base + offset;
    if (target < 0 || target > INT32_MAX) {
        return -1;
    }
    position_ = target; // the buffer is consulted at the next read
    return 0;
}

int32_t FileStream::tell() {
    ++tellCalls_;
    // The cast loses nothing, since seek() and read() both keep position_ within INT32_MAX.
    return file_ == nullptr ? -1 : static_cast<int32_t>(position_);
}

} // namespace awhost
