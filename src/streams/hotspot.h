// Hotspot activation: carries out a hyperlink the user activated.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

inline constexpr int32_t kResolvedPathSize = 512;

int32_t activateHotspot(ReaderContext *ctx, int32_t linkNumber);
void resolveLinkFile(ReaderContext *ctx, const char *path, char *result);

} // namespace aw
