// Pictures: a "picture" tag inside an object field becomes a Picture
// record; one that refers to an embedded object completes its entry.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

int32_t handlePicture(ReaderContext *ctx);

// Index of the first object whose name equals name without regard to case, or -1.
int32_t findEmbeddedObject(const ReaderContext *ctx, const char *name);

} // namespace aw
