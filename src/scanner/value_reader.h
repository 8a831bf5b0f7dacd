// The attribute value reader: reads from valuePos up to a terminator,
// undoing the markup's escapes in place and keeping double-quoted stretches
// together.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// Reads one value.  destination: 256 bytes or null; written only when the
// value is not empty and has at most 255 characters.  keepGreater 1 makes
// ">" end the value only when nothing has been collected yet.  Returns 1
// when the value ended at its terminator or ">", 0 when the input ended
// first.  On 1, readPos and valuePos stand on the character that ended it.
int32_t readValue(ReaderContext *ctx, char *destination, char terminator, int32_t keepGreater);

} // namespace aw
