// Text runs: a text tag's quoted string becomes TextRun, Tab and
// ParagraphEnd records, surrounded by the CharAttribute, TextColour and Font
// records its attributes ask for.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

// Translates the text tag whose keyword ends at readPos.  1 when the tag
// was read to its end (or continues in the next call), 0 on failure.
int32_t translateTextRun(ReaderContext *ctx);

// Emits the switch-off records of the attributes and position in force.
void closeAttributes(ReaderContext *ctx);

} // namespace aw
