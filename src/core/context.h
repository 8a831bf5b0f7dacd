// The reader context: every piece of state of one document, and the plain
// records it is made of.  One allocation per document, made through the
// host and zero-filled, so a field that nothing has set yet is 0 or null.
//
// The groups stand in the order in which a document flows through the
// module: the input window and the host connection first, then the output
// cursor, the style sheet and the body's running state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "awreader.h"

namespace aw {

// ---- Sizes that the markup and the record stream fix ---------------------
inline constexpr int32_t kInputWindowSize = 4096; // the input window
inline constexpr int32_t kBulkReadLimit = 3072;   // a refill's bulk read stops here
inline constexpr int32_t kOutputThreshold = AW_FILL_THRESHOLD;
// The most bytes of opt-in records a call takes before it ends (one tag's
// records may come on top).  Below it, opt-in records do not count towards
// the threshold, so that a host that asks for them sees the calls end where
// they always did.
inline constexpr int32_t kOptInRoom = 8192;
inline constexpr int32_t kOutputCapacity = AW_MAX_FILL_BYTES;
inline constexpr int32_t kTextScratchInitial = 2500;
inline constexpr int32_t kTextScratchStep = 500;
inline constexpr int32_t kListStep = 10;       // growing lists gain 10 entries at a time
inline constexpr int32_t kValueCapacity = 256; // attribute values, names and words
inline constexpr int32_t kMaxTabStops = 50;
inline constexpr int32_t kMaxRowCells = 64;
inline constexpr int32_t kNoPosition = -1; // "none" for a window position

// ---- parseState -------------------------------------------------------------
enum ParseState : int32_t {
    kReadFailed = -1, // the stream reported an error
    kEndOfInput = 0,  // the stream returned no more bytes
    kRunning = 1,
    kEndOfFlow = 2,       // "end_flow", or "end_footnote" ending a footnote body
    kEndOfHdrFtr = 3,     // "end_hdrftr" ending a header/footer block
    kAppendixBetween = 4, // a footnote body ended, more remain, the buffer is full
    kAppendixInside = 5,  // the buffer filled inside a footnote body
};

// Whether the document was opened.  A context whose open failed may only
// be freed; a second open is refused.
enum DocumentState : int32_t {
    kNotOpened = 0,
    kOpened = 1,
    kOpenFailed = 2,
};

// Character attribute bits of a style and of a text run.
enum CharFlag : uint32_t {
    kBold = 0x01,
    kItalic = 0x02,
    kUnderline = 0x04,
    kStrike = 0x08,
    kBoldOff = 0x10,
    kItalicOff = 0x20,
    kUnderlineOff = 0x40,
    kStrikeOff = 0x80,
};

// Where a text run stands against the line: the state of the raised and
// lowered switches.  0 is Normal, as a zero-filled context starts.
enum class RunPosition : int32_t { Normal = 0, Raised = 1, Lowered = 2 };

// What the field being read turns out to be; Ordinary (0) until one of
// its attributes says otherwise.
enum class FieldKind : int32_t {
    Ordinary = 0,
    DateCandidate = 1, // "outdated": a date when its instruction says so
    Typed = 2,         // "fieldtype" given
};

// What reading one tag came to.  Failed ends the call with a failure; the
// end of the flow or of the input shows in parseState instead.  Failed is
// 0, as a zero-filled context starts.
enum class TagResult : int32_t { Failed = 0, Handled = 1 };

// ---- The style sheet ---------------------------------------------------------
struct TabSet {
    int32_t count;                   // stops in use, 0 to 50
    int32_t positions[kMaxTabStops]; // twips, in the order given
    uint8_t kinds[kMaxTabStops];     // 0 left, 1 right, 2 centred, 3 decimal
    bool leaders[kMaxTabStops];      // the stop has a leader text
};

struct StyleRecord {
    char name[30];      // at most 29 characters
    char face[34];      // font name
    int32_t fontHandle; // host request 1's answer minus 1
    int32_t fontSize;   // as written in the markup
    uint32_t charFlags; // CharFlag bits
    int32_t alignment;  // 0 none, 1 left, 2 right, 4 centred, 8 justified
    int32_t leftIndent; // twips, like every length below
    int32_t rightIndent;
    int32_t firstIndent;
    int32_t spaceBefore;
    int32_t spaceAfter;
    TabSet tabs;
    int32_t lineSpacing;   // class 0, 1 or 2
    bool indentToLevel;    // "level" adds the outline indent
    int32_t borderHandle;  // -1: no border
    int32_t shadingHandle; // -1: nothing registered, 0: no "shading"
};

// The font of a text run.
struct RunFont {
    char name[32];
    int32_t handle;
    int32_t size;
};
static_assert(sizeof(RunFont) == 40);

// ---- Colours ----------------------------------------------------------------
struct ColourEntry {
    char name[20]; // at most 19 characters
    int32_t red;
    int32_t green;
    int32_t blue;
};
static_assert(sizeof(ColourEntry) == 32);

// ---- Sections, header/footer references, embedded objects ------------------
struct SectionRecord {
    int32_t pageWidth;
    int32_t pageHeight;
    bool landscape; // width and height already swapped
    bool evenPages; // has even-page headers or footers
    bool firstPage; // has a first-page header or footer
    int32_t leftMargin;
    int32_t topMargin;
    int32_t rightMargin;
    int32_t bottomMargin;
    int32_t firstFooterBlock;
    char firstFooterName[kValueCapacity];
    int32_t firstHeaderBlock;
    char firstHeaderName[kValueCapacity];
    int32_t evenFooterBlock;
    char evenFooterName[kValueCapacity];
    int32_t evenHeaderBlock;
    char evenHeaderName[kValueCapacity];
    int32_t oddFooterBlock;
    char oddFooterName[kValueCapacity];
    int32_t oddHeaderBlock;
    char oddHeaderName[kValueCapacity];
    bool newPage;
    int32_t columnCount;
    int32_t columnSpacing;
    int32_t columnFlag; // always 0
    uint8_t pageNumberFormat;
};

// Whether an object's data begins with the graphics start line; Unknown
// (0) until its first read has looked.
enum class GraphicsStartLine : int32_t { Unknown = 0, Present = 1, Absent = 2 };

struct EmbeddedObject {
    int32_t dataOffset;   // stream offset of the line after the object tag
    int32_t nameAt;       // the name: nameLength bytes from objectNames[nameAt] ...
    int32_t nameLength;   // ... at most 255 of them, no NUL
    bool isOpen;          // open as a sub-stream
    int32_t position;     // within the object's data
    int32_t remaining;    // dataLength - position
    int32_t dataLength;   // bytes up to the "<end_data>" tag
    int32_t sourceHeight; // thousandths of an inch
    int32_t sourceWidth;
    int32_t pageSizeFix; // rewrite the graphics' page-size line
    GraphicsStartLine startLine;
};

// An index from names to the entries of a list (core/name_index.h).
struct NameIndex {
    int32_t *slots;    // entry numbers, -1 for an empty slot; null: no index
    int32_t slotCount; // a power of two
    int32_t entries;   // how many entries of the list it covers
};

// ---- Hyperlinks and footnotes ------------------------------------------------
struct HyperlinkEntry {
    char *jumpTarget; // owned, or null
    char *fileTarget; // owned, or null
};

struct FootnoteEntry {
    char name[16];      // at most 15 characters
    int32_t bodyOffset; // stream offset of the body's first tag line; 0 until found
};

// ---- The body's running state -------------------------------------------------
struct FlowState {
    bool evalSkip;  // "start_eval_value" / "start_hdrftr" ... "end_eval_value"
    bool fieldSkip; // "start_field" ... "field_value"
    bool inTableRow;
    bool paragraphEndPending;
};

// Opt-in Note records: the footnote that the field being read refers to,
// and the reference mark whose records are under way (footnote numbers from
// 1; 0 for none).
struct NoteMarkState {
    int32_t fieldFootnote;
    int32_t openMark;
};

struct TableRowState {
    int32_t rowCellCount;
    int32_t rowLeftMargin; // twips
    int32_t rowRightMargin;
    int32_t rowTopMargin;
    int32_t rowBottomMargin;
    uint8_t rowFlag; // always 0
    int32_t cellWidths[kMaxRowCells];
    bool cellIsLast[kMaxRowCells];
    int32_t cellShading[kMaxRowCells]; // -1 none
    int32_t cellBorder[kMaxRowCells];  // -1 none
    bool endsTable;                    // the row's final collected cell carries "last" (also beyond the 64 kept)
};

// A text element whose text goes on beyond the fill call.  Its attributes
// are applied before its text; the text is translated from the stream and
// stops after the record that fills the call, and the next call's body loop
// takes it up again.  Everything it needs lives here (the open text segment
// included), so a header or footer block read in between can set it aside
// whole.
inline constexpr int32_t kMaxTextSegment = kInputWindowSize; // longest TextRun of one string piece

struct TextContinuation {
    bool active;            // while the string is still being delivered
    int32_t scanState;      // where the translator stands inside an escape or caret form
    int32_t caretFirst;     // first character of a caret pair awaiting its second
    int32_t attributeBytes; // markup from the closing quote's next byte to the tag's end
    TagResult result;       // Failed when the tag could not be read to its end
    int32_t segmentLength;  // bytes of the open text segment, 0 for none
    uint8_t segment[kMaxTextSegment];
};

// One copy of the input window and its three positions.
struct SavedInputWindow {
    char bytes[kInputWindowSize];
    int32_t readPos;
    int32_t dataEnd;
    int32_t valuePos;
};

// The state of reading the flow that a header or footer block read as a
// secondary stream would disturb: set aside whole when the block opens,
// zeroed for the block, and put back whole at close.  The style sheet, the
// paragraph styles and the lists stay outside: the block shares them.
struct ReadingState {
    int32_t parseState;
    bool appendixInProgress;
    bool openingRecordsPending;

