// Fields: page numbers, dates, hyperlinks and footnote references.  The
// module does not evaluate fields; it recognises these kinds and lets every
// other field come out as its shown value.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

int32_t readFieldAttributes(ReaderContext *ctx);
int32_t checkPageNumberInstruction(ReaderContext *ctx);
int32_t emitFieldValue(ReaderContext *ctx);
int32_t examineFieldInstruction(ReaderContext *ctx);
int32_t beginHyperlink(ReaderContext *ctx);
int32_t skipToFieldEnd(ReaderContext *ctx);
int32_t reserveFootnoteEntry(ReaderContext *ctx);

} // namespace aw
