#include "zip_package.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include "spool.h"

namespace awconvert {

namespace {

constexpr size_t kCopyChunk = 256 * 1024;

[[noreturn]] void fail(const std::string &what, int error = errno) {
    throw WriteFailure(what + ": " + std::strerror(error));
}

void writeAllAt(int fd, const char *data, size_t size, uint64_t at) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot write a temporary file");
        }
        data += n;
        size -= static_cast<size_t>(n);
        at += static_cast<uint64_t>(n);
    }
}

// Reads exactly size bytes at `at`; a file that ends before is a fault.
void readAllAt(int fd, char *data, size_t size, uint64_t at) {
    while (size > 0) {
        ssize_t n = ::pread(fd, data, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            fail("cannot read a temporary file", n < 0 ? errno : EIO);
        }
        data += n;
        size -= static_cast<size_t>(n);
        at += static_cast<uint64_t>(n);
    }
}

} // namespace

// One raw deflate stream (or several, one after another) written into a
// file, through ISA-L's deflater: at its fastest level it compresses XML
// three times as fast as zlib's, to about the same size.  Full buffers are
// compressed on a worker thread, started with the first of them, while the
// caller fills the next: the caller hands a buffer over and gets back the
// one the worker is done with.  The last bytes of a stream are compressed
// on the caller's thread once the worker is idle, so the deflater's state
// is only ever used by one thread at a time.
class DeflateStream {
public:
    // The stream's bytes go into fd from offset base on.
    explicit DeflateStream(int fd, uint64_t base = 0)
        : fd_(fd), base_(base), z_(new isal_zstream), levelBuffer_(ISAL_DEF_LVL1_DEFAULT), out_(kCopyChunk) {
        isal_deflate_init(z_.get());
        setLevel();
    }
    ~DeflateStream() {
        if (worker_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stop_ = true;
            }
            changed_.notify_all();
            worker_.join();
        }
    }
    DeflateStream(const DeflateStream &) = delete;
    DeflateStream &operator=(const DeflateStream &) = delete;

    // The first `used` bytes of chunk are to be compressed; chunk comes back
    // as a buffer of kCopyChunk bytes to fill next.
    void push(ChunkBuffer &chunk, size_t used) {
        std::unique_lock lock(mutex_);
        awaitIdle(lock);
        std::swap(chunk, pending_);
        pendingUsed_ = used;
        size_ += used;
        hasJob_ = true;
        lock.unlock();
        if (!worker_.joinable()) {
            worker_ = std::thread([this] { work(); });
        } else {
            changed_.notify_all();
        }
        chunk.resize(kCopyChunk);
    }

    enum class End { Aligned, Last };

    // Compresses the last `used` bytes of data and ends the stream: on a
    // byte boundary that another stream may follow, or as the last.
    // Everything is in the file when it returns.
    void end(const char *data, size_t used, End how) {
        std::unique_lock lock(mutex_);
        awaitIdle(lock);
        size_ += used;
        compress(data, used, how == End::Last ? kLast : kAligned);
        if (!error_.empty()) {
            throw WriteFailure(error_);
        }
    }

    // After end(Aligned): a stream another made stands next, and a new one
    // of this starts after it, with nothing before it to refer back to.
    void appendStream(int fromFd, uint64_t stored, uint64_t size, uint32_t crc) {
        ChunkBuffer copy(static_cast<size_t>(std::min<uint64_t>(stored, kCopyChunk)));
        for (uint64_t at = 0; at < stored;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(stored - at, copy.size()));
            readAllAt(fromFd, copy.data(), n, at);
            writeAllAt(fd_, copy.data(), n, base_ + written_ + at);
            at += n;
        }
        written_ += stored;
        crc_ = static_cast<uint32_t>(crc32_combine(crc_, crc, static_cast<z_off_t>(size)));
        size_ += size;
        isal_deflate_reset(z_.get());
        setLevel();
    }

    uint64_t written() const { return written_; }
    uint64_t size() const { return size_; }
    uint32_t crc() const { return crc_; }

