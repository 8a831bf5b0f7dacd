// Header and footer blocks: their table of stream offsets, the binding of
// blocks to the sections' references, and the HeaderFooter announcements.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

// Called by the flow start for each "start_hdrftr" block, numbered in
// document order, with readPos on the block's first tag.  0 when the table
// cannot grow.
int32_t registerHdrFtrBlock(ReaderContext *ctx, const char *name, int32_t number);

// Modes 0 (first call), 1 (new section), 2 (even pair), 3 (odd pair for all pages).
void announceHeaderFooter(ReaderContext *ctx, int32_t mode);

} // namespace aw
