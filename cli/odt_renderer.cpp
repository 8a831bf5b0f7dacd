/*
 * Ties the reading of a flowing document to an OpenDocument package: OdtFormat gives its base the
 * package, gives the package the base's blocks_, and lets the package make each block writer. The
 * result reaches the caller's sink in one step, in finish().
 */
#include "odt_renderer.h"

#include "awreader.h"
#include "flow_format.h"
#include "odt_package.h"

namespace awconvert {

namespace {

class OdtFormat : public FlowFormat {
public:
    OdtFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : FlowFormat(package_), out_(out), package_(name, lookups, options, blocks_) {}

    uint32_t openFlags() const override { return AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT; }

    // Nothing is written before the end: a document that fails leaves no
    // part of a package behind.
    void finish(const std::vector<std::string> &) override { package_.write(out_); }

protected:
    std::unique_ptr<BlockWriter> blockWriter(ByteSink &out) override { return package_.blockWriter(out); }

private:
    // Held by reference, so the sink must outlive this object.
    ByteSink &out_;
    OdtPackage package_;
};

} // namespace

std::unique_ptr<DocumentFormat> makeOdtFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                              const RenderOptions &options) {
    return std::make_unique<OdtFormat>(out, name, lookups, options);
}

} // namespace awconvert
