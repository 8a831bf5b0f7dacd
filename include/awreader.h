/*
 * awreader.h - the public interface of libawreader, a reader for Applix
 * Words 4.x documents.
 *
 * A host obtains the entry points once (awGetReaderInterface, or the
 * exported functions directly), then for each document:
 *
 *   ctx = awAllocateContext(handle, request, &flag, &services, openFlags);
 *   awInitDoc(ctx, NULL, documentSize, &stream);
 *   repeat awFillBuffer(ctx, buffer, &size, &percent, NULL)
 *       until a call writes nothing (size 0) or fails; a call reports 100
 *       percent once the main text has been read, and the footnotes that
 *       follow it may still take further calls,
 *       opening header/footer blocks (awOpenStream/awCloseStream) and
 *       activating hyperlinks (awHotspotHit) in between;
 *   awFreeContext(ctx);
 *
 * Every host record below is an array of pointer-sized slots: the member
 * at slot k lives at byte offset k * sizeof(void *).  Values that are
 * 32-bit stay 32-bit as arguments, results and payload fields.
 *
 * The output of awFillBuffer is a byte stream of records: an opcode byte,
 * a little-endian u32 total length (opcode and length field included) and
 * a payload, packed without gaps.  The single exception is the filler
 * record AW_RECORD_FILLER, one byte without a length field.
 *
 * Valid C (C99 and later) and C++.
 *
 * What a host must know beyond the declarations below:
 *
 * Lifetimes.  The context keeps the pointers it is given: the HostServices
 * record, the host handle and request callback (awAllocateContext) and the
 * InputStream (awInitDoc) must stay valid, and the stream readable, until
 * awFreeContext returns (it releases blocks through the services).  What
 * the module passes to a callback (a request's payload, the sub-stream
 * template, a font name, a jump target, a path) lives only during that
 * call: copy what you keep.  One context is used by one thread at a time;
 * separate contexts share nothing.
 *
 * The allocator (HostServices slots 33-36).  allocate(ctx, size) returns a
 * block of at least size bytes, aligned as malloc aligns (the module keeps
 * pointers and 32-bit integers in its blocks), or NULL; the module clears
 * what it needs cleared itself, so blocks need not be zeroed.
 * reallocate(ctx, block, newSize) returns the block, perhaps moved, with
 * its old content kept up to the smaller size, or NULL leaving
 * the block as it was; the module calls it only on blocks it allocated,
 * never with NULL, though a realloc-like entry that accepts NULL does no
 * harm.  release(ctx, block) is never called with NULL.  A NULL answer
 * fails the operation that asked (AW_FAILED) and loses nothing already
 * held: awFreeContext still releases everything.
 *
 * Slots that may be NULL.  HostServices.window (no open-file message and
 * no message box), either HostWindow function, HostServices.jump (a
 * hotspot then does nothing), the request callback (every request is then
 * answered 0, so a document that names a font fails), the flag pointer
 * of awAllocateContext.  The allocator entries may be NULL only
 * for a host that wants every allocation to fail.  The reserved slots are
 * never read.  An InputStream whose read, seek or tell is NULL fails like
 * one that returns -1.
 *
 * The stream.  read(stream, buffer, count) returns the bytes it placed (1
 * to count), 0 at the end of the document and -1 on failure; more than
 * count counts as failure.  seek(stream, offset, 0) moves to the absolute
 * offset and returns -1 on failure, anything else on success (the value is
 * not used); the module always passes origin 0.  tell(stream) returns
 * the absolute offset of the next byte read, or -1.  A tell that fails while the
 * document opens gives AW_POSITION_UNKNOWN; any later failure AW_FAILED.
 *
 * The requests.  AW_REQUEST_FONT: answer the font's handle plus one (the
 * handle is reported back in Font records); 0 refuses the font, which
 * fails the operation that needed it.  AW_REQUEST_SUBSTREAM: the payload
 * is a template for the embedded-graphics object, valid during the call
 * only (copy it); the answer is ignored.  AW_REQUEST_LINK_COLOURS: sent
 * once when the open flags ask for link colours; the answer is ignored.
 * AW_REQUEST_SHADING and AW_REQUEST_BORDER: answer any handle of yours; it
 * comes back unchanged in Shading and Border records, where 0 (shading)
 * and -1 (border) mean "none", so do not hand those out.  Identical
 * descriptions may be requested more than once: compare descriptions, not
 * handles, to tell whether two paragraphs share a border.
 */
