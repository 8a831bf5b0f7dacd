// The flow start: at "start_flow" the header pass reads the rest of the
// document once ahead, collecting every section, header/footer block and
// embedded object, and then puts the input back.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

// Header-pass handler of "start_flow".
int32_t readFlowStart(ReaderContext *ctx);

// Room for one more record in sections; 0 when the host refused.
int32_t reserveSection(ReaderContext *ctx);

// Reads the section tag at readPos into sections[sectionCount]; 0 when the
// input ended inside the tag.
int32_t readSectionAttributes(ReaderContext *ctx);

// Adds an "<object" block to the object list; 1 when added.
int32_t registerObject(ReaderContext *ctx, const char *tagText, int32_t index);

} // namespace aw
