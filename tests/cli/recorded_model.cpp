#include "recorded_model.h"

#include "appendix_finder.h"
#include "flow_builder.h"
#include "record_view.h"

namespace clitest {

using namespace awconvert;

namespace {

class Recorder : public FlowSink {
public:
    Recorder(RecordedModel &model, Blocks *target) : model_(model), target_(target) {}

    void beginSection(const Section &section) override {
        model_.sections.push_back(RecordedSection{section, {}});
        target_ = &model_.sections.back().blocks;
    }
    void sectionSettled(const Section &section) override { keep(section); }
    void endSection(const Section &section) override { keep(section); }
    void beginFootnotes() override {
        model_.hasFootnotes = true;
        target_ = &model_.footnotes;
    }
    void paragraph(const Paragraph &p) override { target_->push_back(p); }
    void tableRow(const Row &row) override {
        if (!inTable_) {
            target_->push_back(Table{});
            inTable_ = true;
        }
        std::get<Table>(target_->back()).rows.push_back(row);
    }
    void endTable() override { inTable_ = false; }
    void pageBreak() override { target_->push_back(PageBreak{}); }
    void columnsStart(const ColumnsStart &c) override { target_->push_back(c); }
    void columnBreak() override { target_->push_back(ColumnBreak{}); }
    void columnsEnd() override { target_->push_back(ColumnsEnd{}); }

private:
    void keep(const Section &section) { static_cast<Section &>(model_.sections.back()) = section; }

    RecordedModel &model_;
    Blocks *target_;
    bool inTable_ = false;
};

} // namespace

RecordedModel buildModel(const HeldDocument &document) {
    RecordedModel model;
    Recorder recorder(model, nullptr);
    DocumentFlow flow(recorder);
    std::vector<RecordView> views;
    ParaFormat inherited;
    for (const awhost::Record &record : document.main.records) {
        views.push_back(viewOf(record));
        applyParagraphFormat(inherited, views.back());
    }
    AppendixFinder finder;
    auto deliver = [&](const RecordView &record, FlowPart part) { flow.record(record, part); };
    finder.feed(views, 100, 0, deliver);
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