#ifndef AWREADER_H
#define AWREADER_H

#include <stddef.h>
#include <stdint.h>

/* The library's version, the same as its package's (pkg-config
 * --modversion awreader).  Compare AW_VERSION_NUMBER to tell versions
 * apart at compile time. */
#define AW_VERSION_MAJOR 0
#define AW_VERSION_MINOR 1
#define AW_VERSION_PATCH 0
#define AW_VERSION_NUMBER (AW_VERSION_MAJOR * 10000 + AW_VERSION_MINOR * 100 + AW_VERSION_PATCH)

#if defined(_WIN32)
#define AW_API __declspec(dllexport)
#elif defined(__GNUC__)
#define AW_API __attribute__((visibility("default")))
#else
#define AW_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes of the exported operations ------------------------- */
#define AW_OK 0               /* success, or nothing to do */
#define AW_POSITION_UNKNOWN 4 /* awInitDoc: the stream could not tell its position */
#define AW_FAILED 6           /* allocation, stream or document failure */

/* The character-set code returned by awCharSet and announced in the
 * AW_RECORD_CHARACTER_SET record: text bytes are the document's 8-bit
 * bytes as they stand. */
#define AW_CHARACTER_SET 7

/* The most bytes one awFillBuffer call writes into the host's buffer, for
 * every input.  Hosts pass buffers of at least this size.  A call stops
 * after the tag that carries it past AW_FILL_THRESHOLD bytes; a text
 * element is written whole in its call unless its records would not fit
 * into AW_MAX_FILL_BYTES: then it is cut near that size and continues in
 * the next call. */
#define AW_FILL_THRESHOLD 3072
#define AW_MAX_FILL_BYTES 65536

/* ---- Open flags (fifth argument of awAllocateContext) ----------------- */
#define AW_OPEN_LINK_COLOUR 0x20u     /* hyperlinks coloured 0x990000 */
#define AW_OPEN_LINK_COLOUR_ALT 0x40u /* the same */
/* Opt-ins: records a host asks for because its output needs what the
 * default stream cannot say.  A host that sets neither bit receives exactly
 * the stream it always has.
 *
 * AW_OPEN_NOTE_RECORDS pairs footnotes with their references: Note records
 * (AW_RECORD_NOTE) bracket the records of each reference mark in the text
 * (AW_NOTE_MARK_BEGIN / AW_NOTE_MARK_END) and the records of each footnote
 * body in the appendix (AW_NOTE_BODY_BEGIN / AW_NOTE_BODY_END), each with
 * the footnote's number, so a host can put a note's text at its mark.  The
 * number counts the references of the main flow from 1 in the order they
 * stand; a body carries the number of the reference it belongs to.  A
 * reference whose body the document lacks has a mark and no body; a mark
 * whose field never ends is closed where the main flow ends.  Header and
 * footer streams carry no Note records (their notes have no body).
 *
 * AW_OPEN_FIELD_TEXT adds, after each Field record and its Filler bytes, a
 * FieldText record (AW_RECORD_FIELD_TEXT) with the value the document
 * stores for the field (what the page showed when it was saved), at most
 * 255 bytes, in the document's 8-bit character set; n is 0 when the
 * document stores none.  The value is read from the field's text tags that
 * follow within one input window (4096 bytes) of the field's value tag.
 *
 * The opt-in records come within the call whose records they belong to
 * and never carry a call past AW_MAX_FILL_BYTES.  They do not count towards
 * AW_FILL_THRESHOLD, so the calls end where they end without them, until a
 * call holds 8192 bytes of them: then it ends at the next tag.  (A text
 * element too long for one call may then be cut at another place.) */
#define AW_OPEN_NOTE_RECORDS 0x10000u
#define AW_OPEN_FIELD_TEXT 0x20000u

