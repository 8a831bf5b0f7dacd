// Filling the host's buffer: opening records, the body, the footnote
// appendix, progress and the end of the document.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

int32_t fillBuffer(ReaderContext *ctx, uint8_t *buffer, int32_t *size, int32_t *percent);

} // namespace aw
