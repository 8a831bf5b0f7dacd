/*
 * Turns the events of one document flow into OpenDocument body markup, asking the style store for
 * a style name as each look turns up. Text, tabs, fields and pictures pass through enter(), which
 * opens the link and span they need, and gather in paragraph_ until flushParagraph() writes them
 * behind the paragraph's opening tag. Table rows gather in table_ until endTable() can put the
 * column declarations before them. A pending break or master page waits in shared state for the
 * next top-level block, whose style is made by blockStyle(). Pictures are recognised by their
 * first bytes and recorded as package parts.
 */
#include "odt_flow.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "css_values.h"
#include "html_escape.h"
#include "html_renderer.h"

namespace awconvert {

namespace {

// A box standing for a picture that cannot be shown: a grey frame with
// a thin rule, filled as a frame is filled, not as a drawing is.
constexpr std::string_view kPlaceholderFrame =
    R"(<style:graphic-properties draw:stroke="solid" svg:stroke-color="#999999" draw:fill="solid" )"
    R"(draw:fill-color="#f4f4f4" fo:background-color="#f4f4f4" fo:border="0.5pt solid #999999" fo:padding="2pt"/>)";

// Eight bytes, as many as embed() reads, so a PNG is recognised by its complete signature.
constexpr std::string_view kPngMagic = "\x89PNG\r\n\x1a\n";

// The link is left out of the comparison: enter() handles a change of link itself, and a style
// name found for one look serves inside and outside links.
bool sameLook(const CharFormat &a, const CharFormat &b) {
    return a.font == b.font && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike && a.position == b.position && a.colour == b.colour;
}

// A picture's size as a frame's: thousandths of an inch for a named
// picture, twips for an embedded object; a picture without one is shown
// an inch wide, three quarters high.
std::string frameSize(int32_t value, bool embedded, double fallbackInches) {
    // A named picture of 1500 and an embedded one of 2160 both give "1.5000in"; zero or a negative
    // size takes the fallback.
    double inches = value > 0 ? (embedded ? value / 1440.0 : value / 1000.0) : fallbackInches;
    char text[32];
    std::snprintf(text, sizeof text, "%.4fin", inches);
    return text;
}

} // namespace

// Makes a path that can be opened here from a name that may use backslashes: "art\logo.png" in
// folder "/docs" becomes "/docs/art/logo.png". No value means the name points to a place that is
// not looked up.
std::optional<std::string> resolvePicturePath(const std::string &name, const std::string &folder) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    // The slashes are already turned, so a network name starting with two backslashes is caught
    // here too.
    if (path.empty() || path.starts_with("//")) {
        return std::nullopt;
    }
    // The cast matters because isalpha() is undefined for negative values, which a plain char
    // above 127 can have.
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        return std::nullopt;
    }
    if (path.starts_with("/") || folder.empty()) {
        return path;
    }
    return folder + (folder.ends_with("/") ? "" : "/") + path;
}

// Goes by the leading bytes, not the file's extension, and gives the media type together with the
// extension for the package part.
std::optional<std::pair<std::string, std::string>> imageKind(std::string_view head) {
    if (head.starts_with(kPngMagic)) {
        return std::pair<std::string, std::string>{"image/png", "png"};
    }
    if (head.starts_with("\xFF\xD8\xFF")) {
        return std::pair<std::string, std::string>{"image/jpeg", "jpg"};
    }
    if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) {
        return std::pair<std::string, std::string>{"image/gif", "gif"};
    }
    return std::nullopt;
}

// Gives the part name for a picture, or no value when it cannot be shown. The picture's data is
// not kept here: parts_ records the source path, the part name and the media type.
std::optional<std::string> OdtPictures::embed(const std::string &name) {
    std::optional<std::string> path = resolvePicturePath(name, folder_);
    if (!path) {
        return std::nullopt;
    }
    // The stored answer may itself be empty: a file that failed once is not opened again.
    if (auto found = byPath_.find(*path); found != byPath_.end()) {
        return found->second;
    }
    // The limit counts distinct paths, failed ones included. It stands after the lookup, so paths
    // already met still get their answer when the limit is reached.
    if (byPath_.size() >= kMostPictures) {
        return std::nullopt;
    }
    std::optional<std::string> part;
    std::ifstream in(*path, std::ios::binary);
    char head[8] = {};
    // A file shorter than eight bytes fails this read and counts as no image.
    if (in && in.read(head, sizeof head)) {
        if (auto kind = imageKind(std::string_view(head, sizeof head))) {
            // Numbered by accepted pictures, so a failed file leaves no gap: the first image may
            // be "Pictures/1.png" and the next "Pictures/2.jpg".
            part = "Pictures/" + std::to_string(parts_.size() + 1) + "." + kind->second;
            parts_.push_back({*path, *part, kind->first});
        }
    }
    byPath_.emplace(*path, part);
    return part;
}