/* ---- Host request codes (HostRequest's second argument) --------------- */
#define AW_REQUEST_FONT 1         /* payload FontDescription; answer handle + 1, 0 refuses */
#define AW_REQUEST_SUBSTREAM 2    /* payload GraphicsSubStream template; answer ignored */
#define AW_REQUEST_LINK_COLOURS 5 /* payload NULL; answer ignored */
#define AW_REQUEST_SHADING 10     /* payload ShadingDescription; answer the shading handle */
#define AW_REQUEST_BORDER 11      /* payload BorderDescription; answer the border handle */

/* ---- Window messages (HostWindow) ------------------------------------- */
#define AW_MESSAGE_OPEN_FILE 0x1601u /* wParam 1, lParam: NUL-terminated path */

/* ---- Output record opcodes -------------------------------------------- */
#define AW_RECORD_TEXT_RUN 0x00          /* u32 n; n bytes */
#define AW_RECORD_PARAGRAPH_INDENTS 0x01 /* i32 left, right, first (twips); u8 alignment */
#define AW_RECORD_TAB_STOPS 0x02         /* u32 n; n x { u8 kind; i32 position } */
#define AW_RECORD_TAB 0x03               /* u8 leader flag */
#define AW_RECORD_CHAR_ATTRIBUTE 0x04    /* i32 attribute code */
#define AW_RECORD_PARAGRAPH_SPACING 0x05 /* i32 before, after (twips) */
#define AW_RECORD_TABLE_ROW 0x06 /* u32 n; n x i32 width; 4 x i32 margin; i32 0; u8 0 -- or n = 0 alone: end of table */
#define AW_RECORD_COLUMNS 0x07   /* i32 count; u8 flag; i32 spacing -- or i32 value (-1 next column, 0 single column) */
#define AW_RECORD_CELL_END 0x08  /* none */
#define AW_RECORD_FIELD 0x0a     /* u8 kind (3 page number, 5 date); u8 format */
#define AW_RECORD_FILLER 0x0b    /* the single byte 0x0b, no length field */
#define AW_RECORD_PAGE_BREAK 0x0c    /* none */
#define AW_RECORD_PARAGRAPH_END 0x0d /* none */
#define AW_RECORD_FONT 0x0f          /* i32 font handle; i32 size */
#define AW_RECORD_HEADER_FOOTER                                                                                        \
    0x10                            /* u8 mode; i32 width, height, left, top, right, bottom; i32 header, footer block */
#define AW_RECORD_HYPERLINK 0x11    /* u8 1; i32 number, colour, style, 0 -- or u8 0: end of link */
#define AW_RECORD_LINE_SPACING 0x12 /* u8 class 0, 1 or 2 */
#define AW_RECORD_TEXT_COLOUR 0x13  /* u8 0; u32 colour -- or u8 2: default colour */
#define AW_RECORD_PICTURE 0x14      /* name NUL; i32 width, height, flag; constants */
#define AW_RECORD_SHADING 0x17      /* u8 scope (0 paragraph, 1 cell); i32 handle, 0 none */
#define AW_RECORD_BORDER 0x18       /* u8 scope (0 paragraph, 1 cell); i32 handle, -1 none */
#define AW_RECORD_CHARACTER_SET 0x1b /* i32 code, always 7 */
/* Written only when the open flags ask for them (see the opt-ins above). */
#define AW_RECORD_NOTE 0x20       /* u8 kind (AW_NOTE_*); i32 footnote number */
#define AW_RECORD_FIELD_TEXT 0x21 /* u32 n; n bytes (n <= 255) */

