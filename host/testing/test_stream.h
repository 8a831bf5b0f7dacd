// An InputStream over bytes held in memory, with the faults a test needs:
// short reads, a read that fails when it would deliver a given byte, and a
// tell or seek that fails on its n-th call; with counters and a log of
// reads.  The bytes, the position and the seek rules are the product's
// MemoryStream, so a test sees exactly what a host over memory would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "awreader.h"
#include "memory_stream.h"

namespace awhost {

// One read as the stream saw it.
struct ReadCall {
    int64_t offset; // position before the read
    int32_t count;  // bytes asked for
    int32_t result; // what the read returned
};

class TestStream {
public:
    struct Faults {
        int64_t failReadAtByte = -1;  // a read that would deliver this offset returns -1
        uint64_t failTellCall = 0;    // the n-th tell (from 1) returns -1; 0: none
        bool failTellOnwards = false; // ... and every tell after it
        uint64_t failSeekCall = 0;    // the n-th seek (from 1) returns -1; 0: none
        bool failSeekOnwards = false;
        int32_t maxBytesPerRead = 0; // 0: as many as asked for
    };

    explicit TestStream(std::string_view bytes = {});
    explicit TestStream(std::vector<uint8_t> bytes);
    TestStream(const TestStream &) = delete;
    TestStream &operator=(const TestStream &) = delete;

    // The stream to hand to the module.
    InputStream *stream() { return &handle_.stream; }
    // The TestStream behind a stream() pointer, or null for another stream.
    static TestStream *from(InputStream *stream);

    Faults &faults() { return faults_; }
    void setMaxBytesPerRead(int32_t n) { faults_.maxBytesPerRead = n; }
    void failReadAtByte(int64_t offset) { faults_.failReadAtByte = offset; }
    void failTellCall(uint64_t n, bool onwards = false);
    void failSeekCall(uint64_t n, bool onwards = false);

    const std::vector<uint8_t> &bytes() const { return memory_.bytes(); }
    int32_t size() const { return memory_.size(); }
    int64_t position() const { return memory_.position(); }

    uint64_t readCalls() const { return readCalls_; }
    uint64_t seekCalls() const { return seekCalls_; }
    uint64_t tellCalls() const { return tellCalls_; }
    uint64_t bytesDelivered() const { return bytesDelivered_; }
    const std::vector<ReadCall> &reads() const { return reads_; }
    // Whether reads() keeps a log (it does unless told otherwise).  A long
    // document read a byte at a time makes a long log; a benchmark turns
    // it off.
    void keepReadLog(bool keep) { keepReadLog_ = keep; }

    // The C-side operations, also callable directly.
    int32_t read(void *buffer, int32_t count);
    int32_t seek(int32_t offset, int32_t origin);
    int32_t tell();

private:
    // The module sees only the InputStream at the start of this record; its
    // second member leads the callbacks back to the object.
    struct Handle {
        InputStream stream;
        TestStream *owner;
    };

    static int32_t readEntry(InputStream *stream, void *buffer, int32_t count);
    static int32_t seekEntry(InputStream *stream, int32_t offset, int32_t origin);
    static int32_t tellEntry(InputStream *stream);

    void connect();
    bool readOneByte(void *buffer); // false: not a plain one-byte read, take the general path
    int32_t readWithFaults(void *buffer, int32_t count);

    Handle handle_{};
    MemoryStream memory_;
    Faults faults_;
    uint64_t readCalls_ = 0;
    uint64_t seekCalls_ = 0;
    uint64_t tellCalls_ = 0;
    uint64_t bytesDelivered_ = 0;
    std::vector<ReadCall> reads_;
    bool keepReadLog_ = true;
};

} // namespace awhost
