// Header and footer blocks read as secondary streams: the main flow's state
// is set aside while a block is read, and comes back at close.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

int32_t openSecondaryStream(ReaderContext *ctx, int32_t kind, int32_t number);
int32_t closeSecondaryStream(ReaderContext *ctx, int32_t kind);
int32_t saveFlowState(ReaderContext *ctx);
int32_t restoreFlowState(ReaderContext *ctx);

} // namespace aw
