#include "test_stream.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace awhost {

namespace {

bool failsAt(uint64_t call, uint64_t failCall, bool onwards) {
    return failCall != 0 && (call == failCall || (onwards && call > failCall));
}

} // namespace

TestStream::TestStream(std::string_view bytes) : bytes_(bytes.begin(), bytes.end()) { connect(); }

TestStream::TestStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) { connect(); }

void TestStream::connect() {
    handle_.stream.read = readEntry;
    handle_.stream.seek = seekEntry;
    handle_.stream.tell = tellEntry;
    handle_.owner = this;
}

TestStream *TestStream::from(InputStream *stream) {
    if (stream == nullptr || stream->read != readEntry) {
        return nullptr;
    }
    static_assert(offsetof(Handle, stream) == 0);
    return reinterpret_cast<Handle *>(stream)->owner;
}

void TestStream::failTellCall(uint64_t n, bool onwards) {
    faults_.failTellCall = n;
    faults_.failTellOnwards = onwards;
}

void TestStream::failSeekCall(uint64_t n, bool onwards) {
    faults_.failSeekCall = n;
    faults_.failSeekOnwards = onwards;
}

// The reader completes each line one byte at a time: that read is served
// without the general path's arithmetic and copy call.
bool TestStream::readOneByte(void *buffer) {
    if (buffer == nullptr || faults_.failReadAtByte == position_ || position_ < 0 ||
        position_ >= static_cast<int64_t>(bytes_.size())) {
        return false;
    }
    ++readCalls_;
    *static_cast<uint8_t *>(buffer) = bytes_[static_cast<size_t>(position_)];
    position_ += 1;
    bytesDelivered_ += 1;
    if (keepReadLog_) {
        reads_.push_back({position_ - 1, 1, 1});
    }
    return true;
}

int32_t TestStream::read(void *buffer, int32_t count) {
    if (count == 1 && readOneByte(buffer)) {
        return 1;
    }
    ++readCalls_;
    int32_t result = 0;
    if (buffer == nullptr || count < 0) {
        result = -1;
    } else {
        int64_t available = std::max<int64_t>(0, static_cast<int64_t>(bytes_.size()) - position_);
        int64_t n = std::min<int64_t>(count, available);
        if (faults_.maxBytesPerRead > 0) {
            n = std::min<int64_t>(n, faults_.maxBytesPerRead);
        }
        int64_t failing = faults_.failReadAtByte;
        if (n > 0 && failing >= position_ && failing < position_ + n) {
            result = -1;
        } else {
            if (n > 0) {
                std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
            }
            position_ += n;
            bytesDelivered_ += static_cast<uint64_t>(n);
            result = static_cast<int32_t>(n);
        }
    }
    if (keepReadLog_) {
        reads_.push_back({result < 0 ? position_ : position_ - result, count, result});
    }
    return result;
}

int32_t TestStream::seek(int32_t offset, int32_t origin) {
    ++seekCalls_;
    if (failsAt(seekCalls_, faults_.failSeekCall, faults_.failSeekOnwards)) {
        return -1;
    }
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

int32_t TestStream::tell() {
    ++tellCalls_;
    if (failsAt(tellCalls_, faults_.failTellCall, faults_.failTellOnwards)) {
        return -1;
    }
    return static_cast<int32_t>(position_);
}

// The C entries; nothing is thrown across them.
int32_t TestStream::readEntry(InputStream *stream, void *buffer, int32_t count) {
    // This entry is installed only in our own handle.
    TestStream *self = reinterpret_cast<Handle *>(stream)->owner;
    try {
        // The read log may fail to grow on the one-byte path too: nothing
        // may be thrown through the reader.
        if (count == 1 && self->readOneByte(buffer)) {
            return 1;
        }
        return self->read(buffer, count);
    } catch (...) {
        return -1;
    }
}

int32_t TestStream::seekEntry(InputStream *stream, int32_t offset, int32_t origin) {
    try {
        return from(stream)->seek(offset, origin);
    } catch (...) {
        return -1;
    }
}

int32_t TestStream::tellEntry(InputStream *stream) {
    try {
        return from(stream)->tell();
    } catch (...) {
        return -1;
    }
}

} // namespace awhost
