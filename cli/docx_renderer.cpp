#include "docx_renderer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "docx_package.h"
#include "docx_parts.h"
#include "flow_format.h"
#include "html_escape.h"
#include "html_renderer.h"
#include "spool.h"
#include "zip_package.h"

namespace awconvert {

namespace {

using namespace docx;
namespace fs = std::filesystem;

// A paragraph longer than this goes out in parts (it can then no longer
// carry a section's end, which gets a paragraph of its own).
constexpr size_t kParagraphBytes = 64 * 1024;
constexpr uint64_t kEmuPerInch = 914400;

// The events of one flow as WordprocessingML block elements (w:p, w:tbl):
// the body, a footnote or a header or footer block.  A paragraph is built
// in memory and kept until the next block comes, so that a section that
// ends with it can put its w:sectPr in it; a table's rows go to a spool
// until its widest row, and so its grid, is known.
class DocxFlowWriter : public BlockWriter {
public:
    DocxFlowWriter(DocxPackage &package, ByteSink &out) : package_(package), target_(&out) {}

    void beginParagraph(const ParaFormat &f) override {
        if (!inTable_) {
            beforeBlock();
            flushPending();
        }
        format_ = &f;
        runs_ = std::move(breakRuns_);
        breakRuns_.clear();
        leaders_.clear();
        lastTab_ = -1;
        streamed_ = false;
        if (inTable_) {
            cellHasBlock_ = true;
        }
    }

    void text(const CharFormat &f, std::string_view bytes) override {
        enterLink(f.link);
        if (!runOpen_ || runFramed_ || !(runFormat_ == f)) {
            closeRun();
            openRun(f, false);
        }
        if (!runIsText_) {
            openText();
        }
        noteSpaces(bytes);
        appendHtmlText(runs_, bytes, package_.options.encoding);
        if (inMark_ && markText_.size() < 64) {
            markText_.append(bytes);
        }
        streamIfLong();
    }

    void tab(const CharFormat &f, const TabPiece &t) override {
        enterLink(f.link);
        // A tab stays in the run of its neighbours when it shares their look.
        if (!runOpen_ || runFramed_ || !(runFormat_ == f)) {
            closeRun();
            openRun(f, false);
        } else if (runIsText_) {
            closeText();
        }
        runs_ += "<w:tab/>";
        if (t.index >= 0 && static_cast<size_t>(t.index) < kMostTabStops) {
            lastTab_ = std::max(lastTab_, t.index);
            if (t.leader) {
                leaders_.resize(std::max(leaders_.size(), static_cast<size_t>(t.index) + 1));
                leaders_[static_cast<size_t>(t.index)] = true;
            }
        }
    }

    // A live field: its instruction, then the value shown until a word
    // processor updates it (the value the document stores, else what the
    // text output shows).
    void field(const CharFormat &f, const FieldPiece &p) override {
        std::string instruction, shown;
        if (p.kind == static_cast<uint8_t>(FieldKind::Date)) {
            instruction = " DATE \\@ \"" + std::string(datePicture(p.format)) + "\" ";
            shown = formatDate(package_.options.date, p.format);
        } else if (p.kind == static_cast<uint8_t>(FieldKind::PageNumber)) {
            instruction = " PAGE ";
            shown = kPageNumberPlaceholder;
        } else {
            return;
        }
        enterLink(f.link);
        closeRun();
        const std::string &properties = runProperties(f, false);
        auto run = [&](std::string_view content) {
            runs_ += "<w:r>";
            runs_ += properties;
            runs_ += content;
            runs_ += "</w:r>";
        };
        run("<w:fldChar w:fldCharType=\"begin\"/>");
        run("<w:instrText xml:space=\"preserve\">" + escapeHtml(instruction) + "</w:instrText>");
        run("<w:fldChar w:fldCharType=\"separate\"/>");
        std::string value = "<w:t xml:space=\"preserve\">";
        bool givenDate = p.kind == static_cast<uint8_t>(FieldKind::Date) && package_.options.datesGiven;
        if (!p.stored.empty() && !givenDate) {
            appendHtmlText(value, p.stored, package_.options.encoding);
        } else {
            value += escapeHtml(shown);
        }
        run(value + "</w:t>");
        run("<w:fldChar w:fldCharType=\"end\"/>");
    }

