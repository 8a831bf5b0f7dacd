// Builds the document model from the record stream, a record at a time,
// and hands each piece to a FlowSink as soon as it is complete.
//
// The stream reports formatting as changes: a paragraph's formatting
// records come before its first text, character formatting before the text
// it applies to, and everything stays in force until a record changes it.
// The builder keeps that state and gives each paragraph the formatting in
// force when its first piece (or, for an empty paragraph, its end) arrives.
// It holds the paragraph being built and the table row being filled, no
// more.
#pragma once

#include <span>

#include "appendix_finder.h"
#include "awreader.h"
#include "document_model.h"
#include "record_view.h"
#include "text_piece_writer.h"

namespace awconvert {

// Applies a record that sets paragraph formatting (indents, tab stops,
// spacing, line spacing, a paragraph's border or shading); false for any
// other record.
bool applyParagraphFormat(ParaFormat &format, const RecordView &record);

// What the pieces carry.  Without character formatting (for an output
// that shows none) a paragraph's neighbouring text goes into one piece
// whatever its font or emphasis, and every piece has the default format.
// With a piece writer (for an output that needs nothing of a paragraph
// but what its pieces show: the text output), pieces are written as they
// come, not kept, the paragraph holds the written form only, and no
// paragraph formatting is kept.
struct FlowOptions {
    bool characterFormatting = true;
    const TextPieceWriter *writer = nullptr;
};

// The records of one flow (the main flow's body or footnotes, or a header
// or footer block) as paragraphs, table rows and breaks.  Announcements of
// headers and footers are left to the caller.
class FlowBuilder {
public:
    explicit FlowBuilder(FlowSink &sink, FlowOptions options = {}) : sink_(sink), options_(options) {}

    void apply(const RecordView &record) {
        // The records that come by the hundred thousand go straight to what
        // they do, the rest the long way.
        switch (record.opcode) {
        case AW_RECORD_TEXT_RUN:
            if (const auto *run = record.get<TextView>()) {
                addText(run->text);
                return;
            }
            break;
        case AW_RECORD_TAB:
            if (const auto *tab = record.get<awhost::Tab>()) {
                addTab(*tab);
                return;
            }
            break;
        case AW_RECORD_PARAGRAPH_END:
            if (record.is<awhost::ParagraphEnd>()) {
                endParagraph();
                return;
            }
            break;
        default: break;
        }
        applyOther(record);
    }
    // Ends what is still open: a paragraph without its end, a table without
    // its end record.
    void flush();

    // The paragraph formatting in force (none is kept with a piece writer).
    const ParaFormat &paragraphState() const { return para_; }
    void setParagraphState(const ParaFormat &state) { para_ = state; }

private:
    struct Visitor;

    // The paragraph being built, begun if none is.
    Paragraph &openParagraph() {
        if (!paragraphOpen_) {
            beginParagraph();
        }
        return paragraph_;
    }
    void beginParagraph();
    void endParagraph();
    void addText(std::string_view text) {
        if (options_.writer != nullptr) {
            Paragraph &p = openParagraph();
            options_.writer->text(p.written, text, inTable_);
            ++p.writtenPieces;
        } else {
            addTextPiece(text);
        }
    }
    void addTextPiece(std::string_view text);
    void addTab(const awhost::Tab &tab) {
        if (options_.writer != nullptr) {
            Paragraph &p = openParagraph();
            ++tabIndex_;
            options_.writer->tab(p.written, inTable_);
            ++p.writtenPieces;
        } else {
            addTabPiece(tab);
        }
    }
    void addTabPiece(const awhost::Tab &tab);
    void applyOther(const RecordView &record);
    void recycle(Paragraph &paragraph);
    void recycleInlines(Paragraph &paragraph);
    void addPiece(decltype(Inline::piece) piece);
    void place(Paragraph &paragraph);
    void closeParagraphIfFilled();
    void keepInCell(Cell &cell, Paragraph &paragraph);
    Cell &currentCell();
    void clearRow();
    void startRow(const TableRowView &row);
    void endCell();
    void endTable();
    void applyCharAttribute(int32_t code);

    FlowSink &sink_;
    FlowOptions options_;
    CharFormat chars_;
    ParaFormat para_;
    Paragraph paragraph_;
    bool paragraphOpen_ = false;
    static constexpr size_t kSpareTexts = 16;
    std::vector<std::string> spareText_; // storage of text pieces given up
    static constexpr size_t kSpareParagraphs = 256;
    std::vector<Paragraph> spareParagraphs_; // ... of paragraphs of cells given up
    static constexpr size_t kSpareCells = 64;
    std::vector<Cell> spareCells_;
    int tabIndex_ = 0;
    bool inTable_ = false;
    Row row_; // the row being filled, while inTable_
    size_t cellIndex_ = 0;
};

// The main flow: sections around the flow builder, told apart by the
// header/footer announcements, then the footnote appendix.
//
// Announcements arrive in small groups: one when a section becomes current,
// and for a section with a first page or with separate even pages one or
// two more after its first text.  This tells the follow-ups from the
// announcement of a new section.
class DocumentFlow {
public:
    explicit DocumentFlow(FlowSink &sink, FlowOptions options = {});

    void record(const RecordView &record, FlowPart part);
    void records(std::span<const RecordView> records, FlowPart part);
    // The flow has ended: what is open is ended, and the last section.
    void finish();

    const ParaFormat &paragraphState() const { return builder_.paragraphState(); }

private:
    enum class Expect { Nothing, WhatFollowsFirst, EvenPages };

    // Passes the builder's pieces on, the section begun before the first.
    class Pieces : public FlowSink {
    public:
        explicit Pieces(DocumentFlow &flow) : flow_(flow) {}
        void paragraph(const Paragraph &p) override { before().paragraph(p); }
        void tableRow(const Row &row) override { before().tableRow(row); }
        void endTable() override { before().endTable(); }
        void pageBreak() override { before().pageBreak(); }
        void columnsStart(const ColumnsStart &c) override { before().columnsStart(c); }
        void columnBreak() override { before().columnBreak(); }
        void columnsEnd() override { before().columnsEnd(); }

    private:
        FlowSink &before();
        DocumentFlow &flow_;
    };

    void announce(const awhost::HeaderFooter &hf);
    bool followUp(uint8_t mode, const HeaderFooterPair &pair);
    void startSection(const PageSetup &page);
    void beginIfNeeded();
    void settleIfFinal();
    void endSection();
    void startFootnotes();

    FlowSink &sink_;
    Pieces pieces_;
    FlowBuilder builder_;
    Section section_;
    bool begun_ = false;    // the sink has been told of section_
    bool settled_ = false;  // ... and that its pairs are final
    bool received_ = false; // section_ has had a piece
    Expect expect_ = Expect::Nothing;
    int announcements_ = 0;
    bool inFootnotes_ = false;
};

} // namespace awconvert
