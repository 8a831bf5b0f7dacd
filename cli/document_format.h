// What a conversion hands an output format while it reads a document: the
// main flow's records with the part each belongs to, the records of each
// header and footer block, the embedded graphics extracted, and the end.
// Text, HTML, JSON Lines and the record listing are formats.
//
// A record's views live only while it is handed over (record_view.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "appendix_finder.h"
#include "document_model.h"
#include "record_view.h"
#include "records.h"

namespace awconvert {

// An embedded graphic, as --extract found it.
struct GraphicInfo {
    std::string name;      // as the Picture record names it
    bool readable = false; // its sub-stream opened and was read to its end
    uint64_t bytes = 0;    // the bytes of its document (those read, when it was not readable)
    std::string savedAs;   // where it was written (empty: not written)
};

class DocumentFormat {
public:
    virtual ~DocumentFormat() = default;

    // When header and footer blocks are read: as the main flow announces
    // them (the formats that place them around their sections), or once the
    // main flow is over (those that list them after it).
    virtual bool readsBlocksInFlow() const = 0;
    // For a format that reads them in the flow: whether this block still
    // has to be read.
    virtual bool needsBlock(int32_t) const { return false; }
    // Whether faults in the reader's records are listed (the record
    // listing) rather than failing the conversion.
    virtual bool listsFaults() const { return false; }
    // The reader's opt-in records this format reads (AW_OPEN_* bits); 0: the
    // default stream.
    virtual uint32_t openFlags() const { return 0; }
    // For a format that models the main flow: the paragraph formatting in
    // force after the records handed over so far.
    virtual const ParaFormat *paragraphState() const { return nullptr; }

    virtual void mainRecord(const RecordView &record, FlowPart part) = 0;
    // A run of records of one part: a fill call's records, most often.
    virtual void mainRecords(std::span<const RecordView> records, FlowPart part) {
        for (const RecordView &record : records) {
            mainRecord(record, part);
        }
    }
    virtual void mainFault(const awhost::Problem &) {}
    virtual void endOfMainFlow() = 0;

    // One block's records come between its begin and its end.  A block that
    // could not be read to its end (read false) counts as not read: what it
    // gave is dropped.  inherited: the paragraph formatting the main flow
    // has in force, from which the block's paragraphs start.
    virtual void beginBlock(int32_t number, const ParaFormat &inherited) = 0;
    virtual void blockRecord(const RecordView &record) = 0;
    virtual void blockFault(const awhost::Problem &) {}
    virtual void endBlock(int32_t number, bool read) = 0;

    virtual void graphic(const GraphicInfo &) {}

    // Everything has been read; warnings: what went wrong on the way.
    virtual void finish(const std::vector<std::string> &warnings) = 0;
    // What the format itself has to warn of once it has finished (said
    // after the conversion's warnings).
    virtual std::vector<std::string> formatWarnings() const { return {}; }
};

} // namespace awconvert
