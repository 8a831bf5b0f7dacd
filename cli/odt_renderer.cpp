#include "odt_renderer.h"

#include <fstream>
#include <map>
#include <tuple>

#include "awreader.h"
#include "css_values.h"
#include "html_escape.h"
#include "odt_flow.h"
#include "odt_spool.h"
#include "odt_styles.h"
#include "spool.h"
#include "zip_package.h"

namespace awconvert {

namespace {

constexpr std::string_view kMediaType = "application/vnd.oasis.opendocument.text";

constexpr std::string_view kNamespaces = R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
                                         R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
                                         R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
                                         R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
                                         R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
                                         R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")"
                                         R"( xmlns:xlink="http://www.w3.org/1999/xlink")"
                                         R"( xmlns:dc="http://purl.org/dc/elements/1.1/")"
                                         R"( xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0")"
                                         R"( xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")"
                                         R"( xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")"
                                         R"( office:version="1.3")";

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A page without a section of its own: US Letter, inch margins.
constexpr PageSetup kDefaultPage{12240, 15840, 1440, 1440, 1440, 1440};

std::string pageLayoutProperties(const PageSetup &page) {
    auto positive = [](int32_t twips, int32_t fallback) { return twipsToInches(twips > 0 ? twips : fallback); };
    auto margin = [](int32_t twips) { return twipsToInches(std::max(twips, 0)); };
    const PageSetup &d = kDefaultPage;
    bool wide = page.width > page.height && page.height > 0;
    return "<style:page-layout-properties fo:page-width=\"" + positive(page.width, d.width) + "\" fo:page-height=\"" +
           positive(page.height, d.height) + "\" style:print-orientation=\"" + (wide ? "landscape" : "portrait") +
           "\" fo:margin-left=\"" + margin(page.leftMargin) + "\" fo:margin-top=\"" + margin(page.topMargin) +
           "\" fo:margin-right=\"" + margin(page.rightMargin) + "\" fo:margin-bottom=\"" + margin(page.bottomMargin) +
           "\"/>";
}

// Page layouts and master pages, one per distinct section layout, written
// as the sections settle (the header and footer blocks they show are at
// hand then; the cache may give them up later).
class OdtMasters {
public:
    static constexpr size_t kMostRemembered = 1024;

    explicit OdtMasters(HeaderFooterCache &blocks) : blocks_(blocks) {}

    const std::string &master(const Section &section) {
        auto pairKey = [](const std::optional<HeaderFooterPair> &pair) {
            return pair ? std::pair<int32_t, int32_t>{pair->header, pair->footer} : std::pair<int32_t, int32_t>{-2, -2};
        };
        MasterKey key{layout(section.page), pairKey(section.first), pairKey(section.odd), pairKey(section.even)};
        if (auto found = masters_.find(key); found != masters_.end()) {
            return found->second;
        }
        if (masters_.size() >= kMostRemembered) {
            masters_.clear();
        }
        std::string name = "M" + std::to_string(++masterCount_);
        writeMaster(name, std::get<0>(key), section);
        return masters_.emplace(key, std::move(name)).first->second;
    }

    void writeLayouts(ByteSink &out) {
        out.write("<style:page-layout style:name=\"pm0\">" + pageLayoutProperties(kDefaultPage) +
                  "</style:page-layout>");
        layouts_.moveTo(out);
    }
    void writeMasters(ByteSink &out) {
        out.write("<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm0\"/>");
        masterPages_.moveTo(out);
    }

private:
    using PageKey = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;
    using MasterKey =
        std::tuple<std::string, std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>;

    std::string layout(const PageSetup &p) {
        PageKey key{p.width, p.height, p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin};
        if (auto found = layouts.find(key); found != layouts.end()) {
            return found->second;
        }
        if (layouts.size() >= kMostRemembered) {
            layouts.clear();
        }
        std::string name = "pm" + std::to_string(++layoutCount_);
        // Headers and footers stand inside the page's margins, a little
        // apart from the body.
        layouts_.write("<style:page-layout style:name=\"" + name + "\">" + pageLayoutProperties(p) +
                       "<style:header-style><style:header-footer-properties fo:min-height=\"0in\" "
                       "fo:margin-bottom=\"0.1in\"/></style:header-style><style:footer-style>"
                       "<style:header-footer-properties fo:min-height=\"0in\" fo:margin-top=\"0.1in\"/>"
                       "</style:footer-style></style:page-layout>");
        return layouts.emplace(key, std::move(name)).first->second;
    }

    // The rendering of a block that shows something, or null.
    const RenderedBlock *shown(int32_t number) {
        const RenderedBlock *block = number >= 0 ? blocks_.find(number) : nullptr;
        return block != nullptr && block->hasPieces ? block : nullptr;
    }

