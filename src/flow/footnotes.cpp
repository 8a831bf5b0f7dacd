/*
 * Both functions return 0 and leave the context as it is.
 */
#include "flow/footnotes.h"

namespace aw {

int32_t locateFootnotes(ReaderContext *) { return 0; }
int32_t writeFootnoteAppendix(ReaderContext *) { return 0; }

} // namespace aw
