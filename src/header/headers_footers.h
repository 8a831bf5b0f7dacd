// Header and footer blocks: their table of stream offsets and the binding
// of blocks to the sections' references.
#pragma once

#include <cstdint>

#include "core/context.h"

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

} // namespace aw