private:
    static constexpr int kMore = 0, kAligned = 1, kLast = 2;

    void setLevel() {
        z_->level = 1;
        z_->level_buf = reinterpret_cast<uint8_t *>(levelBuffer_.data());
        z_->level_buf_size = static_cast<uint32_t>(levelBuffer_.size());
    }

    void awaitIdle(std::unique_lock<std::mutex> &lock) {
        changed_.wait(lock, [this] { return !hasJob_; });
        if (!error_.empty()) {
            throw WriteFailure(error_);
        }
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return hasJob_ || stop_; });
            if (!hasJob_) {
                return;
            }
            lock.unlock();
            compress(pending_.data(), pendingUsed_, kMore);
            lock.lock();
            hasJob_ = false;
            changed_.notify_all();
        }
    }

    // Never throws: it runs on the worker too, whose failure waits in
    // error_ for the caller's next hand-over.
    void compress(const char *data, size_t size, int mode) {
        if (!error_.empty()) {
            return;
        }
        try {
            crc_ = crc32_gzip_refl(crc_, reinterpret_cast<const unsigned char *>(data), size);
            isal_zstream &z = *z_;
            z.next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(data));
            z.avail_in = static_cast<uint32_t>(size);
            z.flush = mode == kAligned ? SYNC_FLUSH : NO_FLUSH;
            z.end_of_stream = mode == kLast ? 1 : 0;
            do {
                z.next_out = reinterpret_cast<uint8_t *>(out_.data());
                z.avail_out = static_cast<uint32_t>(out_.size());
                if (isal_deflate(&z) != COMP_OK) {
                    throw WriteFailure("cannot deflate a zip package's part");
                }
                size_t have = out_.size() - z.avail_out;
                writeAllAt(fd_, out_.data(), have, base_ + written_);
                written_ += have;
            } while (z.avail_out == 0 || (mode == kLast && z.internal_state.state != ZSTATE_END));
        } catch (const WriteFailure &e) {
            error_ = e.what(); // the worker's hand-back under mutex_ publishes it
        }
    }

    int fd_;
    uint64_t base_;
    std::unique_ptr<isal_zstream> z_; // some hundred kilobytes: not on the stack
    ChunkBuffer levelBuffer_;
    ChunkBuffer out_;
    uint64_t written_ = 0;
    uint64_t size_ = 0; // counted by the caller, which asks for it while the worker runs
    uint32_t crc_ = 0;

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    ChunkBuffer pending_;
    size_t pendingUsed_ = 0;
    bool hasJob_ = false;
    bool stop_ = false;
    std::string error_;
};

namespace {

// Copies bytes into a sink's room, handing each full buffer on (which
// gives the sink another buffer, so the room moves).
template <class HandOver> void fill(std::string_view bytes, char *&room, char *&roomEnd, HandOver handOver) {
    while (!bytes.empty()) {
        if (room == roomEnd) {
            handOver();
            continue;
        }
        size_t n = std::min(static_cast<size_t>(roomEnd - room), bytes.size());
        std::memcpy(room, bytes.data(), n);
        room += n;
        bytes.remove_prefix(n);
    }
}

// Writes a stored part into its temporary file through a buffer.
class StoredSink : public ZipPackage::PartSink {
public:
    StoredSink(int fd, uint64_t base) : fd_(fd), base_(base), buffer_(kCopyChunk) { reset(); }
    uint64_t close() {
        flush();
        return written_;
    }
    void splice(DeflatedSpool &) override { throw WriteFailure("a stored zip entry cannot hold deflated bytes"); }

protected:
    void take(std::string_view bytes) override {
        flush();
        if (bytes.size() >= buffer_.size()) {
            writeAllAt(fd_, bytes.data(), bytes.size(), base_ + written_);
            written_ += bytes.size();
            return;
        }
        std::memcpy(room_, bytes.data(), bytes.size());
        room_ += bytes.size();
    }

private:
    void reset() {
        room_ = buffer_.data();
        roomEnd_ = buffer_.data() + buffer_.size();
    }
    void flush() {
        size_t used = static_cast<size_t>(room_ - buffer_.data());
        writeAllAt(fd_, buffer_.data(), used, base_ + written_);
        written_ += used;
        reset();
    }

