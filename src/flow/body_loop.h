// The body loop: one tag at a time, from the body's tags to records, until
// the call's output reaches the threshold, the flow ends or the input ends.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

// 1 to go on, 0 on failure.  Leaves outUsed equal to the bytes written.
int32_t runBodyLoop(ReaderContext *ctx);

} // namespace aw
