// The document as the renderers see it, built from the record stream:
// sections with their page setup and header/footer pairs, paragraphs of
// inline pieces (text, tabs, fields, pictures) with their character
// formatting and link, tables of rows of cells, page and column breaks,
// the footnote appendix, and the header and footer blocks by number.
//
// Text stays in the document's 8-bit bytes; the renderers decode it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace awconvert {

enum class Position : uint8_t { Normal, Raised, Lowered };

struct CharFormat {
    int32_t font = -1;   // font handle; -1 before any Font record
    int32_t size = 0;    // as the markup gives it (points)
    bool bold = false, italic = false, underline = false, strike = false;
    Position position = Position::Normal;
    std::optional<uint32_t> colour; // packed: red bits 0-7, green 8-15, blue 16-23
    int32_t link = 0;               // hyperlink number, 0 outside links
    bool operator==(const CharFormat &) const = default;
};

enum class Alignment : uint8_t { Left = 0, Right = 1, Centred = 2, Justified = 3 };
enum class TabKind : uint8_t { Left = 0, Right = 1, Centred = 2, Decimal = 3 };

struct TabStop {
    TabKind kind = TabKind::Left;
    int32_t position = 0; // twips from the paragraph's left indent
    bool operator==(const TabStop &) const = default;
};

struct ParaFormat {
    int32_t leftIndent = 0, rightIndent = 0, firstIndent = 0; // twips
    Alignment alignment = Alignment::Left;
    int32_t spaceBefore = 0, spaceAfter = 0; // twips
    uint8_t lineClass = 0;                   // 0 single, 1 one and a half, 2 double
    std::vector<TabStop> tabs;
    int32_t border = -1; // border handle, -1 none
    int32_t shading = 0; // shading handle, 0 none
    bool operator==(const ParaFormat &) const = default;
};

struct TextPiece {
    std::string bytes;
};
struct TabPiece {
    bool leader = false;
    int index = 0; // the tab's number in its paragraph, from 0: the stop it moves to
};
enum class FieldKind : uint8_t { PageNumber = 3, Date = 5 };
struct FieldPiece {
    uint8_t kind = 0;
    uint8_t format = 0;
};
struct PicturePiece {
    std::string name;
    int32_t width = 0, height = 0; // twips for an embedded object, else thousandths of an inch
    bool embedded = false;         // flag 2: an embedded object read through a sub-stream
};

struct Inline {
    CharFormat format;
    std::variant<TextPiece, TabPiece, FieldPiece, PicturePiece> piece;
};

struct Paragraph {
    ParaFormat format;
    std::vector<Inline> inlines;
};

struct Cell {
    std::vector<Paragraph> paragraphs;
    int32_t border = -1; // border handle, -1 none
    int32_t shading = 0; // shading handle, 0 none
};

struct Row {
    std::vector<int32_t> widths; // twips, one per cell the reader announced
    std::array<int32_t, 4> margins{}; // left, top, right, bottom cell margins (twips)
    std::vector<Cell> cells;
};

struct Table {
    std::vector<Row> rows;
};

struct PageBreak {};
struct ColumnsStart {
    int32_t count = 1;
    int32_t spacing = 0; // twips
};
struct ColumnBreak {};
struct ColumnsEnd {};

using Block = std::variant<Paragraph, Table, PageBreak, ColumnsStart, ColumnBreak, ColumnsEnd>;

struct PageSetup {
    int32_t width = 0, height = 0;                           // twips
    int32_t leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    bool operator==(const PageSetup &) const = default;
};

struct HeaderFooterPair {
    int32_t header = -1, footer = -1; // block numbers, -1 none
};

struct Section {
    PageSetup page;
    std::optional<HeaderFooterPair> first; // the first page
    std::optional<HeaderFooterPair> odd;   // odd pages, or every page when even is absent
    std::optional<HeaderFooterPair> even;  // even pages
    std::vector<Block> blocks;

    // The block a reader of a single page expects: the first page's, else
    // the one that serves the other pages.
    int32_t leadingHeader() const;
    int32_t trailingFooter() const;
};

struct DocumentModel {
    std::vector<Section> sections;
    bool hasFootnotes = false;
    std::vector<Block> footnotes;                   // the appendix after its separator
    std::map<int32_t, std::vector<Block>> headerFooters; // by block number
};

} // namespace awconvert
