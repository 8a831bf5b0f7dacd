#include "streams/hotspot.h"

namespace aw {

int32_t activateHotspot(ReaderContext *, int32_t) { return AW_OK; }
void resolveLinkFile(ReaderContext *, const char *, char *result) { result[0] = 0; }

} // namespace aw
