// The colour table: the document's own "color" definitions, or, when it has
// none, 47 built-in named colours.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

extern const ColourEntry kNamedColours[47];

// Red in bits 0-7, green in 8-15, blue in 16-23.
inline uint32_t packColour(const ColourEntry &c) {
    return (static_cast<uint32_t>(c.red) & 0xFFu) | ((static_cast<uint32_t>(c.green) & 0xFFu) << 8) |
           ((static_cast<uint32_t>(c.blue) & 0xFFu) << 16);
}

// Header-pass handler of "color"; always Handled.
TagResult readColourDefinition(ReaderContext *ctx);

// Whether colours has a free entry at colourCount (false: the host refused).
bool reserveColourEntry(ReaderContext *ctx);

// The first entry of that name (exact), or null; an empty name is never
// found.  The document's own list when it has one, else the built-in list.
// A name longer than an entry's 19 characters is kept cut and compared as cut.
const ColourEntry *findColour(const ReaderContext *ctx, const char *name);

// Emits the colour as a TextColour record and makes it the colour in
// force, when the name is found; nothing otherwise.
void emitTextColour(ReaderContext *ctx, const char *name);

} // namespace aw
