/*
 * Collects one document's events into spools and assembles them into an OpenDocument zip package
 * at the end. Body text and note text go to separate spools, and each section's page layout,
 * headers and footers become a master page that the section's first block names. Sections are
 * opened, settled and ended in turn, footnotes follow, and the final write closes whatever is
 * still open before any part is produced. That order matters because the styles stand ahead of the
 * text in the XML, yet are known only once the text has been written. Header and footer blocks go
 * through a writer of their own, whose styles land in styles.xml and not in content.xml.
 */
#include "odt_package.h"

#include <fstream>

#include "awreader.h"
#include "html_escape.h"
#include "zip_package.h"

namespace awconvert {

namespace {

// Used both as the content of the mimetype entry and as the type of the manifest's root entry; the
// two must agree.
constexpr std::string_view kMediaType = "application/vnd.oasis.opendocument.text";

// Begins with a space so that it can directly follow an element name. Content, styles and meta all
// use it, so the version attribute at its end is the same in each.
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

// A width or height of zero or less falls back to Letter, and a negative margin becomes zero.
// Orientation is taken from the sizes as given: 15840 by 12240 twips is landscape, 12240 by 15840
// portrait. The result must keep ending in a self-closing tag, because layout() cuts off those
// last two characters to insert columns.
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

// A header or footer block, written as it is read.
struct PlainOut {
    explicit PlainOut(ByteSink &out) : sink(out) {}
    PlainNoteSink sink;
};

// The sink's base comes first because bases are constructed in the order listed: the flow writer
// receives a reference to a sink that already exists.
class OdtBlockWriter : private PlainOut, public OdtFlowWriter {
public:
    OdtBlockWriter(ByteSink &out, OdtStyles &styles, OdtContext &context)
        : PlainOut(out), OdtFlowWriter(PlainOut::sink, styles, context) {}
};

// The picture is read only when the package is written, long after it was embedded, so it may have
// gone in the meantime. A file that can't be opened then ends the whole conversion by an
// exception.
void copyFile(const std::string &path, ByteSink &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw WriteFailure("cannot read the picture " + path);
    }
    std::string buffer(64 * 1024, '\0');
    // The last read normally comes up short and fails the stream, so the count actually read is
    // what gets written. A file of 150000 bytes goes out as 65536, 65536 and 18928.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        out.write(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
    }
}

} // namespace

// Gives the name of a master page, writing its definition the first time a combination of layout
// and header and footer numbers is seen. The reference points into the map, so it holds only until
// a later call empties that map.
const std::string &OdtMasters::master(const Section &section, const ColumnsStart &columns) {
    // An absent pair is keyed as -2, -2. Negative numbers name no block in shown(), so this can't
    // be mistaken for a pair with a real one.
    auto pairKey = [](const std::optional<HeaderFooterPair> &pair) {
        return pair ? PairKey{pair->header, pair->footer} : PairKey{-2, -2};
    };
    // Calling layout() here may write a page layout definition of its own. The name it returns
    // also serves as the key's first part.
    MasterKey key{layout(section.page, columns), pairKey(section.first), pairKey(section.odd), pairKey(section.even)};
    if (auto found = masters_.find(key); found != masters_.end()) {
        return found->second;
    }
    // Forgetting costs only repeated definitions. Those already written stay in the spool and the
    // counter runs on, so no name is given twice: the page after the first 1024 is M1025.
    if (masters_.size() >= kMostRemembered) {
        masters_.clear();
    }
    std::string name = "M" + std::to_string(++masterCount_);
    masterPages_.write("<style:master-page style:name=\"" + name + "\" style:page-layout-name=\"" + std::get<0>(key) +
                       "\">");
    writeKind(section, true);
    writeKind(section, false);
    masterPages_.write("</style:master-page>");
    return masters_.emplace(key, std::move(name)).first->second;
}

// pm0 is free for the default page because the counter is raised before use, making pm1 the first
// numbered layout.
void OdtMasters::writeLayouts(ByteSink &out) {
    out.write("<style:page-layout style:name=\"pm0\">" + pageLayoutProperties(kDefaultPage) + "</style:page-layout>");
    layoutDefinitions_.moveTo(out);
}

void OdtMasters::writeMasters(ByteSink &out) {
    out.write("<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm0\"/>");
    masterPages_.moveTo(out);
}

