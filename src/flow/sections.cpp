/*
 * Steps through the collected sections in order, copying each into currentSection, so later
 * changes to the list do not reach the copy.
 */
#include "flow/sections.h"

namespace aw {

int32_t takeNextSection(ReaderContext *ctx) {
    if (ctx->sections == nullptr || ctx->nextSection < 0 || ctx->nextSection >= ctx->sectionCount) {
        return 0;
    }
    ctx->currentSection = ctx->sections[ctx->nextSection];
    ctx->nextSection += 1;
    return 1;
}

} // namespace aw