    void picture(const CharFormat &f, const PicturePiece &p) override {
        enterLink(f.link);
        closeRun();
        std::string name = toUtf8(p.name, package_.options.encoding);
        std::optional<ImageFile> image = p.embedded ? std::nullopt : findImage(name, package_.name.folder);
        if (image) {
            drawing(f, p, *image, name);
        } else {
            frame(f, p, name);
        }
    }

    void endParagraph() override {
        enterLink(0);
        closeRun();
        if (streamed_) {
            runs_ += "</w:p>";
            emit(runs_);
        } else if (inTable_) {
            std::string xml = "<w:p>";
            appendParagraphStart(xml, {});
            xml += runs_;
            xml += "</w:p>";
            emit(xml);
        } else {
            pendingProperties_.clear();
            appendProperties(pendingProperties_);
            pendingRuns_ = std::move(runs_);
            hasPending_ = true;
        }
        runs_.clear();
        format_ = nullptr;
    }

    void beginRow(const RowStart &row) override {
        if (!inTable_) {
            beforeBlock();
            flushPending();
            flushBreaks();
            if (endsWithTable_) {
                emit("<w:p/>"); // two tables in a row would be read as one
            }
            inTable_ = true;
            widest_.clear();
            hasWidest_ = false;
        }
        if (!hasWidest_ || row.widths.size() > widest_.size()) {
            widest_ = row.widths;
            hasWidest_ = true;
        }
        row_ = row;
        table_.write("<w:tr>");
    }

    void beginCell(const CellStart &cell) override {
        int32_t width = cell.index < row_.widths.size() ? row_.widths[cell.index] : 0;
        std::string xml = "<w:tc><w:tcPr>";
        appendCellProperties(xml, width, row_.margins, border(cell.border), shading(cell.shading));
        xml += "</w:tcPr>";
        table_.write(xml);
        cellHasBlock_ = false;
    }
    void endCell() override { table_.write(cellHasBlock_ ? "</w:tc>" : "<w:p/></w:tc>"); }
    void endRow() override { table_.write("</w:tr>"); }

    void endTable() override {
        if (!inTable_) {
            return;
        }
        inTable_ = false;
        int64_t total = 0;
        for (int32_t w : widest_) {
            total += std::max(w, 0);
        }
        std::string head = "<w:tbl><w:tblPr><w:tblW w:w=\"" + std::to_string(std::min<int64_t>(total, INT32_MAX)) +
                           "\" w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
        for (int32_t w : widest_) {
            head += "<w:gridCol w:w=\"" + std::to_string(std::max(w, 0)) + "\"/>";
        }
        head += "</w:tblGrid>";
        target_->write(head);
        table_.moveTo(*target_);
        target_->write("</w:tbl>");
        endsWithTable_ = true;
        wroteBlock_ = true;
    }

    // A break goes at the start of the next paragraph, so that no empty
    // line stands at the top of the new page or column.
    void pageBreak() override { breakRuns_ += "<w:r><w:br w:type=\"page\"/></w:r>"; }
    void columnBreak() override { breakRuns_ += "<w:r><w:br w:type=\"column\"/></w:r>"; }

    void close() override {
        flushPending();
        flushBreaks();
        if (!wroteBlock_ || endsWithTable_) {
            emit("<w:p/>"); // a header, a footer and a note end with a paragraph
        }
    }

protected:
    // Something is about to be written at the flow's top level.
    virtual void beforeBlock() {}

    // The paragraph kept last goes out; sectPr, when given, ends a section with it.
    void flushPending(std::string_view sectPr = {}) {
        if (!hasPending_) {
            return;
        }
        hasPending_ = false;
        if (!pendingProperties_.empty() || !sectPr.empty()) {
            emit("<w:p><w:pPr>");
            emit(pendingProperties_);
            emit(sectPr);
            emit("</w:pPr>");
        } else {
            emit("<w:p>");
        }
        emit(pendingRuns_);
        emit("</w:p>");
    }
    // Breaks that no paragraph followed stand in one of their own.
    void flushBreaks() {
        if (!breakRuns_.empty()) {
            emit("<w:p>" + breakRuns_ + "</w:p>");
            breakRuns_.clear();
        }
    }
    void dropPageBreaks() { breakRuns_.clear(); }
    bool hasPending() const { return hasPending_; }

    void emit(std::string_view xml) {
        if (inTable_) {
            table_.write(xml);
            return;
        }
        target_->write(xml);
        wroteBlock_ = true;
        endsWithTable_ = false;
    }
    // Later blocks go to out, a flow of their own.
    void retarget(ByteSink &out) {
        target_ = &out;
        wroteBlock_ = false;
        endsWithTable_ = false;
    }