// Count and spacing are evened out before the key is made, so that layouts that look alike share
// one definition: a count of 0 with spacing 720 and a count of 1 with spacing 0 both become 1 and
// 0.
std::string OdtMasters::layout(const PageSetup &p, const ColumnsStart &columns) {
    int32_t count = std::max(columns.count, 1);
    int32_t spacing = count > 1 ? columns.spacing : 0;
    PageKey key{p.width, p.height, p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin, count, spacing};
    if (auto found = layouts_.find(key); found != layouts_.end()) {
        return found->second;
    }
    if (layouts_.size() >= kMostRemembered) {
        layouts_.clear();
    }
    std::string name = "pm" + std::to_string(++layoutCount_);
    // Headers and footers stand inside the page's margins, a little apart
    // from the body.
    std::string properties = pageLayoutProperties(p);
    // Swaps the closing slash and bracket of the properties for a columns child and a proper end
    // tag. The written count stops at 99, and a negative gap becomes zero.
    if (count > 1) {
        properties.replace(properties.size() - 2, 2,
                           "><style:columns fo:column-count=\"" + std::to_string(std::min(count, 99)) +
                               "\" fo:column-gap=\"" + twipsToInches(std::max(spacing, 0)) +
                               "\"/></style:page-layout-properties>");
    }
    // Header and footer styles are written even when a section has neither, since the key holds
    // nothing about blocks and several master pages may share this layout.
    layoutDefinitions_.write("<style:page-layout style:name=\"" + name + "\">" + properties +
                             "<style:header-style><style:header-footer-properties fo:min-height=\"0in\" "
                             "fo:margin-bottom=\"0.1in\"/></style:header-style><style:footer-style>"
                             "<style:header-footer-properties fo:min-height=\"0in\" fo:margin-top=\"0.1in\"/>"
                             "</style:footer-style></style:page-layout>");
    return layouts_.emplace(key, std::move(name)).first->second;
}

// A block that holds no pieces counts as absent, so it leaves no empty header or footer behind.
// The pointer belongs to the cache.
const RenderedBlock *OdtMasters::shown(int32_t number) {
    const RenderedBlock *block = number >= 0 ? blocks_.find(number) : nullptr;
    return block != nullptr && block->hasPieces ? block : nullptr;
}

// style:header (every page, or the odd ones), -left (even), -first; the
// same for footers.  A kind without the main one still needs it, hidden.
void OdtMasters::writeKind(const Section &section, bool headers) {
    auto block = [&](const std::optional<HeaderFooterPair> &pair) {
        return pair ? shown(headers ? pair->header : pair->footer) : nullptr;
    };
    const RenderedBlock *main = block(section.odd);
    const RenderedBlock *left = block(section.even);
    const RenderedBlock *first = block(section.first);
    // With nothing to show, not even the hidden main element is written.
    if (main == nullptr && left == nullptr && first == nullptr) {
        return;
    }
    std::string kind = headers ? "style:header" : "style:footer";
    if (main != nullptr) {
        masterPages_.write("<" + kind + ">");
        main->replayTo(masterPages_);
        masterPages_.write("</" + kind + ">");
    } else {
        // A section with only a first-page header comes here: the hidden main header is written,
        // then the first-page one after it.
        masterPages_.write("<" + kind + " style:display=\"false\"/>");
    }
    if (left != nullptr) {
        masterPages_.write("<" + kind + "-left>");
        left->replayTo(masterPages_);
        masterPages_.write("</" + kind + "-left>");
    }
    if (first != nullptr) {
        masterPages_.write("<" + kind + "-first>");
        first->replayTo(masterPages_);
        masterPages_.write("</" + kind + "-first>");
    }
}

// The parts are the first base, so the body spool, styles and context exist before the flow writer
// takes references to them.
OdtPackage::OdtPackage(const DocumentName &documentName, DocumentLookups &lookups, const RenderOptions &renderOptions,
                       HeaderFooterCache &blocks)
    : OdtPackageParts(documentName, lookups, renderOptions, blocks),
      OdtFlowWriter(OdtPackageParts::body, contentStyles, context) {}