    // character and paragraph state
    RunFont fontInForce;
    RunFont requestedFont;
    bool paragraphStarted;
    bool styleOverridden;
    uint32_t requestedAttributes;
    uint32_t attributesInForce;
    RunPosition positionState;
    int32_t tabIndex;
    TabSet paragraphTabs;
    TabSet tabsInForce;
    TextContinuation textContinuation;

    // columns and flow state
    bool columnsOpen;
    int32_t currentColumn;
    FlowState flow;

    // colour output state
    bool textColourActive;
    char activeColourName[kValueCapacity];

    // table row state
    TableRowState tableRow;
    int32_t currentCell;

    // header/footer announcements
    bool oddAnnouncementPending;
    bool evenAnnouncementPending;

    // fields, hyperlinks and pictures
    int32_t fieldType;
    FieldKind fieldKind;
    int32_t dateFormat;
    bool linkOpen;
    NoteMarkState noteMarks;
    bool pageNumberPending;
    bool pictureEnabled;
    bool pictureIsObject;
    int32_t pictureWidth;
    int32_t pictureHeight;
};
// Set aside by assignment and started afresh by zeroing.
static_assert(std::is_trivially_copyable_v<ReadingState>);

// What a header or footer block read as a secondary stream sets aside of
// the main flow, so that the main flow goes on exactly where it stopped.
struct SavedFlowState {
    SavedInputWindow inputWindow;
    int32_t streamPos; // the input stream's position at open
    ReadingState reading;
    bool hadCurrentStyle; // currentStyle existed at open
    StyleRecord currentStyle;
    StyleRecord previousStyle;
    // The footnote list as the main flow had it: a block's own references
    // do not join the main flow's appendix.
    int32_t footnoteCount;
    int32_t pendingFootnotes;
    int32_t nextFootnote;
};

} // namespace aw

