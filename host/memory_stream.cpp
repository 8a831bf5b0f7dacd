#include "memory_stream.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace awhost {

MemoryStream::MemoryStream(std::string_view bytes) : MemoryStream(std::vector<uint8_t>(bytes.begin(), bytes.end())) {}

MemoryStream::MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    handle_.stream.read = readEntry;
    handle_.stream.seek = seekEntry;
    handle_.stream.tell = tellEntry;
    handle_.owner = this;
}

MemoryStream *MemoryStream::owner(InputStream *stream) {
    static_assert(offsetof(Handle, stream) == 0);
    return reinterpret_cast<Handle *>(stream)->owner;
}

int32_t MemoryStream::readEntry(InputStream *stream, void *buffer, int32_t count) {
    return owner(stream)->read(buffer, count);
}

int32_t MemoryStream::seekEntry(InputStream *stream, int32_t offset, int32_t origin) {
    return owner(stream)->seek(offset, origin);
}

int32_t MemoryStream::tellEntry(InputStream *stream) { return owner(stream)->tell(); }

int32_t MemoryStream::read(void *buffer, int32_t count) {
    // The reader completes each line one byte at a time: that read is
    // served without the general path's arithmetic and copy call.
    if (count == 1 && buffer != nullptr && position_ >= 0 && position_ < static_cast<int64_t>(bytes_.size())) {
        *static_cast<uint8_t *>(buffer) = bytes_[static_cast<size_t>(position_++)];
        return 1;
    }
    if (buffer == nullptr || count < 0) {
        return -1;
    }
    int64_t available = std::max<int64_t>(0, static_cast<int64_t>(bytes_.size()) - position_);
    int64_t n = std::min<int64_t>(count, available);
    if (n > 0) {
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += n;
    }
    return static_cast<int32_t>(n);
}

int32_t MemoryStream::seek(int32_t offset, int32_t origin) {
    int64_t base = 0;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: base = static_cast<int64_t>(bytes_.size()); break;
    default: return -1;
    }
    int64_t target = base + offset;
    // Past the end is allowed (reads there deliver nothing); before the
    // start, or beyond what a 32-bit offset can tell, is not.
    if (target < 0 || target > INT32_MAX) {
        return -1;
    }
    position_ = target;
    return 0;
}

} // namespace awhost
