/*
 * The functions with a result return 0, so tabSetsDiffer reports no difference for any two sets,
 * and the emit functions write no records.
 */
#include "format/paragraph.h"

namespace aw {

int32_t startParagraph(ReaderContext *, int32_t) { return 0; }
int32_t readParagraphAttributes(ReaderContext *) { return 0; }
int32_t selectParagraphStyle(ReaderContext *, const char *) { return 0; }
void emitParagraphFormatting(ReaderContext *) {}
void emitParagraphIndents(ReaderContext *) {}
void emitTabStops(ReaderContext *) {}
int32_t tabSetsDiffer(const TabSet &, const TabSet &) { return 0; }

} // namespace aw
