// The record codec: the reader's output records as typed values, made from
// the one description of their layout in awrecords.h.
//
//   RecordDecoder decoder;                      // views into the bytes, no copy
//   decoder.decode(bytes, 0, StreamEnd::Here);
//   for (const RecordView &r : decoder.records()) ...
//   Decoded all = decodeRecords(bytes);         // the same, owning its bytes
//   std::vector<uint8_t> b = encodeRecord(Font{0, 24});
//
// Each kind has a struct here (TextRun, TableRow{isTableEnd, ...},
// Columns{isChange, ...}, Hyperlink{isStart, ...}, TextColour{isDefault,
// ...}, Filler{count}, ...).  A view stands for a record in the bytes it
// was decoded from: the kinds that carry bytes or lists (TextView,
// TabStopsView, TableRowView, PictureView, FieldTextView) point into the decoded bytes or
// into the decoder, so a view lives as long as both; the other kinds are
// the same in both forms.
//
// A fault of structure (an opcode that is never written, a length field
// that does not fit the kind or runs past the end, a count that disagrees
// with the length, a picture name without its NUL) ends the decoding: what
// follows cannot be found.  A field that holds a value its kind never has
// (a constant that is not the constant, an alignment of 7) is reported but
// the record is kept and decoding goes on.
//
// Filler bytes (0x0b, one-byte records) are collapsed by default: a run of
// consecutive filler bytes becomes one record whose Filler::count says how
// many there were, its length being that count.  DecodeOptions can keep
// one record per byte instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "awrecords.h"

namespace awhost {

// ---- The kinds ------------------------------------------------------------------

struct TextRun {
    std::string text;
    bool operator==(const TextRun &) const = default;
};
struct ParagraphIndents {
    int32_t left = 0, right = 0, first = 0; // twips
    uint8_t alignment = 0;                  // 0 left, 1 right, 2 centred, 3 justified
    bool operator==(const ParagraphIndents &) const = default;
};
struct TabStop {
    uint8_t kind = 0; // 0 left, 1 right, 2 centred, 3 decimal
    int32_t position = 0;
    bool operator==(const TabStop &) const = default;
};
struct TabStops {
    std::vector<TabStop> stops;
    bool operator==(const TabStops &) const = default;
};
struct Tab {
    uint8_t leader = 0;
    bool operator==(const Tab &) const = default;
};
struct CharAttribute {
    int32_t code = 0;
    bool operator==(const CharAttribute &) const = default;
};
struct ParagraphSpacing {
    int32_t before = 0, after = 0;
    bool operator==(const ParagraphSpacing &) const = default;
};
// A row (30 + 4n bytes) or, with isTableEnd, the 9-byte record that ends
// the table.
struct TableRow {
    bool isTableEnd = false;
    std::vector<int32_t> widths;
    int32_t leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    int32_t reserved = 0; // always 0
    uint8_t flag = 0;     // always 0
    bool operator==(const TableRow &) const = default;
};
// The 14-byte form sets the columns (count, flag, spacing); the 9-byte form
// (isChange) carries value: -1 next column, 0 back to a single column.
struct Columns {
    bool isChange = false;
    int32_t count = 0;
    uint8_t flag = 0;
    int32_t spacing = 0;
    int32_t value = 0;
    bool operator==(const Columns &) const = default;
};
struct CellEnd {
    bool operator==(const CellEnd &) const = default;
};
struct Field {
    uint8_t kind = 0; // 3 page number, 5 date
    uint8_t format = 0;
    bool operator==(const Field &) const = default;
};
struct Filler {
    uint32_t count = 1;
    bool operator==(const Filler &) const = default;
};
struct PageBreak {
    bool operator==(const PageBreak &) const = default;
};
struct ParagraphEnd {
    bool operator==(const ParagraphEnd &) const = default;
};
struct Font {
    int32_t handle = 0;
    int32_t size = 0;
    bool operator==(const Font &) const = default;
};
struct HeaderFooter {
    uint8_t mode = 0;
    int32_t pageWidth = 0, pageHeight = 0;
    int32_t leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    int32_t headerBlock = 0, footerBlock = 0;
    bool operator==(const HeaderFooter &) const = default;
};
// The 22-byte start (isStart) or the 6-byte end of a link.
struct Hyperlink {
    bool isStart = false;
    int32_t number = 0;
    uint32_t colour = 0;
    int32_t style = 0;
    int32_t reserved = 0; // always 0
    bool operator==(const Hyperlink &) const = default;
};
struct LineSpacing {
    uint8_t lineClass = 0;
    bool operator==(const LineSpacing &) const = default;
};
// The 10-byte form sets colour (red in bits 0-7, green 8-15, blue 16-23);
// the 6-byte form (isDefault) goes back to the default colour.
struct TextColour {
    bool isDefault = false;
    uint32_t colour = 0;
    bool operator==(const TextColour &) const = default;
};
struct Picture {
    std::string name;
    int32_t width = 0, height = 0;
    int32_t flag = 0; // 2 embedded object, 0 otherwise
    bool operator==(const Picture &) const = default;
};
struct Shading {
    uint8_t scope = 0; // 0 paragraph, 1 table cell
    int32_t handle = 0;
    bool operator==(const Shading &) const = default;
};
struct Border {
    uint8_t scope = 0;
    int32_t handle = 0;
    bool operator==(const Border &) const = default;
};
struct CharacterSet {
    int32_t code = 0;
    bool operator==(const CharacterSet &) const = default;
};
// Only when the host opens with AW_OPEN_NOTE_RECORDS: the bounds of a
// footnote's reference mark in the text, or of its body in the appendix.
struct Note {
    uint8_t kind = AW_NOTE_MARK_BEGIN; // AW_NOTE_MARK_BEGIN/END, AW_NOTE_BODY_BEGIN/END
    int32_t number = 0;                // the footnote's number
    bool operator==(const Note &) const = default;
};
// Only when the host opens with AW_OPEN_FIELD_TEXT: the value the document
// stores for the Field record before it (at most AW_FIELD_TEXT_MAX bytes).
struct FieldText {
    std::string text;
    bool operator==(const FieldText &) const = default;
};

// In the order of AW_RECORD_KINDS (the codec checks it).
using RecordData = std::variant<TextRun, ParagraphIndents, TabStops, Tab, CharAttribute, ParagraphSpacing, TableRow,
                                Columns, CellEnd, Field, Filler, PageBreak, ParagraphEnd, Font, HeaderFooter, Hyperlink,
                                LineSpacing, TextColour, Picture, Shading, Border, CharacterSet, Note, FieldText>;

struct Record {
    uint8_t opcode = 0;
    uint32_t length = 0; // the length field; for a filler run, the bytes of the run
    size_t offset = 0;   // where the record starts in the decoded bytes
    RecordData data;

