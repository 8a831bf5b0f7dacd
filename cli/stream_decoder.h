// One stream of the reader's output (the main flow, or a header or footer
// block) taken in fill call by fill call: the buffer each call writes into,
// a look at whether the call wrote past the bytes it reported, and the
// records its bytes complete, as if the whole stream had been decoded at
// once (offsets count from the stream's start, a record or filler run cut
// by a call's end is completed by the next call, nothing after a fault of
// structure is decoded).
//
//   StreamDecoder stream;
//   for (;;) {
//       int32_t size = 0;
//       fill(stream.fillArea(), &size, ...);
//       if (!stream.keptTo(size)) ... // the call wrote where it should not
//       for (const RecordView &r : stream.decode(size).records()) ...
//       if (size == 0) break;
//   }
//   for (const RecordView &r : stream.finish().records()) ...  // what the end completes
//
// The views of a call stay valid until the next fillArea().
#pragma once

#include <cstdint>
#include <memory>

#include "record_decoder.h"

namespace awconvert {

class StreamDecoder {
public:
    StreamDecoder();
    StreamDecoder(const StreamDecoder &) = delete;
    StreamDecoder &operator=(const StreamDecoder &) = delete;

    // Starts a new stream.
    void reset();

    // Where the next call writes: AW_MAX_FILL_BYTES bytes.
    uint8_t *fillArea();
    // The size is one a call may report, and the bytes we watch after it
    // (the next few kilobytes, and a guard zone past the buffer) are as we
    // left them.
    bool keptTo(int32_t size) const;

    // The records the call's bytes complete.
    const RecordDecoder &decode(int32_t size);
    // The stream has ended: what it held back, decoded as it stands.
    const RecordDecoder &finish();

private:
    const RecordDecoder &run(size_t newBytes, bool last);

    // Room for bytes carried over, the fill area, the guard zone.  The room
    // is left as it comes until bytes are carried into it: most of it never
    // is, and a page never touched costs nothing.
    std::unique_ptr<uint8_t[]> buffer_;
    RecordDecoder decoder_;
    size_t carryStart_ = 0; // where the bytes held back start in buffer_
    size_t carryLength_ = 0;
    size_t written_ = 0; // bytes the last call wrote into the fill area
    size_t base_ = 0;    // the stream offset of the first byte held back
    bool broken_ = false;
};

} // namespace awconvert
