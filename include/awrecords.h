/*
 * awrecords.h - where every field of every output record stands.
 *
 * awreader.h gives the record opcodes and the fixed lengths; this header
 * lays out each record form field by field, as constants a C program can
 * use on the bytes of a fill call:
 *
 *   const uint8_t *r = ...;                        (a record's opcode byte)
 *   uint32_t length = get_u32(r + AW_OFFSET_LENGTH);
 *   int32_t handle = get_i32(r + AW_OFFSET_FONT_HANDLE);
 *   int32_t left = get_i32(r + length + AW_OFFSET_TABLE_ROW_LEFT_MARGIN);
 *   const uint8_t *stop = r + AW_OFFSET_TAB_STOPS_ITEMS + 2 * AW_ITEM_SIZE_TAB_STOPS;
 *   int32_t third = get_i32(stop + AW_ITEM_TAB_STOPS_POSITION);
 *
 * (get_u32 and get_i32 stand for the host's own reading of four
 * little-endian bytes: the records are packed, nothing is aligned.)
 *
 * The lists below are the one description of the records.  The constants
 * are made from them here, and the host kit's decoder and encoder are made
 * from them too, so a change to a record's layout is a change to these
 * lists.  A host may use the lists itself, for example
 *
 *   #define KIND_NAME(KIND, Name) case AW_RECORD_##KIND: return #Name;
 *   switch (opcode) { AW_RECORD_KINDS(KIND_NAME) }
 *
 * Note and FieldText are written only to a host whose open flags ask for
 * them (AW_OPEN_NOTE_RECORDS, AW_OPEN_FIELD_TEXT).
 *
 * A kind has one form or, for TableRow, Columns, Hyperlink and TextColour,
 * two, which their lengths tell apart.  Every form but Filler begins with
 * the opcode (u8) and the record's total length (u32); Filler is the one
 * byte 0x0b.
 *
 * Valid C (C99 and later) and C++.
 */
#ifndef AWRECORDS_H
#define AWRECORDS_H

#include "awreader.h"

/* X(KIND, Name): every kind, in the order of its opcode AW_RECORD_<KIND>;
 * Name is how listings call it. */
#define AW_RECORD_KINDS(X)                                                                                             \
    X(TEXT_RUN, TextRun)                                                                                               \
    X(PARAGRAPH_INDENTS, ParagraphIndents)                                                                             \
    X(TAB_STOPS, TabStops)                                                                                             \
    X(TAB, Tab)                                                                                                        \
    X(CHAR_ATTRIBUTE, CharAttribute)                                                                                   \
    X(PARAGRAPH_SPACING, ParagraphSpacing)                                                                             \
    X(TABLE_ROW, TableRow)                                                                                             \
    X(COLUMNS, Columns)                                                                                                \
    X(CELL_END, CellEnd)                                                                                               \
    X(FIELD, Field)                                                                                                    \
    X(FILLER, Filler)                                                                                                  \
    X(PAGE_BREAK, PageBreak)                                                                                           \
    X(PARAGRAPH_END, ParagraphEnd)                                                                                     \
    X(FONT, Font)                                                                                                      \
    X(HEADER_FOOTER, HeaderFooter)                                                                                     \
    X(HYPERLINK, Hyperlink)                                                                                            \
    X(LINE_SPACING, LineSpacing)                                                                                       \
    X(TEXT_COLOUR, TextColour)                                                                                         \
    X(PICTURE, Picture)                                                                                                \
    X(SHADING, Shading)                                                                                                \
    X(BORDER, Border)                                                                                                  \
    X(CHARACTER_SET, CharacterSet)                                                                                     \
    X(NOTE, Note)                                                                                                      \
    X(FIELD_TEXT, FieldText)

/* X(FORM, KIND, LENGTH, ITEM_SIZE): every form of every kind.  A form with
 * ITEM_SIZE 0 is LENGTH bytes long; any other is LENGTH + ITEM_SIZE * n
 * bytes, for its n items (the bytes of a text run, of a field's stored
 * value or of a picture's name, the stops of a tab set, the cell widths of
 * a table row). */
