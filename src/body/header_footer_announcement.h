// The HeaderFooter announcements: which header/footer pair of the current
// section serves the pages that follow.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// Which pair an announcement is for.
enum class Announcement : int32_t {
    Opening = 0,    // the first fill call: the first-page pair when the section has one
    NewSection = 1, // the odd pair, marked as such when the section has even pages
    EvenPair = 2,
    AllPages = 3, // the odd pair serving every page
};

// The announcement of a section's odd pair: for its odd pages alone when it
// has even pages, for all of them otherwise.
inline Announcement oddPairOf(const SectionRecord &s) {
    return s.evenPages ? Announcement::NewSection : Announcement::AllPages;
}

// Writes the HeaderFooter record of the current section; a value outside
// the enumeration writes nothing.  Opening and NewSection leave the
// follow-up announcement pending.
void announceHeaderFooter(ReaderContext *ctx, Announcement mode);

} // namespace aw
