#include "scanner/tags.h"

namespace aw {
const std::string_view kTagKeywords[kTagCount] = {};
int32_t matchTag(ReaderContext *ctx, int32_t *outPos) { *outPos = ctx->dataEnd; return kTagNone; }
int32_t compactWindow(ReaderContext *) { return 0; }
int32_t matchKeyword(std::string_view) { return kTagNone; }
} // namespace aw
