// The body loop: one tag at a time, from the body's tags to records, until
// the call's output reaches the threshold, the flow ends or the input ends.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// 1 to go on, 0 on failure.  Leaves outUsed equal to the bytes written.
int32_t runBodyLoop(ReaderContext *ctx);

// On to the next tag line, as every tag of the body ends.  Running into the
// end of the input ends the flow there, whatever the tag was: the fill call
// takes it as the flow's end.  Only a read failure fails.  1, or 0 on a
// read failure.
int32_t skipToNextTag(ReaderContext *ctx);

} // namespace aw
