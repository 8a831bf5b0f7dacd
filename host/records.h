// The output record stream, decoded: every record of a fill call's bytes as
// a typed value, with its offset and length, and a precise report of what
// is wrong with malformed data.
//
// Filler bytes (0x0b, one-byte records) are collapsed by default: a run of
// consecutive filler bytes becomes one Record whose Filler::count says how
// many there were, its length being that count.  DecodeOptions can keep one
// Record per byte instead.
//
// A fault of structure (an opcode that is never written, a length field
// that does not fit the kind or runs past the end, a count that disagrees
// with the length, a picture name without its NUL) ends the decoding: what
// follows cannot be found.  A field that holds a value its kind never has
// (a constant that is not the constant, an alignment of 7) is reported but
// the record is kept and decoding goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace awhost {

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

using RecordData = std::variant<TextRun, ParagraphIndents, TabStops, Tab, CharAttribute, ParagraphSpacing, TableRow,
                                Columns, CellEnd, Field, Filler, PageBreak, ParagraphEnd, Font, HeaderFooter, Hyperlink,
                                LineSpacing, TextColour, Picture, Shading, Border, CharacterSet>;

struct Record {
    uint8_t opcode = 0;
    uint32_t length = 0; // the length field; for a filler run, the bytes of the run
    size_t offset = 0;   // where the record starts in the decoded bytes
    RecordData data;

    template <typename T> bool is() const { return std::holds_alternative<T>(data); }
    template <typename T> const T *get() const { return std::get_if<T>(&data); }
};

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

struct DecodeOptions {
    bool collapseFiller = true;
};

struct Decoded {
    std::vector<Record> records;
    std::vector<Problem> problems;
    size_t decodedBytes = 0; // bytes covered by records (all of them unless a fault of structure)
    bool ok() const { return problems.empty(); }
};

Decoded decodeRecords(std::span<const uint8_t> bytes, DecodeOptions options = {});

// "TextRun", "TableRow", ...; "Unknown" for an opcode that is never written.
std::string_view opcodeName(uint8_t opcode);
std::string_view faultName(Fault fault);

// One line for a record, without its offset: `TextRun "Hello"`,
// `Font handle=0 size=24`, `TableRow end`, `Filler x20`.
std::string toString(const Record &record);
// One line for a problem: `@0x0012 BadLength: ...`.
std::string toString(const Problem &problem);
// The listing of a decode: one line per record with its offset, then the
// problems.
std::string formatListing(const Decoded &decoded);

} // namespace awhost