// The previous section is closed and its master page settled while section_ and columns_ still
// describe it, because masterPageName() reads both. Only then is the state replaced.
void OdtPackage::beginSection(const Section &section) {
    close();
    // A section that never settled still gives its first block a master page.
    settleMasterPage();
    setLayoutColumns(false);
    inSection_ = true;
    sectionHasBlock_ = false;
    section_ = section;
    columns_ = ColumnsStart{};
    startMasterPage();
}

// The settled section must be stored before settling, or the master page would be made from the
// provisional copy taken in beginSection().
void OdtPackage::sectionSettled(const Section &section) {
    section_ = section;
    settleMasterPage();
}

std::string OdtPackage::masterPageName() { return masters.master(section_, columns_); }

// Columns that a section starts with are its pages' columns: a reader of
// the package that knows no column sections still has their text.  Those
// that start later stand in a section of their own.
void OdtPackage::columnsStart(const ColumnsStart &columns) {
    // Only columns that come before the section's first block can go into its page layout. A count
    // of 1 is recorded too, but turns column breaks in the layout off.
    if (inSection_ && !sectionHasBlock_ && !inFootnotes_) {
        columns_ = columns;
        setLayoutColumns(columns.count > 1);
        return;
    }
    OdtFlowWriter::columnsStart(columns);
}

// Ends either kind of columns without asking which was in force. columns_ is left alone because
// the section's master page may still have to be made from it.
void OdtPackage::columnsEnd() {
    setLayoutColumns(false);
    OdtFlowWriter::columnsEnd();
}

// Clearing inSection_ and setting inFootnotes_ sends any later columns to column sections, and
// lets beforeBlock() draw the rule.
void OdtPackage::beginFootnotes() {
    close();
    inFootnotes_ = true;
    inSection_ = false;
}

// Closing comes before the switch of output, so that an open paragraph still ends in the body. The
// start offset is taken after that, where the note's text will begin.
void OdtPackage::beginNote(int32_t number) {
    close();
    noteNumber_ = number;
    noteStart_ = notes.size();
    inNote_ = true;
    setOutput(notes);
}

void OdtPackage::endNote() {
    if (!inNote_) {
        return;
    }
    // Closed before the length is taken, so that text still held back counts as part of the note.
    // A note running from offset 500 to 620 is kept as 500 and 120.
    close();
    inNote_ = false;
    // Past the limit new numbers are no longer recorded, and their references get an empty
    // paragraph. A number already known is still updated, so its latest text wins.
    if (noteSpans_.size() < kMostNotes || noteSpans_.count(noteNumber_) != 0) {
        noteSpans_[noteNumber_] = {noteStart_, notes.size() - noteStart_};
    }
    setOutput(body);
}

