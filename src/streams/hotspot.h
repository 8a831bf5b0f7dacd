// Hotspot activation: carries out a hyperlink the user activated.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

int32_t activateHotspot(ReaderContext *ctx, int32_t linkNumber);
// Whether the window is to open the link's file: it exists and is not a
// folder.  A missing file is reported to the user instead.
bool linkFileToOpen(ReaderContext *ctx, const char *path);

} // namespace aw
