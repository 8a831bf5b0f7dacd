/*
 * Builds a model of a document by recording the calls its flow makes. Recorder appends paragraphs
 * and tables to the block list target_ points at, which beginSection and beginFootnotes switch; a
 * paragraph must be begun before its text or pictures, and a row before its cells. buildModel
 * sends the main records through AppendixFinder and DocumentFlow, then each numbered block through
 * a FlowBuilder.
 */
#include "recorded_model.h"

#include "appendix_finder.h"
#include "flow_builder.h"
#include "record_view.h"

namespace clitest {

using namespace awconvert;

void Recorder::beginSection(const Section &section) {
    model_.sections.push_back(RecordedSection{section, {}});
    target_ = &model_.sections.back().blocks;
}

void Recorder::beginFootnotes() {
    model_.hasFootnotes = true;
    target_ = &model_.footnotes;
}

void Recorder::beginParagraph(const ParaFormat &format) {
    if (cell_ != nullptr) {
        paragraph_ = &cell_->paragraphs.emplace_back();
    } else {
        paragraph_ = &std::get<clitest::Paragraph>(target_->emplace_back(clitest::Paragraph{}));
    }
    paragraph_->format = format;
}

void Recorder::text(const CharFormat &f, std::string_view bytes) {
    std::vector<Inline> &pieces = paragraph_->inlines;
    // Runs of equal format are joined: "ab" then "cd" become one piece "abcd". A picture in
    // between keeps them apart.
    if (!pieces.empty() && pieces.back().format == f) {
        if (auto *last = std::get_if<clitest::TextPiece>(&pieces.back().piece)) {
            last->bytes += bytes;
            return;
        }
    }
    add(f, clitest::TextPiece{std::string(bytes)});
}

void Recorder::picture(const CharFormat &f, const awconvert::PicturePiece &p) {
    add(f, clitest::PicturePiece{std::string(p.name), p.width, p.height, p.embedded});
}

void Recorder::beginRow(const RowStart &row) {
    if (table_ == nullptr) {
        target_->push_back(Table{});
        table_ = &std::get<Table>(target_->back());
    }
    table_->rows.push_back(Row{row, {}});
    // Taken afresh after each push_back, which may move the rows and leave an older pointer
    // dangling.
    row_ = &table_->rows.back();
}

void Recorder::beginCell(const CellStart &cell) {
    row_->cells.push_back(Cell{cell, {}});
    cell_ = &row_->cells.back();
}

RecordedModel buildModel(const HeldDocument &document) {
    RecordedModel model;
    Recorder recorder(model, nullptr);
    DocumentFlow flow(recorder);
    std::vector<RecordView> views;
    ParaFormat inherited;
    for (const awhost::Record &record : document.main.records) {
        views.push_back(viewOf(record));
        // By the end of the loop this holds the paragraph state after the last main record, which
        // every numbered block below starts from.
        applyParagraphFormat(inherited, views.back());
    }
    AppendixFinder finder;
    auto deliver = [&](const RecordView &record, FlowPart part) { flow.record(record, part); };
    finder.feed(views, 100, 0, deliver);
    // Must come before flow.finish, as it can still deliver records to the flow.
    finder.finish(deliver);
    flow.finish();

    for (const auto &[number, block] : document.blocks) {
        Recorder blockRecorder(model, &model.headerFooters[number]);
        FlowBuilder builder(blockRecorder);
        builder.setParagraphState(inherited);
        for (const awhost::Record &record : block.records) {
            builder.apply(viewOf(record));
        }
        builder.flush();
    }
    return model;
}

} // namespace clitest
