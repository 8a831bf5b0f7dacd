// The buffer one stream's fill calls write into (the main flow, or a
// header or footer block), a watch over what each call writes beyond the
// size it reports, and the decoding of each call's records.
//
//   FillArea area(GuardWatch::NearTheEnd);
//   for (;;) {
//       int32_t size = 0;
//       fill(area.prepare(), &size, ...);
//       CallBytes call = area.afterCall(size);        // call.strayWriteAt: written where it should not
//       for (const RecordView &r : area.decode(call, Decoding::AcrossCalls).records()) ...
//       if (size == 0) break;
//   }
//   for (const RecordView &r : area.finish().records()) ...  // what the end completes
//
// The views of a call stay valid until the next prepare().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "records.h"

namespace awhost {

// How closely what a call writes beyond its reported size is watched.
enum class GuardWatch {
    Off,        // not at all
    NearTheEnd, // the kilobyte after the reported size and the start of the guard zone past the buffer
    Everything, // every byte of the buffer and of the guard zone past it
};

// How the records of a stream's calls are decoded.
enum class Decoding {
    None,        // not at all: the bytes only
    EachCall,    // each call's bytes alone, offsets counting from the call's first byte
    AcrossCalls, // as one stream: a record cut by a call's end is completed by the next, offsets count from the
                 // stream's start, nothing after a fault of structure is decoded
};

// The bytes one call wrote, as far as they can be trusted.
struct CallBytes {
    bool sizeInRange = true;            // 0 <= size <= AW_MAX_FILL_BYTES
    std::optional<size_t> strayWriteAt; // the first byte written beyond the size (as far as watched)
    std::span<const uint8_t> bytes;     // the reported bytes; none when the size is out of range
    bool clean() const { return sizeInRange && !strayWriteAt; }
};

class FillArea {
public:
    explicit FillArea(GuardWatch watch);
    FillArea(const FillArea &) = delete;
    FillArea &operator=(const FillArea &) = delete;

    // Starts a new stream: what was held back is dropped.
    void reset();

    // Where the next call writes: AW_MAX_FILL_BYTES bytes.
    uint8_t *prepare();
    // What the call that reported size wrote.
    CallBytes afterCall(int32_t size);

    // The records the call's bytes complete (a call that is not clean adds
    // no bytes).
    const RecordDecoder &decode(const CallBytes &call, Decoding decoding);
    // The stream has ended: what AcrossCalls held back, decoded as it stands.
    const RecordDecoder &finish();

private:
    const RecordDecoder &decodeJoined(size_t newBytes, StreamEnd end);
    std::optional<size_t> firstStrayByte(size_t from) const;

    GuardWatch watch_;
    // Room for bytes carried over, the fill area, the guard zone.  The room
    // is left as it comes until bytes are carried into it: most of it never
    // is, and a page never touched costs nothing.
    std::unique_ptr<uint8_t[]> buffer_;
    RecordDecoder decoder_;
    size_t carryStart_; // where the bytes held back start in buffer_
    size_t carryLength_ = 0;
    size_t unguarded_ = 0; // bytes from the area's start that may have lost the guard pattern
    bool strayed_ = false; // the last call wrote where it should not: the whole guard is laid again
    size_t base_ = 0;      // the stream offset of the first byte held back
    bool broken_ = false;
};

} // namespace awhost
