// The header pass: the document's top-level tags (colours, Globals,
// styles, the flow start) up to the tag that begins the body, and the first
// section made current.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// Reads from the start of the input, the context initialised.  AW_OK (also
// when the input ends inside the header: nothing of the body is prepared
// then), AW_FAILED when a handler failed or the document has no section,
// AW_POSITION_UNKNOWN when the stream cannot tell its position.
int32_t readHeader(ReaderContext *ctx);

// Header-pass handlers.
TagResult skipHandler(ReaderContext *ctx);
TagResult startLineHandler(ReaderContext *ctx);

} // namespace aw