    // A reference mark: its own pieces follow as the mark's text.
    void beginMark(int32_t id) {
        enterLink(0);
        closeRun();
        markStart_ = runs_.size();
        markId_ = id;
        markText_.clear();
        inMark_ = true;
    }
    void endMark() {
        if (!inMark_) {
            return;
        }
        enterLink(0);
        closeRun();
        inMark_ = false;
        // Notes are numbered in the order of their marks, as a word
        // processor numbers them: a mark that reads as that number is
        // left to it (clients show a custom mark and its text both); any
        // other mark is the note's own.
        std::string_view shown = markText_;
        while (!shown.empty() && shown.front() == ' ') {
            shown.remove_prefix(1);
        }
        while (!shown.empty() && shown.back() == ' ') {
            shown.remove_suffix(1);
        }
        markStart_ = std::min(markStart_, runs_.size());
        if (shown == std::to_string(markId_)) {
            runs_.resize(markStart_);
        }
        bool custom = runs_.size() > markStart_;
        std::string reference = "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference";
        if (custom) {
            reference += " w:customMarkFollows=\"1\"";
        }
        reference += " w:id=\"" + std::to_string(markId_) + "\"/></w:r>";
        runs_.insert(markStart_, reference);
    }

    DocxPackage &package_;

private:
    const BorderDescription *border(int32_t handle) const {
        return handle != -1 ? package_.lookups.border(handle) : nullptr;
    }
    const ShadingDescription *shading(int32_t handle) const {
        return handle != 0 ? package_.lookups.shading(handle) : nullptr;
    }

    // The paragraph's properties, through the style of its formatting.
    void appendProperties(std::string &out) {
        if (format_ == nullptr) {
            return;
        }
        std::string properties;
        appendParagraphProperties(properties, *format_, border(format_->border), shading(format_->shading), leaders_,
                                  lastTab_);
        if (properties.empty()) {
            return;
        }
        if (properties != lastProperties_) {
            lastProperties_ = properties;
            std::string style = package_.paragraphStyle(properties);
            lastStyle_ = style.empty() ? properties : "<w:pStyle w:val=\"" + style + "\"/>";
        }
        out += lastStyle_;
    }
    // The paragraph's w:pPr, when it has any properties (and sectPr).
    void appendParagraphStart(std::string &out, std::string_view sectPr) {
        std::string properties;
        appendProperties(properties);
        if (!properties.empty() || !sectPr.empty()) {
            out += "<w:pPr>" + properties + std::string(sectPr) + "</w:pPr>";
        }
    }

    // A very long paragraph goes out as it grows.
    void streamIfLong() {
        if (runs_.size() < kParagraphBytes || inMark_) {
            return;
        }
        if (runIsText_) {
            preserveSpaces(); // its start goes out now, before its text is known
        }
        if (!streamed_) {
            std::string start = "<w:p>";
            appendParagraphStart(start, {});
            emit(start);
            streamed_ = true;
        }
        emit(runs_);
        runs_.clear();
    }

    const std::string &runProperties(const CharFormat &f, bool framed) {
        if (!cachedValid_ || cachedFramed_ != framed || !(cachedFormat_ == f)) {
            std::string properties;
            appendRunProperties(properties, f, package_.font(f.font));
            if (framed) {
                // The frame of a picture that cannot be shown: a box round its name.
                static constexpr std::string_view box =
                    "<w:bdr w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"999999\"/>";
                size_t at = properties.find("<w:vertAlign");
                properties.insert(at == std::string::npos ? properties.size() : at, box);
            }
            std::string style;
            if (!properties.empty() && !framed) {
                // A linked run's style is based on the links' own.
                static constexpr std::string_view linkStyle = "<w:rStyle w:val=\"Hyperlink\"/>";
                bool linked = f.link != 0 && properties.starts_with(linkStyle);
                style = package_.characterStyle(linked ? properties.substr(linkStyle.size()) : properties, linked);
            }
            if (!style.empty()) {
                cachedRuns_ = "<w:rPr><w:rStyle w:val=\"" + style + "\"/></w:rPr>";
            } else {
                cachedRuns_ = properties.empty() ? std::string() : "<w:rPr>" + properties + "</w:rPr>";
            }
            cachedFormat_ = f;
            cachedFramed_ = framed;
            cachedValid_ = true;
        }
        return cachedRuns_;
    }

