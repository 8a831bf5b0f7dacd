// Opening a document: the requests the host answers before anything is
// read, then the header pass.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

int32_t openDocument(ReaderContext *ctx, int32_t documentSize, InputStream *stream);

} // namespace aw