std::string odtHref(const LinkTargets &link, Encoding encoding, const std::string &folder) {
    std::string href = linkHref(link, encoding);
    // A relative file is the document's neighbour, not the output's.
    bool relativeFile = !href.empty() && href[0] != '#' && href.find(':') == std::string::npos;
    // A fragment such as "#top" or an address with a colon such as "mailto:" stays as linkHref()
    // gave it, and with an empty folder so does a relative file.
    if (relativeFile && !folder.empty()) {
        href = "file://" + percentEncode(folder + (folder.ends_with("/") ? "" : "/"), true) + href;
    }
    return href;
}

// Asks for the next top-level block to carry a master page whose name is settled later.
// settleMasterPage() has to come before the next start, since the reset forgets a reserved style
// still waiting for its definition.
void OdtFlowWriter::startMasterPage() {
    master_ = Master::Pending;
    deferred_.reset();
}

// Two orders are possible. If a block has already been written, its style was only reserved and is
// defined now under that name; if none has, the state becomes Known and blockStyle() adds the
// attribute directly.
void OdtFlowWriter::settleMasterPage() {
    if (deferred_) {
        styles_.define(deferred_->family, deferred_->name, " style:master-page-name=\"" + masterPageName() + "\"",
                       deferred_->properties);
        deferred_.reset();
        return;
    }
    if (master_ == Master::Pending) {
        master_ = Master::Known;
    }
}

// Uses up the pending master page and break, so that one block alone carries them. The caller must
// have put the break into the properties beforehand, because it is cleared here.
std::string OdtFlowWriter::blockStyle(StyleFamily family, const std::string &properties) {
    Master master = master_;
    master_ = Master::None;
    breakBefore_.clear();
    if (master == Master::Pending) {
        // The block's markup needs a style name at once, so a name is reserved and the properties
        // are kept until the master page is known.
        deferred_ = Deferred{family, styles_.reserve(family), properties};
        return deferred_->name;
    }
    std::string attributes;
    if (master == Master::Known) {
        attributes = " style:master-page-name=\"" + masterPageName() + "\"";
    }
    return styles_.name(family, attributes, properties);
}

void OdtFlowWriter::beginParagraph(const ParaFormat &format) {
    if (!inTable_) {
        beforeBlock();
    }
    // Only the address is kept: the caller's format must outlive the paragraph. A non-null pointer
    // is also what marks a paragraph as open.
    format_ = &format;
    paragraph_.clear();
    paragraphMarks_.clear();
    headWritten_ = false;
    leaders_.clear();
    // A space at the very start of a paragraph would be folded away, so the start counts as
    // following a space.
    lastSpace_ = true;
    spanSet_ = spanTag_ = false;
    link_ = 0;
    linkTag_ = false;
}

