// Tells the main flow's body from the footnote appendix after it.  The
// reader writes the appendix's separator (two paragraph ends, a text run
// of 20 hyphens, a paragraph end) in the call that ends the main flow, the
// first call to report 100 percent; the same records earlier are only a
// paragraph of hyphens.  Records pass through with the part they belong
// to; the few that may begin the separator wait for the records after
// them, in the next call if need be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "record_view.h"

namespace awconvert {

inline constexpr std::string_view kFootnoteSeparator = "--------------------";

enum class FlowPart : uint8_t {
    Body,      // the main flow
    Separator, // the four records that introduce the footnotes
    Footnotes, // the footnote appendix
};

class AppendixFinder {
public:
    using Deliver = std::function<void(const RecordView &, FlowPart)>;

    explicit AppendixFinder(Deliver deliver) : deliver_(std::move(deliver)) {}

    // The records one fill call completed, the percentage it reported and
    // the stream offset of its first byte.
    void feed(std::span<const RecordView> records, int32_t percent, size_t firstByte);
    // The flow has ended: what waited is body.
    void finish();

    bool found() const { return found_; }

private:
    void take(const RecordView &record);
    bool heldCouldBeginTheSeparator() const;

    Deliver deliver_;
    bool searching_ = false;
    size_t searchFrom_ = 0;
    bool found_ = false;
    std::vector<RecordView> held_; // at most three: a beginning of the separator
};

} // namespace awconvert
