// Document-wide settings from the "Globals" tag: the indent per outline level.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// Header-pass handler of "Globals".
TagResult readGlobals(ReaderContext *ctx);

} // namespace aw
