// Tables: a row tag reads ahead through its cells' end tags to announce the
// row's layout; each cell-end tag closes its cell and opens the next.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// "RS", with readPos just past the keyword: reads the row ahead, emits the
// TableRow record and the first cell's Shading and Border.  Leaves readPos
// on the next tag line.  Failed when the look-ahead failed.
TagResult handleRowTag(ReaderContext *ctx);

// "CE": closes the current cell and opens the next one, or ends the table
// after the cell marked "last" (and then clears flow.inTableRow).  Skips to
// the next tag line as the body's tags do (skipToNextTag) and returns that
// skip's result.
TagResult handleCellEnd(ReaderContext *ctx);

// The look-ahead of a row tag: fills tableRow from the row's cell-end tags
// and puts the window and the stream back, then skips to the next tag line.
TagResult collectRowCells(ReaderContext *ctx);

// Whether cell `cell` of the current row is the table's last cell.
bool cellEndsTable(const ReaderContext *ctx, int32_t cell);

} // namespace aw