/* Record layouts as byte offsets from a record's first byte, for a host
 * that reads the buffer directly (all integers little-endian, unaligned:
 * read them with memcpy or byte by byte).  Every record but the Filler:
 *   0 u8 opcode    1 u32 total length (opcode and length included)    5 payload
 * so the next record starts at offset + length.  The payloads:
 *   TextRun            5 u32 n; 9 n text bytes                      (9 + n)
 *   ParagraphIndents   5 i32 left; 9 i32 right; 13 i32 first line; 17 u8
 *                      alignment (0 left, 1 right, 2 centred, 3 justified)
 *   TabStops           5 u32 n; stop k at 9 + 5k: u8 kind, i32 position
 *   Tab                5 u8 leader flag
 *   CharAttribute      5 i32 code (AW_ATTR_*)
 *   ParagraphSpacing   5 i32 before; 9 i32 after
 *   TableRow           5 u32 n; 9 + 4k i32 width of column k; 9 + 4n four
 *                      i32 cell margins; 25 + 4n i32 0; 29 + 4n u8 0
 *                      (30 + 4n); n = 0 with length 9: the table ends
 *   Columns            5 i32 count; 9 u8 flag; 10 i32 spacing (14) --
 *                      or length 9: 5 i32 value (-1 next column, 0 back
 *                      to a single column)
 *   Field              5 u8 kind (3 page number, 5 date); 6 u8 format
 *   Font               5 i32 handle (the request's answer - 1); 9 i32 size
 *   HeaderFooter       5 u8 mode; 6 i32 page width; 10 height; 14 left,
 *                      18 top, 22 right, 26 bottom margin; 30 i32 header
 *                      block; 34 i32 footer block (awOpenStream's number)
 *   Hyperlink          5 u8 1; 6 i32 link number (awHotspotHit's); 10 i32
 *                      colour; 14 i32 style; 18 i32 0 -- or 5 u8 0 (6)
 *   LineSpacing        5 u8 class
 *   TextColour         5 u8 0; 6 u32 colour (10) -- or 5 u8 2 (6)
 *   Picture            5 NUL-terminated name; after the NUL: +0 i32 width,
 *                      +4 height, +8 flag, then constants up to the length
 *   Shading, Border    5 u8 scope (0 paragraph, 1 cell); 6 i32 handle
 *   CharacterSet       5 i32 code (AW_CHARACTER_SET)
 *   Note               5 u8 kind (AW_NOTE_*); 6 i32 footnote number
 *   FieldText          5 u32 n; 9 n bytes
 * The number in parentheses is the record's total length where it varies;
 * the fixed ones are the AW_LENGTH_* values below. */

#define AW_NOTE_MARK_BEGIN 0 /* the reference mark's records follow */
#define AW_NOTE_MARK_END 1   /* the reference mark's records are over */
#define AW_NOTE_BODY_BEGIN 2 /* in the appendix: the footnote's body follows */
#define AW_NOTE_BODY_END 3   /* in the appendix: the footnote's body is over */

/* Fixed lengths of the records that have one (opcode and length included). */
#define AW_LENGTH_PARAGRAPH_INDENTS 18
#define AW_LENGTH_TAB 6
#define AW_LENGTH_CHAR_ATTRIBUTE 9
#define AW_LENGTH_PARAGRAPH_SPACING 13
#define AW_LENGTH_TABLE_END 9
#define AW_LENGTH_COLUMNS 14
#define AW_LENGTH_COLUMN_CHANGE 9
#define AW_LENGTH_CELL_END 5
#define AW_LENGTH_FIELD 7
#define AW_LENGTH_FILLER 1
#define AW_LENGTH_PAGE_BREAK 5
#define AW_LENGTH_PARAGRAPH_END 5
#define AW_LENGTH_FONT 13
#define AW_LENGTH_HEADER_FOOTER 38
#define AW_LENGTH_HYPERLINK_START 22
#define AW_LENGTH_HYPERLINK_END 6
#define AW_LENGTH_LINE_SPACING 6
#define AW_LENGTH_TEXT_COLOUR 10
#define AW_LENGTH_TEXT_COLOUR_DEFAULT 6
#define AW_LENGTH_SHADING 10
#define AW_LENGTH_BORDER 10
#define AW_LENGTH_CHARACTER_SET 9
#define AW_LENGTH_NOTE 10

