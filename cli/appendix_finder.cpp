#include "appendix_finder.h"

namespace awconvert {

namespace {

// Whether a record may stand at this place of the separator.
bool fitsSeparator(const RecordView &record, size_t place) {
    if (place == 2) {
        const auto *run = record.get<TextView>();
        return run != nullptr && run->text == kFootnoteSeparator;
    }
    return record.is<awhost::ParagraphEnd>();
}

} // namespace

// The records that wait are paragraph ends and the separator's text run:
// the run's text is the separator, kept where it outlives the call.
RecordView AppendixFinder::keptForLater(const RecordView &record) {
    RecordView kept = record;
    if (auto *run = std::get_if<TextView>(&kept.data); run != nullptr && run->text == kFootnoteSeparator) {
        run->text = kFootnoteSeparator;
    }
    return kept;
}

bool AppendixFinder::heldCouldBeginTheSeparator() const {
    for (size_t i = 0; i < held_.size(); ++i) {
        if (!fitsSeparator(held_[i], i)) {
            return false;
        }
    }
    return true;
}

} // namespace awconvert
