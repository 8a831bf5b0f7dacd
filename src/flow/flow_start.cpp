/*
 * All four functions return 0 at once, adding no section or object to the context.
 */
#include "flow/flow_start.h"

namespace aw {

int32_t readFlowStart(ReaderContext *) { return 0; }
int32_t reserveSection(ReaderContext *) { return 0; }
int32_t readSectionAttributes(ReaderContext *) { return 0; }
int32_t registerObject(ReaderContext *, const char *, int32_t) { return 0; }

} // namespace aw