    void openRun(const CharFormat &f, bool framed) {
        runs_ += "<w:r>";
        runs_ += runProperties(f, framed);
        runOpen_ = true;
        runIsText_ = false;
        runFramed_ = framed;
        runFormat_ = f;
    }
    void closeRun() {
        if (!runOpen_) {
            return;
        }
        if (runIsText_) {
            closeText();
        }
        runs_ += "</w:r>";
        runOpen_ = false;
    }

    // A w:t keeps its blanks only when it says so; most text needs no
    // saying, and the attribute would be a tenth of the body's bytes.  It
    // is put in when the element ends, once its text is known.
    void openText() {
        textStart_ = runs_.size();
        runs_ += "<w:t>";
        runIsText_ = true;
        textEmpty_ = true;
        textSpaced_ = false;
        lastBlank_ = false;
    }
    // Whether the text so far has a blank at its start, two in a row, or a
    // tab or line break; the last byte tells whether it ends with one.  Text
    // comes by the megabyte: searched with the library's scans, not a byte
    // at a time.
    void noteSpaces(std::string_view bytes) {
        if (bytes.empty()) {
            return;
        }
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        if (!textSpaced_) {
            const char *data = bytes.data();
            size_t size = bytes.size();
            textSpaced_ = ((textEmpty_ || lastBlank_) && blank(bytes.front())) ||
                          std::memchr(data, '\t', size) != nullptr || std::memchr(data, '\n', size) != nullptr ||
                          std::memchr(data, '\r', size) != nullptr || ::memmem(data, size, "  ", 2) != nullptr;
        }
        lastBlank_ = blank(bytes.back());
        textEmpty_ = false;
    }
    void preserveSpaces() {
        static constexpr std::string_view preserve = " xml:space=\"preserve\"";
        if (textStart_ != kNoText) {
            runs_.insert(textStart_ + 4, preserve);
            textStart_ = kNoText;
        }
    }
    void closeText() {
        if (textSpaced_ || lastBlank_) {
            preserveSpaces();
        }
        textStart_ = kNoText;
        runs_ += "</w:t>";
        runIsText_ = false;
    }

    // Runs of one link stand in one w:hyperlink: an external relationship
    // for a URL or a file, an anchor for a place in the document.
    void enterLink(int32_t link) {
        if (link == openLink_) {
            return;
        }
        closeRun();
        if (hyperlinkOpen_) {
            runs_ += "</w:hyperlink>";
            hyperlinkOpen_ = false;
        }
        openLink_ = link;
        if (link == 0 || inMark_) {
            return;
        }
        if (!lastLink_ || lastLink_->number != link) {
            lastLink_ = package_.lookups.link(link);
            lastLink_->number = link;
        }
        std::string href = linkHref(*lastLink_, package_.options.encoding);
        if (href.empty()) {
            return;
        }
        if (href.starts_with("#")) {
            std::string place = toUtf8(lastLink_->jump, package_.options.encoding);
            if (place.starts_with("#")) {
                place.erase(0, 1);
            }
            runs_ += "<w:hyperlink w:anchor=\"" + escapeHtml(place) + "\">";
        } else {
            runs_ += "<w:hyperlink r:id=\"" + package_.linkRelation(href) + "\"";
            if (lastLink_->fileMissing) {
                runs_ += " w:tooltip=\"" +
                         escapeHtml("file not found: " + toUtf8(lastLink_->file, package_.options.encoding)) + "\"";
            }
            runs_ += ">";
        }
        hyperlinkOpen_ = true;
    }

    // The picture's size in EMU: thousandths of an inch for a named
    // picture, twips for an embedded object; else the image's own at 96
    // pixels to the inch, else an inch.
    static std::pair<uint64_t, uint64_t> extent(const PicturePiece &p, const ImageFile *image) {
        auto measure = [&](int32_t v, uint32_t pixels) -> uint64_t {
            if (v > 0) {
                return p.embedded ? uint64_t(v) * (kEmuPerInch / 1440) : uint64_t(v) * kEmuPerInch / 1000;
            }
            if (image != nullptr && pixels > 0 && pixels < 100000) {
                return uint64_t{pixels} * (kEmuPerInch / 96);
            }
            return kEmuPerInch;
        };
        return {measure(p.width, image ? image->widthPx : 0), measure(p.height, image ? image->heightPx : 0)};
    }