// Footnotes the reader does not pair come after the body, set off by a
// rule.
void OdtPackage::beforeBlock() {
    // Set by blocks inside notes as well, so columns starting after such a block no longer join
    // the page layout.
    sectionHasBlock_ = true;
    if (!inFootnotes_ || inNote_ || appendixOpen_) {
        return;
    }
    // Set once and not cleared here, so a single rule precedes all the unpaired footnotes. The
    // rule is an empty paragraph with a bottom border, written straight to the body without
    // passing through this method again.
    appendixOpen_ = true;
    const std::string &rule =
        contentStyles.name(StyleFamily::Paragraph, {},
                           R"(<style:paragraph-properties fo:margin-top="12pt" fo:margin-bottom="6pt" )"
                           R"(fo:border-bottom="0.5pt solid #000000"/>)");
    body.write("<text:p text:style-name=\"" + rule + "\"/>");
}

// Shares the context with the main flow, so fonts, pictures and frame numbers run on across both.
// The writer keeps references to the sink and to this package, and must not outlive either.
std::unique_ptr<BlockWriter> OdtPackage::blockWriter(ByteSink &out) {
    return std::make_unique<OdtBlockWriter>(out, blockStyles, context);
}

void OdtPackage::write(ByteSink &out) {
    // What is open closes first: every style the body names is defined then.
    close();
    // A section that never settled may still hold back its first block; this gives it a master
    // page before the styles are written out.
    settleMasterPage();
    if (inNote_) {
        endNote();
    }
    // The format wants the mimetype entry first and uncompressed, so that the file's type can be
    // recognised from its opening bytes.
    ZipPackage package;
    package.add("mimetype", ZipPackage::Compression::Store, kMediaType);
    package.add("content.xml", ZipPackage::Compression::Deflate, [this](ByteSink &s) { writeContent(s); });
    package.add("styles.xml", ZipPackage::Compression::Deflate, [this](ByteSink &s) { writeStyles(s); });
    package.add("meta.xml", ZipPackage::Compression::Deflate, meta());
    // PNG, JPEG and GIF are compressed already, so they are stored as they are. The function keeps
    // a reference to the part, so the list must not change until the package is finished.
    for (const OdtPictures::Part &part : pictures.parts()) {
        package.add(part.name, ZipPackage::Compression::Store, [&part](ByteSink &s) { copyFile(part.path, s); });
    }
    package.add("META-INF/manifest.xml", ZipPackage::Compression::Deflate, manifest());
    package.finish(out);
}

void OdtPackage::writeContent(ByteSink &out) {
    out.write(kXmlDeclaration);
    out.write("<office:document-content");
    out.write(kNamespaces);
    out.write(">");
    out.write(fonts.declarations());
    out.write("<office:automatic-styles>");
    // The style definitions can precede the text that names them because the whole body already
    // waits in its spool.
    contentStyles.moveDefinitionsTo(out);
    out.write("</office:automatic-styles><office:body><office:text>");
    writeBody(out);
    out.write("</office:text></office:body></office:document-content>\n");
}

// The body with each note's text at its reference.
void OdtPackage::writeBody(ByteSink &out) {
    if (body.empty()) {
        out.write("<text:p/>");
        return;
    }
    // At each mark the callback receives the note's number and puts in its text from the notes
    // spool, by offset and length. A note that is unknown or empty gets an empty paragraph, so
    // that its body isn't left without one.
    body.copyTo(out, [this](int32_t number, ByteSink &into) {
        auto found = noteSpans_.find(number);
        if (found == noteSpans_.end() || found->second.second == 0) {
            into.write("<text:p/>");
            return;
        }
        notes.copyRange(found->second.first, found->second.second, into);
    });
}

void OdtPackage::writeStyles(ByteSink &out) {
    out.write(kXmlDeclaration);
    out.write("<office:document-styles");
    out.write(kNamespaces);
    out.write(">");
    out.write(fonts.declarations());
    out.write("<office:styles><style:default-style style:family=\"paragraph\">"
              "<style:paragraph-properties style:tab-stop-distance=\"0.5in\"/>"
              "<style:text-properties fo:font-size=\"12pt\"/></style:default-style>"
              "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>"
              "</office:styles><office:automatic-styles>");
    // Layouts and block styles come before the master pages, which refer to both by name.
    masters.writeLayouts(out);
    blockStyles.moveDefinitionsTo(out);
    out.write("</office:automatic-styles><office:master-styles>");
    masters.writeMasters(out);
    out.write("</office:master-styles></office:document-styles>\n");
}

std::string OdtPackage::meta() const {
    // The title is the document's file name, turned into UTF-8 before escaping to match the
    // encoding declared at the top.
    return std::string(kXmlDeclaration) + "<office:document-meta" + std::string(kNamespaces) +
           "><office:meta><meta:generator>" + escapeHtml("awconvert " + options.version) +
           "</meta:generator><dc:title>" + escapeHtml(toUtf8(name.stem, options.encoding)) +
           "</dc:title></office:meta></office:document-meta>\n";
}

std::string OdtPackage::manifest() const {
    std::string out = std::string(kXmlDeclaration) +
                      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                      "manifest:version=\"1.3\"><manifest:file-entry manifest:full-path=\"/\" "
                      "manifest:version=\"1.3\" manifest:media-type=\"" +
                      std::string(kMediaType) + "\"/>";
    // Both the fixed parts and the pictures are listed through this, and the pictures come from
    // the same list that write() packs, so names in the manifest and the package match.
    auto entry = [&out](std::string_view path, std::string_view type) {
        out += "<manifest:file-entry manifest:full-path=\"" + escapeHtml(path) + "\" manifest:media-type=\"" +
               std::string(type) + "\"/>";
    };
    entry("content.xml", "text/xml");
    entry("styles.xml", "text/xml");
    entry("meta.xml", "text/xml");
    for (const OdtPictures::Part &part : pictures.parts()) {
        entry(part.name, part.mediaType);
    }
    return out + "</manifest:manifest>\n";
}

} // namespace awconvert
