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
        feedRuns(records, percent, firstByte, [&](std::span<const RecordView> run, FlowPart part) {
            for (const RecordView &record : run) {
                deliver(record, part);
            }
        });
    }
    // The same, deliver(records, part) receiving them in runs of one part:
    // until the last calls, a call's records are one run.
    template <typename DeliverRun>
    void feedRuns(std::span<const RecordView> records, int32_t percent, size_t firstByte, DeliverRun &&deliver) {
        if (!searching_ && percent == 100) {
            searching_ = true;
            searchFrom_ = firstByte;
        }
        if (found_ || !searching_) {
            deliver(records, found_ ? FlowPart::Footnotes : FlowPart::Body);
            return;
        }
        for (size_t i = 0; i < records.size(); ++i) {
            const RecordView &record = records[i];
            if (found_) {
                deliver(records.subspan(i), FlowPart::Footnotes);
                return;
            }
            if (record.offset < searchFrom_) {
                deliver(records.subspan(i, 1), FlowPart::Body);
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
    template <typename DeliverRun> void take(const RecordView &record, DeliverRun &deliver) {
        held_.push_back(keptForLater(record));
        while (!held_.empty() && !heldCouldBeginTheSeparator()) {
            deliver(std::span<const RecordView>(held_.data(), 1), FlowPart::Body);
            held_.erase(held_.begin());
        }
        if (held_.size() == kSeparatorRecords) {
            found_ = true;
            deliver(std::span<const RecordView>(held_), FlowPart::Separator);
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
