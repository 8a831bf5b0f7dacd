#include "zip_package.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <zip.h>

#include "spool.h"

namespace awconvert {

namespace {

constexpr size_t kCopyChunk = 256 * 1024;

// Deflate's fastest level: an XML part shrinks to a fifth or so at level 1
// and hardly further at the default level, which costs three times as much.
constexpr zip_uint32_t kDeflateLevel = 1;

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

// Writes a part into its temporary file through a buffer.
class PartSink : public ByteSink {
public:
    explicit PartSink(int fd) : fd_(fd), buffer_(kCopyChunk) {
        room_ = buffer_.data();
        roomEnd_ = buffer_.data() + buffer_.size();
    }
    uint64_t close() {
        flush();
        return written_;
    }

protected:
    void take(std::string_view bytes) override {
        flush();
        if (bytes.size() >= buffer_.size()) {
            writeAllAt(fd_, bytes.data(), bytes.size(), written_);
            written_ += bytes.size();
            return;
        }
        std::memcpy(room_, bytes.data(), bytes.size());
        room_ += bytes.size();
    }

private:
    void flush() {
        size_t used = static_cast<size_t>(room_ - buffer_.data());
        writeAllAt(fd_, buffer_.data(), used, written_);
        written_ += used;
        room_ = buffer_.data();
    }

    int fd_;
    std::vector<char> buffer_;
    uint64_t written_ = 0;
};

// A libzip source over a range of a file descriptor: read-only for a part,
// writable for the archive being built.  libzip builds an archive by
// writing it front to back and seeking back to complete each entry's local
// header, so the archive's file must be seekable; that is why it is a
// temporary file and not the output itself.
struct FileRange {
    int fd = -1;
    uint64_t size = 0;    // the bytes the source holds
    uint64_t readAt = 0;  // where the next read starts
    uint64_t writeAt = 0; // where the next write goes
    uint64_t written = 0; // the bytes written since BEGIN_WRITE
    bool writable = false;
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
    return sizeof(zip_stat_t);
}

zip_int64_t rangeRead(FileRange &range, void *data, zip_uint64_t length) {
    uint64_t left = range.size - range.readAt;
    size_t want = static_cast<size_t>(length < left ? length : left);
    for (;;) {
        ssize_t n = ::pread(range.fd, data, want, static_cast<off_t>(range.readAt));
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
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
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
        if (part->fd >= 0) {
            ::close(part->fd);
        }
    }
}

void ZipPackage::add(std::string_view name, Compression compression, const std::function<void(ByteSink &)> &write) {
    auto part = std::make_unique<Part>();
    part->name = std::string(name);
    part->compression = compression;
    part->fd = openUnnamedTemporary();
    parts_.push_back(std::move(part));
    Part &added = *parts_.back();
    PartSink sink(added.fd);
    write(sink);
    added.size = sink.close();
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
        ranges[i].fd = part.fd;
        ranges[i].size = part.size;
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
        bool stored = part.compression == Compression::Store;
        if (zip_set_file_compression(archive.get(), entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     stored ? 0 : kDeflateLevel) != 0 ||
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