#define AW_RECORD_FORMS(X)                                                                                             \
    X(TEXT_RUN, TEXT_RUN, 9, 1)                                                                                        \
    X(PARAGRAPH_INDENTS, PARAGRAPH_INDENTS, AW_LENGTH_PARAGRAPH_INDENTS, 0)                                            \
    X(TAB_STOPS, TAB_STOPS, 9, 5)                                                                                      \
    X(TAB, TAB, AW_LENGTH_TAB, 0)                                                                                      \
    X(CHAR_ATTRIBUTE, CHAR_ATTRIBUTE, AW_LENGTH_CHAR_ATTRIBUTE, 0)                                                     \
    X(PARAGRAPH_SPACING, PARAGRAPH_SPACING, AW_LENGTH_PARAGRAPH_SPACING, 0)                                            \
    X(TABLE_ROW, TABLE_ROW, 30, 4)                                                                                     \
    X(TABLE_END, TABLE_ROW, AW_LENGTH_TABLE_END, 0)                                                                    \
    X(COLUMNS, COLUMNS, AW_LENGTH_COLUMNS, 0)                                                                          \
    X(COLUMN_CHANGE, COLUMNS, AW_LENGTH_COLUMN_CHANGE, 0)                                                              \
    X(CELL_END, CELL_END, AW_LENGTH_CELL_END, 0)                                                                       \
    X(FIELD, FIELD, AW_LENGTH_FIELD, 0)                                                                                \
    X(FILLER, FILLER, AW_LENGTH_FILLER, 0)                                                                             \
    X(PAGE_BREAK, PAGE_BREAK, AW_LENGTH_PAGE_BREAK, 0)                                                                 \
    X(PARAGRAPH_END, PARAGRAPH_END, AW_LENGTH_PARAGRAPH_END, 0)                                                        \
    X(FONT, FONT, AW_LENGTH_FONT, 0)                                                                                   \
    X(HEADER_FOOTER, HEADER_FOOTER, AW_LENGTH_HEADER_FOOTER, 0)                                                        \
    X(HYPERLINK_START, HYPERLINK, AW_LENGTH_HYPERLINK_START, 0)                                                        \
    X(HYPERLINK_END, HYPERLINK, AW_LENGTH_HYPERLINK_END, 0)                                                            \
    X(LINE_SPACING, LINE_SPACING, AW_LENGTH_LINE_SPACING, 0)                                                           \
    X(TEXT_COLOUR, TEXT_COLOUR, AW_LENGTH_TEXT_COLOUR, 0)                                                              \
    X(TEXT_COLOUR_DEFAULT, TEXT_COLOUR, AW_LENGTH_TEXT_COLOUR_DEFAULT, 0)                                              \
    X(PICTURE, PICTURE, 83, 1)                                                                                         \
    X(SHADING, SHADING, AW_LENGTH_SHADING, 0)                                                                          \
    X(BORDER, BORDER, AW_LENGTH_BORDER, 0)                                                                             \
    X(CHARACTER_SET, CHARACTER_SET, AW_LENGTH_CHARACTER_SET, 0)                                                        \
    X(NOTE, NOTE, AW_LENGTH_NOTE, 0)                                                                                   \
    X(FIELD_TEXT, FIELD_TEXT, 9, 1)

/* X(FORM, FIELD, OFFSET, TYPE): the fields after the head, in the order
 * they stand.  OFFSET counts from the record's opcode byte; a negative
 * OFFSET counts back from the record's end (the field begins at length +
 * OFFSET) and belongs to the fields after a form's items.  TYPE is U8, U32
 * or I32 (little-endian, two's complement), ITEMS where the items begin
 * (their fields are listed below), or BYTES: the constant bytes
 * AW_PICTURE_TRAILER, to the record's end. */
