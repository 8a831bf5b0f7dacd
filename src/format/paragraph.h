// Paragraph formatting.  A paragraph's tag follows its text, so at the
// paragraph's first text tag we read ahead to the tag, apply its style and
// attributes, and emit the formatting records before the text.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

inline constexpr int32_t kParagraphLookAhead = 0;
inline constexpr int32_t kParagraphDirect = 1;

int32_t startParagraph(ReaderContext *ctx, int32_t mode);
int32_t readParagraphAttributes(ReaderContext *ctx);
int32_t selectParagraphStyle(ReaderContext *ctx, const char *name);
void emitParagraphFormatting(ReaderContext *ctx);
void emitParagraphIndents(ReaderContext *ctx);
void emitTabStops(ReaderContext *ctx);
int32_t tabSetsDiffer(const TabSet &first, const TabSet &second);

} // namespace aw