    template <typename T> bool is() const { return std::holds_alternative<T>(data); }
    template <typename T> const T *get() const { return std::get_if<T>(&data); }
};

// ---- Views ----------------------------------------------------------------------

struct TextView {
    std::string_view text;
};
struct TabStopsView {
    std::span<const TabStop> stops;
};
struct TableRowView {
    bool isTableEnd = false;
    std::span<const int32_t> widths;
    int32_t leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    int32_t reserved = 0;
    uint8_t flag = 0;
};
struct FieldTextView {
    std::string_view text;
};
struct PictureView {
    std::string_view name;
    int32_t width = 0, height = 0;
    int32_t flag = 0;
};

// The alternatives stand in the order of RecordData.
using RecordViewData =
    std::variant<TextView, ParagraphIndents, TabStopsView, Tab, CharAttribute, ParagraphSpacing, TableRowView, Columns,
                 CellEnd, Field, Filler, PageBreak, ParagraphEnd, Font, HeaderFooter, Hyperlink, LineSpacing,
                 TextColour, PictureView, Shading, Border, CharacterSet, Note, FieldTextView>;

struct RecordView {
    uint8_t opcode = 0;
    uint32_t length = 0; // the length field; for a filler run, the bytes of the run
    size_t offset = 0;   // where the record starts in its stream
    RecordViewData data;