// Runs at the first flush rather than at beginParagraph(), because the style depends on leaders_,
// which tab() fills in while the content arrives.
void OdtFlowWriter::writeParagraphHead() {
    const ParaFormat &f = *format_;
    // Neighbouring paragraphs mostly look alike: the last one's style is
    // taken again without making its properties.
    bool plain = inTable_ || (breakBefore_.empty() && master_ == Master::None);
    if (!plain || !lastParagraph_ || lastParagraph_->inTable != inTable_ || !(lastParagraph_->format == f) ||
        lastParagraph_->leaders != leaders_) {
        ParagraphLook look;
        look.format = &f;
        look.border = f.border != -1 ? context_.lookups.border(f.border) : nullptr;
        look.shading = f.shading != 0 ? context_.lookups.shading(f.shading) : nullptr;
        look.leaders = &leaders_;
        std::string name;
        // Paragraphs in cells leave the pending break and master page alone; those belong to the
        // table as a whole, and endTable() takes them.
        if (inTable_) {
            name = styles_.name(StyleFamily::Paragraph, {}, paragraphProperties(look));
        } else {
            std::string pending = breakBefore_;
            look.breakBefore = pending;
            name = blockStyle(StyleFamily::Paragraph, paragraphProperties(look));
        }
        // A style that carries a break or master page must not be reused for the next paragraph,
        // so it is not remembered. The flag was worked out before blockStyle() cleared the state
        // it tests.
        if (plain) {
            lastParagraph_ = LastParagraph{f, leaders_, inTable_, name};
        } else {
            lastParagraph_.reset();
        }
        writeParagraphStart(name);
        return;
    }
    writeParagraphStart(lastParagraph_->name);
}

void OdtFlowWriter::writeParagraphStart(const std::string &name) {
    NoteSink &out = target();
    out.write("<text:p text:style-name=\"");
    out.write(name);
    out.write("\">");
    headWritten_ = true;
}

// May run several times for one long paragraph; headWritten_ keeps the opening tag to the first.
// The text is cut at the recorded offsets so that the sink can mark where a note's body belongs:
// with a mark at 40, bytes 0 to 39 go out, then the mark, then the rest.
void OdtFlowWriter::flushParagraph() {
    if (!headWritten_) {
        writeParagraphHead();
    }
    NoteSink &out = target();
    size_t at = 0;
    for (const auto &[offset, number] : paragraphMarks_) {
        out.write(std::string_view(paragraph_).substr(at, offset - at));
        out.markNote(number);
        at = offset;
    }
    out.write(std::string_view(paragraph_).substr(at));
    paragraph_.clear();
    paragraphMarks_.clear();
}

// The order follows the nesting: an unfinished mark is added to the text first, then the span
// closes, then the link around it. An empty paragraph still gets its tags through the flush.
void OdtFlowWriter::endParagraph() {
    if (inMark_) {
        endNoteMark();
    }
    closeSpan();
    closeLink();
    flushParagraph();
    target().write("</text:p>");
    format_ = nullptr;
}

// Runs of spaces, tabs and line ends in the text keep their look: a
// reader of the markup folds white space, so all but a lone space between
// words are written as elements.  Most text has nothing of the kind: it is
// escaped straight into the paragraph and only looked over.
void OdtFlowWriter::appendText(std::string_view bytes) {
    size_t start = paragraph_.size();
    appendHtmlText(paragraph_, bytes, context_.options.encoding);
    std::string_view added = std::string_view(paragraph_).substr(start);
    // The test for emptiness comes first because front() and back() need a character. A leading
    // space counts as special only if the previous output ended in white space, which may have
    // been in an earlier call.
    bool plain = !added.empty() && !(lastSpace_ && added.front() == ' ') &&
                 std::memchr(added.data(), '\t', added.size()) == nullptr &&
                 std::memchr(added.data(), '\n', added.size()) == nullptr && added.find("  ") == std::string_view::npos;
    if (plain) {
        lastSpace_ = added.back() == ' ';
        return;
    }
    // The copy is needed because the view points into paragraph_, which is cut back here and
    // written again.
    scratch_.assign(added);
    paragraph_.resize(start);
    size_t spaces = 0;
    auto flushSpaces = [&] {
        if (spaces == 0) {
            return;
        }
        // The first space of a run stays a plain character if a word precedes it. Three spaces
        // between words become one space and an element with a count of 2; at the start of a
        // paragraph they become an element with a count of 3.
        if (!lastSpace_) {
            paragraph_ += ' ';
            --spaces;
        }
        if (spaces == 1) {
            paragraph_ += "<text:s/>";
        } else if (spaces > 1) {
            paragraph_ += "<text:s text:c=\"" + std::to_string(spaces) + "\"/>";
        }
        spaces = 0;
        lastSpace_ = true;
    };
    for (char c : scratch_) {
        if (c == ' ') {
            ++spaces;
            continue;
        }
        flushSpaces();
        if (c == '\t') {
            paragraph_ += "<text:tab/>";
            lastSpace_ = true;
        } else if (c == '\n') {
            paragraph_ += "<text:line-break/>";
            lastSpace_ = true;
        } else {
            paragraph_ += c;
            lastSpace_ = false;
        }
    }
    // Writes a run that ends the text and leaves lastSpace_ set, so a space opening the next call
    // is written as an element.
    flushSpaces();
}

