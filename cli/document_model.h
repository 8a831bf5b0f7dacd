// The document as the renderers see it, a piece at a time: sections with
// their page setup and header/footer pairs, paragraphs of inline pieces
// (text, tabs, fields, pictures) with their character formatting and link,
// table rows of cells, page and column breaks, and the footnote appendix.
// The model builder (flow_builder.h) hands the pieces to a FlowSink as the
// records complete them; nothing is kept once it has been handed on.
//
// Text stays in the document's 8-bit bytes; the renderers decode it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "text_buffer.h"

namespace awconvert {

enum class Position : uint8_t { Normal, Raised, Lowered };

struct CharFormat {
    int32_t font = -1; // font handle; -1 before any Font record
    int32_t size = 0;  // as the markup gives it (points)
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
    // For a flow with a piece writer (flow_builder.h): the pieces as it
    // wrote them, and how many there were; inlines stay empty then.
    TextBuffer written;
    size_t writtenPieces = 0;

    bool hasPieces() const { return !inlines.empty() || writtenPieces > 0; }
};

struct Cell {
    std::vector<Paragraph> paragraphs;
    int32_t border = -1; // border handle, -1 none
    int32_t shading = 0; // shading handle, 0 none
};

struct Row {
    std::vector<int32_t> widths;      // twips, one per cell the reader announced
    std::array<int32_t, 4> margins{}; // left, top, right, bottom cell margins (twips)
    std::vector<Cell> cells;
};

struct ColumnsStart {
    int32_t count = 1;
    int32_t spacing = 0; // twips
};

struct PageSetup {
    int32_t width = 0, height = 0; // twips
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

    // The block a reader of a single page expects: the first page's, else
    // the one that serves the other pages.
    int32_t leadingHeader() const;
    int32_t trailingFooter() const;
    bool hasPairs() const { return first || odd || even; }
};

// What a renderer receives, in document order.  A section begins before
// its first piece; its header/footer pairs are final from sectionSettled
// on (a section's later announcements follow its first text), which comes
// before its end.  A table is its rows, the first one beginning it, then
// endTable.  Header and footer blocks are flows of their own: pieces
// without sections.
class FlowSink {
public:
    virtual ~FlowSink() = default;
    virtual void beginSection(const Section &) {}
    virtual void sectionSettled(const Section &) {}
    virtual void endSection(const Section &) {}
    virtual void paragraph(const Paragraph &) {}
    virtual void tableRow(const Row &) {}
    virtual void endTable() {}
    virtual void pageBreak() {}
    virtual void columnsStart(const ColumnsStart &) {}
    virtual void columnBreak() {}
    virtual void columnsEnd() {}
    // After the last section: the footnote appendix, its separator left out.
    virtual void beginFootnotes() {}
};

} // namespace awconvert
