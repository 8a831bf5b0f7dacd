// Sections: the section list that the flow start collects from the
// "<section" tags, the attributes of one section tag, and the section in
// force while the body is read.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// Room for one more record in sections (10 at first, 10 more whenever the
// list is full); false when the host refused, the list keeping what it held.
bool reserveSection(ReaderContext *ctx);

// Reads the attributes of the section tag whose keyword stands at readPos
// into sections[sectionCount], which the caller has made room for and
// zeroed.  Leaves readPos on the tag's ">" (or where the input ended).
// 1, or 0 when the input ended inside the tag.
int32_t readSectionAttributes(ReaderContext *ctx);

// Makes the next collected section current: 1, or 0 when there is none.
int32_t takeNextSection(ReaderContext *ctx);

} // namespace aw
