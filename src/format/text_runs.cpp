/*
 * translateTextRun returns 0, its failure answer, and closeAttributes writes no records.
 */
#include "format/text_runs.h"

namespace aw {

int32_t translateTextRun(ReaderContext *) { return 0; }
void closeAttributes(ReaderContext *) {}

} // namespace aw