    int fd_;
    uint64_t base_;
    ChunkBuffer buffer_;
    uint64_t written_ = 0;
};

} // namespace

// The stream of a deflated part, and its splices.
class DeflatedPartSink : public ZipPackage::PartSink {
public:
    DeflatedPartSink(int fd, uint64_t base) : stream_(fd, base), buffer_(kCopyChunk) { reset(); }
    DeflateStream &close() {
        stream_.end(buffer_.data(), used(), DeflateStream::End::Last);
        reset();
        return stream_;
    }
    void splice(DeflatedSpool &spool) override {
        stream_.end(buffer_.data(), used(), DeflateStream::End::Aligned);
        reset();
        if (!spool.sealed_) {
            spool.stream_->end(spool.buffer_.data(), static_cast<size_t>(spool.room_ - spool.buffer_.data()),
                               DeflateStream::End::Aligned);
            spool.sealed_ = true;
            spool.room_ = spool.roomEnd_ = nullptr;
        }
        DeflateStream &from = *spool.stream_;
        stream_.appendStream(spool.fd_, from.written(), from.size(), from.crc());
        // Empty from here on: a spool spliced twice gives its bytes once.
        spool.stream_ = std::make_unique<DeflateStream>(spool.fd_);
        spool.sealed_ = true;
    }

protected:
    void take(std::string_view bytes) override {
        fill(bytes, room_, roomEnd_, [this] {
            stream_.push(buffer_, used());
            reset();
        });
    }

private:
    size_t used() const { return static_cast<size_t>(room_ - buffer_.data()); }
    void reset() {
        room_ = buffer_.data();
        roomEnd_ = buffer_.data() + buffer_.size();
    }

    DeflateStream stream_;
    ChunkBuffer buffer_;
};

DeflatedSpool::DeflatedSpool() : fd_(openUnnamedTemporary()), buffer_(kCopyChunk) {
    try {
        stream_ = std::make_unique<DeflateStream>(fd_);
    } catch (...) {
        ::close(fd_);
        throw;
    }
    room_ = buffer_.data();
    roomEnd_ = buffer_.data() + buffer_.size();
}

DeflatedSpool::~DeflatedSpool() {
    stream_.reset();
    ::close(fd_);
}

uint64_t DeflatedSpool::size() const {
    if (sealed_) {
        return stream_->size();
    }
    return stream_->size() + static_cast<uint64_t>(room_ - buffer_.data());
}

void DeflatedSpool::take(std::string_view bytes) {
    if (sealed_) {
        throw WriteFailure("bytes written into a spool after it was spliced");
    }
    fill(bytes, room_, roomEnd_, [this] { handOver(); });
}

void DeflatedSpool::handOver() {
    stream_->push(buffer_, static_cast<size_t>(room_ - buffer_.data()));
    room_ = buffer_.data();
    roomEnd_ = buffer_.data() + buffer_.size();
}

namespace {

// A libzip source over a range of a file descriptor: read-only for a part,
// writable for the archive being built.  libzip builds an archive by
// writing it front to back and seeking back to complete each entry's local
// header, so the archive's file must be seekable; that is why it is a
// temporary file and not the output itself.
struct FileRange {
    int fd = -1;
    uint64_t offset = 0;  // where the source's bytes begin in the file
    uint64_t size = 0;    // the bytes the source holds
    uint64_t readAt = 0;  // where the next read starts
    uint64_t writeAt = 0; // where the next write goes
    uint64_t written = 0; // the bytes written since BEGIN_WRITE
    bool writable = false;
    bool deflated = false; // a raw deflate stream of rawSize bytes whose CRC-32 is crc
    uint64_t rawSize = 0;
    uint32_t crc = 0;
    zip_error_t error{};
};

zip_int64_t rangeStat(FileRange &range, void *data, zip_uint64_t length) {
    auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &range.error);
    if (st == nullptr) {
        return -1;
    }
    zip_stat_init(st);
    st->size = range.size;
    st->comp_size = range.size;
    st->comp_method = ZIP_CM_STORE;
    st->encryption_method = ZIP_EM_NONE;
    st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if (range.deflated) {
        // Already compressed: libzip copies the bytes and takes these.
        st->size = range.rawSize;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = range.crc;
        st->valid |= ZIP_STAT_CRC;
    }
    return sizeof(zip_stat_t);
}

