// The output cursor and the record writers.
//
// Every record goes through here: opcode byte, little-endian u32 total
// length, payload, packed without gaps.  Writers check the room left in the
// host's buffer for this call (outLimit); a record that does not fit is not
// written at all and marks the call as overflowed, which the fill call turns
// into a failure.  The design keeps every call far below that limit, so the
// check is a last line of defence, never a way of cutting output.
//
// Text runs are assembled in the text scratch memory before they reach the
// host's buffer, so the encoders also work on a plain byte pointer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/context.h"

namespace aw {

// ---- Encoders: write one record at p, return the byte after it ------------
inline uint8_t *putU8(uint8_t *p, uint8_t value) {
    *p = value;
    return p + 1;
}

inline uint8_t *putI32(uint8_t *p, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
    return p + 4;
}

inline uint8_t *putU32(uint8_t *p, uint32_t value) { return putI32(p, static_cast<int32_t>(value)); }

inline uint8_t *putRecordHead(uint8_t *p, uint8_t opcode, uint32_t length) {
    p = putU8(p, opcode);
    return putU32(p, length);
}

inline constexpr int32_t textRunLength(int32_t n) { return 9 + n; }
inline constexpr int32_t tabStopsLength(int32_t n) { return 9 + 5 * n; }
inline constexpr int32_t tableRowLength(int32_t cells) { return 30 + 4 * cells; }
inline constexpr int32_t pictureLength(int32_t nameLength) { return 83 + nameLength; }

// The text translator writes these for nearly every few bytes of text, so
// they are inline.
inline uint8_t *encodeTextRun(uint8_t *p, const void *text, int32_t n) {
    p = putRecordHead(p, AW_RECORD_TEXT_RUN, static_cast<uint32_t>(textRunLength(n)));
    p = putU32(p, static_cast<uint32_t>(n));
    std::memcpy(p, text, static_cast<size_t>(n));
    return p + n;
}

inline uint8_t *encodeTab(uint8_t *p, uint8_t leader) {
    p = putRecordHead(p, AW_RECORD_TAB, AW_LENGTH_TAB);
    return putU8(p, leader);
}

inline uint8_t *encodeParagraphEnd(uint8_t *p) {
    return putRecordHead(p, AW_RECORD_PARAGRAPH_END, AW_LENGTH_PARAGRAPH_END);
}

uint8_t *encodeBorder(uint8_t *p, uint8_t scope, int32_t handle);

// ---- The output cursor -------------------------------------------------------
// Starts a call's output at buffer; the call may write kOutputCapacity bytes.
void beginOutput(ReaderContext *ctx, uint8_t *buffer);

// Bytes written in this call.
inline int32_t outputWritten(const ReaderContext *ctx) { return static_cast<int32_t>(ctx->outPos - ctx->outStart); }

// Sets outUsed from the cursor.
inline void updateOutUsed(ReaderContext *ctx) { ctx->outUsed = outputWritten(ctx); }

// Whether the call has reached its threshold: the next tag waits for the
// next call.
inline bool thresholdReached(const ReaderContext *ctx) {
    return ctx->outUsed - ctx->optInWritten >= kOutputThreshold || ctx->optInWritten >= kOptInRoom;
}

// Room left before outLimit.
int32_t outputRoom(const ReaderContext *ctx);

// Reserves n bytes at outPos: true when they fit; otherwise marks the
// overflow and writes nothing.
bool reserveOutput(ReaderContext *ctx, int32_t n);

// Raw appends (callers reserve first).
void appendByte(ReaderContext *ctx, uint8_t value);
void appendInt(ReaderContext *ctx, int32_t value);
void appendBytes(ReaderContext *ctx, const void *bytes, int32_t n);

// n Filler bytes.
void writeFiller(ReaderContext *ctx, int32_t n);

// Variable-length records: begin writes the opcode and skips the length
// field, returning where it stands; finish stores the record's length there
// (the distance from the length field to outPos, plus one).
uint8_t *beginVariableRecord(ReaderContext *ctx, uint8_t opcode);
void finishVariableRecord(ReaderContext *ctx, uint8_t *lengthField);

// ---- One writer per record kind ---------------------------------------------
void writeTextRun(ReaderContext *ctx, const void *text, int32_t n);
void writeParagraphIndents(ReaderContext *ctx, int32_t left, int32_t right, int32_t first, uint8_t alignment);
void writeTabStops(ReaderContext *ctx, const TabSet &tabs);
void writeTab(ReaderContext *ctx, uint8_t leader);
void writeCharAttribute(ReaderContext *ctx, int32_t code);
void writeParagraphSpacing(ReaderContext *ctx, int32_t before, int32_t after);
void writeTableRow(ReaderContext *ctx, const TableRowState &row);
void writeTableEnd(ReaderContext *ctx);
void writeColumns(ReaderContext *ctx, int32_t count, uint8_t flag, int32_t spacing);
void writeColumnChange(ReaderContext *ctx, int32_t value); // -1 next column, 0 single column
void writeCellEnd(ReaderContext *ctx);
void writeField(ReaderContext *ctx, uint8_t kind, uint8_t format);
void writePageBreak(ReaderContext *ctx);
void writeParagraphEnd(ReaderContext *ctx);
void writeFont(ReaderContext *ctx, int32_t handle, int32_t size);
void writeHeaderFooter(ReaderContext *ctx, uint8_t mode, const SectionRecord &section, int32_t header, int32_t footer);
void writeHyperlinkStart(ReaderContext *ctx, int32_t number, uint32_t colour, int32_t style);
void writeHyperlinkEnd(ReaderContext *ctx);
void writeLineSpacing(ReaderContext *ctx, uint8_t lineClass);
void writeTextColour(ReaderContext *ctx, uint32_t colour);
void writeDefaultTextColour(ReaderContext *ctx);
void writePicture(ReaderContext *ctx, std::string_view name, int32_t width, int32_t height, int32_t flag);
void writeShading(ReaderContext *ctx, uint8_t scope, int32_t handle);
void writeBorder(ReaderContext *ctx, uint8_t scope, int32_t handle);
void writeCharacterSet(ReaderContext *ctx);
// Written only when the open flags ask for them.
void writeNote(ReaderContext *ctx, uint8_t kind, int32_t number);
void writeFieldText(ReaderContext *ctx, const void *text, int32_t n);

} // namespace aw