#define AW_RECORD_FIELDS(X)                                                                                            \
    X(TEXT_RUN, COUNT, 5, U32)                                                                                         \
    X(TEXT_RUN, ITEMS, 9, ITEMS)                                                                                       \
    X(PARAGRAPH_INDENTS, LEFT, 5, I32)                                                                                 \
    X(PARAGRAPH_INDENTS, RIGHT, 9, I32)                                                                                \
    X(PARAGRAPH_INDENTS, FIRST, 13, I32)                                                                               \
    X(PARAGRAPH_INDENTS, ALIGNMENT, 17, U8)                                                                            \
    X(TAB_STOPS, COUNT, 5, U32)                                                                                        \
    X(TAB_STOPS, ITEMS, 9, ITEMS)                                                                                      \
    X(TAB, LEADER, 5, U8)                                                                                              \
    X(CHAR_ATTRIBUTE, CODE, 5, I32)                                                                                    \
    X(PARAGRAPH_SPACING, BEFORE, 5, I32)                                                                               \
    X(PARAGRAPH_SPACING, AFTER, 9, I32)                                                                                \
    X(TABLE_ROW, COUNT, 5, U32)                                                                                        \
    X(TABLE_ROW, ITEMS, 9, ITEMS)                                                                                      \
    X(TABLE_ROW, LEFT_MARGIN, -21, I32)                                                                                \
    X(TABLE_ROW, TOP_MARGIN, -17, I32)                                                                                 \
    X(TABLE_ROW, RIGHT_MARGIN, -13, I32)                                                                               \
    X(TABLE_ROW, BOTTOM_MARGIN, -9, I32)                                                                               \
    X(TABLE_ROW, RESERVED, -5, I32)                                                                                    \
    X(TABLE_ROW, FLAG, -1, U8)                                                                                         \
    X(TABLE_END, COUNT, 5, U32)                                                                                        \
    X(COLUMNS, COUNT, 5, I32)                                                                                          \
    X(COLUMNS, FLAG, 9, U8)                                                                                            \
    X(COLUMNS, SPACING, 10, I32)                                                                                       \
    X(COLUMN_CHANGE, VALUE, 5, I32)                                                                                    \
    X(FIELD, KIND, 5, U8)                                                                                              \
    X(FIELD, FORMAT, 6, U8)                                                                                            \
    X(FONT, HANDLE, 5, I32)                                                                                            \
    X(FONT, SIZE, 9, I32)                                                                                              \
    X(HEADER_FOOTER, MODE, 5, U8)                                                                                      \
    X(HEADER_FOOTER, PAGE_WIDTH, 6, I32)                                                                               \
    X(HEADER_FOOTER, PAGE_HEIGHT, 10, I32)                                                                             \
    X(HEADER_FOOTER, LEFT_MARGIN, 14, I32)                                                                             \
    X(HEADER_FOOTER, TOP_MARGIN, 18, I32)                                                                              \
    X(HEADER_FOOTER, RIGHT_MARGIN, 22, I32)                                                                            \
    X(HEADER_FOOTER, BOTTOM_MARGIN, 26, I32)                                                                           \
    X(HEADER_FOOTER, HEADER_BLOCK, 30, I32)                                                                            \
    X(HEADER_FOOTER, FOOTER_BLOCK, 34, I32)                                                                            \
    X(HYPERLINK_START, MARKER, 5, U8)                                                                                  \
    X(HYPERLINK_START, NUMBER, 6, I32)                                                                                 \
    X(HYPERLINK_START, COLOUR, 10, U32)                                                                                \
    X(HYPERLINK_START, STYLE, 14, I32)                                                                                 \
    X(HYPERLINK_START, RESERVED, 18, I32)                                                                              \
    X(HYPERLINK_END, MARKER, 5, U8)                                                                                    \
    X(LINE_SPACING, CLASS, 5, U8)                                                                                      \
    X(TEXT_COLOUR, MARKER, 5, U8)                                                                                      \
    X(TEXT_COLOUR, COLOUR, 6, U32)                                                                                     \
    X(TEXT_COLOUR_DEFAULT, MARKER, 5, U8)                                                                              \
    X(PICTURE, ITEMS, 5, ITEMS)                                                                                        \
    X(PICTURE, NUL, -78, U8)                                                                                           \
    X(PICTURE, WIDTH, -77, I32)                                                                                        \
    X(PICTURE, HEIGHT, -73, I32)                                                                                       \
    X(PICTURE, FLAG, -69, I32)                                                                                         \
    X(PICTURE, TRAILER, -65, BYTES)                                                                                    \
    X(SHADING, SCOPE, 5, U8)                                                                                           \
    X(SHADING, HANDLE, 6, I32)                                                                                         \
    X(BORDER, SCOPE, 5, U8)                                                                                            \
    X(BORDER, HANDLE, 6, I32)                                                                                          \
    X(CHARACTER_SET, CODE, 5, I32)                                                                                     \
    X(NOTE, KIND, 5, U8)                                                                                               \
    X(NOTE, NUMBER, 6, I32)                                                                                            \
    X(FIELD_TEXT, COUNT, 5, U32)                                                                                       \
    X(FIELD_TEXT, ITEMS, 9, ITEMS)

