// Header and footer blocks: their table of stream offsets, the binding of
// blocks to the sections' references, and the HeaderFooter announcements.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

// Called by the flow start for each named "start_hdrftr" block, numbered
// in document order, with readPos on the block's first tag: the block's
// table entry becomes that tag's stream offset when a section names the
// block.  0 when the table cannot grow or the stream cannot tell its
// position.
int32_t registerHdrFtrBlock(ReaderContext *ctx, const char *name, int32_t number);

// Releases the index of the sections' references that binding made; the
// next flow start makes it anew from its own section list.
void forgetSectionNameIndex(ReaderContext *ctx);

// Writes the HeaderFooter record of the current section for mode 0 (the
// first fill call: the first-page pair when the section has one), 1 (a new
// section: the odd pair, marked as such when the section has even pages),
// 2 (the even pair) or 3 (the odd pair serving every page); another mode
// writes nothing.  Modes 0 and 1 leave the follow-up announcement pending.
void announceHeaderFooter(ReaderContext *ctx, int32_t mode);

} // namespace aw