// Remembers the last look and its name, as successive runs often repeat it. An empty name means
// the look has no properties to state, and enter() then writes no span.
std::string OdtFlowWriter::textStyle(const CharFormat &f) {
    if (lastLook_ && sameLook(*lastLook_, f)) {
        return lastLookName_;
    }
    const std::string *font = context_.lookups.fontName(f.font);
    std::string utf8;
    bool familyOnly = false;
    if (font != nullptr && !font->empty()) {
        utf8 = toUtf8(*font, context_.options.encoding);
        familyOnly = !context_.fonts.use(utf8);
    }
    std::string properties = textProperties(f, utf8.empty() ? nullptr : &utf8, familyOnly);
    lastLook_ = f;
    lastLookName_ = properties.empty() ? std::string() : styles_.name(StyleFamily::Text, {}, properties);
    return lastLookName_;
}

void OdtFlowWriter::enter(const CharFormat &f) {
    // The span lies inside the link, so a change of link has to close both, span first.
    if (f.link != link_) {
        closeSpan();
        closeLink();
        link_ = f.link;
        if (f.link != 0) {
            if (!lastLink_ || lastLink_->number != f.link) {
                lastLink_ = context_.lookups.link(f.link);
                // The number is stored with the cached link because the comparison above relies on
                // it the next time.
                lastLink_->number = f.link;
            }
            std::string href = odtHref(*lastLink_, context_.options.encoding, context_.folder);
            if (!href.empty()) {
                paragraph_ += "<text:a xlink:type=\"simple\" xlink:href=\"" + escapeHtml(href) + "\">";
                // Set apart from link_, since a link without an address is remembered as current
                // but has no tag to close.
                linkTag_ = true;
            }
        }
    }
    if (spanSet_ && sameLook(f, span_)) {
        return;
    }
    closeSpan();
    // Set even when no tag follows, so that more text of the same unstyled look returns early
    // above.
    spanSet_ = true;
    span_ = f;
    std::string name = textStyle(f);
    if (!name.empty()) {
        paragraph_ += "<text:span text:style-name=\"" + name + "\">";
        spanTag_ = true;
    }
}

void OdtFlowWriter::closeSpan() {
    if (spanTag_) {
        paragraph_ += "</text:span>";
    }
    spanSet_ = spanTag_ = false;
}

void OdtFlowWriter::closeLink() {
    if (linkTag_) {
        paragraph_ += "</text:a>";
    }
    linkTag_ = false;
    // Forgetting the number makes enter() open the link anew if the text after a note mark still
    // belongs to it.
    link_ = 0;
}

void OdtFlowWriter::text(const CharFormat &f, std::string_view bytes) {
    if (format_ == nullptr) {
        return;
    }
    // Within a note mark the text becomes the citation, without its character formatting.
    if (inMark_) {
        appendHtmlText(markText_, bytes, context_.options.encoding);
        return;
    }
    enter(f);
    appendText(bytes);
    // Long paragraphs go out in portions to bound the buffer. Open spans and links may straddle a
    // flush, as their tags are plain text in the stream.
    if (paragraph_.size() >= kParagraphBytes) {
        flushParagraph();
    }
}

void OdtFlowWriter::tab(const CharFormat &f, const TabPiece &t) {
    if (format_ == nullptr || inMark_) {
        return;
    }
    enter(f);
    paragraph_ += "<text:tab/>";
    lastSpace_ = true;
    // Marks the tab stop as having a leader for the paragraph's style. Index 2 on an empty list
    // grows it to three entries, with the last one true.
    if (t.leader && t.index >= 0 && static_cast<size_t>(t.index) < format_->tabs.size()) {
        leaders_.resize(std::max(leaders_.size(), static_cast<size_t>(t.index) + 1));
        leaders_[static_cast<size_t>(t.index)] = true;
    }
}