    template <typename T> bool is() const { return std::holds_alternative<T>(data); }
    template <typename T> const T *get() const { return std::get_if<T>(&data); }
};

// A view of a record; it lives as long as the record.
RecordView viewOf(const Record &record);
// The record a view shows, owning its bytes.
Record toRecord(const RecordView &view);

// ---- Faults ---------------------------------------------------------------------

enum class Fault {
    UnknownOpcode, // an opcode that is never written
    Truncated,     // the record runs past the end of the bytes
    BadLength,     // the length field does not fit the kind
    CountMismatch, // a count (or a picture name) disagrees with the length
    MissingNul,    // a picture name without its NUL
    BadValue,      // a field outside the values of its kind (the record is kept)
};

struct Problem {
    size_t offset; // the start of the record at fault
    Fault fault;
    std::string message;
};

// ---- Decoding -------------------------------------------------------------------

struct DecodeOptions {
    bool collapseFiller = true;
};

// Whether the bytes given end their stream, or more may follow that
// complete a record cut off at their end.
enum class StreamEnd { Here, MayGoOn };

// Decodes bytes into views, without allocating for each record.  Bytes are
// decoded from the start of a record.  With StreamEnd::MayGoOn a record cut
// off at the end of the bytes, and a run of filler bytes that reaches it,
// are left for the next bytes to complete: consumed() tells how far the
// decoding got.
class RecordDecoder {
public:
    explicit RecordDecoder(DecodeOptions options = {}) : options_(options) {}
    RecordDecoder(const RecordDecoder &) = delete;
    RecordDecoder &operator=(const RecordDecoder &) = delete;

    // Decodes bytes whose first byte lies at the stream offset base.  The
    // results stay valid until the next decode, their views as long as the
    // bytes too.
    void decode(std::span<const uint8_t> bytes, size_t base, StreamEnd end);

    const std::vector<RecordView> &records() const { return views_; }
    // Faults, with offsets in the stream.
    const std::vector<Problem> &problems() const { return problems_; }
    // Bytes decoded: all of them after a fault of structure; otherwise the
    // rest waits for more.
    size_t consumed() const { return consumed_; }
    // Bytes covered by the records.
    size_t decodedBytes() const { return decodedBytes_; }
    // A fault of structure: nothing after it can be found.
    bool structureBroken() const { return broken_; }

private:
    class Run;
    // The part of stops_ or widths_ that the view at index `view` shows,
    // set once the list has stopped growing.
    struct ListSpan {
        size_t view;
        size_t start;
        size_t count;
    };

    DecodeOptions options_;
    std::vector<RecordView> views_;
    std::vector<TabStop> stops_;  // what the TabStopsViews show
    std::vector<int32_t> widths_; // what the TableRowViews show
    std::vector<ListSpan> stopSpans_, widthSpans_;
    std::vector<Problem> problems_;
    size_t consumed_ = 0;
    size_t decodedBytes_ = 0;
    bool broken_ = false;
};

struct Decoded {
    std::vector<Record> records;
    std::vector<Problem> problems;
    size_t decodedBytes = 0; // bytes covered by records (all of them unless a fault of structure)
    bool ok() const { return problems.empty(); }
};

// All the records of bytes that end their stream, owning their bytes.
Decoded decodeRecords(std::span<const uint8_t> bytes, DecodeOptions options = {});

// ---- Encoding -------------------------------------------------------------------

// The record's bytes as the reader writes them; a Filler{n} is n filler
// bytes.  A TableRow or Hyperlink writes its reserved field and flag as
// they are, so a test can make one that is not as it should be.
std::vector<uint8_t> encodeRecord(const RecordData &data);
void appendRecord(std::vector<uint8_t> &out, const RecordData &data);
// The opcode of a kind.
uint8_t opcodeOf(const RecordData &data);

// ---- Names and text -------------------------------------------------------------

// "TextRun", "TableRow", ...; "Unknown" for an opcode that is never written.
std::string_view opcodeName(uint8_t opcode);
std::string_view faultName(Fault fault);

// One attribute bit (0x01 to 0x20 for bold to lowered) with 0x8000 for
// "on", nothing else.
bool isCharAttributeCode(int32_t code);
// The attribute such a code switches ("bold" to "lowered"); empty for any
// other code.
std::string_view charAttributeName(int32_t code);

// One line for a record, without its offset: `TextRun "Hello"`,
// `Font handle=0 size=24`, `TableRow end`, `Filler x20`.
std::string toString(const Record &record);
// One line for a problem: `@0x0012 BadLength: ...`.
std::string toString(const Problem &problem);
// The listing of a decode: one line per record with its offset, then the
// problems.
std::string formatListing(const Decoded &decoded);

} // namespace awhost
