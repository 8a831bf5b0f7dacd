// Document-wide settings from the "Globals" tag: the indent per outline level.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// Header-pass handler of "Globals": 1 to go on, 0 on failure.
int32_t readGlobals(ReaderContext *ctx);

} // namespace aw