// libzip marks the deflate level in an entry's flags only when it
// compresses the entry itself; a reader may show it, so say it here too.
zip_int64_t rangeAttributes(FileRange &range, void *data, zip_uint64_t length) {
    auto *attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &range.error);
    if (attributes == nullptr) {
        return -1;
    }
    if (range.deflated) {
        constexpr zip_uint16_t kDeflateLevelBits = 0x0006, kFastest = 0x0004;
        attributes->valid |= ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        attributes->general_purpose_bit_flags = kFastest;
        attributes->general_purpose_bit_mask = kDeflateLevelBits;
    }
    return 0;
}

zip_int64_t rangeRead(FileRange &range, void *data, zip_uint64_t length) {
    uint64_t left = range.size - range.readAt;
    size_t want = static_cast<size_t>(length < left ? length : left);
    for (;;) {
        ssize_t n = ::pread(range.fd, data, want, static_cast<off_t>(range.offset + range.readAt));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            zip_error_set(&range.error, ZIP_ER_READ, errno);
            return -1;
        }
        range.readAt += static_cast<uint64_t>(n);
        return n;
    }
}

zip_int64_t rangeWrite(FileRange &range, const void *data, zip_uint64_t length) {
    try {
        writeAllAt(range.fd, static_cast<const char *>(data), static_cast<size_t>(length), range.writeAt);
    } catch (const WriteFailure &) {
        zip_error_set(&range.error, ZIP_ER_WRITE, errno);
        return -1;
    }
    range.writeAt += length;
    if (range.writeAt > range.written) {
        range.written = range.writeAt;
    }
    return static_cast<zip_int64_t>(length);
}

