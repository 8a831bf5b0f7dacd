// The HeaderFooter announcements: which header/footer pair of the current
// section serves the pages that follow.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// Writes the HeaderFooter record of the current section for mode 0 (the
// first fill call: the first-page pair when the section has one), 1 (a new
// section: the odd pair, marked as such when the section has even pages),
// 2 (the even pair) or 3 (the odd pair serving every page); another mode
// writes nothing.  Modes 0 and 1 leave the follow-up announcement pending.
void announceHeaderFooter(ReaderContext *ctx, int32_t mode);

} // namespace aw
