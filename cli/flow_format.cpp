/*
 * Main-flow records go to a DocumentFlow, while each header or footer block gets a short-lived
 * chain of its own: a FlowBuilder feeds Counted, Counted feeds the format's BlockWriter, and that
 * writes into a string. beginBlock() must build the chain before blockRecord() uses it. endBlock()
 * puts the finished text into blocks_, or only marks the number as unreadable, and drops the chain
 * either way.
 */
#include "flow_format.h"

namespace awconvert {

// Passes the pieces on, noting that there were some.
class FlowFormat::Counted : public FlowSink {
public:
    explicit Counted(BlockWriter &writer) : writer_(writer) {}
    void paragraph(const Paragraph &p) override { seen().paragraph(p); }
    void tableRow(const Row &row) override { seen().tableRow(row); }
    void endTable() override { seen().endTable(); }
    void pageBreak() override { seen().pageBreak(); }
    void columnsStart(const ColumnsStart &c) override { seen().columnsStart(c); }
    void columnBreak() override { seen().columnBreak(); }
    void columnsEnd() override { seen().columnsEnd(); }
    bool any = false;

private:
    BlockWriter &seen() {
        any = true;
        return writer_;
    }
    BlockWriter &writer_;
};

// The later members are built on the earlier ones, so their order matters: destruction runs in
// reverse, the builder going first and the string last.
struct FlowFormat::OpenBlock {
    StringSink out;
    std::unique_ptr<BlockWriter> writer;
    std::unique_ptr<Counted> counted;
    std::unique_ptr<FlowBuilder> builder;
};

FlowFormat::FlowFormat(FlowSink &document, FlowOptions options) : options_(options), flow_(document, options) {}

FlowFormat::~FlowFormat() = default;

void FlowFormat::beginBlock(int32_t, const ParaFormat &inherited) {
    block_ = std::make_unique<OpenBlock>();
    block_->writer = blockWriter(block_->out);
    block_->counted = std::make_unique<Counted>(*block_->writer);
    block_->builder = std::make_unique<FlowBuilder>(*block_->counted, options_);
    block_->builder->setParagraphState(inherited);
}

void FlowFormat::blockRecord(const RecordView &record) { block_->builder->apply(record); }

void FlowFormat::endBlock(int32_t number, bool read) {
    if (!read) {
        blocks_.storeUnreadable(number);
    } else {
        // The flush can still send a last paragraph through counted, so it comes before the writer
        // is closed and before any and the text are read.
        block_->builder->flush();
        block_->writer->close();
        blocks_.store(number, RenderedBlock{block_->counted->any, std::move(block_->out.text)});
    }
    block_.reset();
}

} // namespace awconvert
