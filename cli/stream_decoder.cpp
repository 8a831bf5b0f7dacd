#include "stream_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "awreader.h"

namespace awconvert {

namespace {

// Room for a record that one call began and the next completes: no record
// is longer than a call's bytes.
constexpr size_t kCarryRoom = AW_MAX_FILL_BYTES;
constexpr size_t kFillBytes = AW_MAX_FILL_BYTES;
constexpr size_t kGuardBytes = 4096;
// How far past the reported size, and into the guard zone past the
// buffer's end, we look for stray bytes after every call: a record the
// call wrote and did not count stands right after the reported size, a
// write past the end right after the end.  Looking at the whole buffer
// after every call would cost more than the call's records.
constexpr size_t kWatchedTail = 1024;
constexpr size_t kWatchedGuard = 512;
constexpr uint8_t kPattern = 0xEE;

} // namespace

StreamDecoder::StreamDecoder() : buffer_(new uint8_t[kCarryRoom + kFillBytes + kGuardBytes]) {
    std::memset(buffer_.get() + kCarryRoom, kPattern, kFillBytes + kGuardBytes);
}

void StreamDecoder::reset() {
    std::memset(buffer_.get() + kCarryRoom, kPattern, written_);
    carryStart_ = kCarryRoom;
    carryLength_ = 0;
    written_ = 0;
    base_ = 0;
    broken_ = false;
}

uint8_t *StreamDecoder::fillArea() {
    uint8_t *area = buffer_.get() + kCarryRoom;
    // The bytes held back go right before the area, so that the next call's
    // bytes continue them.
    if (carryLength_ > 0 && carryStart_ != kCarryRoom - carryLength_) {
        std::memmove(area - carryLength_, buffer_.get() + carryStart_, carryLength_);
    }
    carryStart_ = kCarryRoom - carryLength_;
    std::memset(area, kPattern, written_);
    written_ = 0;
    return area;
}

bool StreamDecoder::keptTo(int32_t size) const {
    if (size < 0 || static_cast<size_t>(size) > kFillBytes) {
        return false;
    }
    static const std::vector<uint8_t> pattern(std::max(kWatchedTail, kWatchedGuard), kPattern);
    const uint8_t *area = buffer_.get() + kCarryRoom;
    size_t tail = std::min(kFillBytes, static_cast<size_t>(size) + kWatchedTail) - static_cast<size_t>(size);
    return std::memcmp(area + size, pattern.data(), tail) == 0 &&
           std::memcmp(area + kFillBytes, pattern.data(), kWatchedGuard) == 0;
}

const RecordDecoder &StreamDecoder::decode(int32_t size) {
    written_ = static_cast<size_t>(std::max(size, 0));
    return run(written_, false);
}

const RecordDecoder &StreamDecoder::finish() { return run(0, true); }

const RecordDecoder &StreamDecoder::run(size_t newBytes, bool last) {
    if (broken_) {
        decoder_.decode({}, base_, true);
        carryLength_ = 0;
        return decoder_;
    }
    std::span<const uint8_t> bytes(buffer_.get() + carryStart_, carryLength_ + newBytes);
    decoder_.decode(bytes, base_, last);
    size_t consumed = decoder_.consumed();
    size_t rest = bytes.size() - consumed;
    if (!last && rest > kCarryRoom) {
        // A record longer than any call can hold: it will never be whole.
        decoder_.decode(bytes, base_, true);
        consumed = bytes.size();
        rest = 0;
    }
    broken_ = decoder_.structureBroken();
    base_ += consumed;
    carryStart_ += consumed;
    carryLength_ = broken_ ? 0 : rest;
    return decoder_;
}

} // namespace awconvert