    // style:header (every page, or the odd ones), -left (even), -first;
    // the same for footers.  A kind without the main one still needs it,
    // hidden.
    void writeKind(const Section &section, bool headers) {
        auto block = [&](const std::optional<HeaderFooterPair> &pair) {
            return pair ? shown(headers ? pair->header : pair->footer) : nullptr;
        };
        const RenderedBlock *main = block(section.odd);
        const RenderedBlock *left = block(section.even);
        const RenderedBlock *first = block(section.first);
        if (main == nullptr && left == nullptr && first == nullptr) {
            return;
        }
        std::string kind = headers ? "style:header" : "style:footer";
        if (main != nullptr) {
            masterPages_.write("<" + kind + ">" + main->rendering + "</" + kind + ">");
        } else {
            masterPages_.write("<" + kind + " style:display=\"false\"/>");
        }
        if (left != nullptr) {
            masterPages_.write("<" + kind + "-left>" + left->rendering + "</" + kind + "-left>");
        }
        if (first != nullptr) {
            masterPages_.write("<" + kind + "-first>" + first->rendering + "</" + kind + "-first>");
        }
    }

    void writeMaster(const std::string &name, const std::string &layoutName, const Section &section) {
        masterPages_.write("<style:master-page style:name=\"" + name + "\" style:page-layout-name=\"" + layoutName +
                           "\">");
        writeKind(section, true);
        writeKind(section, false);
        masterPages_.write("</style:master-page>");
    }

    HeaderFooterCache &blocks_;
    std::map<PageKey, std::string> layouts;
    std::map<MasterKey, std::string> masters_;
    uint32_t layoutCount_ = 0, masterCount_ = 0;
    Spool layouts_, masterPages_;
};

// A header or footer block, written as it is read; its styles belong to
// styles.xml.
struct PlainOut {
    explicit PlainOut(ByteSink &out) : sink(out) {}
    PlainNoteSink sink;
};

class OdtBlockWriter : private PlainOut, public OdtFlowWriter {
public:
    OdtBlockWriter(ByteSink &out, OdtStyles &styles, OdtContext &context)
        : PlainOut(out), OdtFlowWriter(PlainOut::sink, styles, context) {}
};

// The body and the notes, each spooled, with each section's master page.
struct DocumentSpools {
    MarkedSpool body, notes;
};

class OdtDocument : private DocumentSpools, public OdtFlowWriter {
public:
    OdtDocument(OdtStyles &styles, OdtContext &context, OdtMasters &masters)
        : OdtFlowWriter(DocumentSpools::body, styles, context), styles_(styles), masters_(masters) {}

    void beginSection(const Section &) override {
        close();
        startMasterPage();
    }
    void sectionSettled(const Section &section) override { settleMasterPage(masters_.master(section)); }
    void endSection(const Section &) override { close(); }

    void beginFootnotes() override {
        close();
        inFootnotes_ = true;
    }
    void beginNote(int32_t number) override {
        close();
        noteNumber_ = number;
        noteStart_ = notes.size();
        inNote_ = true;
        setOutput(notes);
    }
    void endNote() override {
        if (!inNote_) {
            return;
        }
        close();
        inNote_ = false;
        if (noteSpans_.size() < kMostNotes || noteSpans_.count(noteNumber_) != 0) {
            noteSpans_[noteNumber_] = {noteStart_, notes.size() - noteStart_};
        }
        setOutput(body);
    }

    // What is open closes: every style the body names is defined after.
    void finishFlow() {
        close();
        if (appendixOpen_) {
            body.write("</text:section>");
            appendixOpen_ = false;
        }
    }

    // The body with each note's text at its reference.
    void writeBody(ByteSink &out) {
        if (body.empty()) {
            out.write("<text:p/>");
            return;
        }
        body.copyTo(out, [this](int32_t number, ByteSink &into) {
            auto found = noteSpans_.find(number);
            if (found == noteSpans_.end() || found->second.second == 0) {
                into.write("<text:p/>");
                return;
            }
            notes.copyRange(found->second.first, found->second.second, into);
        });
    }

protected:
    // Footnotes the reader does not pair come after the body, set off by
    // a rule, as a section of their own.
    void beforeBlock() override {
        if (!inFootnotes_ || inNote_ || appendixOpen_) {
            return;
        }
        appendixOpen_ = true;
        const std::string &rule = styles_.name(
            StyleFamily::Paragraph, {},
            R"(<style:paragraph-properties fo:margin-top="12pt" fo:margin-bottom="6pt" fo:margin-right="4.5in" fo:border-bottom="0.5pt solid #000000"/>)");
        body.write("<text:section text:name=\"Notes\"><text:p text:style-name=\"" + rule + "\"/>");
    }

private:
    static constexpr size_t kMostNotes = 1 << 20;

    OdtStyles &styles_;
    OdtMasters &masters_;
    bool inFootnotes_ = false, inNote_ = false, appendixOpen_ = false;
    int32_t noteNumber_ = 0;
    uint64_t noteStart_ = 0;
    std::map<int32_t, std::pair<uint64_t, uint64_t>> noteSpans_;
};

class OdtFormat : public FlowFormat {
public:
    OdtFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : FlowFormat(document_), out_(out), name_(name), options_(options),
          pictures_(name.folder), context_{lookups, options, fonts_, pictures_, name.folder}, masters_(blocks_),
          document_(contentStyles_, context_, masters_) {}

