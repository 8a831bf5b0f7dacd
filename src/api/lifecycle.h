// The context's reading state: set up when a document is opened, released
// with the context.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// Initialises the reading state and allocates the text scratch: 1, or 0
// when the scratch cannot be allocated.
int32_t initialiseContext(ReaderContext *ctx);

// Releases every allocation the context holds, in the fixed order, each
// pointer set to null.  The context's own memory is the caller's.
void releaseContextMemory(ReaderContext *ctx);

} // namespace aw
