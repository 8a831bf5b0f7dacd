// The attribute value reader: reads from valuePos up to a terminator,
// undoing the markup's escapes in place and keeping double-quoted stretches
// together.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

enum class ReadResult : uint8_t {
    Ok,         // the value ended at its terminator or ">"
    EndOfInput, // the input ended (or the stream failed) first
};

// Reads one value.  destination: 256 bytes or null; written only when the
// value is not empty and has at most 255 characters.  keepGreater makes
// ">" end the value only when nothing has been collected yet.  On Ok,
// readPos and valuePos stand on the character that ended the value.
ReadResult readValue(ReaderContext *ctx, char *destination, char terminator, bool keepGreater);

} // namespace aw
