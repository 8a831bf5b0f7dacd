// Text runs: a text tag's quoted string becomes TextRun, Tab and
// ParagraphEnd records, surrounded by the CharAttribute, TextColour and Font
// records its attributes ask for.
//
// The attributes stand after the string but their records come first, so
// the string's end is found and the attributes are applied before the text
// is translated; a tag that goes on beyond the input window is read to its
// end and the stream is then brought back to the string's start.  A tag
// whose records fit into what one call may write comes whole in its call,
// so calls end between tags as the body loop's threshold puts them; only a
// longer one stops after the record that carries the call to kTextCutAt,
// and the rest waits in ctx->reading.textContinuation for the next call.  Where a
// call ends depends on the document alone, not on how the stream delivers
// it.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// At most this many bytes of attribute records for one text tag; an
// attribute whose records would go beyond it is not applied.
inline constexpr int32_t kAttributeRecordBudget = 4096;

// A text tag is cut only after the record that carries the call's output to
// this many bytes.  The room above it takes that record (a piece of text of
// at most a window) and the records that close the tag.
inline constexpr int32_t kTextCutAt = kOutputCapacity - (9 + kMaxTextSegment) - 1024;

// Translates the text tag whose keyword ends at readPos.  Handled when the
// tag was read to its end (or continues in the next call: textContinuation
// is then active).
TagResult translateTextRun(ReaderContext *ctx);

// Takes up a string that an earlier call left in textContinuation.  Handled
// when it goes on or ended well; the tag is done when textContinuation is
// no longer active afterwards.
TagResult continueTextRun(ReaderContext *ctx);

// Emits the switch-off records of the attributes and position in force.
void closeAttributes(ReaderContext *ctx);

} // namespace aw
