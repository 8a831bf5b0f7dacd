// The document as a renderer sees it: events in document order, handed to
// a FlowSink by the model builder (flow_builder.h) as the records arrive.
// No event carries more than one piece, and the builder keeps nothing of
// what it has handed on, so a renderer's memory grows with a paragraph, a
// text run or a table row only if the renderer keeps them.
//
// For a renderer's author, the order of the events:
//
//   main flow    beginSection, its blocks, endSection, for each section;
//                sectionSettled once in between, when the section's
//                header/footer pairs are final (it may come in the middle
//                of the section's first paragraph or table: a format that
//                writes headers first holds the body until then); after the
//                last section, beginFootnotes and the footnotes' blocks.
//   header or    a flow of its own (FlowFormat renders each block once):
//   footer block blocks alone, no sections.
//   blocks       a paragraph: beginParagraph, its pieces, endParagraph.
//                a table: its rows, then endTable; a row: beginRow, its
//                cells, endRow; a cell: beginCell, its paragraphs, endCell.
//                A row has at least one cell for each width it announced.
//                pageBreak; columnsStart, columnBreak, columnsEnd.  None of
//                these comes inside a paragraph, and only paragraphs inside
//                a cell.
//   notes        beginNoteMark/endNoteMark around a reference mark's
//                pieces; in the appendix beginNote/endNote around each
//                note's blocks (only when the reader pairs them).
//   pieces       text, tab, field, picture: inside a paragraph only, each
//                with its character formatting (font, size, emphasis,
//                colour, link).  A text run may come in several text
//                events, one after the other; neighbouring pieces with the
//                same formatting are not joined.
//
// What each event knows is what its format must write first: a paragraph
// its formatting (indents, alignment, spacing, tab stops, border and
// shading), a row its column widths and cell margins, a cell its border
// and shading, a section its page setup and header/footer pairs.
//
// Text stays in the document's 8-bit bytes; the renderers decode it.  The
// views an event passes (text bytes, a picture's name, the structs) are
// valid during the call only, except beginParagraph's format, which stays
// as it is until endParagraph.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

struct TabPiece {
    bool leader = false;
    int index = 0; // the tab's number in its paragraph, from 0: the stop it moves to
};
enum class FieldKind : uint8_t { PageNumber = 3, Date = 5 };
struct FieldPiece {
    uint8_t kind = 0;
    uint8_t format = 0;
    // The value the document stores for the field (what its reader saw
    // when it was saved, a date as printed); empty when the reader does
    // not say.
    std::string_view stored;
};
struct PicturePiece {
    std::string_view name;
    int32_t width = 0, height = 0; // twips for an embedded object, else thousandths of an inch
    bool embedded = false;         // an embedded object, read through a sub-stream
};

struct RowStart {
    std::vector<int32_t> widths;      // twips, one per cell the reader announced
    std::array<int32_t, 4> margins{}; // left, top, right, bottom cell margins (twips)
};

struct CellStart {
    size_t index = 0;    // in its row, from 0
    int32_t border = -1; // border handle, -1 none
    int32_t shading = 0; // shading handle, 0 none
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

class FlowSink {
public:
    virtual ~FlowSink() = default;

    virtual void beginSection(const Section &) {}
    virtual void sectionSettled(const Section &) {}
    virtual void endSection(const Section &) {}
    // After the last section: the footnote appendix, its separator left out.
    virtual void beginFootnotes() {}
    // Footnotes that the reader pairs with their references: inside a
    // paragraph of the flow, the pieces between beginNoteMark and
    // endNoteMark are the reference mark of note `number`; in the appendix,
    // each note's blocks come between beginNote and endNote.  A format
    // that writes notes at their references holds what it must until the
    // note's text arrives.  When the reader does not pair them, none of
    // these come and the appendix is a flow of blocks as before.
    virtual void beginNoteMark(int32_t /*number*/) {}
    virtual void endNoteMark() {}
    virtual void beginNote(int32_t /*number*/) {}
    virtual void endNote() {}

    virtual void beginParagraph(const ParaFormat &) {}
    virtual void text(const CharFormat &, std::string_view) {}
    virtual void tab(const CharFormat &, const TabPiece &) {}
    virtual void field(const CharFormat &, const FieldPiece &) {}
    virtual void picture(const CharFormat &, const PicturePiece &) {}
    virtual void endParagraph() {}

    virtual void beginRow(const RowStart &) {}
    virtual void beginCell(const CellStart &) {}
    virtual void endCell() {}
    virtual void endRow() {}
    virtual void endTable() {}

    virtual void pageBreak() {}
    virtual void columnsStart(const ColumnsStart &) {}
    virtual void columnBreak() {}
    virtual void columnsEnd() {}
};

} // namespace awconvert
