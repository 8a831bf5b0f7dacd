// An InputStream over bytes held in memory (the testing kit's TestStream
// adds faults and a log of reads).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "awreader.h"

namespace awhost {

class MemoryStream {
public:
    explicit MemoryStream(std::string_view bytes = {});
    explicit MemoryStream(std::vector<uint8_t> bytes);
    MemoryStream(const MemoryStream &) = delete;
    MemoryStream &operator=(const MemoryStream &) = delete;

    // The stream to hand to the reader.
    InputStream *stream() { return &handle_.stream; }
    const std::vector<uint8_t> &bytes() const { return bytes_; }
    int32_t size() const { return static_cast<int32_t>(bytes_.size()); }
    int64_t position() const { return position_; }

    // The C-side operations, also callable directly: read gives the bytes
    // read (0 at the end, -1 for a bad request), seek 0 or -1, tell the
    // position.  Seek origins: 0 the start, 1 the position, 2 the end.
    int32_t read(void *buffer, int32_t count);
    int32_t seek(int32_t offset, int32_t origin);
    int32_t tell() const { return static_cast<int32_t>(position_); }

private:
    // The reader sees only the InputStream at the start of this record; its
    // second member leads the callbacks back to the object.
    struct Handle {
        InputStream stream;
        MemoryStream *owner;
    };

    static int32_t readEntry(InputStream *stream, void *buffer, int32_t count);
    static int32_t seekEntry(InputStream *stream, int32_t offset, int32_t origin);
    static int32_t tellEntry(InputStream *stream);
    static MemoryStream *owner(InputStream *stream);

    Handle handle_{};
    std::vector<uint8_t> bytes_;
    int64_t position_ = 0;
};

} // namespace awhost
