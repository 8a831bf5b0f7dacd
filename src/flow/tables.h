// Tables: a row tag reads ahead through its cells' end tags to announce the
// row's layout; each cell-end tag closes its cell and opens the next.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

int32_t handleRowTag(ReaderContext *ctx);
int32_t handleCellEnd(ReaderContext *ctx);
int32_t collectRowCells(ReaderContext *ctx);

} // namespace aw
