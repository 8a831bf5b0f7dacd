// One document as an OpenDocument text package: the main flow's events
// are written into spools as they come (the body, the notes), each
// section's layout into a master page, and the package is put together
// from them at the end, styles first as the format wants.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "byte_sink.h"
#include "document_lookups.h"
#include "flow_format.h"
#include "header_footer_cache.h"
#include "odt_flow.h"
#include "odt_spool.h"
#include "odt_styles.h"
#include "render_options.h"
#include "spool.h"

namespace awconvert {

// Page layouts and master pages, one per distinct section layout, written
// as the sections settle (the header and footer blocks they show are at
// hand then; the cache may give them up later).
class OdtMasters {
public:
    static constexpr size_t kMostRemembered = 1024;

    explicit OdtMasters(HeaderFooterCache &blocks) : blocks_(blocks) {}

    // The master page of the section's layout, columns (count, spacing)
    // those its pages are set in.
    const std::string &master(const Section &section, const ColumnsStart &columns);

    void writeLayouts(ByteSink &out);
    void writeMasters(ByteSink &out);

private:
    using PageKey = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;
    using PairKey = std::pair<int32_t, int32_t>;
    using MasterKey = std::tuple<std::string, PairKey, PairKey, PairKey>;

    std::string layout(const PageSetup &page, const ColumnsStart &columns);
    const RenderedBlock *shown(int32_t number);
    void writeKind(const Section &section, bool headers);

    HeaderFooterCache &blocks_;
    std::map<PageKey, std::string> layouts_;
    std::map<MasterKey, std::string> masters_;
    uint32_t layoutCount_ = 0, masterCount_ = 0;
    Spool layoutDefinitions_, masterPages_;
};

// What the package's writers share; it stands before them.
struct OdtPackageParts {
    OdtPackageParts(const DocumentName &documentName, DocumentLookups &lookups, const RenderOptions &renderOptions,
                    HeaderFooterCache &blocks)
        : name(documentName), options(renderOptions),
          pictures(documentName.folder), context{lookups, renderOptions, fonts, pictures, documentName.folder},
          masters(blocks) {}

    DocumentName name;
    const RenderOptions &options;
    FontFaces fonts;
    OdtPictures pictures;
    OdtContext context;
    OdtStyles contentStyles{""};
    OdtStyles blockStyles{"M"};
    OdtMasters masters;
    MarkedSpool body, notes;
};

class OdtPackage : private OdtPackageParts, public OdtFlowWriter {
public:
    OdtPackage(const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options,
               HeaderFooterCache &blocks);

    void beginSection(const Section &) override;
    void sectionSettled(const Section &section) override;
    void endSection(const Section &) override {
        close();
        inSection_ = false;
    }
    void beginFootnotes() override;
    void columnsStart(const ColumnsStart &columns) override;
    void columnsEnd() override;
    void beginNote(int32_t number) override;
    void endNote() override;

    // A writer of one header or footer block, its styles those of styles.xml.
    std::unique_ptr<BlockWriter> blockWriter(ByteSink &out);
    // The package, once the flow is over.
    void write(ByteSink &out);

protected:
    void beforeBlock() override;
    std::string masterPageName() override;

private:
    static constexpr size_t kMostNotes = 1 << 20;

    void writeContent(ByteSink &out);
    void writeBody(ByteSink &out);
    void writeStyles(ByteSink &out);
    std::string meta() const;
    std::string manifest() const;

    bool inFootnotes_ = false, inNote_ = false, appendixOpen_ = false;
    bool inSection_ = false, sectionHasBlock_ = false;
    Section section_;      // the one being written, as settled
    ColumnsStart columns_; // the columns its page layout has
    int32_t noteNumber_ = 0;
    uint64_t noteStart_ = 0;
    std::map<int32_t, std::pair<uint64_t, uint64_t>> noteSpans_; // offset and length in notes
};

} // namespace awconvert
