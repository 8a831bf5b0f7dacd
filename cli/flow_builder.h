// Builds the document model from the record stream, a record at a time,
// and hands each event to a FlowSink as soon as it can be told
// (document_model.h).
//
// The stream reports formatting as changes: a paragraph's formatting
// records come before its first text, character formatting before the text
// it applies to, and everything stays in force until a record changes it.
// The builder keeps that state and begins each paragraph with the
// formatting in force at its first text or tab, or, for a paragraph
// without either, at its end.  A paragraph that opens with fields or
// pictures has its formatting sent after them, so those leading pieces
// wait (a few at most, see kHeldPieces) until the paragraph can begin.
// Apart from them the builder holds no piece: text goes on as it comes.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "appendix_finder.h"
#include "awreader.h"
#include "document_model.h"
#include "record_view.h"

namespace awconvert {

// Applies a record that sets paragraph formatting (indents, tab stops,
// spacing, line spacing, a paragraph's border or shading); false for any
// other record.
bool applyParagraphFormat(ParaFormat &format, const RecordView &record);

// The records of one flow (the main flow's body or footnotes, or a header
// or footer block) as paragraphs, tables and breaks.  Announcements of
// headers and footers are left to the caller.
class FlowBuilder {
public:
    // The leading fields and pictures a paragraph may hold back while its
    // formatting is not yet known.  A paragraph that opens with more begins
    // with the formatting in force at the one past the bound (most likely
    // the previous paragraph's); this keeps the builder's memory bounded
    // whatever the document.
    static constexpr size_t kHeldPieces = 16;

    explicit FlowBuilder(FlowSink &sink) : sink_(sink) {}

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

    // The paragraph formatting in force.
    const ParaFormat &paragraphState() const { return para_; }
    void setParagraphState(const ParaFormat &state) { para_ = state; }

private:
    struct Visitor;

    // Where the paragraph being read stands.
    enum class Open : uint8_t {
        None,    // no paragraph: the next piece or paragraph end opens one
        Holding, // its leading fields or pictures wait for its formatting
        Begun,   // the sink has begun it
    };

    // A leading piece waiting for its paragraph's formatting, with the
    // character formatting in force when it came and the parts of it that
    // records had set since the paragraph's start.
    struct HeldPiece {
        CharFormat format;
        uint8_t addressed = 0;
        bool isPicture = false;
        FieldPiece field;
        std::string name; // a picture's
        int32_t width = 0, height = 0;
        bool embedded = false;
    };

    void addText(std::string_view text) {
        if (open_ != Open::Begun) {
            beginParagraph();
        }
        sink_.text(chars_, text);
    }
    void addTab(const awhost::Tab &tab) {
        if (open_ != Open::Begun) {
            beginParagraph();
        }
        sink_.tab(chars_, TabPiece{tab.leader != 0, tabIndex_++});
    }
    void addField(const awhost::Field &field);
    void addPicture(const PictureView &picture);
    HeldPiece *hold();
    void beginParagraph();
    void deliverHeld();
    void endParagraph();
    void endParagraphIfOpen();
    void paragraphBoundary();
    void beginCellIfNeeded();
    void startRow(const TableRowView &row);
    void endCell();
    void endRow();
    void endTable();
    void setCellShading(int32_t handle);
    void setCellBorder(int32_t handle);
    void applyCharAttribute(int32_t code);
    void applyOther(const RecordView &record);

    FlowSink &sink_;
    CharFormat chars_;
    uint8_t addressed_ = 0; // the parts of chars_ that records set since the paragraph's start
    ParaFormat para_;       // in force
    ParaFormat paragraph_;  // the open paragraph's, as it began
    Open open_ = Open::None;
    std::vector<HeldPiece> held_;
    // The character formatting in force after the latest paragraph
    // formatting record that came while pieces were held: see deliverHeld().
    CharFormat paragraphChars_;
    bool paragraphCharsKnown_ = false;
    int tabIndex_ = 0;

    bool inTable_ = false;
    RowStart row_;   // the row being filled, while inTable_
    CellStart cell_; // the cell being filled: its border and shading, known before it begins
    bool cellBegun_ = false;
    bool cellTouched_ = false; // the cell was begun or given a border or shading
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
    explicit DocumentFlow(FlowSink &sink);

    void record(const RecordView &record, FlowPart part);
    void records(std::span<const RecordView> records, FlowPart part);
    // The flow has ended: what is open is ended, and the last section.
    void finish();

    const ParaFormat &paragraphState() const { return builder_.paragraphState(); }

private:
    enum class Expect { Nothing, WhatFollowsFirst, EvenPages };

    // Passes the builder's events on, the section begun before the first
    // block.
    class Pieces : public FlowSink {
    public:
        explicit Pieces(DocumentFlow &flow) : flow_(flow) {}
        void beginParagraph(const ParaFormat &f) override { before().beginParagraph(f); }
        void text(const CharFormat &f, std::string_view bytes) override { flow_.sink_.text(f, bytes); }
        void tab(const CharFormat &f, const TabPiece &t) override { flow_.sink_.tab(f, t); }
        void field(const CharFormat &f, const FieldPiece &p) override { flow_.sink_.field(f, p); }
        void picture(const CharFormat &f, const PicturePiece &p) override { flow_.sink_.picture(f, p); }
        void endParagraph() override { flow_.sink_.endParagraph(); }
        void beginRow(const RowStart &row) override { before().beginRow(row); }
        void beginCell(const CellStart &cell) override { flow_.sink_.beginCell(cell); }
        void endCell() override { flow_.sink_.endCell(); }
        void endRow() override { flow_.sink_.endRow(); }
        void endTable() override { flow_.sink_.endTable(); }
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
