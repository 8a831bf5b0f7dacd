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
    // The records one fill call completed, the percentage it reported and
    // the stream offset of its first byte; deliver(record, part) receives
    // them in order.
    template <typename Deliver>
    void feed(std::span<const RecordView> records, int32_t percent, size_t firstByte, Deliver &&deliver) {
        if (!searching_ && percent == 100) {
            searching_ = true;
            searchFrom_ = firstByte;
        }
        for (const RecordView &record : records) {
            if (found_) {
                deliver(record, FlowPart::Footnotes);
            } else if (!searching_ || record.offset < searchFrom_) {
                deliver(record, FlowPart::Body);
            } else {
                take(record, deliver);
            }
        }
    }
    // The flow has ended: what waited is body.
    template <typename Deliver> void finish(Deliver &&deliver) {
        for (const RecordView &r : held_) {
            deliver(r, FlowPart::Body);
        }
        held_.clear();
    }

    bool found() const { return found_; }

private:
    // A record that may begin the separator waits for those after it.
    template <typename Deliver> void take(const RecordView &record, Deliver &deliver) {
        held_.push_back(keptForLater(record));
        while (!held_.empty() && !heldCouldBeginTheSeparator()) {
            deliver(held_.front(), FlowPart::Body);
            held_.erase(held_.begin());
        }
        if (held_.size() == kSeparatorRecords) {
            found_ = true;
            for (const RecordView &r : held_) {
                deliver(r, FlowPart::Separator);
            }
            held_.clear();
        }
    }

    static constexpr size_t kSeparatorRecords = 4;
    static RecordView keptForLater(const RecordView &record);
    bool heldCouldBeginTheSeparator() const;

    bool searching_ = false;
    size_t searchFrom_ = 0;
    bool found_ = false;
    std::vector<RecordView> held_; // at most three: a beginning of the separator
};

} // namespace awconvert