// Positions in the window are byte offsets from its start.  Normally
// 0 <= readPos <= dataEnd <= kInputWindowSize.
struct ReaderContext {
    // input window: the first bytes of the context
    char inputWindow[aw::kInputWindowSize];

    // host connection
    void *hostHandle;
    HostServices *hostServices;
    InputStream *inputStream;
    HostRequest hostRequest;

    // document facts
    int32_t documentSize;
    int32_t mainStreamPos;
    uint32_t openFlags;

    // window positions
    int32_t readPos;
    int32_t dataEnd;
    int32_t valuePos;
    int32_t inputWindowLimit;
    uint32_t inputWindowMoves; // counts the refills, compactions and block reads of the window

    // output cursor
    uint8_t *outPos;
    uint8_t *outMark; // ten reserved Filler bytes, or null
    int32_t outUsed;
    uint8_t *outStart;
    uint8_t *outLimit;    // one past the last byte this call may write
    bool outOverflow;     // a record did not fit: the call fails
    int32_t optInWritten; // bytes of opt-in records in this call

    // text scratch
    uint8_t *textScratch;
    int32_t textScratchSize;

    // reading state: what a secondary stream sets aside (aw::ReadingState)
    aw::ReadingState reading;
    int32_t formatVersion;
    int32_t documentState; // DocumentState: whether awInitDoc ran and how it ended