    void drawing(const CharFormat &f, const PicturePiece &p, const ImageFile &image, const std::string &name) {
        std::string id = package_.imageRelation(image);
        auto [cx, cy] = extent(p, &image);
        std::string number = std::to_string(++package_.drawings);
        std::string size = "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"";
        std::string label = escapeHtml(name);
        runs_ += "<w:r>";
        runs_ += runProperties(f, false);
        runs_ += "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent " + size +
                 "/><wp:docPr id=\"" + number + "\" name=\"Picture " + number + "\" descr=\"" + label +
                 "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                 "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" +
                 number + "\" name=\"" + label + "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" +
                 id +
                 "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
                 "y=\"0\"/><a:ext " +
                 size +
                 "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
                 "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    }

    // A picture that cannot be shown: its name in a box, as the text
    // output names it, linked to the extracted graphic where there is one.
    void frame(const CharFormat &f, const PicturePiece &p, const std::string &name) {
        std::optional<std::string> extracted = p.embedded ? package_.lookups.graphicLink(p.name) : std::nullopt;
        bool linked = extracted && !hyperlinkOpen_;
        if (linked) {
            runs_ += "<w:hyperlink r:id=\"" + package_.linkRelation(percentEncode(*extracted, true)) + "\">";
        }
        openRun(f, true);
        std::string label = (p.embedded ? "[graphic " : "[picture ") + name + "]";
        openText();
        noteSpaces(label);
        runs_ += escapeHtml(label);
        closeRun();
        if (linked) {
            runs_ += "</w:hyperlink>";
        }
    }

    ByteSink *target_;

    // The paragraph being written.
    const ParaFormat *format_ = nullptr;
    std::string runs_;
    std::vector<bool> leaders_; // the stops a tab with a leader moved to
    int lastTab_ = -1;
    bool streamed_ = false; // its start has gone out already
    bool runOpen_ = false, runIsText_ = false, runFramed_ = false;
    static constexpr size_t kNoText = SIZE_MAX;
    size_t textStart_ = kNoText; // where the open w:t begins in runs_, until its blanks are settled
    bool textEmpty_ = true, textSpaced_ = false, lastBlank_ = false;
    CharFormat runFormat_;
    int32_t openLink_ = 0;
    bool hyperlinkOpen_ = false;
    std::optional<LinkTargets> lastLink_;
    bool inMark_ = false;
    size_t markStart_ = 0;
    std::string markText_; // the mark's text, as the document has it
    int32_t markId_ = 0;

    std::string lastProperties_, lastStyle_; // the last paragraph's properties, and what names them

    CharFormat cachedFormat_; // the last run's properties ...
    bool cachedFramed_ = false;
    bool cachedValid_ = false;
    std::string cachedRuns_; // ... as w:rPr

    // The last paragraph, kept until the next block.
    bool hasPending_ = false;
    std::string pendingProperties_, pendingRuns_;
    std::string breakRuns_; // breaks waiting for the next paragraph

    // The table being written.
    bool inTable_ = false;
    Spool table_;
    RowStart row_;
    std::vector<int32_t> widest_;
    bool hasWidest_ = false;
    bool cellHasBlock_ = false;

    bool wroteBlock_ = false;    // the flow has a block ...
    bool endsWithTable_ = false; // ... and the last is a table
};

// The notes by number, each with its id: the place of its first mark
// among the marks.  A document may have hundreds of thousands: an
// open-addressing table of eight-byte slots, not a tree of nodes.
class NoteIds {
public:
    struct Note {
        int32_t number = 0;
        uint32_t id : 31 = 0; // 0: an empty slot
        uint32_t written : 1 = 0;
    };

    // The note of number, given the next id when its mark is the first.
    Note &add(int32_t number) {
        if (2 * (count_ + 1) > slots_.size()) {
            grow();
        }
        Note &slot = slotOf(number);
        if (slot.id == 0) {
            ++count_;
            slot.number = number;
            slot.id = static_cast<uint32_t>(count_) & kMostNotes;
            slot.written = 0;
        }
        return slot;
    }
    // Null when no mark named it.
    Note *find(int32_t number) {
        if (slots_.empty()) {
            return nullptr;
        }
        Note &slot = slotOf(number);
        return slot.id != 0 ? &slot : nullptr;
    }
    // The ids of the notes whose bodies never came, by note number.
    std::vector<uint32_t> unwritten() const {
        std::vector<const Note *> missing;
        for (const Note &slot : slots_) {
            if (slot.id != 0 && !slot.written) {
                missing.push_back(&slot);
            }
        }
        std::sort(missing.begin(), missing.end(), [](auto *a, auto *b) { return a->number < b->number; });
        std::vector<uint32_t> ids;
        for (const Note *note : missing) {
            ids.push_back(note->id);
        }
        return ids;
    }

private:
    static constexpr uint32_t kMostNotes = 0x7FFFFFFF; // far more than a document can mark

