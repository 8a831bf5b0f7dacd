/*
 * readGlobals returns 0 at once and reads nothing.
 */
#include "format/globals.h"

namespace aw {

int32_t readGlobals(ReaderContext *) { return 0; }

} // namespace aw
