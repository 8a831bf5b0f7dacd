/*
 * handlePicture returns 0, and findEmbeddedObject returns -1, its not-found answer.
 */
#include "flow/pictures.h"

namespace aw {

int32_t handlePicture(ReaderContext *) { return 0; }
int32_t findEmbeddedObject(const ReaderContext *, const char *) { return -1; }

} // namespace aw
