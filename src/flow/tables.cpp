/*
 * All three functions return 0 at once and leave the context untouched.
 */
#include "flow/tables.h"

namespace aw {

int32_t handleRowTag(ReaderContext *) { return 0; }
int32_t handleCellEnd(ReaderContext *) { return 0; }
int32_t collectRowCells(ReaderContext *) { return 0; }

} // namespace aw