/* CharAttribute codes: on, and off. */
#define AW_ATTR_BOLD_ON 0x8001
#define AW_ATTR_ITALIC_ON 0x8002
#define AW_ATTR_UNDERLINE_ON 0x8004
#define AW_ATTR_STRIKE_ON 0x8008
#define AW_ATTR_RAISED_ON 0x8010
#define AW_ATTR_LOWERED_ON 0x8020
#define AW_ATTR_BOLD_OFF 0x0001
#define AW_ATTR_ITALIC_OFF 0x0002
#define AW_ATTR_UNDERLINE_OFF 0x0004
#define AW_ATTR_STRIKE_OFF 0x0008
#define AW_ATTR_RAISED_OFF 0x0010
#define AW_ATTR_LOWERED_OFF 0x0020

/* ---- Host records ------------------------------------------------------ */
typedef struct ReaderContext ReaderContext; /* opaque */
typedef struct HostServices HostServices;
typedef struct InputStream InputStream;
typedef struct HostWindow HostWindow;

/* The host's request callback: (host handle, request code, payload). */
typedef int32_t (*HostRequest)(void *hostHandle, int32_t code, void *payload);

/* This platform's stand-in for the host's window: the module sends it the
 * open-file message and shows the "file cannot be retrieved" message box
 * through it.  A null window handle in HostServices means neither. */
struct HostWindow {
    intptr_t (*sendMessage)(HostWindow *window, uint32_t message, uintptr_t wParam, intptr_t lParam); /* slot 0 */
    int32_t (*messageBox)(HostWindow *window, const char *text, const char *caption, uint32_t type);  /* slot 1 */
};

/* What the host offers the module: its window, its jump entry and its
 * allocator.  37 slots; the unnamed ones are reserved and not used. */
struct HostServices {
    HostWindow *window;                                                         /* slot 0 */
    void *reserved1[26];                                                        /* slots 1-26 */
    int32_t (*jump)(HostServices *services, const char *target);                /* slot 27 */
    void *reserved28[5];                                                        /* slots 28-32 */
    void *allocatorContext;                                                     /* slot 33 */
    void *(*allocate)(void *allocatorContext, uint32_t size);                   /* slot 34 */
    void (*release)(void *allocatorContext, void *block);                       /* slot 35 */
    void *(*reallocate)(void *allocatorContext, void *block, uint32_t newSize); /* slot 36 */
};

/* The document's input stream.  read returns 1..count bytes, 0 at the end,
 * -1 on failure; seek (origin 0, absolute) returns -1 on failure; tell
 * returns the absolute offset or -1.  A host may keep its own data after
 * slot 12. */
struct InputStream {
    void *reserved0[9];                                                   /* slots 0-8 */
    int32_t (*read)(InputStream *stream, void *buffer, int32_t count);    /* slot 9 */
    void *reserved10;                                                     /* slot 10 */
    int32_t (*seek)(InputStream *stream, int32_t offset, int32_t origin); /* slot 11 */
    int32_t (*tell)(InputStream *stream);                                 /* slot 12 */
};

/* The embedded-graphics sub-stream object.  awInitDoc sends a template of
 * it with AW_REQUEST_SUBSTREAM; a host makes a live object by copying the
 * template and filling slot 3 (the object's name as a Picture record gave
 * it) and slot 4 (the context).  Slots 9, 11 and 12 stand where an
 * InputStream keeps read, seek and tell, so the object can be read like a
 * document. */
typedef struct GraphicsSubStream {
    intptr_t constant0;                                            /* slot 0: 3 */
    intptr_t constant1;                                            /* slot 1: 5 */
    intptr_t constant2;                                            /* slot 2: -1 */
    const char *name;                                              /* slot 3 */
    ReaderContext *context;                                        /* slot 4 */
    void *reserved5[3];                                            /* slots 5-7 */
    int32_t (*open)(void *object);                                 /* slot 8 */
    int32_t (*read)(void *object, void *buffer, int32_t count);    /* slot 9 */
    void *reserved10;                                              /* slot 10 */
    int32_t (*seek)(void *object, int32_t offset, int32_t origin); /* slot 11 */
    int32_t (*tell)(void *object);                                 /* slot 12 */
    int32_t (*close)(void *object);                                /* slot 13 */
    void (*filterLine)(void *object, char *line, int32_t kind);    /* slot 14 */
    void *reserved15[2];                                           /* slots 15-16 */
} GraphicsSubStream;

