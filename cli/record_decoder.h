// Decodes the bytes of a fill call into record views, quickly and without
// allocating for each record.  Well-formed bytes are read here; at the
// first thing that is not as it should be (a length, a count, a value out
// of its range) the bytes go to the host kit's decoder instead, so that
// faults are found and worded exactly as it finds and words them.
//
// Bytes are decoded from the start of a record.  Unless told that they are
// the last of their stream, the decoder leaves a record cut off at their
// end, and a run of filler bytes that reaches it, for the next call's bytes
// to complete: consumed() tells how far it got.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "record_view.h"
#include "records.h"

namespace awconvert {

class RecordDecoder {
public:
    RecordDecoder() = default;
    RecordDecoder(const RecordDecoder &) = delete;
    RecordDecoder &operator=(const RecordDecoder &) = delete;

    // Decodes bytes whose first byte lies at the stream offset base.  The
    // results stay valid until the next decode, and their views as long as
    // the bytes.
    void decode(std::span<const uint8_t> bytes, size_t base, bool last);

    const std::vector<RecordView> &records() const { return views_; }
    // Faults, with offsets in the stream.
    const std::vector<awhost::Problem> &problems() const { return problems_; }
    // Bytes decoded; the rest waits for more (only when not last, and only
    // when no fault of structure ended the decoding).
    size_t consumed() const { return consumed_; }
    // A fault of structure: nothing after it can be found.
    bool structureBroken() const { return broken_; }
    // The last bytes were not as they should be and went to the host kit.
    bool askedTheHostKit() const { return askedHostKit_; }

private:
    // The fast reading; false at the first thing it does not accept.
    bool readFast(std::span<const uint8_t> bytes, size_t base, bool last);
    void readByHostKit(std::span<const uint8_t> bytes, size_t base, bool last);

    std::vector<RecordView> views_;
    std::vector<awhost::TabStop> stops_;
    std::vector<int32_t> widths_;
    awhost::Decoded hostDecoded_;
    std::vector<awhost::Problem> problems_;
    size_t consumed_ = 0;
    bool broken_ = false;
    bool askedHostKit_ = false;
};

} // namespace awconvert
