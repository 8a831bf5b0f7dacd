// A flow of the document (the body, a note, a header or footer block) as
// OpenDocument text: paragraphs with their automatic styles, runs in
// spans, links, fields, pictures as frames, tables, column sections.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document_lookups.h"
#include "flow_format.h"
#include "odt_spool.h"
#include "odt_styles.h"
#include "render_options.h"

namespace awconvert {

// The image files the package embeds, found beside the document.
class OdtPictures {
public:
    static constexpr size_t kMostPictures = 1024;

    struct Part {
        std::string path;      // the file on disk
        std::string name;      // its name in the package
        std::string mediaType; // image/png, image/jpeg, image/gif
    };

    explicit OdtPictures(std::string folder) : folder_(std::move(folder)) {}

    // The package part showing the picture a document names (UTF-8), when
    // the file is there and is an image a word processor shows; nothing
    // otherwise (the picture is then a frame naming it).
    std::optional<std::string> embed(const std::string &name);
    const std::vector<Part> &parts() const { return parts_; }

private:
    std::string folder_;
    std::map<std::string, std::optional<std::string>> byPath_;
    std::vector<Part> parts_;
};

// A picture's path as the document names it, resolved against the
// document's folder; nothing for a path on another machine, or one this
// machine cannot read (a drive letter).
std::optional<std::string> resolvePicturePath(const std::string &name, const std::string &folder);
// The image kind of a file's first bytes: its media type and extension.
std::optional<std::pair<std::string, std::string>> imageKind(std::string_view head);
// Where a link leads, a relative file resolved against the document's folder.
std::string odtHref(const LinkTargets &link, Encoding encoding, const std::string &folder);

// What every writer of one document shares.
struct OdtContext {
    DocumentLookups &lookups;
    const RenderOptions &options;
    FontFaces &fonts;
    OdtPictures &pictures;
    std::string folder;
    uint32_t frames = 0; // frames written so far: each is named apart
    uint32_t tables = 0;
    uint32_t sections = 0;
};

class OdtFlowWriter : public BlockWriter {
public:
    // A paragraph is written out in parts past this size.
    static constexpr size_t kParagraphBytes = 64 * 1024;

    OdtFlowWriter(NoteSink &out, OdtStyles &styles, OdtContext &context)
        : out_(&out), styles_(styles), context_(context) {}

    void beginNoteMark(int32_t number) override;
    void endNoteMark() override;

    void beginParagraph(const ParaFormat &format) override;
    void text(const CharFormat &format, std::string_view bytes) override;
    void tab(const CharFormat &format, const TabPiece &tab) override;
    void field(const CharFormat &format, const FieldPiece &field) override;
    void picture(const CharFormat &format, const PicturePiece &picture) override;
    void endParagraph() override;

    void beginRow(const RowStart &row) override;
    void beginCell(const CellStart &cell) override;
    void endCell() override;
    void endRow() override;
    void endTable() override;

    void pageBreak() override { breakBefore_ = "page"; }
    void columnsStart(const ColumnsStart &columns) override;
    void columnBreak() override;
    void columnsEnd() override { closeColumns(); }

    void close() override;

protected:
    // Blocks go into out from now on.
    void setOutput(NoteSink &out) { out_ = &out; }
    // A section starts: its first block names its master page, once known.
    void startMasterPage();
    void settleMasterPage();
    // The master page of the section being written, asked for when its
    // first block's style is made.
    virtual std::string masterPageName() { return {}; }
    // Columns that the page layout makes: column breaks are honoured.
    void setLayoutColumns(bool on) { layoutColumns_ = on; }
    // Called before a block (paragraph or table) outside a table starts.
    virtual void beforeBlock() {}

private:
    NoteSink &target() { return inTable_ ? static_cast<NoteSink &>(table_) : *out_; }
    // The style of the block starting now, with the pending break and master page.
    std::string blockStyle(StyleFamily family, const std::string &properties);
    void writeParagraphHead();
    void writeParagraphStart(const std::string &name);
    void flushParagraph();
    void appendText(std::string_view bytes);
    void enter(const CharFormat &format);
    void closeSpan();
    void closeLink();
    std::string textStyle(const CharFormat &format);
    void closeColumns();

    NoteSink *out_;
    OdtStyles &styles_;
    OdtContext &context_;

    std::string breakBefore_; // for the next block
    enum class Master : uint8_t { None, Pending, Known } master_ = Master::None;
    struct Deferred {
        StyleFamily family;
        std::string name, properties;
    };
    std::optional<Deferred> deferred_; // a section's first block, waiting for its master page

    // The paragraph being written.
    const ParaFormat *format_ = nullptr;
    std::string paragraph_; // its markup not yet written
    std::vector<std::pair<size_t, int32_t>> paragraphMarks_;
    bool headWritten_ = false;
    std::vector<bool> leaders_;
    bool lastSpace_ = true; // a space here would be dropped by the reader
    bool spanSet_ = false;  // the pieces' look is in force ...
    bool spanTag_ = false;  // ... with a span tag open for it
    CharFormat span_;
    int32_t link_ = 0; // the link in force
    bool linkTag_ = false;
    std::optional<LinkTargets> lastLink_;
    std::optional<CharFormat> lastLook_;
    std::string lastLookName_;
    std::string scratch_;
    bool inMark_ = false;
    int32_t markNumber_ = 0;
    std::string markText_;
    uint32_t notes_ = 0;

    // The table being written: rows held until the widest is known.
    bool inTable_ = false;
    MarkedSpool table_;
    RowStart row_;
    std::vector<int32_t> widest_;
    size_t cells_ = 0, mostCells_ = 0;

    bool columnsOpen_ = false;
    bool layoutColumns_ = false;

    // The styles given last, to be given again without a look-up.
    struct LastParagraph {
        ParaFormat format;
        std::vector<bool> leaders;
        bool inTable;
        std::string name;
    };
    std::optional<LastParagraph> lastParagraph_;
    struct LastCell {
        std::array<int32_t, 4> margins;
        int32_t border, shading;
        std::string name;
    };
    std::optional<LastCell> lastCell_;
};

} // namespace awconvert