    // Where number is, or the empty slot where it would go.
    Note &slotOf(int32_t number) {
        size_t mask = slots_.size() - 1;
        uint64_t hash = uint64_t{static_cast<uint32_t>(number)} * 0x9E3779B97F4A7C15u;
        size_t at = static_cast<size_t>(hash ^ (hash >> 32)) & mask;
        while (slots_[at].id != 0 && slots_[at].number != number) {
            at = (at + 1) & mask;
        }
        return slots_[at];
    }
    void grow() {
        std::vector<Note> old = std::move(slots_);
        slots_.assign(std::max<size_t>(64, old.size() * 2), Note{});
        for (const Note &note : old) {
            if (note.id != 0) {
                slotOf(note.number) = note;
            }
        }
    }

    std::vector<Note> slots_;
    size_t count_ = 0;
};

// The main flow: the body, spooled until its relationships are known; each
// section's w:sectPr at its last paragraph (the last section's at the end
// of the body), with a continuous section where columns begin or end; the
// header and footer parts as the sections name them; the notes into
// footnotes.xml, or after the body when the reader does not pair them.
class DocxDocument : public DocxFlowWriter {
public:
    DocxDocument(DocxPackage &package, HeaderFooterCache &blocks) : DocxFlowWriter(package, body_), blocks_(blocks) {}

    void beginSection(const Section &section) override {
        // A section begins on a page of its own: a page break before it
        // would leave an empty page.
        dropPageBreaks();
        if (!lastSectPr_.empty()) {
            endPart(lastSectPr_);
            lastSectPr_.clear();
        }
        section_ = section;
        references_ = SectionReferences{};
        settled_ = false;
        part_ = SectionPart{};
        part_.page = section.page;
        firstPart_ = true;
        partHasContent_ = false;
    }
    void sectionSettled(const Section &section) override {
        section_ = section;
        references_ = references(section);
        settled_ = true;
    }
    void endSection(const Section &section) override {
        section_ = section;
        if (!settled_) {
            references_ = references(section);
            settled_ = true;
        }
        lastSectPr_ = sectionProperties();
    }

    void columnsStart(const ColumnsStart &columns) override {
        if (partHasContent_) {
            endPart(sectionProperties());
            nextPartContinues();
        }
        part_.columns = columns;
    }
    void columnsEnd() override {
        if (partHasContent_ && part_.columns.count > 1) {
            endPart(sectionProperties());
            nextPartContinues();
        }
        part_.columns = ColumnsStart{};
    }

    void beginFootnotes() override {
        flushPending();
        appendix_ = true;
    }
    void beginNoteMark(int32_t number) override { beginMark(static_cast<int32_t>(notes_.add(number).id)); }
    void endNoteMark() override { endMark(); }
    void beginNote(int32_t number) override {
        NoteIds::Note *found = notes_.find(number);
        if (!appendix_ || inNote_ || found == nullptr || found->written) {
            return; // a note no mark refers to stays in the appendix
        }
        flushPending();
        flushBreaks();
        found->written = true;
        inNote_ = true;
        retarget(footnotes_);
        footnotes_.write("<w:footnote w:id=\"" + std::to_string(found->id) + "\">");
    }
    void endNote() override {
        if (!inNote_) {
            return;
        }
        close();
        footnotes_.write("</w:footnote>");
        inNote_ = false;
        retarget(body_);
    }

