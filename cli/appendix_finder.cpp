#include "appendix_finder.h"

namespace awconvert {

namespace {

constexpr size_t kSeparatorRecords = 4;

// Whether a record may stand at this place of the separator.
bool fitsSeparator(const RecordView &record, size_t place) {
    if (place == 2) {
        const auto *run = record.get<TextView>();
        return run != nullptr && run->text == kFootnoteSeparator;
    }
    return record.is<awhost::ParagraphEnd>();
}

} // namespace

void AppendixFinder::feed(std::span<const RecordView> records, int32_t percent, size_t firstByte) {
    if (!searching_ && percent == 100) {
        searching_ = true;
        searchFrom_ = firstByte;
    }
    for (const RecordView &record : records) {
        take(record);
    }
}

void AppendixFinder::take(const RecordView &record) {
    if (found_) {
        deliver_(record, FlowPart::Footnotes);
        return;
    }
    if (!searching_ || record.offset < searchFrom_) {
        deliver_(record, FlowPart::Body);
        return;
    }
    RecordView kept = record;
    if (auto *run = std::get_if<TextView>(&kept.data); run != nullptr && run->text == kFootnoteSeparator) {
        run->text = kFootnoteSeparator; // the same text, in storage that outlives the call
    }
    held_.push_back(kept);
    while (!held_.empty() && !heldCouldBeginTheSeparator()) {
        deliver_(held_.front(), FlowPart::Body);
        held_.erase(held_.begin());
    }
    if (held_.size() == kSeparatorRecords) {
        found_ = true;
        for (const RecordView &r : held_) {
            deliver_(r, FlowPart::Separator);
        }
        held_.clear();
    }
}

bool AppendixFinder::heldCouldBeginTheSeparator() const {
    for (size_t i = 0; i < held_.size(); ++i) {
        if (!fitsSeparator(held_[i], i)) {
            return false;
        }
    }
    return true;
}

void AppendixFinder::finish() {
    for (const RecordView &r : held_) {
        deliver_(r, FlowPart::Body);
    }
    held_.clear();
}

} // namespace awconvert
