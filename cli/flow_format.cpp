/*
 * Renders numbered blocks one at a time, each through its own FlowBuilder, and stores the result
 * under the block's number. Records go from the builder through a counting sink to a writer that
 * fills the block's rendering. beginBlock sets up this chain, and blockRecord and a successful
 * endBlock need it in place.
 */
#include "flow_format.h"

namespace awconvert {

// Passes the events on, noting whether the block gave any paragraph, table
// or break.
class FlowFormat::Counted : public FlowSink {
public:
    explicit Counted(BlockWriter &writer) : writer_(writer) {}
    void beginParagraph(const ParaFormat &f) override { seen().beginParagraph(f); }
    void text(const CharFormat &f, std::string_view bytes) override { writer_.text(f, bytes); }
    void tab(const CharFormat &f, const TabPiece &t) override { writer_.tab(f, t); }
    void field(const CharFormat &f, const FieldPiece &p) override { writer_.field(f, p); }
    void picture(const CharFormat &f, const PicturePiece &p) override { writer_.picture(f, p); }
    void beginNoteMark(int32_t number) override { writer_.beginNoteMark(number); }
    void endNoteMark() override { writer_.endNoteMark(); }
    void endParagraph() override { writer_.endParagraph(); }
    void beginRow(const RowStart &row) override { seen().beginRow(row); }
    void beginCell(const CellStart &cell) override { writer_.beginCell(cell); }
    void endCell() override { writer_.endCell(); }
    void endRow() override { writer_.endRow(); }
    void endTable() override { writer_.endTable(); }
    void pageBreak() override { seen().pageBreak(); }
    void columnsStart(const ColumnsStart &c) override { seen().columnsStart(c); }
    void columnBreak() override { seen().columnBreak(); }
    void columnsEnd() override { seen().columnsEnd(); }
    bool any = false;

private:
    // Only events that can open content come through here; text and cells always follow a
    // paragraph or row already counted.
    BlockWriter &seen() {
        any = true;
        return writer_;
    }
    BlockWriter &writer_;
};

// Each member refers to the one above it, so the reverse order of destruction ends the builder
// first and the output last.
struct FlowFormat::OpenBlock {
    RenderedBlock out; // written as it comes: past its bound, to a file
    std::unique_ptr<BlockWriter> writer;
    std::unique_ptr<Counted> counted;
    std::unique_ptr<FlowBuilder> builder;
};

FlowFormat::FlowFormat(FlowSink &document) : flow_(document) {}

FlowFormat::~FlowFormat() = default;

void FlowFormat::beginBlock(int32_t, const ParaFormat &inherited) {
    block_ = std::make_unique<OpenBlock>();
    block_->writer = blockWriter(*block_->out.rendering);
    block_->counted = std::make_unique<Counted>(*block_->writer);
    block_->builder = std::make_unique<FlowBuilder>(*block_->counted);
    // Must precede the first record, since a paragraph copies the state in force when it begins.
    block_->builder->setParagraphState(inherited);
    block_->builder->expectFieldText(fieldTextExpected());
}

void FlowFormat::blockRecord(const RecordView &record) { block_->builder->apply(record); }

void FlowFormat::endBlock(int32_t number, bool read) {
    if (!read) {
        blocks_.storeUnreadable(number);
    } else {
        // Flushing comes first: it may still send events to the writer, and a block holding just
        // one field begins its paragraph only here, which sets the flag read below.
        block_->builder->flush();
        block_->writer->close();
        block_->out.hasPieces = block_->counted->any;
        blocks_.store(number, std::move(block_->out));
    }
    block_.reset();
}

} // namespace awconvert
