// Opening a document: the header pass over its top-level tags up to the
// tag that begins the body.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

int32_t openDocument(ReaderContext *ctx, int32_t documentSize, InputStream *stream);

// Header-pass handlers.
int32_t skipHandler(ReaderContext *ctx);
int32_t startLineHandler(ReaderContext *ctx);

} // namespace aw
