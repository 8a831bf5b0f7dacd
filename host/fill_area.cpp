#include "fill_area.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "awreader.h"

namespace awhost {

namespace {

// Room for a record that one call began and the next completes: no record
// is longer than a call's bytes.
constexpr size_t kCarryRoom = AW_MAX_FILL_BYTES;
constexpr size_t kFillBytes = AW_MAX_FILL_BYTES;
constexpr size_t kGuardBytes = 4096;
constexpr size_t kAreaAndGuard = kFillBytes + kGuardBytes;
// Watching near the end looks this far past the reported size, and this far
// into the guard zone: a record the call wrote and did not count stands
// right after the reported size, a write past the end right after the end.
// Looking at the whole buffer after every call would cost more than the
// call's records.
constexpr size_t kWatchedTail = 1024;
constexpr size_t kWatchedGuard = 512;
constexpr uint8_t kPattern = 0xEE;

const std::vector<uint8_t> &patternBlock() {
    static const std::vector<uint8_t> block(kGuardBytes, kPattern);
    return block;
}

} // namespace

FillArea::FillArea(GuardWatch watch)
    : watch_(watch), buffer_(new uint8_t[kCarryRoom + kAreaAndGuard]), carryStart_(kCarryRoom) {
    std::memset(buffer_.get() + kCarryRoom, kPattern, kAreaAndGuard);
}

void FillArea::reset() {
    carryStart_ = kCarryRoom;
    carryLength_ = 0;
    base_ = 0;
    broken_ = false;
}

uint8_t *FillArea::prepare() {
    uint8_t *area = buffer_.get() + kCarryRoom;
    // The bytes held back go right before the area, so that the next call's
    // bytes continue them.
    if (carryLength_ > 0 && carryStart_ != kCarryRoom - carryLength_) {
        std::memmove(area - carryLength_, buffer_.get() + carryStart_, carryLength_);
    }
    carryStart_ = kCarryRoom - carryLength_;
    if (watch_ != GuardWatch::Off) {
        // Only what the last call wrote has lost the pattern, unless it
        // wrote where it should not.
        std::memset(area, kPattern, strayed_ ? kAreaAndGuard : unguarded_);
    }
    unguarded_ = 0;
    strayed_ = false;
    return area;
}

// The first byte from `from` on that does not hold the pattern, in what
// the watch covers.  Whole stretches are compared with a block of the
// pattern first.
std::optional<size_t> FillArea::firstStrayByte(size_t from) const {
    const uint8_t *area = buffer_.get() + kCarryRoom;
    auto firstIn = [&](size_t begin, size_t end) -> std::optional<size_t> {
        const std::vector<uint8_t> &block = patternBlock();
        size_t at = begin;
        while (at < end) {
            size_t n = std::min(block.size(), end - at);
            if (std::memcmp(area + at, block.data(), n) != 0) {
                for (size_t i = at; i < at + n; ++i) {
                    if (area[i] != kPattern) {
                        return i;
                    }
                }
            }
            at += n;
        }
        return std::nullopt;
    };
    switch (watch_) {
    case GuardWatch::Off: return std::nullopt;
    case GuardWatch::NearTheEnd:
        if (std::optional<size_t> tail = firstIn(from, std::min(kFillBytes, from + kWatchedTail))) {
            return tail;
        }
        return firstIn(kFillBytes, kFillBytes + kWatchedGuard);
    case GuardWatch::Everything: return firstIn(from, kAreaAndGuard);
    }
    return std::nullopt;
}

CallBytes FillArea::afterCall(int32_t size) {
    CallBytes call;
    call.sizeInRange = size >= 0 && static_cast<size_t>(size) <= kFillBytes;
    size_t reported = call.sizeInRange ? static_cast<size_t>(size) : 0;
    call.strayWriteAt = firstStrayByte(reported);
    strayed_ = call.strayWriteAt.has_value() || !call.sizeInRange;
    unguarded_ = reported;
    call.bytes = std::span<const uint8_t>(buffer_.get() + kCarryRoom, reported);
    return call;
}

const RecordDecoder &FillArea::decode(const CallBytes &call, Decoding decoding) {
    size_t newBytes = call.clean() ? call.bytes.size() : 0;
    switch (decoding) {
    case Decoding::None: decoder_.decode({}, 0, StreamEnd::Here); break;
    case Decoding::EachCall: decoder_.decode(call.bytes.first(newBytes), 0, StreamEnd::Here); break;
    case Decoding::AcrossCalls: return decodeJoined(newBytes, StreamEnd::MayGoOn);
    }
    return decoder_;
}

const RecordDecoder &FillArea::finish() { return decodeJoined(0, StreamEnd::Here); }

const RecordDecoder &FillArea::decodeJoined(size_t newBytes, StreamEnd end) {
    if (broken_) {
        decoder_.decode({}, base_, StreamEnd::Here);
        carryLength_ = 0;
        return decoder_;
    }
    std::span<const uint8_t> bytes(buffer_.get() + carryStart_, carryLength_ + newBytes);
    decoder_.decode(bytes, base_, end);
    size_t consumed = decoder_.consumed();
    size_t rest = bytes.size() - consumed;
    if (end == StreamEnd::MayGoOn && rest > kCarryRoom) {
        // A record longer than any call can hold: it will never be whole.
        decoder_.decode(bytes, base_, StreamEnd::Here);
        consumed = bytes.size();
        rest = 0;
    }
    broken_ = decoder_.structureBroken();
    base_ += consumed;
    carryStart_ += consumed;
    carryLength_ = broken_ ? 0 : rest;
    return decoder_;
}

} // namespace awhost
