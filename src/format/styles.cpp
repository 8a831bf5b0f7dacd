/*
 * Answers each style call with a constant and changes nothing it is given: registerShading returns
 * -1 and the other functions with a result return 0. setBorderSide leaves the side as it was, and
 * completeQuotedName does not write to its buffers.
 */
#include "format/styles.h"

namespace aw {

int32_t startStyles(ReaderContext *) { return 0; }
int32_t readStyleDefinition(ReaderContext *) { return 0; }
int32_t reserveStyleRecord(ReaderContext *) { return 0; }
int32_t copyNamedStyle(ReaderContext *, const char *, int32_t) { return 0; }
int32_t registerShading(ReaderContext *, int32_t, const char *, const char *) { return -1; }
int32_t setBorderSide(ReaderContext *, BorderSide *, int32_t, const char *, char) { return 0; }
int32_t lineSpacingClass(int32_t) { return 0; }
void classifyLineSpacing(ReaderContext *, int32_t, int32_t) {}
void markTabLeader(ReaderContext *, const char *, int32_t) {}
int32_t completeQuotedName(ReaderContext *, const char *, char *, char *) { return 0; }

} // namespace aw