/* X(FORM, FIELD, OFFSET, TYPE): the fields of one item, OFFSET counting
 * from the item's first byte. */
#define AW_RECORD_ITEM_FIELDS(X)                                                                                       \
    X(TEXT_RUN, BYTE, 0, U8)                                                                                           \
    X(TAB_STOPS, KIND, 0, U8)                                                                                          \
    X(TAB_STOPS, POSITION, 1, I32)                                                                                     \
    X(TABLE_ROW, WIDTH, 0, I32)                                                                                        \
    X(PICTURE, BYTE, 0, U8)                                                                                            \
    X(FIELD_TEXT, BYTE, 0, U8)

/* What a record's marker bytes and constant fields hold in each form. */
#define AW_HYPERLINK_START_MARKER 1
#define AW_HYPERLINK_END_MARKER 0
#define AW_TEXT_COLOUR_MARKER 0
#define AW_TEXT_COLOUR_DEFAULT_MARKER 2
/* The most bytes a field's stored value has. */
#define AW_FIELD_TEXT_MAX 255
/* The 65 bytes that end every Picture record: i32 0, 100, 100, eight times
 * 0, 180, 0, 180, 0; then u8 0xFF and four u8 0.  (As a string literal:
 * its size counts the literal's own NUL as well.) */
#define AW_PICTURE_TRAILER_LENGTH 65
#define AW_PICTURE_TRAILER                                                                                             \
    "\0\0\0\0"                                                                                                         \
    "\x64\0\0\0"                                                                                                       \
    "\x64\0\0\0"                                                                                                       \
    "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"                                                 \
    "\xb4\0\0\0"                                                                                                       \
    "\0\0\0\0"                                                                                                         \
    "\xb4\0\0\0"                                                                                                       \
    "\0\0\0\0"                                                                                                         \
    "\xff\0\0\0\0"

/* ---- The constants made from the lists -------------------------------- */
#define AW_OFFSET_OPCODE 0
#define AW_OFFSET_LENGTH 1
#define AW_HEAD_LENGTH 5

#define AW_FORM_CONSTANTS_(FORM, KIND, LENGTH, ITEM_SIZE)                                                              \
    AW_MIN_LENGTH_##FORM = (LENGTH), AW_ITEM_SIZE_##FORM = (ITEM_SIZE),
#define AW_FIELD_CONSTANT_(FORM, FIELD, OFFSET, TYPE) AW_OFFSET_##FORM##_##FIELD = (OFFSET),
#define AW_ITEM_FIELD_CONSTANT_(FORM, FIELD, OFFSET, TYPE) AW_ITEM_##FORM##_##FIELD = (OFFSET),

/* AW_MIN_LENGTH_<FORM>: the form's length without items; AW_ITEM_SIZE_<FORM>:
 * the bytes of one item (0: the form has none). */
enum AwRecordForms { AW_RECORD_FORMS(AW_FORM_CONSTANTS_) };
/* AW_OFFSET_<FORM>_<FIELD>: where the field stands (negative: from the end). */
enum AwRecordFields { AW_RECORD_FIELDS(AW_FIELD_CONSTANT_) };
/* AW_ITEM_<FORM>_<FIELD>: where the field stands in an item. */
enum AwRecordItemFields { AW_RECORD_ITEM_FIELDS(AW_ITEM_FIELD_CONSTANT_) };

#undef AW_FORM_CONSTANTS_
#undef AW_FIELD_CONSTANT_
#undef AW_ITEM_FIELD_CONSTANT_

#endif /* AWRECORDS_H */