    // Writes the package's parts and the package into out.
    void finish(ByteSink &out) {
        if (inNote_) {
            endNote();
        }
        close(); // a body that ends with a table ends with a paragraph after it, as Word expects
        if (lastSectPr_.empty()) {
            lastSectPr_ = sectionProperties();
        }
        ZipPackage &zip = package_.zip;
        auto deflate = ZipPackage::Compression::Deflate;
        zip.add("word/document.xml", deflate, [&](ZipPackage::PartSink &part) {
            part.write(kXmlDeclaration);
            part.write("<w:document");
            part.write(kWordNamespaces);
            part.write("><w:body>");
            part.splice(body_);
            part.write(lastSectPr_);
            part.write("</w:body></w:document>");
        });
        zip.add("word/footnotes.xml", deflate, [&](ZipPackage::PartSink &part) {
            part.write(kXmlDeclaration);
            part.write("<w:footnotes");
            part.write(kWordNamespaces);
            part.write("><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                       "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/>"
                       "</w:r></w:p></w:footnote>");
            part.splice(footnotes_);
            // A mark whose note never came still needs its note.
            for (uint32_t id : notes_.unwritten()) {
                part.write("<w:footnote w:id=\"" + std::to_string(id) + "\"><w:p/></w:footnote>");
            }
            part.write("</w:footnotes>");
        });
        zip.add("word/styles.xml", deflate, stylesPart(package_.styleDefinitions()));
        zip.add("word/settings.xml", deflate, settingsPart(evenPages_));
        zip.add("word/fontTable.xml", deflate, [&](ZipPackage::PartSink &part) {
            part.write(fontTableHead());
            package_.fontTable.copyTo(part);
            part.write(kFontTableEnd);
        });

        const Relationship fixed[] = {
            {"rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles", "styles.xml", false},
            {"rId2", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings", "settings.xml",
             false},
            {"rId3", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable", "fontTable.xml",
             false},
            {"rId4", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes", "footnotes.xml",
             false},
        };
        zip.add("word/_rels/document.xml.rels", deflate, [&](ZipPackage::PartSink &part) {
            std::string head(relationshipsHead());
            for (const Relationship &relation : fixed) {
                appendRelationship(head, relation);
            }
            part.write(head);
            headerRelations_.copyTo(part);
            package_.relations.copyTo(part);
            part.write(kRelationshipsEnd);
        });
        // Images and links in a header, a footer or a note are the body's:
        // their parts list the same relationships.
        if (package_.hasRelations()) {
            auto shared = [&](ZipPackage::PartSink &part) {
                part.write(relationshipsHead());
                package_.relations.copyTo(part);
                part.write(kRelationshipsEnd);
            };
            for (const std::string &part : partsWithRelations_) {
                zip.add("word/_rels/" + part.substr(5) + ".rels", deflate, shared);
            }
            zip.add("word/_rels/footnotes.xml.rels", deflate, shared);
        }
        zip.add("[Content_Types].xml", deflate, contentTypesPart(types_));
        zip.add("_rels/.rels", deflate, packageRelationshipsPart());
        zip.add("docProps/core.xml", deflate,
                corePropertiesPart(toUtf8(package_.name.stem, package_.options.encoding)));
        zip.add("docProps/app.xml", deflate, appPropertiesPart(package_.options.version));
        zip.finish(out);
    }

protected:
    void beforeBlock() override {
        partHasContent_ = true;
        if (appendix_ && !inNote_ && !separated_) {
            // The notes the reader did not pair follow the body, set off
            // as the text output sets them off.
            separated_ = true;
            flushPending();
            emit("<w:p><w:r><w:t>" + std::string(kFootnoteSeparator) + "</w:t></w:r></w:p>");
        }
    }

private:
    void endPart(const std::string &sectPr) {
        flushBreaks();
        if (hasPending()) {
            flushPending(sectPr);
        } else {
            emit("<w:p><w:pPr>" + sectPr + "</w:pPr></w:p>");
        }
    }
    void nextPartContinues() {
        part_.continuous = true;
        firstPart_ = false;
        partHasContent_ = false;
    }

    std::string sectionProperties() {
        part_.page = section_.page;
        part_.references = references_;
        part_.titlePage = firstPart_ && section_.first.has_value() && !references_.firstHeader.empty();
        if (!part_.titlePage) {
            part_.references.firstHeader.clear();
            part_.references.firstFooter.clear();
        }
        std::string xml;
        appendSectionProperties(xml, part_);
        return xml;
    }

    // Once a section of the document has headers or footers, every later
    // one names its own, empty ones where it has none: otherwise it would
    // show those of the section before.
    SectionReferences references(const Section &section) {
        SectionReferences r;
        bool any = section.hasPairs();
        if (!any && !headersSeen_) {
            return r;
        }
        headersSeen_ = true;
        evenPages_ = evenPages_ || section.even.has_value();
        auto pick = [](const std::optional<HeaderFooterPair> &pair, bool header) {
            return pair ? (header ? pair->header : pair->footer) : -1;
        };
        r.defaultHeader = part(pick(section.odd, true), true);
        r.defaultFooter = part(pick(section.odd, false), false);
        if (section.first) {
            r.firstHeader = part(pick(section.first, true), true);
            r.firstFooter = part(pick(section.first, false), false);
        }
        const std::optional<HeaderFooterPair> &even = section.even ? section.even : section.odd;
        r.evenHeader = part(pick(even, true), true);
        r.evenFooter = part(pick(even, false), false);
        return r;
    }