/* Payload of AW_REQUEST_FONT: 60 bytes, zero but the name. */
typedef struct FontDescription {
    uint8_t reserved[28];
    char name[32]; /* NUL-terminated, at most 31 characters */
} FontDescription;

/* Payload of AW_REQUEST_SHADING: 16 bytes.  Colours are packed with red
 * in bits 0-7, green in bits 8-15 and blue in bits 16-23. */
typedef struct ShadingDescription {
    uint32_t pattern;
    uint32_t density;
    uint32_t foreground;
    uint32_t background;
} ShadingDescription;

typedef struct BorderSide {
    uint32_t colour;
    uint32_t lineStyle;
} BorderSide;

/* Payload of AW_REQUEST_BORDER: 32 bytes, the sides left, top, right, bottom. */
typedef struct BorderDescription {
    BorderSide left;
    BorderSide top;
    BorderSide right;
    BorderSide bottom;
} BorderDescription;

/* ---- The entry points ---------------------------------------------------- */
typedef struct ReaderInterface {
    ReaderContext *(*allocateContext)(void *hostHandle, HostRequest request, int32_t *flag, HostServices *services,
                                      uint32_t openFlags);                                                /* slot 0 */
    int32_t (*freeContext)(ReaderContext *context);                                                       /* slot 1 */
    int32_t (*initDoc)(ReaderContext *context, void *ignored, int32_t documentSize, InputStream *stream); /* slot 2 */
    int32_t (*fillBuffer)(ReaderContext *context, uint8_t *buffer, int32_t *size, int32_t *percent,
                          void *ignored);                                            /* slot 3 */
    int32_t (*hotspotHit)(ReaderContext *context, int32_t linkNumber, void *unused); /* slot 4 */
    void (*reserved5)(void);                                                         /* slot 5: not written */
    int32_t (*openStream)(ReaderContext *context, int32_t kind, int32_t number);     /* slot 6 */
    int32_t (*closeStream)(ReaderContext *context, int32_t kind);                    /* slot 7 */
    void (*reserved8)(void);                                                         /* slot 8: not written */
    int32_t (*charSet)(void *first, void *second);                                   /* slot 9 */
} ReaderInterface;

/* Fills slots 0-4, 6, 7 and 9 of the host's table; slots 5 and 8 keep
 * what the host put there. */
AW_API void awGetReaderInterface(ReaderInterface *table);

/* Allocates a context through services->allocate.  Stores 1 through flag
 * on every call.  Returns NULL when the allocation fails. */
AW_API ReaderContext *awAllocateContext(void *hostHandle, HostRequest request, int32_t *flag, HostServices *services,
                                        uint32_t openFlags);

/* Releases every block of the context, then the context.  NULL is accepted. */
AW_API int32_t awFreeContext(ReaderContext *context);

/* Opens the document: 0, AW_POSITION_UNKNOWN or AW_FAILED.  Call once. */
AW_API int32_t awInitDoc(ReaderContext *context, void *ignored, int32_t documentSize, InputStream *stream);

/* Writes the next records into buffer (at least AW_MAX_FILL_BYTES bytes).
 * On entry *size is the starting fill count (normally 0); on return it
 * holds the bytes written.  *percent receives the progress, 0 to 100. */
AW_API int32_t awFillBuffer(ReaderContext *context, uint8_t *buffer, int32_t *size, int32_t *percent, void *ignored);

/* Header and footer blocks as secondary streams (kinds 0 and 1). */
AW_API int32_t awOpenStream(ReaderContext *context, int32_t kind, int32_t number);
AW_API int32_t awCloseStream(ReaderContext *context, int32_t kind);

/* Carries out hyperlink number linkNumber (1 for the document's first). */
AW_API int32_t awHotspotHit(ReaderContext *context, int32_t linkNumber, void *unused);

/* Returns AW_CHARACTER_SET whatever it is given. */
AW_API int32_t awCharSet(void *first, void *second);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- The layout is part of the ABI --------------------------------------- */
#define AW_SLOT(k) ((k) * sizeof(void *))
#ifdef __cplusplus
#define AW_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define AW_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
#if !defined(__cplusplus) && (!defined(__STDC_VERSION__) || __STDC_VERSION__ < 201112L)
/* Before C11: an array whose size is negative when the condition fails.
 * Every check declares the same array, so the declarations agree. */
