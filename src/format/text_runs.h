// Text runs: a text tag's quoted string becomes TextRun, Tab and
// ParagraphEnd records, surrounded by the CharAttribute, TextColour and Font
// records its attributes ask for.
//
// A string whose markup does not fit the input window (a long paragraph in
// one text tag, wrapped over many lines) is delivered whole all the same:
// its attributes are read ahead and applied first, then the string is
// translated from the stream window by window, and when the call's output
// is full the rest waits in ctx->textContinuation for the next call.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

// At most this many bytes of attribute records for one text tag; an
// attribute whose records would go beyond it is not applied.
inline constexpr int32_t kAttributeRecordBudget = 4096;

// Translates the text tag whose keyword ends at readPos.  1 when the tag
// was read to its end (or continues in the next call: textContinuation is
// then active), 0 on failure.
int32_t translateTextRun(ReaderContext *ctx);

// Takes up a string that an earlier call left in textContinuation.  1 when
// it goes on or ended well, 0 on failure; the tag is done when
// textContinuation.active is 0 afterwards.
int32_t continueTextRun(ReaderContext *ctx);

// Emits the switch-off records of the attributes and position in force.
void closeAttributes(ReaderContext *ctx);

} // namespace aw
