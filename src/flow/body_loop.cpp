/*
 * Returns 1, go on, at once and leaves the context untouched.
 */
#include "flow/body_loop.h"

namespace aw {

int32_t runBodyLoop(ReaderContext *) { return 1; }

} // namespace aw