    // section list
    aw::SectionRecord *sections;
    int32_t sectionCount;
    int32_t sectionCapacity;
    int32_t nextSection;
    aw::NameIndex sectionNameIndex; // the sections' header and footer names, while blocks are bound

    // current section
    aw::SectionRecord currentSection;

    // header/footer blocks
    int32_t *hdrFtrBlocks;
    int32_t hdrFtrCapacity;
    int32_t nextHdrFtrNumber;

    // embedded objects
    aw::EmbeddedObject *objects;
    int32_t objectCapacity;
    int32_t objectCount;
    aw::NameIndex objectIndex; // names of a long list, made once the list is complete
    char *objectNames;         // the objects' names one after another: a document may hold
    int32_t objectNamesUsed;   // tens of thousands of objects, and their names are short
    int32_t objectNamesCapacity;

    // style sheet
    aw::StyleRecord *styles;
    int32_t styleCount;
    int32_t styleCapacity;
    aw::NameIndex styleIndex; // grows with the sheet: parents and paragraphs name styles
    // The leader flags of the styles' own tab stops (kept in paragraphTabs)
    // as the header pass left them: a header or footer block starts from
    // them, whatever the main flow's paragraphs did with their stops.
    bool styleTabLeaders[aw::kMaxTabStops];

    // previous paragraph style
    aw::StyleRecord previousStyle;

    // current style
    aw::StyleRecord *currentStyle;

    // colour table
    aw::ColourEntry *colours;
    int32_t colourCapacity;
    int32_t colourCount;
    aw::NameIndex colourIndex; // grows with the table: styles and text runs name colours

    // look-ahead position
    int32_t lookAheadPos;

    // hyperlinks
    int32_t linkCount;
    aw::HyperlinkEntry *links;
    int32_t linkCapacity; // entries the links block holds
    uint32_t hyperlinkColour;
    int32_t hyperlinkStyle;

    // saved input window
    aw::SavedInputWindow savedInputWindow;

    // secondary stream
    aw::SavedFlowState *savedFlow;

    // colour output state
    char requestedColourName[aw::kValueCapacity];

    // document globals
    int32_t levelIndent; // thousandths of an inch per outline level

    // footnote list
    aw::FootnoteEntry *footnotes;
    int32_t footnoteCount;
    int32_t footnoteCapacity;
    int32_t pendingFootnotes;
    int32_t nextFootnote;
};

static_assert(offsetof(ReaderContext, inputWindow) == 0, "the input window comes first");
