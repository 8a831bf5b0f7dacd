// The section in force.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

// Makes the next collected section current: 1, or 0 when there is none.
int32_t takeNextSection(ReaderContext *ctx);

} // namespace aw
