// Footnotes: after the main flow, the bodies of the referenced footnotes
// are found in the stream and written one after another.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// Finds each referenced footnote's body; 1, or 0 on failure.
int32_t locateFootnotes(ReaderContext *ctx);

// Writes footnote bodies until all are written or the call's output is full.
// Failed when a body could not be read.
TagResult writeFootnoteAppendix(ReaderContext *ctx);

} // namespace aw
