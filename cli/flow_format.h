// What the formats that render the document model (text and HTML) share:
// the main flow goes through the model builder into the format's writer,
// and each header or footer block, read as the flow announces it, through
// a model builder of its own into a rendering that the cache keeps for the
// sections that show it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "byte_sink.h"
#include "document_format.h"
#include "flow_builder.h"
#include "header_footer_cache.h"

namespace awconvert {

// Writes one header or footer block's pieces; close() ends what is open.
class BlockWriter : public FlowSink {
public:
    virtual void close() {}
};

class FlowFormat : public DocumentFormat {
public:
    ~FlowFormat() override;

    bool readsBlocksInFlow() const override { return true; }
    bool needsBlock(int32_t number) const override { return !blocks_.known(number); }

    const ParaFormat *paragraphState() const override { return &flow_.paragraphState(); }
    void mainRecord(const RecordView &record, FlowPart part) override { flow_.record(record, part); }
    void mainRecords(std::span<const RecordView> records, FlowPart part) override { flow_.records(records, part); }
    void endOfMainFlow() override { flow_.finish(); }

    void beginBlock(int32_t number, const ParaFormat &inherited) override;
    void blockRecord(const RecordView &record) override;
    void endBlock(int32_t number, bool read) override;

protected:
    // document: the format's writer of the main flow (it need not be built
    // yet; it is written to only once records come).
    explicit FlowFormat(FlowSink &document);
    virtual std::unique_ptr<BlockWriter> blockWriter(ByteSink &out) = 0;

    HeaderFooterCache blocks_;

private:
    class Counted;

    DocumentFlow flow_;
    struct OpenBlock;
    std::unique_ptr<OpenBlock> block_;
};

} // namespace awconvert
