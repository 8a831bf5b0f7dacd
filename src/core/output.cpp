/*
 * Writes the records of one call into the host's buffer through a cursor kept in the reader
 * context. beginOutput sets the cursor and its limit and must run before any writer. A writer
 * first reserves the record's full length, then appends opcode, length and payload, so a record is
 * either whole or absent. Records of known size go through fixedRecord or an encoder, while those
 * with a variable part mostly fill in their length at the end. The append functions check nothing
 * themselves and rely on that reservation.
 */
#include "core/output.h"

namespace aw {

// Checks no room, so the caller must have 10 bytes free at p: opcode 1, length 4, scope 1, handle
// 4. writeBorder reserves them first.
uint8_t *encodeBorder(uint8_t *p, uint8_t scope, int32_t handle) {
    p = putRecordHead(p, AW_RECORD_BORDER, AW_LENGTH_BORDER);
    p = putU8(p, scope);
    return putI32(p, handle);
}

// Clears the overflow mark and the opt-in count, so neither carries over from an earlier call.
// outUsed is not touched here; it follows the cursor only when updateOutUsed runs.
void beginOutput(ReaderContext *ctx, uint8_t *buffer) {
    ctx->outPos = buffer;
    ctx->outStart = buffer;
    ctx->outLimit = buffer + kOutputCapacity;
    ctx->outOverflow = false;
    ctx->optInWritten = 0;
}

int32_t outputRoom(const ReaderContext *ctx) {
    // With no buffer set the room is 0, so a reservation of one byte or more fails instead of
    // writing through a null pointer.
    if (ctx->outPos == nullptr || ctx->outLimit == nullptr) {
        return 0;
    }
    return static_cast<int32_t>(ctx->outLimit - ctx->outPos);
}

// Only checks; the cursor moves when bytes are appended. The overflow mark stays set until
// beginOutput, yet a later, smaller record that fits is still written.
bool reserveOutput(ReaderContext *ctx, int32_t n) {
    if (n < 0 || n > outputRoom(ctx)) {
        ctx->outOverflow = true;
        return false;
    }
    return true;
}

void appendByte(ReaderContext *ctx, uint8_t value) { ctx->outPos = putU8(ctx->outPos, value); }

void appendInt(ReaderContext *ctx, int32_t value) { ctx->outPos = putI32(ctx->outPos, value); }

void appendBytes(ReaderContext *ctx, const void *bytes, int32_t n) {
    // The guard also keeps a negative n from turning into a huge size_t in memcpy.
    if (n > 0) {
        std::memcpy(ctx->outPos, bytes, static_cast<size_t>(n));
        ctx->outPos += n;
    }
}

void writeFiller(ReaderContext *ctx, int32_t n) {
    if (!reserveOutput(ctx, n)) {
        return;
    }
    // Each filler byte is an opcode standing alone, with no length field after it, so n may be any
    // count that fits.
    std::memset(ctx->outPos, AW_RECORD_FILLER, static_cast<size_t>(n));
    ctx->outPos += n;
}

// The four skipped bytes hold no valid length until finishVariableRecord runs with the returned
// pointer, so the two calls must be paired.
uint8_t *beginVariableRecord(ReaderContext *ctx, uint8_t opcode) {
    appendByte(ctx, opcode);
    uint8_t *lengthField = ctx->outPos;
    ctx->outPos += 4;
    return lengthField;
}

void finishVariableRecord(ReaderContext *ctx, uint8_t *lengthField) {
    // The one added is the opcode byte, which lies just before the length field. A tab record with
    // no stops has 4 length bytes and 4 count bytes after the opcode, so it stores 8 + 1 = 9.
    putU32(lengthField, static_cast<uint32_t>(ctx->outPos - lengthField + 1));
}

namespace {

// A record of fixed length: reserve it, write its head, hand back true when
// the payload may follow.
bool fixedRecord(ReaderContext *ctx, uint8_t opcode, int32_t length) {
    // The length covers the 5 head bytes as well as the payload, and nothing recomputes it later.
    // A caller must append exactly length - 5 bytes, or the next record will not start where the
    // stored length says.
    if (!reserveOutput(ctx, length)) {
        return false;
    }
    ctx->outPos = putRecordHead(ctx->outPos, opcode, static_cast<uint32_t>(length));
    return true;
}

} // namespace

void writeTextRun(ReaderContext *ctx, const void *text, int32_t n) {
    // A negative n needs its own test: -3 would give a record length of 6, which could pass the
    // reservation and then reach memcpy as a huge size. Such a call writes nothing and does not
    // mark an overflow.
    if (n < 0 || !reserveOutput(ctx, textRunLength(n))) {
        return;
    }
    ctx->outPos = encodeTextRun(ctx->outPos, text, n);
}

void writeParagraphIndents(ReaderContext *ctx, int32_t left, int32_t right, int32_t first, uint8_t alignment) {
    // The payload is three ints and a byte, 13 bytes, which makes 18 with the head.
    if (fixedRecord(ctx, AW_RECORD_PARAGRAPH_INDENTS, AW_LENGTH_PARAGRAPH_INDENTS)) {
        appendInt(ctx, left);
        appendInt(ctx, right);
        appendInt(ctx, first);
        appendByte(ctx, alignment);
    }
}

void writeTabStops(ReaderContext *ctx, const TabSet &tabs) {
    // The clamp keeps the loop inside the kinds and positions arrays. The stored count is the
    // clamped one, so it agrees with the entries that follow; three stops give 9 + 5 * 3 = 24
    // bytes.
    int32_t n = tabs.count < 0 ? 0 : (tabs.count > kMaxTabStops ? kMaxTabStops : tabs.count);
    if (!reserveOutput(ctx, tabStopsLength(n))) {
        return;
    }
    uint8_t *length = beginVariableRecord(ctx, AW_RECORD_TAB_STOPS);
    appendInt(ctx, n);
    for (int32_t i = 0; i < n; ++i) {
        appendByte(ctx, tabs.kinds[i]);
        appendInt(ctx, tabs.positions[i]);
    }
    finishVariableRecord(ctx, length);
}

void writeTab(ReaderContext *ctx, uint8_t leader) {
    if (reserveOutput(ctx, AW_LENGTH_TAB)) {
        ctx->outPos = encodeTab(ctx->outPos, leader);
    }
}

void writeCharAttribute(ReaderContext *ctx, int32_t code) {
    if (fixedRecord(ctx, AW_RECORD_CHAR_ATTRIBUTE, AW_LENGTH_CHAR_ATTRIBUTE)) {
        appendInt(ctx, code);
    }
}

void writeParagraphSpacing(ReaderContext *ctx, int32_t before, int32_t after) {
    if (fixedRecord(ctx, AW_RECORD_PARAGRAPH_SPACING, AW_LENGTH_PARAGRAPH_SPACING)) {
        appendInt(ctx, before);
        appendInt(ctx, after);
    }
}

void writeTableRow(ReaderContext *ctx, const TableRowState &row) {
    // Clamped like the tab stops, so that cellWidths is not read past kMaxRowCells. Two cells give
    // 30 + 4 * 2 = 38 bytes: head 5, count 4, widths 8, margins 16, a zero int 4 and the flag 1.
    int32_t n = row.rowCellCount < 0 ? 0 : (row.rowCellCount > kMaxRowCells ? kMaxRowCells : row.rowCellCount);
    if (!reserveOutput(ctx, tableRowLength(n))) {
        return;
    }
    uint8_t *length = beginVariableRecord(ctx, AW_RECORD_TABLE_ROW);
    appendInt(ctx, n);
    for (int32_t i = 0; i < n; ++i) {
        appendInt(ctx, row.cellWidths[i]);
    }
    appendInt(ctx, row.rowLeftMargin);
    appendInt(ctx, row.rowTopMargin);
    appendInt(ctx, row.rowRightMargin);
    appendInt(ctx, row.rowBottomMargin);
    appendInt(ctx, 0);
    appendByte(ctx, row.rowFlag);
    finishVariableRecord(ctx, length);
}

// Shares the table row opcode and is told apart by a cell count of 0, with no margins or flag
// after it. The stored length comes to 9.
void writeTableEnd(ReaderContext *ctx) {
    if (!reserveOutput(ctx, AW_LENGTH_TABLE_END)) {
        return;
    }
    uint8_t *length = beginVariableRecord(ctx, AW_RECORD_TABLE_ROW);
    appendInt(ctx, 0);
    finishVariableRecord(ctx, length);
}

void writeColumns(ReaderContext *ctx, int32_t count, uint8_t flag, int32_t spacing) {
    if (fixedRecord(ctx, AW_RECORD_COLUMNS, AW_LENGTH_COLUMNS)) {
        appendInt(ctx, count);
        appendByte(ctx, flag);
        appendInt(ctx, spacing);
    }
}

// Uses the same opcode as writeColumns but a shorter payload, 4 bytes against 9, so the length
// tells the two forms apart.
void writeColumnChange(ReaderContext *ctx, int32_t value) {
    if (fixedRecord(ctx, AW_RECORD_COLUMNS, AW_LENGTH_COLUMN_CHANGE)) {
        appendInt(ctx, value);
    }
}

// The head is the whole record, so the result of fixedRecord is not needed.
void writeCellEnd(ReaderContext *ctx) { fixedRecord(ctx, AW_RECORD_CELL_END, AW_LENGTH_CELL_END); }

void writeField(ReaderContext *ctx, uint8_t kind, uint8_t format) {
    if (fixedRecord(ctx, AW_RECORD_FIELD, AW_LENGTH_FIELD)) {
        appendByte(ctx, kind);
        appendByte(ctx, format);
    }
}

void writePageBreak(ReaderContext *ctx) { fixedRecord(ctx, AW_RECORD_PAGE_BREAK, AW_LENGTH_PAGE_BREAK); }

void writeParagraphEnd(ReaderContext *ctx) { fixedRecord(ctx, AW_RECORD_PARAGRAPH_END, AW_LENGTH_PARAGRAPH_END); }

void writeFont(ReaderContext *ctx, int32_t handle, int32_t size) {
    if (fixedRecord(ctx, AW_RECORD_FONT, AW_LENGTH_FONT)) {
        appendInt(ctx, handle);
        appendInt(ctx, size);
    }
}

void writeHeaderFooter(ReaderContext *ctx, uint8_t mode, const SectionRecord &section, int32_t header, int32_t footer) {
    // One mode byte and eight ints make 33 payload bytes, 38 with the head.
    if (fixedRecord(ctx, AW_RECORD_HEADER_FOOTER, AW_LENGTH_HEADER_FOOTER)) {
        appendByte(ctx, mode);
        appendInt(ctx, section.pageWidth);
        appendInt(ctx, section.pageHeight);
        appendInt(ctx, section.leftMargin);
        appendInt(ctx, section.topMargin);
        appendInt(ctx, section.rightMargin);
        appendInt(ctx, section.bottomMargin);
        appendInt(ctx, header);
        appendInt(ctx, footer);
    }
}

void writeHyperlinkStart(ReaderContext *ctx, int32_t number, uint32_t colour, int32_t style) {
    if (fixedRecord(ctx, AW_RECORD_HYPERLINK, AW_LENGTH_HYPERLINK_START)) {
        // This byte is 1 for a start and 0 for an end; both forms share one opcode, and the end
        // carries nothing more.
        appendByte(ctx, 1);
        appendInt(ctx, number);
        appendInt(ctx, static_cast<int32_t>(colour));
        appendInt(ctx, style);
        appendInt(ctx, 0);
    }
}

void writeHyperlinkEnd(ReaderContext *ctx) {
    if (fixedRecord(ctx, AW_RECORD_HYPERLINK, AW_LENGTH_HYPERLINK_END)) {
        appendByte(ctx, 0);
    }
}

void writeLineSpacing(ReaderContext *ctx, uint8_t lineClass) {
    if (fixedRecord(ctx, AW_RECORD_LINE_SPACING, AW_LENGTH_LINE_SPACING)) {
        appendByte(ctx, lineClass);
    }
}

void writeTextColour(ReaderContext *ctx, uint32_t colour) {
    if (fixedRecord(ctx, AW_RECORD_TEXT_COLOUR, AW_LENGTH_TEXT_COLOUR)) {
        // The first byte selects the form: 0 is followed by a colour, while the 2 in
        // writeDefaultTextColour ends the record.
        appendByte(ctx, 0);
        appendInt(ctx, static_cast<int32_t>(colour));
    }
}

void writeDefaultTextColour(ReaderContext *ctx) {
    if (fixedRecord(ctx, AW_RECORD_TEXT_COLOUR, AW_LENGTH_TEXT_COLOUR_DEFAULT)) {
        appendByte(ctx, 2);
    }
}

void writePicture(ReaderContext *ctx, std::string_view name, int32_t width, int32_t height, int32_t flag) {
    int32_t n = static_cast<int32_t>(name.size());
    // The name must be shorter than kValueCapacity. When it is not, reserveOutput is never
    // reached, so the overflow has to be marked by hand below.
    if (n >= kValueCapacity || !reserveOutput(ctx, pictureLength(n))) {
        if (n >= kValueCapacity) {
            ctx->outOverflow = true;
        }
        return;
    }
    uint8_t *length = beginVariableRecord(ctx, AW_RECORD_PICTURE);
    appendBytes(ctx, name.data(), n);
    // The name carries no length of its own; this zero byte ends it. The fixed parts add up to 83
    // bytes, so a 10-byte name gives a record of 93, and any change to the appends below must be
    // matched in pictureLength.
    appendByte(ctx, 0);
    appendInt(ctx, width);
    appendInt(ctx, height);
    appendInt(ctx, flag);
    appendInt(ctx, 0);
    appendInt(ctx, 100);
    appendInt(ctx, 100);
    for (int i = 0; i < 8; ++i) {
        appendInt(ctx, 0);
    }
    appendInt(ctx, 180);
    appendInt(ctx, 0);
    appendInt(ctx, 180);
    appendInt(ctx, 0);
    appendByte(ctx, 0xFF);
    for (int i = 0; i < 4; ++i) {
        appendByte(ctx, 0);
    }
    finishVariableRecord(ctx, length);
}

void writeShading(ReaderContext *ctx, uint8_t scope, int32_t handle) {
    if (fixedRecord(ctx, AW_RECORD_SHADING, AW_LENGTH_SHADING)) {
        appendByte(ctx, scope);
        appendInt(ctx, handle);
    }
}

void writeBorder(ReaderContext *ctx, uint8_t scope, int32_t handle) {
    if (reserveOutput(ctx, AW_LENGTH_BORDER)) {
        ctx->outPos = encodeBorder(ctx->outPos, scope, handle);
    }
}

void writeCharacterSet(ReaderContext *ctx) {
    if (fixedRecord(ctx, AW_RECORD_CHARACTER_SET, AW_LENGTH_CHARACTER_SET)) {
        appendInt(ctx, AW_CHARACTER_SET);
    }
}

void writeNote(ReaderContext *ctx, uint8_t kind, int32_t number) {
    if (fixedRecord(ctx, AW_RECORD_NOTE, AW_LENGTH_NOTE)) {
        appendByte(ctx, kind);
        appendInt(ctx, number);
        // Counted only when the record was written. thresholdReached subtracts these bytes from
        // outUsed, so notes do not use up the ordinary threshold; they have their own limit,
        // kOptInRoom.
        ctx->optInWritten += AW_LENGTH_NOTE;
    }
}

void writeFieldText(ReaderContext *ctx, const void *text, int32_t n) {
    // The 9 bytes are opcode, record length and text length, so 12 bytes of text take 21. The same
    // sum is reserved, stored and added to optInWritten, and the three must stay equal.
    if (n < 0 || !reserveOutput(ctx, 9 + n)) {
        return;
    }
    appendByte(ctx, AW_RECORD_FIELD_TEXT);
    appendInt(ctx, 9 + n);
    appendInt(ctx, n);
    appendBytes(ctx, text, n);
    ctx->optInWritten += 9 + n;
}

} // namespace aw