zip_int64_t rangeCallback(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command) {
    FileRange &range = *static_cast<FileRange *>(userdata);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        if (range.writable) {
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        }
        return ZIP_SOURCE_SUPPORTS_SEEKABLE | zip_source_make_command_bitmap(ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: return rangeAttributes(range, data, length);
    case ZIP_SOURCE_STAT: return rangeStat(range, data, length);
    case ZIP_SOURCE_OPEN: range.readAt = 0; return 0;
    case ZIP_SOURCE_READ: return rangeRead(range, data, length);
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_SEEK: {
        zip_int64_t at = zip_source_seek_compute_offset(range.readAt, range.size, data, length, &range.error);
        if (at < 0) {
            return -1;
        }
        range.readAt = static_cast<uint64_t>(at);
        return 0;
    }
    case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(range.readAt);
    case ZIP_SOURCE_BEGIN_WRITE:
        range.writeAt = 0;
        range.written = 0;
        return 0;
    case ZIP_SOURCE_WRITE: return rangeWrite(range, data, length);
    case ZIP_SOURCE_SEEK_WRITE: {
        zip_int64_t at = zip_source_seek_compute_offset(range.writeAt, range.written, data, length, &range.error);
        if (at < 0) {
            return -1;
        }
        range.writeAt = static_cast<uint64_t>(at);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(range.writeAt);
    case ZIP_SOURCE_COMMIT_WRITE: range.size = range.written; return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        range.size = 0;
        range.written = 0;
        return 0;
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&range.error, data, length);
    case ZIP_SOURCE_FREE: return 0;
    default: zip_error_set(&range.error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

// 1 January 1980 at noon: the first day a zip entry's DOS time can hold.
// libzip turns it into local DOS time, so the entries read this wherever
// the conversion runs.
time_t fixedModificationTime() {
    std::tm day{};
    day.tm_year = 80;
    day.tm_mday = 1;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    return std::mktime(&day);
}

std::string zipError(zip_t *archive) { return zip_strerror(archive); }

struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

} // namespace

ZipPackage::ZipPackage() = default;

ZipPackage::~ZipPackage() {
    for (const auto &part : parts_) {
        if (part->ownFd >= 0) {
            ::close(part->ownFd);
        }
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Parts follow one another in one temporary file: a document of a hundred
// thousand header parts would otherwise need as many open files.  A part
// added while another is being written (from its writer) cannot go at the
// file's end, which the other is still growing, and gets a file of its own.
void ZipPackage::add(std::string_view name, Compression compression, const std::function<void(PartSink &)> &write) {
    auto part = std::make_unique<Part>();
    part->name = std::string(name);
    part->compression = compression;
    bool nested = writing_;
    if (nested) {
        part->ownFd = openUnnamedTemporary();
    } else if (fd_ < 0) {
        fd_ = openUnnamedTemporary();
    }
    part->fd = nested ? part->ownFd : fd_;
    part->offset = nested ? 0 : end_;
    parts_.push_back(std::move(part));
    Part &added = *parts_.back();
    struct Writing {
        bool &flag;
        bool before;
        ~Writing() { flag = before; }
    } writing{writing_, nested};
    writing_ = true;
    if (compression == Compression::Store) {
        StoredSink sink(added.fd, added.offset);
        write(sink);
        added.stored = added.size = sink.close();
    } else {
        DeflatedPartSink sink(added.fd, added.offset);
        write(sink);
        const DeflateStream &stream = sink.close();
        added.stored = stream.written();
        added.size = stream.size();
        added.crc = stream.crc();
    }
    if (!nested) {
        end_ += added.stored;
    }
}

void ZipPackage::add(std::string_view name, Compression compression, std::string_view bytes) {
    add(name, compression, [bytes](ByteSink &sink) { sink.write(bytes); });
}

void ZipPackage::finish(ByteSink &out) {
    if (finished_) {
        throw WriteFailure("a zip package was finished twice");
    }
    finished_ = true;

    FileRange archiveFile;
    archiveFile.fd = openUnnamedTemporary();
    archiveFile.writable = true;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closeArchive{archiveFile.fd};

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_function_create(rangeCallback, &archiveFile, &error);
    if (target == nullptr) {
        throw WriteFailure(std::string("cannot start a zip package: ") + zip_error_strerror(&error));
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(target);
        throw WriteFailure(std::string("cannot start a zip package: ") + zip_error_strerror(&error));
    }

    // The parts' sources must live until zip_close has read them.
    std::vector<FileRange> ranges(parts_.size());
    time_t modified = fixedModificationTime();
    for (size_t i = 0; i < parts_.size(); ++i) {
        const Part &part = *parts_[i];
        bool stored = part.compression == Compression::Store;
        ranges[i].fd = part.fd;
        ranges[i].offset = part.offset;
        ranges[i].size = part.stored;
        ranges[i].deflated = !stored;
        ranges[i].rawSize = part.size;
        ranges[i].crc = part.crc;
        zip_source_t *source = zip_source_function(archive.get(), rangeCallback, &ranges[i]);
        if (source == nullptr) {
            throw WriteFailure("cannot add " + part.name + " to a zip package: " + zipError(archive.get()));
        }
        zip_int64_t index = zip_file_add(archive.get(), part.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw WriteFailure("cannot add " + part.name + " to a zip package: " + zipError(archive.get()));
        }
        auto entry = static_cast<zip_uint64_t>(index);
        // A deflated part keeps the default method, which is to take the
        // source's compressed bytes as they are; asking for deflate would
        // have libzip inflate and deflate them again.
        if ((stored && zip_set_file_compression(archive.get(), entry, ZIP_CM_STORE, 0) != 0) ||
            zip_file_set_mtime(archive.get(), entry, modified, 0) != 0) {
            throw WriteFailure("cannot add " + part.name + " to a zip package: " + zipError(archive.get()));
        }
    }
    if (zip_close(archive.get()) != 0) {
        throw WriteFailure("cannot write a zip package: " + zipError(archive.get()));
    }
    (void)archive.release(); // zip_close freed it

    std::vector<char> chunk(kCopyChunk);
    for (uint64_t at = 0; at < archiveFile.size;) {
        ssize_t n = ::pread(archiveFile.fd, chunk.data(), chunk.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            fail("cannot read back a zip package", n < 0 ? errno : EIO);
        }
        out.write(std::string_view(chunk.data(), static_cast<size_t>(n)));
        at += static_cast<uint64_t>(n);
    }
}

} // namespace awconvert