void OdtFlowWriter::field(const CharFormat &f, const FieldPiece &p) {
    if (format_ == nullptr || inMark_) {
        return;
    }
    enter(f);
    const RenderOptions &options = context_.options;
    bool date = p.kind == static_cast<uint8_t>(FieldKind::Date);
    // The text stored in the document is preferred, except for a date when the options give dates
    // themselves; an empty result is filled in below.
    std::string shown =
        !p.stored.empty() && !(date && options.datesGiven) ? htmlText(p.stored, options.encoding) : std::string();
    if (date) {
        if (shown.empty()) {
            shown = escapeHtml(formatDate(options.date, p.format));
        }
        paragraph_ += "<text:date style:data-style-name=\"" + styles_.dateStyle(p.format) + "\" text:date-value=\"" +
                      isoDate(options.date) + "\">" + shown + "</text:date>";
    } else if (p.kind == static_cast<uint8_t>(FieldKind::PageNumber)) {
        paragraph_ += "<text:page-number text:select-page=\"current\">" +
                      (shown.empty() ? std::string(kPageNumberPlaceholder) : shown) + "</text:page-number>";
    } else {
        return;
    }
    lastSpace_ = false;
}

void OdtFlowWriter::picture(const CharFormat &f, const PicturePiece &p) {
    if (format_ == nullptr || inMark_) {
        return;
    }
    enter(f);
    std::string name = toUtf8(p.name, context_.options.encoding);
    uint32_t number = ++context_.frames;
    // The tag is left open so that the placeholder can add its style attribute.
    std::string frame = "<draw:frame draw:name=\"Picture" + std::to_string(number) +
                        "\" text:anchor-type=\"as-char\" svg:width=\"" + frameSize(p.width, p.embedded, 1.0) +
                        "\" svg:height=\"" + frameSize(p.height, p.embedded, 0.75) + "\"";
    std::optional<std::string> part = p.embedded ? std::nullopt : context_.pictures.embed(name);
    if (part) {
        paragraph_ += frame +
                      "><draw:image xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\" xlink:href=\"" +
                      escapeHtml(*part) + "\"/><svg:title>" + escapeHtml(name) + "</svg:title></draw:frame>";
        lastSpace_ = false;
        return;
    }
    // What cannot be shown is a box of its size that says what it is.
    std::string style = styles_.name(StyleFamily::Graphic, {}, kPlaceholderFrame);
    std::string label = escapeHtml((p.embedded ? "embedded graphic " : "picture ") + name);
    // Looked up by the name as the document holds it, not by the UTF-8 form used for the label.
    std::optional<std::string> extracted = p.embedded ? context_.lookups.graphicLink(p.name) : std::nullopt;
    paragraph_ += frame + " draw:style-name=\"" + style + "\"><draw:text-box><text:p>";
    if (extracted) {
        // A relative reference in a package starts inside the package: the
        // extracted file beside the output is one level up from there.
        std::string href = percentEncode(*extracted, true);
        if (!extracted->starts_with("/")) {
            href = "../" + href;
        }
        paragraph_ += "<text:a xlink:type=\"simple\" xlink:href=\"" + escapeHtml(href) + "\">" + label + "</text:a>";
    } else {
        paragraph_ += label;
    }
    paragraph_ += "</text:p></draw:text-box></draw:frame>";
    lastSpace_ = false;
}

// Until endNoteMark(), text goes to markText_, while tabs, fields and pictures are skipped.
void OdtFlowWriter::beginNoteMark(int32_t number) {
    if (format_ == nullptr) {
        return;
    }
    inMark_ = true;
    markNumber_ = number;
    markText_.clear();
}

// The note stands at its reference, its citation the mark's text; its body
// is put in its place when the notes have all been read.
void OdtFlowWriter::endNoteMark() {
    if (!inMark_) {
        return;
    }
    inMark_ = false;
    // The note is placed outside the span and link; enter() opens them again for the text that
    // follows.
    closeSpan();
    closeLink();
    paragraph_ += "<text:note text:id=\"note" + std::to_string(++notes_) +
                  "\" text:note-class=\"footnote\"><text:note-citation>" + markText_ +
                  "</text:note-citation><text:note-body>";
    // The offset falls between the opening and closing tags of the note body. The id counts marks
    // while this number names the note, so two marks of the same note still have different ids.
    paragraphMarks_.emplace_back(paragraph_.size(), markNumber_);
    paragraph_ += "</text:note-body></text:note>";
    lastSpace_ = false;
}

