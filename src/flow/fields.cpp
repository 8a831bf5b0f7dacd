/*
 * Answers each field call with a constant and leaves the context untouched:
 * checkPageNumberInstruction gives 1, the other six give 0.
 */
#include "flow/fields.h"

namespace aw {

int32_t readFieldAttributes(ReaderContext *) { return 0; }
int32_t checkPageNumberInstruction(ReaderContext *) { return 1; }
int32_t emitFieldValue(ReaderContext *) { return 0; }
int32_t examineFieldInstruction(ReaderContext *) { return 0; }
int32_t beginHyperlink(ReaderContext *) { return 0; }
int32_t skipToFieldEnd(ReaderContext *) { return 0; }
int32_t reserveFootnoteEntry(ReaderContext *) { return 0; }

} // namespace aw
