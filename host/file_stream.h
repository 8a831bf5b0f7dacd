// An InputStream over a file.  Reads are served from a buffer (64 KiB by
// default, and a second one of the same size that keeps the stretch read
// before), so the module's one-byte reads at line ends cost no system
// call.  A batch opens a stream per document: the buffers are not cleared
// and go back to their thread when the stream ends, for the next one to
// take, and the second one is made only for a file larger than the first.  The stream offsets of the interface are 32-bit: files of 2 GiB or
// more are refused when they are opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "awreader.h"

namespace awhost {

class FileStream {
public:
    static constexpr size_t kDefaultBufferSize = 64 * 1024;

    explicit FileStream(size_t bufferSize = kDefaultBufferSize);
    ~FileStream();
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;

    // Opens the file; false with error() telling why (cannot be opened, not
    // a regular file, too large).  A stream that is already open is closed
    // first.
    bool open(const std::string &path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    const std::string &error() const { return error_; }

    // The stream to hand to the module (only while open).
    InputStream *stream() { return &handle_.stream; }
    int32_t size() const { return size_; }
    int64_t position() const { return position_; }

    uint64_t readCalls() const { return readCalls_; }
    uint64_t seekCalls() const { return seekCalls_; }
    uint64_t tellCalls() const { return tellCalls_; }
    uint64_t fileReads() const { return fileReads_; } // reads that went to the file

    // The C-side operations, also callable directly.
    int32_t read(void *buffer, int32_t count);
    int32_t seek(int32_t offset, int32_t origin);
    int32_t tell();

private:
    struct Handle {
        InputStream stream;
        FileStream *owner;
    };

    static int32_t readEntry(InputStream *stream, void *buffer, int32_t count);
    static int32_t seekEntry(InputStream *stream, int32_t offset, int32_t origin);
    static int32_t tellEntry(InputStream *stream);
    static FileStream *owner(InputStream *stream);

    bool fillBuffer();              // loads the buffer at position_
    bool bufferPosition();          // makes the buffer hold position_: the spare, or a load
    bool readOneByte(void *buffer); // false: not a byte of the buffer, take the general path

    Handle handle_{};
    std::FILE *file_ = nullptr;
    std::string path_;
    std::string error_;
    int32_t size_ = 0;
    int64_t position_ = 0;
    int64_t fileOffset_ = -1; // where the descriptor stands; -1: not known
    // A buffer of bufferSize_ bytes, its content undefined until loaded.
    using Buffer = std::unique_ptr<uint8_t[]>;
    static Buffer takeBuffer(size_t size);
    static void giveBack(Buffer buffer, size_t size);

    size_t bufferSize_;
    Buffer buffer_;
    int64_t bufferStart_ = 0; // file offset of buffer_[0]
    size_t bufferLength_ = 0; // valid bytes in buffer_
    // The buffer read before the current one.  The reader looks ahead a
    // little and comes back, which often crosses a buffer's end; the bytes
    // it comes back to are then still here.
    Buffer spare_; // made on first need
    int64_t spareStart_ = 0;
    size_t spareLength_ = 0;
    uint64_t readCalls_ = 0;
    uint64_t seekCalls_ = 0;
    uint64_t tellCalls_ = 0;
    uint64_t fileReads_ = 0;
};

} // namespace awhost