    // The relationship id of the part showing a block (an empty part for
    // -1 or a block that could not be read), made the first time.
    std::string part(int32_t block, bool header) {
        const RenderedBlock *rendered = block >= 0 ? blocks_.find(block) : nullptr;
        int32_t key = rendered != nullptr ? block : -1;
        auto found = parts_.find({key, header});
        if (found != parts_.end()) {
            return found->second;
        }
        std::vector<std::string> &names = header ? types_.headers : types_.footers;
        std::string number = std::to_string(names.size() + 1);
        std::string name = std::string(header ? "word/header" : "word/footer") + number + ".xml";
        std::string id = std::string(header ? "rIdH" : "rIdF") + number;
        std::string_view element = header ? "w:hdr" : "w:ftr";
        // A long block's rendering waits in a file: it goes from there
        // into the part, never whole into memory.
        package_.zip.add(name, ZipPackage::Compression::Deflate, [&](ZipPackage::PartSink &out) {
            out.write(kXmlDeclaration);
            out.write("<" + std::string(element) + std::string(kWordNamespaces) + ">");
            if (rendered != nullptr && !rendered->rendering->empty()) {
                RelationMentions scan(out);
                rendered->replayTo(scan);
                if (scan.found()) {
                    partsWithRelations_.push_back(name);
                }
            } else {
                out.write("<w:p/>");
            }
            out.write("</" + std::string(element) + ">");
        });
        names.push_back(name);
        std::string relation;
        appendRelationship(relation, {id, std::string(header ? kRelHeader : kRelFooter), name.substr(5), false});
        headerRelations_.write(relation);
        parts_.emplace(std::make_pair(key, header), id);
        return id;
    }

    // Deflated as they are written, while the document is still being read:
    // compressing them is most of a package's cost.
    DeflatedSpool body_;
    DeflatedSpool footnotes_;
    HeaderFooterCache &blocks_;

    Section section_;
    SectionPart part_;
    SectionReferences references_;
    bool settled_ = false; // the section's references are known
    bool firstPart_ = true;
    bool partHasContent_ = false;
    std::string lastSectPr_; // the last section's, until it is known to be the last

    std::map<std::pair<int32_t, bool>, std::string> parts_; // (block, header) -> relationship
    Spool headerRelations_;                                 // Relationship elements of the header and footer parts
    std::vector<std::string> partsWithRelations_;
    ContentTypes types_;
    bool headersSeen_ = false;
    bool evenPages_ = false;

    NoteIds notes_;
    bool appendix_ = false, inNote_ = false, separated_ = false;
};

class DocxBlockWriter : public DocxFlowWriter {
public:
    using DocxFlowWriter::DocxFlowWriter;
};

class DocxFormat : public FlowFormat {
public:
    DocxFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : FlowFormat(document_), out_(out), package_(name, lookups, options), document_(package_, blocks_) {}

    uint32_t openFlags() const override { return AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT; }
    void finish(const std::vector<std::string> &) override { document_.finish(out_); }

protected:
    std::unique_ptr<BlockWriter> blockWriter(ByteSink &out) override {
        return std::make_unique<DocxBlockWriter>(package_, out);
    }

private:
    ByteSink &out_;
    DocxPackage package_;
    DocxDocument document_;
};

class DocxEvents : public DocxEventWriter {
public:
    DocxEvents(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : out_(out), package_(name, lookups, options), document_(package_, blocks_) {}

    FlowSink &flow() override { return document_; }
    void finish() override { document_.finish(out_); }

private:
    ByteSink &out_;
    HeaderFooterCache blocks_;
    DocxPackage package_;
    DocxDocument document_;
};

} // namespace

std::unique_ptr<DocxEventWriter> makeDocxEventWriter(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                                     const RenderOptions &options) {
    return std::make_unique<DocxEvents>(out, name, lookups, options);
}

std::unique_ptr<DocumentFormat> makeDocxFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                               const RenderOptions &options) {
    return std::make_unique<DocxFormat>(out, name, lookups, options);
}

} // namespace awconvert
