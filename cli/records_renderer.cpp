/*
 * Writes main-flow records to the sink as they arrive and holds back what has to come later.
 * Main-flow faults wait in one spool until endOfMainFlow; a block's heading and records, and its
 * faults, wait in two more until endBlock says whether the block was read. These two are reused,
 * so a block must end before the next begins or its content is lost.
 */
#include "records_renderer.h"

#include "spool.h"

namespace awconvert {

namespace {

class RecordsFormat : public DocumentFormat {
public:
    explicit RecordsFormat(ByteSink &out) : out_(out) {}

    bool readsBlocksInFlow() const override { return false; }
    bool listsFaults() const override { return true; }

    void mainRecord(const RecordView &record, FlowPart part) override {
        // The flag is never reset, so the heading appears once, before the first record outside
        // the body.
        if (part != FlowPart::Body && !footnotesMarked_) {
            out_.write("# footnotes\n");
            footnotesMarked_ = true;
        }
        out_.write(line(record));
    }
    void mainFault(const awhost::Problem &problem) override { faults_.write(faultLine(problem)); }
    void endOfMainFlow() override { faults_.moveTo(out_); }

    void beginBlock(int32_t number, const ParaFormat &) override {
        block_.clear();
        blockFaults_.clear();
        block_.write("# header/footer block " + std::to_string(number) + "\n");
    }
    void blockRecord(const RecordView &record) override { block_.write(line(record)); }
    void blockFault(const awhost::Problem &problem) override { blockFaults_.write(faultLine(problem)); }
    void endBlock(int32_t, bool read) override {
        // An unread block leaves no trace, not even its heading; a read one without records still
        // shows its heading.
        if (read) {
            block_.moveTo(out_);
            blockFaults_.moveTo(out_);
        }
        block_.clear();
        blockFaults_.clear();
    }

    void finish(const std::vector<std::string> &) override {}

private:
    static std::string line(const RecordView &record) { return awhost::toString(toRecord(record)) + "\n"; }
    static std::string faultLine(const awhost::Problem &problem) { return "! " + awhost::toString(problem) + "\n"; }

    ByteSink &out_;
    bool footnotesMarked_ = false;
    Spool faults_;
    Spool block_;
    Spool blockFaults_;
};

} // namespace

std::unique_ptr<DocumentFormat> makeRecordsFormat(ByteSink &out) { return std::make_unique<RecordsFormat>(out); }

} // namespace awconvert
