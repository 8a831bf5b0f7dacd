// The body loop: one tag at a time, from the body's tags to records, until
// the call's output reaches the threshold, the flow ends or the input ends.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// Handled to go on.  Leaves outUsed equal to the bytes written.
TagResult runBodyLoop(ReaderContext *ctx);

// On to the next tag line, as every tag of the body ends.  Running into the
// end of the input ends the flow there, whatever the tag was: the fill call
// takes it as the flow's end.  Only a read failure fails.
TagResult skipToNextTag(ReaderContext *ctx);

} // namespace aw
