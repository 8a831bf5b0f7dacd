// The events the model builder hands on, gathered back into whole
// sections, paragraphs, tables and header/footer blocks, for the tests to
// look at.  Neighbouring text of one formatting is joined into one piece.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "document_model.h"
#include "held_document.h"

namespace clitest {

struct TextPiece {
    std::string bytes;
};
struct PicturePiece {
    std::string name;
    int32_t width = 0, height = 0;
    bool embedded = false;
};
struct Inline {
    awconvert::CharFormat format;
    std::variant<TextPiece, awconvert::TabPiece, awconvert::FieldPiece, PicturePiece> piece;
};
struct Paragraph {
    awconvert::ParaFormat format;
    std::vector<Inline> inlines;
};
struct Cell {
    awconvert::CellStart start;
    std::vector<Paragraph> paragraphs;
};
struct Row {
    awconvert::RowStart start;
    std::vector<Cell> cells;
};
struct Table {
    std::vector<Row> rows;
};
struct PageBreak {};
struct ColumnBreak {};
struct ColumnsEnd {};
using Block = std::variant<Paragraph, Table, PageBreak, awconvert::ColumnsStart, ColumnBreak, ColumnsEnd>;
// A deque: its blocks stay where they are as it grows.
using Blocks = std::deque<Block>;

struct RecordedSection : awconvert::Section {
    Blocks blocks;
};

struct RecordedModel {
    std::vector<RecordedSection> sections;
    bool hasFootnotes = false;
    Blocks footnotes;
    std::map<int32_t, Blocks> headerFooters; // by block number
};

// Gathers the events into a model; target: where blocks go before the
// first section (null for the main flow, which has sections).
class Recorder : public awconvert::FlowSink {
public:
    Recorder(RecordedModel &model, Blocks *target) : model_(model), target_(target) {}

    void beginSection(const awconvert::Section &section) override;
    void sectionSettled(const awconvert::Section &section) override { keep(section); }
    void endSection(const awconvert::Section &section) override { keep(section); }
    void beginFootnotes() override;
    void beginParagraph(const awconvert::ParaFormat &format) override;
    void text(const awconvert::CharFormat &f, std::string_view bytes) override;
    void tab(const awconvert::CharFormat &f, const awconvert::TabPiece &t) override { add(f, t); }
    void field(const awconvert::CharFormat &f, const awconvert::FieldPiece &p) override { add(f, p); }
    void picture(const awconvert::CharFormat &f, const awconvert::PicturePiece &p) override;
    void endParagraph() override { paragraph_ = nullptr; }
    void beginRow(const awconvert::RowStart &row) override;
    void beginCell(const awconvert::CellStart &cell) override;
    void endCell() override { cell_ = nullptr; }
    void endRow() override { row_ = nullptr; }
    void endTable() override { table_ = nullptr; }
    void pageBreak() override { target_->push_back(PageBreak{}); }
    void columnsStart(const awconvert::ColumnsStart &c) override { target_->push_back(c); }
    void columnBreak() override { target_->push_back(ColumnBreak{}); }
    void columnsEnd() override { target_->push_back(ColumnsEnd{}); }

private:
    void keep(const awconvert::Section &section) {
        static_cast<awconvert::Section &>(model_.sections.back()) = section;
    }
    template <typename Piece> void add(const awconvert::CharFormat &f, Piece piece) {
        paragraph_->inlines.push_back(Inline{f, std::move(piece)});
    }

    RecordedModel &model_;
    Blocks *target_;
    Table *table_ = nullptr;
    Row *row_ = nullptr;
    Cell *cell_ = nullptr;
    Paragraph *paragraph_ = nullptr;
};

// The held document's main flow (one fill call reporting 100 percent) and
// its blocks (from the paragraph formatting the main flow left in force).
RecordedModel buildModel(const HeldDocument &document);

} // namespace clitest
