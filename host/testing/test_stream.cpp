#include "test_stream.h"

#include <algorithm>
#include <cstddef>

namespace awhost {

namespace {

bool failsAt(uint64_t call, uint64_t failCall, bool onwards) {
    return failCall != 0 && (call == failCall || (onwards && call > failCall));
}

} // namespace

TestStream::TestStream(std::string_view bytes) : memory_(bytes) { connect(); }

TestStream::TestStream(std::vector<uint8_t> bytes) : memory_(std::move(bytes)) { connect(); }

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
// without the general path's arithmetic.
bool TestStream::readOneByte(void *buffer) {
    int64_t at = memory_.position();
    if (buffer == nullptr || faults_.failReadAtByte == at || at < 0 || at >= memory_.size()) {
        return false;
    }
    ++readCalls_;
    memory_.read(buffer, 1);
    bytesDelivered_ += 1;
    if (keepReadLog_) {
        reads_.push_back({at, 1, 1});
    }
    return true;
}

int32_t TestStream::read(void *buffer, int32_t count) {
    if (count == 1 && readOneByte(buffer)) {
        return 1;
    }
    ++readCalls_;
    int64_t at = memory_.position();
    int32_t result = readWithFaults(buffer, count);
    if (keepReadLog_) {
        reads_.push_back({at, count, result});
    }
    return result;
}

// A short read is a smaller request to the memory stream; a read that
// would deliver the failing byte delivers nothing and leaves the position.
int32_t TestStream::readWithFaults(void *buffer, int32_t count) {
    if (buffer == nullptr || count < 0) {
        return -1;
    }
    int64_t at = memory_.position();
    int64_t n = std::min<int64_t>(count, std::max<int64_t>(0, memory_.size() - at));
    if (faults_.maxBytesPerRead > 0) {
        n = std::min<int64_t>(n, faults_.maxBytesPerRead);
    }
    int64_t failing = faults_.failReadAtByte;
    if (n > 0 && failing >= at && failing < at + n) {
        return -1;
    }
    int32_t result = memory_.read(buffer, static_cast<int32_t>(n));
    bytesDelivered_ += static_cast<uint64_t>(result);
    return result;
}

int32_t TestStream::seek(int32_t offset, int32_t origin) {
    ++seekCalls_;
    if (failsAt(seekCalls_, faults_.failSeekCall, faults_.failSeekOnwards)) {
        return -1;
    }
    return memory_.seek(offset, origin);
}

int32_t TestStream::tell() {
    ++tellCalls_;
    if (failsAt(tellCalls_, faults_.failTellCall, faults_.failTellOnwards)) {
        return -1;
    }
    return memory_.tell();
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
