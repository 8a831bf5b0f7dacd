#include "scanner/window.h"

namespace aw {
void resetWindow(ReaderContext *ctx) { ctx->readPos = ctx->dataEnd = ctx->valuePos = 0; ctx->windowLimit = kBulkReadLimit; }
int32_t refillWindow(ReaderContext *) { return kNoPosition; }
int32_t skipLine(ReaderContext *, int32_t) { return kNoPosition; }
int32_t skipToTagLine(ReaderContext *) { return 0; }
int32_t readBlock(ReaderContext *) { return 0; }
int32_t readBlockAndPosition(ReaderContext *) { return 0; }
int32_t readNextBlockKeeping(ReaderContext *, int32_t) { return 0; }
void saveWindow(ReaderContext *) {}
void restoreWindow(ReaderContext *) {}
bool beginLookAhead(ReaderContext *) { return false; }
bool lookAheadFrom(ReaderContext *, int32_t) { return false; }
bool endLookAhead(ReaderContext *) { return false; }
int32_t findInWindow(const ReaderContext *, int32_t, std::string_view) { return kNoPosition; }
} // namespace aw