#undef AW_STATIC_ASSERT
#define AW_STATIC_ASSERT(cond, msg) extern int awLayoutCheck[(cond) ? 1 : -1]
#endif

AW_STATIC_ASSERT(offsetof(HostWindow, messageBox) == AW_SLOT(1), "HostWindow slot 1");
AW_STATIC_ASSERT(sizeof(HostWindow) == AW_SLOT(2), "HostWindow size");
AW_STATIC_ASSERT(offsetof(HostServices, window) == AW_SLOT(0), "HostServices slot 0");
AW_STATIC_ASSERT(offsetof(HostServices, jump) == AW_SLOT(27), "HostServices slot 27");
AW_STATIC_ASSERT(offsetof(HostServices, allocatorContext) == AW_SLOT(33), "HostServices slot 33");
AW_STATIC_ASSERT(offsetof(HostServices, allocate) == AW_SLOT(34), "HostServices slot 34");
AW_STATIC_ASSERT(offsetof(HostServices, release) == AW_SLOT(35), "HostServices slot 35");
AW_STATIC_ASSERT(offsetof(HostServices, reallocate) == AW_SLOT(36), "HostServices slot 36");
AW_STATIC_ASSERT(sizeof(HostServices) == AW_SLOT(37), "HostServices size");
AW_STATIC_ASSERT(offsetof(InputStream, read) == AW_SLOT(9), "InputStream slot 9");
AW_STATIC_ASSERT(offsetof(InputStream, seek) == AW_SLOT(11), "InputStream slot 11");
AW_STATIC_ASSERT(offsetof(InputStream, tell) == AW_SLOT(12), "InputStream slot 12");
AW_STATIC_ASSERT(sizeof(InputStream) == AW_SLOT(13), "InputStream size");
AW_STATIC_ASSERT(offsetof(GraphicsSubStream, name) == AW_SLOT(3), "sub-stream slot 3");
AW_STATIC_ASSERT(offsetof(GraphicsSubStream, context) == AW_SLOT(4), "sub-stream slot 4");
AW_STATIC_ASSERT(offsetof(GraphicsSubStream, open) == AW_SLOT(8), "sub-stream slot 8");
AW_STATIC_ASSERT(offsetof(GraphicsSubStream, read) == AW_SLOT(9), "sub-stream slot 9");
AW_STATIC_ASSERT(offsetof(GraphicsSubStream, seek) == AW_SLOT(11), "sub-stream slot 11");
AW_STATIC_ASSERT(offsetof(GraphicsSubStream, tell) == AW_SLOT(12), "sub-stream slot 12");
AW_STATIC_ASSERT(offsetof(GraphicsSubStream, close) == AW_SLOT(13), "sub-stream slot 13");
AW_STATIC_ASSERT(offsetof(GraphicsSubStream, filterLine) == AW_SLOT(14), "sub-stream slot 14");
AW_STATIC_ASSERT(sizeof(GraphicsSubStream) == AW_SLOT(17), "sub-stream size");
AW_STATIC_ASSERT(offsetof(ReaderInterface, hotspotHit) == AW_SLOT(4), "interface slot 4");
AW_STATIC_ASSERT(offsetof(ReaderInterface, openStream) == AW_SLOT(6), "interface slot 6");
AW_STATIC_ASSERT(offsetof(ReaderInterface, charSet) == AW_SLOT(9), "interface slot 9");
AW_STATIC_ASSERT(sizeof(ReaderInterface) == AW_SLOT(10), "interface size");
AW_STATIC_ASSERT(offsetof(FontDescription, name) == 28, "font name at byte 28");
AW_STATIC_ASSERT(sizeof(FontDescription) == 60, "font description size");
AW_STATIC_ASSERT(sizeof(ShadingDescription) == 16, "shading description size");
AW_STATIC_ASSERT(sizeof(BorderDescription) == 32, "border description size");

#endif /* AWREADER_H */
