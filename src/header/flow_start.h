// The flow start: at "start_flow" the header pass reads the rest of the
// document once ahead, collecting every section, header/footer block and
// embedded object, and then puts the input back.
#pragma once

#include <cstdint>

#include "core/context.h"
#include "header/sections.h"

namespace aw {

// Header-pass handler of "start_flow", called with readPos just past the
// keyword.  Skips to the next tag line after the look-ahead; Failed when
// the stream could not tell or change its position, when the host refused
// memory for one of the lists, or when no tag line follows.
TagResult readFlowStart(ReaderContext *ctx);

// What registerObject did with an "<object" block.
inline constexpr int32_t kObjectListed = 1;
inline constexpr int32_t kObjectNotListed = 0;   // not graphics (type other than 201)
inline constexpr int32_t kObjectListFull = -1;   // the host refused to grow the list or its store of names
inline constexpr int32_t kObjectNoPosition = -2; // the stream could not tell its position

// Adds the "<object" block whose tag text (what follows the name's opening
// quote, up to the tag's ">") is tagText as entry `index` of the object
// list.  Called during the flow start's look-ahead with readPos on the
// first byte of the object's data (the line after the tag); reads on to the
// object's "<end_data>" and leaves readPos on it (at the end of the data
// when the input ends first).
int32_t registerObject(ReaderContext *ctx, const char *tagText, int32_t index);

} // namespace aw
