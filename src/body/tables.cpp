// Tables.  A row starts with a row tag ("RS"), and each of its cells is
// closed by a cell-end tag ("CE") that follows the cell's text.  The host
// must learn the row's layout before the first cell's text, but the widths,
// borders and shading stand in the cell-end tags, after the text.  So the
// row tag reads ahead through the row's cell-end tags, keeps their
// attributes in the row state, puts the input back and emits one TableRow
// record; each cell-end tag then closes its cell and opens the next one, or
// ends the table.
#include "body/tables.h"

#include <cstring>
#include <string_view>

#include "body/body_loop.h"
#include "core/host_calls.h"
#include "core/output.h"
#include "header/styles.h"
#include "scanner/attributes.h"
#include "scanner/byte_scan.h"
#include "scanner/window.h"

namespace aw {

namespace {

constexpr uint8_t kParagraphScope = 0;
constexpr uint8_t kCellScope = 1;

// ---- Reading one cell-end tag ----------------------------------------------

BorderSide *borderSideOf(BorderDescription &border, int32_t code) {
    switch (code) {
    case kCellLb: return &border.left;
    case kCellTb: return &border.top;
    case kCellRb: return &border.right;
    default: return &border.bottom;
    }
}

// Reads the attributes of a cell-end tag, readPos just past its keyword,
// into cell `index` of the row state.  The row holds 64 cells: a cell beyond
// them keeps nothing (no width, border or shading, and no host request is
// made for it) but its "last" mark and the row-wide margins.  Stops at the
// tag's ">" (or its line end).  1, or 0 when the input ended inside the tag:
// the attribute that was cut off is then not applied.
int32_t readCellTag(ReaderContext *ctx, int32_t index, bool *last) {
    TableRowState &row = ctx->reading.tableRow;
    const bool kept = index >= 0 && index < kMaxRowCells;
    BorderDescription border{};
    int32_t borderFlag = 0;
    int32_t shading = -1;
    *last = false;

    AttributeReader reader(ctx, ctx->readPos, kCellKeywords, {.lineEndsTag = true, .deliverCutValue = false});
    while (const Attribute *a = reader.next()) {
        const AttributeParts &parts = a->parts;
        const int32_t code = a->code;
        switch (code) {
        case kCellLb:
        case kCellTb:
        case kCellRb:
        case kCellBb:
            // Only the last border attribute of the tag decides whether the
            // description is registered.
            if (kept) {
                borderFlag = setBorderSide(ctx, borderSideOf(border, code), parts.number, parts.text2, parts.text1[0]);
            }
            break;
        case kCellShading:
            if (kept) {
                shading = registerShading(ctx, parts.number, parts.text1, parts.text2);
            }
            break;
        case kCellWidth:
            if (kept) {
                row.cellWidths[index] = twips(parts.number);
            }
            break;
        case kCellLast:
            *last = true;
            if (kept) {
                row.cellIsLast[index] = true;
            }
            break;
        case kCellLm: row.rowLeftMargin = twips(parts.number); break;
        case kCellRm: row.rowRightMargin = twips(parts.number); break;
        case kCellTopCellMargin: row.rowTopMargin = twips(parts.number); break;
        case kCellBottomCellMargin: row.rowBottomMargin = twips(parts.number); break;
        default: break; // ignored, or not a cell attribute
        }
    }
    // The attribute that the input cut short is not applied.
    const int32_t ok = reader.end() == AttributeEnd::TagEnd ? 1 : 0;
    if (ok == 1) {
        ctx->readPos = reader.position();
    }

    if (kept) {
        row.cellBorder[index] = borderFlag != 0 ? hostRequest(ctx, AW_REQUEST_BORDER, &border) : -1;
        row.cellShading[index] = shading;
    }
    return ok;
}

// ---- The look-ahead through a row ------------------------------------------

enum RowEnd : int32_t {
    kRowAtNextRow,    // the next row tag
    kRowAtLastCell,   // the cell marked "last": the table ends with it
    kRowAtEndOfInput, // the input ended between tags
    kRowCutInTag,     // the input ended inside a cell-end tag
    kRowReadFailure,  // the stream failed
};

struct RowScan {
    int32_t cells;
    RowEnd end;
};

RowEnd endOfReading(const ReaderContext *ctx) {
    return ctx->reading.parseState == kReadFailed ? kRowReadFailure : kRowAtEndOfInput;
}

// The keyword of a tag at p ("<" + two letters) followed by what ends a
// keyword for the tag matcher: a blank, ">" or a line feed.
bool isTagKeyword(const ReaderContext *ctx, int32_t p, std::string_view keyword) {
    char after = ctx->inputWindow[p + 3];
    return std::string_view(ctx->inputWindow + p + 1, 2) == keyword && (after == ' ' || after == '>' || after == '\n');
}

// Makes sure that `count` bytes from p are in the window, keeping the bytes
// from p when a chunk boundary cuts them.  false when the input ends first.
bool haveBytes(ReaderContext *ctx, int32_t &p, int32_t count) {
    while (p + count >= ctx->dataEnd) {
        if (readNextChunkKeeping(ctx, ctx->dataEnd - p) <= 0) {
            return false;
        }
        p = 0;
    }
    return true;
}

bool isTextTag(const ReaderContext *ctx, int32_t p) {
    auto ends = [](char c) { return c == ' ' || c == '>' || c == '\n'; };
    const char *w = ctx->inputWindow + p;
    return (w[1] == 'T' && ends(w[2])) || (std::string_view(w + 1, 4) == "text" && ends(w[5]));
}

// Where the scan stands in the markup.
enum class RowScanAt {
    RestOfLine, // up to the line feed: nothing there is a tag
    LineStart,
    TextTag,  // after a text tag's keyword, before its string
    InString, // inside the string: its lines are text
    Escaped,  // the byte after a backslash in the string
};

// Scans from readPos (just past the row tag's keyword) to the next row tag,
// to the cell marked "last" or to the end of the input, and reads every
// cell-end tag on the way.  The scan reads the stream on from the end of the
// window's data, so it sees the document as one run of text: rows of any
// length are collected, and a tag split between two chunks is found whole.
//
// Tags count as the body loop sees them: a "<" that is the first byte of a
// line, or on the line after a text tag the first byte after blanks (the
// translation leaves the body at that line's start, where the tag matcher
// passes blanks; every other tag ends with the line skip, which passes a
// line that does not begin with "<").  "<RS" or "<CE" inside a text string,
// on its first line or a later one, is text.
RowScan scanRowCells(ReaderContext *ctx) {
    RowScan scan{0, kRowAtEndOfInput};
    int32_t p = ctx->readPos;
    RowScanAt at = RowScanAt::RestOfLine; // the row tag's own line is under way
    bool afterText = false;               // the line under way holds a text tag
    bool blanksPassed = false;            // this line's blanks are passed

    for (;;) {
        if (ctx->reading.parseState != kRunning) {
            scan.end = endOfReading(ctx);
            return scan;
        }
        if (p >= ctx->dataEnd) {
            readNextChunkKeeping(ctx, 0);
            p = 0;
            continue;
        }
        const char c = ctx->inputWindow[p];
        switch (at) {
        case RowScanAt::RestOfLine: {
            const void *lf = std::memchr(ctx->inputWindow + p, '\n', static_cast<size_t>(ctx->dataEnd - p));
            if (lf == nullptr) {
                p = ctx->dataEnd;
            } else {
                p = static_cast<int32_t>(static_cast<const char *>(lf) - ctx->inputWindow) + 1;
                at = RowScanAt::LineStart;
                blanksPassed = afterText;
                afterText = false;
            }
            continue;
        }
        case RowScanAt::TextTag:
            if (c == '"') {
                at = RowScanAt::InString;
            } else if (c == '>' || c == '\n') {
                at = RowScanAt::RestOfLine; // a text tag without a string
                continue;
            }
            p += 1;
            continue;
        case RowScanAt::InString:
            p = findFirstOfThree(ctx->inputWindow, p, ctx->dataEnd, '"', '\\', '"');
            if (p < ctx->dataEnd) {
                at = ctx->inputWindow[p] == '"' ? RowScanAt::RestOfLine : RowScanAt::Escaped;
                p += 1;
            }
            continue;
        case RowScanAt::Escaped:
            at = RowScanAt::InString;
            p += 1;
            continue;
        case RowScanAt::LineStart: break;
        }

        if (c == ' ' && blanksPassed) {
            p += 1;
            continue;
        }
        if (c == '\n') {
            p += 1; // an empty line
            blanksPassed = false;
            continue;
        }
        at = RowScanAt::RestOfLine;
        if (c != '<') {
            continue;
        }

        // A tag line: make sure its keyword and the character after it are
        // in the window, keeping the "<" when a chunk boundary cuts them.
        if (!haveBytes(ctx, p, 3)) {
            scan.end = endOfReading(ctx);
            return scan;
        }
        if (isTagKeyword(ctx, p, "RS")) {
            scan.end = kRowAtNextRow;
            return scan;
        }
        if (!isTagKeyword(ctx, p, "CE")) {
            if (haveBytes(ctx, p, 5) && isTextTag(ctx, p)) {
                at = RowScanAt::TextTag;
                afterText = true;
                p += 2;
            }
            continue;
        }

        ctx->readPos = p + 3;
        bool last = false;
        int32_t ok = readCellTag(ctx, scan.cells, &last);
        scan.cells += 1;
        if (ok == 0) {
            scan.end = ctx->reading.parseState == kReadFailed ? kRowReadFailure : kRowCutInTag;
            return scan;
        }
        if (last) {
            scan.end = kRowAtLastCell;
            return scan;
        }
        p = ctx->readPos; // on the tag's ">" (or its line end)
    }
}

// Shading and border of a cell of the current row: only the cells that the
// look-ahead collected, and of those the 64 kept, have any.
int32_t keptCells(const TableRowState &row) {
    return row.rowCellCount < 0 ? 0 : (row.rowCellCount > kMaxRowCells ? kMaxRowCells : row.rowCellCount);
}

int32_t cellShading(const ReaderContext *ctx, int32_t cell) {
    return cell >= 0 && cell < keptCells(ctx->reading.tableRow) ? ctx->reading.tableRow.cellShading[cell] : -1;
}

int32_t cellBorder(const ReaderContext *ctx, int32_t cell) {
    return cell >= 0 && cell < keptCells(ctx->reading.tableRow) ? ctx->reading.tableRow.cellBorder[cell] : -1;
}

// The Shading and Border records that open a cell.
void openCell(ReaderContext *ctx, int32_t cell) {
    int32_t shading = cellShading(ctx, cell);
    if (shading != -1) {
        writeShading(ctx, kCellScope, shading);
    }
    int32_t border = cellBorder(ctx, cell);
    if (border != -1) {
        writeBorder(ctx, kCellScope, border);
    }
}

} // namespace

bool cellEndsTable(const ReaderContext *ctx, int32_t cell) {
    const TableRowState &row = ctx->reading.tableRow;
    if (cell < 0 || cell >= row.rowCellCount) {
        return false;
    }
    if (cell < kMaxRowCells) {
        return row.cellIsLast[cell];
    }
    return row.endsTable && cell == row.rowCellCount - 1;
}

TagResult collectRowCells(ReaderContext *ctx) {
    const int32_t stateBefore = ctx->reading.parseState;
    if (!beginLookAhead(ctx)) {
        return TagResult::Failed; // the window is as it was: nothing has been read
    }
    if (!lookAheadFrom(ctx, ctx->readPos)) {
        endLookAhead(ctx);
        return TagResult::Failed;
    }

    RowScan scan = scanRowCells(ctx);
    // A failing stream leaves the row without cells; every other end keeps
    // what was collected, also when the input ended before the row did.
    if (scan.end != kRowReadFailure) {
        ctx->reading.tableRow.rowCellCount = scan.cells;
        ctx->reading.tableRow.endsTable = scan.end == kRowAtLastCell;
    }

    bool back = endLookAhead(ctx);
    // The end of the input met ahead is not the body's end: the body goes on
    // from the restored window.
    if (ctx->reading.parseState == kEndOfInput) {
        ctx->reading.parseState = stateBefore;
    }
    if (!back || scan.end == kRowReadFailure || scan.end == kRowCutInTag) {
        return TagResult::Failed;
    }
    return skipToNextTag(ctx);
}

TagResult handleRowTag(ReaderContext *ctx) {
    std::memset(&ctx->reading.tableRow, 0, sizeof ctx->reading.tableRow);
    ctx->reading.currentCell = 0;

    TagResult result = collectRowCells(ctx);

    writeTableRow(ctx, ctx->reading.tableRow);
    if (ctx->reading.tableRow.rowCellCount > 0) {
        openCell(ctx, 0);
    }
    return result;
}

TagResult handleCellEnd(ReaderContext *ctx) {
    const int32_t cell = ctx->reading.currentCell;

    if (cellShading(ctx, cell) != -1) {
        writeShading(ctx, kCellScope, 0);
    }
    if (cellBorder(ctx, cell) != -1) {
        writeBorder(ctx, kCellScope, -1);
    }

    if (cellEndsTable(ctx, cell)) {
        // The paragraph formatting of the last cell's text ends with the
        // table.
        const StyleRecord *style = ctx->currentStyle;
        if (style != nullptr) {
            if (style->shadingHandle != ctx->previousStyle.shadingHandle) {
                writeShading(ctx, kParagraphScope, style->shadingHandle == -1 ? 0 : style->shadingHandle);
            }
            if (style->borderHandle != -1) {
                writeBorder(ctx, kParagraphScope, -1);
            }
        }
        writeTableEnd(ctx);
        ctx->reading.flow.inTableRow = false;
    } else {
        writeCellEnd(ctx);
        if (ctx->reading.currentCell < INT32_MAX) {
            ctx->reading.currentCell += 1;
        }
        openCell(ctx, ctx->reading.currentCell);
    }
    return skipToNextTag(ctx);
}

} // namespace aw