    uint32_t openFlags() const override { return AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT; }

    void finish(const std::vector<std::string> &) override {
        document_.finishFlow();
        ZipPackage package;
        package.add("mimetype", ZipPackage::Compression::Store, kMediaType);
        package.add("content.xml", ZipPackage::Compression::Deflate, [this](ByteSink &s) { writeContent(s); });
        package.add("styles.xml", ZipPackage::Compression::Deflate, [this](ByteSink &s) { writeStyles(s); });
        package.add("meta.xml", ZipPackage::Compression::Deflate, meta());
        for (const OdtPictures::Part &part : pictures_.parts()) {
            package.add(part.name, ZipPackage::Compression::Store, [&part](ByteSink &s) { copyFile(part.path, s); });
        }
        package.add("META-INF/manifest.xml", ZipPackage::Compression::Deflate, manifest());
        package.finish(out_);
    }

protected:
    std::unique_ptr<BlockWriter> blockWriter(ByteSink &out) override {
        return std::make_unique<OdtBlockWriter>(out, blockStyles_, context_);
    }

private:
    void writeContent(ByteSink &out) {
        out.write(kXmlDeclaration);
        out.write("<office:document-content");
        out.write(kNamespaces);
        out.write(">");
        out.write(fonts_.declarations());
        out.write("<office:automatic-styles>");
        contentStyles_.moveDefinitionsTo(out);
        out.write("</office:automatic-styles><office:body><office:text>");
        document_.writeBody(out);
        out.write("</office:text></office:body></office:document-content>\n");
    }

    void writeStyles(ByteSink &out) {
        out.write(kXmlDeclaration);
        out.write("<office:document-styles");
        out.write(kNamespaces);
        out.write(">");
        out.write(fonts_.declarations());
        out.write("<office:styles><style:default-style style:family=\"paragraph\">"
                  "<style:paragraph-properties style:tab-stop-distance=\"0.5in\"/>"
                  "<style:text-properties fo:font-size=\"12pt\"/></style:default-style>"
                  "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>"
                  "</office:styles><office:automatic-styles>");
        masters_.writeLayouts(out);
        blockStyles_.moveDefinitionsTo(out);
        out.write("</office:automatic-styles><office:master-styles>");
        masters_.writeMasters(out);
        out.write("</office:master-styles></office:document-styles>\n");
    }

    std::string meta() const {
        return std::string(kXmlDeclaration) + "<office:document-meta" + std::string(kNamespaces) +
               "><office:meta><meta:generator>" + escapeHtml("awconvert " + options_.version) +
               "</meta:generator><dc:title>" + escapeHtml(toUtf8(name_.stem, options_.encoding)) +
               "</dc:title></office:meta></office:document-meta>\n";
    }

    std::string manifest() const {
        std::string out = std::string(kXmlDeclaration) +
                          "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                          "manifest:version=\"1.3\">"
                          "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
                          "manifest:media-type=\"" +
                          std::string(kMediaType) + "\"/>";
        auto entry = [&out](std::string_view path, std::string_view type) {
            out += "<manifest:file-entry manifest:full-path=\"" + escapeHtml(path) + "\" manifest:media-type=\"" +
                   std::string(type) + "\"/>";
        };
        entry("content.xml", "text/xml");
        entry("styles.xml", "text/xml");
        entry("meta.xml", "text/xml");
        for (const OdtPictures::Part &part : pictures_.parts()) {
            entry(part.name, part.mediaType);
        }
        return out + "</manifest:manifest>\n";
    }

    static void copyFile(const std::string &path, ByteSink &out) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw WriteFailure("cannot read the picture " + path);
        }
        std::string buffer(64 * 1024, '\0');
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            out.write(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
        }
    }

    ByteSink &out_;
    DocumentName name_;
    const RenderOptions &options_;
    FontFaces fonts_;
    OdtPictures pictures_;
    OdtContext context_;
    OdtStyles contentStyles_{""};
    OdtStyles blockStyles_{"M"};
    OdtMasters masters_;
    OdtDocument document_;
};

} // namespace

std::unique_ptr<DocumentFormat> makeOdtFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                              const RenderOptions &options) {
    return std::make_unique<OdtFormat>(out, name, lookups, options);
}

} // namespace awconvert