void OdtFlowWriter::beginRow(const RowStart &row) {
    if (!inTable_) {
        beforeBlock();
        inTable_ = true;
        table_.clear();
        widest_.clear();
        mostCells_ = 0;
    }
    // Widest means most columns, not greatest width; among rows with equally many, the first is
    // kept.
    if (row.widths.size() > widest_.size()) {
        widest_ = row.widths;
    }
    row_ = row;
    cells_ = 0;
    table_.write("<table:table-row>");
}

void OdtFlowWriter::beginCell(const CellStart &cell) {
    ++cells_;
    mostCells_ = std::max(mostCells_, cells_);
    // The row's margins are part of the key because they go into the cell's properties, so the
    // same border and shading in another row may need another style.
    if (!lastCell_ || lastCell_->margins != row_.margins || lastCell_->border != cell.border ||
        lastCell_->shading != cell.shading) {
        const BorderDescription *border = cell.border != -1 ? context_.lookups.border(cell.border) : nullptr;
        const ShadingDescription *shading = cell.shading != 0 ? context_.lookups.shading(cell.shading) : nullptr;
        lastCell_ = LastCell{row_.margins, cell.border, cell.shading,
                             styles_.name(StyleFamily::Cell, {}, cellProperties(row_.margins, border, shading))};
    }
    table_.write("<table:table-cell table:style-name=\"");
    table_.write(lastCell_->name);
    table_.write("\">");
}

void OdtFlowWriter::endCell() { table_.write("</table:table-cell>"); }

void OdtFlowWriter::endRow() { table_.write("</table:table-row>"); }

void OdtFlowWriter::endTable() {
    if (!inTable_) {
        return;
    }
    inTable_ = false;
    int64_t total = 0;
    for (int32_t w : widest_) {
        total += std::max(w, 0);
    }
    std::string pending = breakBefore_;
    std::string style = blockStyle(StyleFamily::Table, tableProperties(total, pending));
    NoteSink &out = *out_;
    out.write("<table:table table:name=\"Table" + std::to_string(++context_.tables) + "\" table:style-name=\"" + style +
              "\">");
    // Rows can have more cells than widths were given: two widths and a row of three cells make
    // three columns, the third with the fallback width. At least one column is declared even for
    // an empty table.
    size_t columns = std::max({widest_.size(), mostCells_, size_t{1}});
    for (size_t i = 0; i < columns; ++i) {
        int32_t width = i < widest_.size() ? widest_[i] : 1440;
        out.write("<table:table-column table:style-name=\"" +
                  styles_.name(StyleFamily::Column, {}, columnProperties(width)) + "\"/>");
    }
    table_.moveTo(out);
    out.write("</table:table>");
}

// A count of one or less simply ends the open section and returns to a single column.
void OdtFlowWriter::columnsStart(const ColumnsStart &c) {
    closeColumns();
    if (c.count <= 1) {
        return;
    }
    beforeBlock();
    const std::string &style = styles_.name(StyleFamily::Section, {}, sectionProperties(c.count, c.spacing));
    out_->write("<text:section text:style-name=\"" + style + "\" text:name=\"Columns" +
                std::to_string(++context_.sections) + "\">");
    columnsOpen_ = true;
}

void OdtFlowWriter::columnBreak() {
    // Without columns the break is dropped; otherwise it waits for the next top-level block,
    // paragraph or table.
    if (columnsOpen_ || layoutColumns_) {
        breakBefore_ = "column";
    }
}

void OdtFlowWriter::closeColumns() {
    if (columnsOpen_) {
        out_->write("</text:section>");
        columnsOpen_ = false;
    }
}

// Ends what the events left open, from the inside out, since the section encloses the blocks; with
// nothing open it writes nothing.
void OdtFlowWriter::close() {
    if (format_ != nullptr) {
        endParagraph();
    }
    if (inTable_) {
        endTable();
    }
    closeColumns();
}

} // namespace awconvert
