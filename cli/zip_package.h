// A zip package, the container of OpenDocument and Office Open XML files,
// written through libzip, its entries deflated through zlib.
//
// Parts are added in the order they are to stand in the archive (an
// OpenDocument file must begin with its stored "mimetype" entry).  Each
// part's bytes are written by the caller into a sink the package gives it,
// deflated as they come (on a thread of the part's own once there is more
// than a buffer of them, so that the caller goes on while they are
// compressed) and kept compressed in an unnamed temporary file until the
// archive is built; libzip is handed the deflated data as it is and only
// copies it.  The archive itself is built in another temporary file,
// since libzip seeks back to complete each entry's header: however large a
// document, the package holds a few buffers of it in memory, and a process
// that dies leaves nothing behind.  finish() copies the complete archive
// into the output.
//
// A part that is known only at the end but whose bulk comes early (a
// document's body) goes into a DeflatedSpool while the document is read,
// and is spliced into its part then: a deflate stream may end on a byte
// boundary and another begin after it, so the spool's compressed bytes
// stand in the part as they are.
//
// Every entry carries the same fixed modification time, and the bytes
// compressed do not depend on the threads' timing, so that the same
// document always gives the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_sink.h"

namespace awconvert {

// A buffer of a fixed size whose bytes start undefined: zeroing it would
// touch every page of it, and a package has a few for every part, most of
// which are small.
class ChunkBuffer {
public:
    ChunkBuffer() = default;
    explicit ChunkBuffer(size_t size) : data_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {}
    char *data() const { return data_.get(); }
    size_t size() const { return size_; }
    void resize(size_t size) {
        if (size != size_) {
            *this = ChunkBuffer(size);
        }
    }

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};

class DeflateStream;    // zlib's state and the thread that feeds it
class DeflatedPartSink; // a deflated part being written

// Bytes deflated as they come into an unnamed temporary file, to be spliced
// into a deflated part of a ZipPackage.
class DeflatedSpool : public ByteSink {
public:
    DeflatedSpool();
    ~DeflatedSpool() override;
    DeflatedSpool(const DeflatedSpool &) = delete;
    DeflatedSpool &operator=(const DeflatedSpool &) = delete;

    // The bytes written so far, before compression.
    uint64_t size() const;
    bool empty() const { return size() == 0; }

protected:
    void take(std::string_view bytes) override;

private:
    friend class DeflatedPartSink;
    void handOver();

    int fd_ = -1;
    std::unique_ptr<DeflateStream> stream_;
    ChunkBuffer buffer_;
    bool sealed_ = false;
};

class ZipPackage {
public:
    enum class Compression { Store, Deflate };

    // What a part's bytes are written into.
    class PartSink : public ByteSink {
    public:
        // Everything the spool holds comes next in the part, which must be
        // a deflated one; the spool is empty then.
        virtual void splice(DeflatedSpool &spool) = 0;
    };

    ZipPackage();
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    // Adds a part whose bytes `write` writes into the sink it is handed.
    void add(std::string_view name, Compression compression, const std::function<void(PartSink &)> &write);
    // Adds a part of these bytes.
    void add(std::string_view name, Compression compression, std::string_view bytes);

    // Builds the archive and writes it into out.  Throws WriteFailure with
    // the reason when it cannot; the package is of no further use then.
    void finish(ByteSink &out);

private:
    struct Part {
        std::string name;
        Compression compression;
        int fd = -1;         // the file holding its bytes: the package's, or ownFd
        int ownFd = -1;      // a file of its own, for a part added while another was written
        uint64_t offset = 0; // where its bytes begin in the file
        uint64_t stored = 0; // the bytes in the file
        uint64_t size = 0;   // the part's bytes before compression
        uint32_t crc = 0;
    };

    std::vector<std::unique_ptr<Part>> parts_;
    int fd_ = -1;          // the parts, one after another
    uint64_t end_ = 0;     // where the next part goes in it
    bool writing_ = false; // a part's writer is running
    bool finished_ = false;
};

} // namespace awconvert
