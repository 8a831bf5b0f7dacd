#include "html_renderer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>

#include "css_values.h"
#include "flow_format.h"
#include "held_output.h"
#include "html_escape.h"

namespace awconvert {

namespace {

constexpr int32_t kDefaultTabTwips = 720; // stops every half inch past the last one set

constexpr std::string_view kStyleSheet = R"(body{margin:0;padding:1em 0;background:#e8e8e8;color:#000;font-family:serif}
.aw-page{box-sizing:border-box;max-width:100%;margin:0 auto 1.5em;padding:1in;background:#fff;box-shadow:0 0 4px #999}
.aw-page p{margin:0;min-height:1em}
.aw-header{margin-bottom:1em;color:#333}
.aw-footer{margin-top:1em;color:#333}
.aw-alternate{display:none}
.aw-box{margin:0}
table.aw-table{border-collapse:collapse;margin:0.25em 0}
.aw-table td{vertical-align:top}
.aw-tab{display:inline-block}
.aw-leader{border-bottom:1px dotted currentColor}
hr.aw-page-break{break-after:page;border:0;border-top:1px dashed #aaa;margin:1em 0}
.aw-column-break{break-after:column;height:0}
.aw-picture{display:inline-block;box-sizing:border-box;vertical-align:bottom;overflow:hidden;border:1px solid #999;background:#f4f4f4;color:#555;font:0.75em sans-serif;padding:2px}
img.aw-picture{padding:0;background:none}
.aw-footnotes hr{width:30%;margin:1em 0 0.5em 0;border:0;border-top:1px solid #000}
@media print{body{background:none;padding:0}.aw-page{box-shadow:none;margin:0}hr.aw-page-break{border:0}}
)";

// A target that is a URL of a kind a page may link to; anything else (a
// script URL among them) is taken for the name of a place.
bool looksLikeUrl(std::string_view target) {
    static constexpr std::string_view schemes[] = {"http://", "https://", "ftp://", "ftps://",
                                                   "file://", "mailto:",  "news:"};
    std::string lower(target.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::any_of(std::begin(schemes), std::end(schemes),
                       [&](std::string_view scheme) { return std::string_view(lower).starts_with(scheme); });
}

bool hasImageExtension(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "png" || ext == "gif" || ext == "jpg" || ext == "jpeg" || ext == "svg" || ext == "bmp" ||
           ext == "webp";
}

// A page box: the page's width and margins, and (for a page of the
// document, not the footnotes after it) its height.
std::string pageStyle(const PageSetup &page, bool fullPage) {
    std::string style;
    if (page.width > 0) {
        style += "width:" + twipsToPt(page.width) + ";";
    }
    if (fullPage && page.height > 0) {
        style += "min-height:" + twipsToPt(page.height) + ";";
    }
    if (page.width > 0 || page.leftMargin != 0 || page.topMargin != 0) {
        style += "padding:" + twipsToPt(std::max(page.topMargin, 0)) + " " + twipsToPt(std::max(page.rightMargin, 0)) +
                 " " + twipsToPt(std::max(page.bottomMargin, 0)) + " " + twipsToPt(std::max(page.leftMargin, 0)) + ";";
    }
    return style.empty() ? std::string() : " style=\"" + escapeHtml(style) + "\"";
}

std::string paragraphCss(const ParaFormat &f) {
    std::string style;
    switch (f.alignment) {
    case Alignment::Right: style += "text-align:right;"; break;
    case Alignment::Centred: style += "text-align:center;"; break;
    case Alignment::Justified: style += "text-align:justify;"; break;
    case Alignment::Left: break;
    }
    auto measure = [&style](std::string_view property, int32_t twips) {
        if (twips != 0) {
            style += property;
            appendTwipsAsPt(style, twips);
            style += ';';
        }
    };
    measure("margin-left:", f.leftIndent);
    measure("margin-right:", f.rightIndent);
    measure("text-indent:", f.firstIndent);
    measure("margin-top:", f.spaceBefore);
    measure("margin-bottom:", f.spaceAfter);
    if (f.lineClass == 1) {
        style += "line-height:1.5;";
    } else if (f.lineClass == 2) {
        style += "line-height:2;";
    }
    return style;
}

bool sameLink(const CharFormat &a, const CharFormat &b) { return a.link == b.link; }
bool sameFace(const CharFormat &a, const CharFormat &b) {
    return a.font == b.font && a.size == b.size && a.colour == b.colour;
}
bool sameEmphasis(const CharFormat &a, const CharFormat &b) {
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.strike == b.strike &&
           a.position == b.position;
}

// Calls run(from, to) for each stretch of [begin, end) whose pieces are
// alike by the test.
template <typename Alike, typename Run>
void forEachRun(const std::vector<Inline> &pieces, size_t begin, size_t end, Alike alike, Run run) {
    size_t i = begin;
    while (i < end) {
        size_t j = i + 1;
        while (j < end && alike(pieces[j].format, pieces[i].format)) {
            ++j;
        }
        run(i, j);
        i = j;
    }
}

// Paragraphs and their pieces as HTML, into a string.
class HtmlPieces {
public:
    HtmlPieces(DocumentLookups &lookups, const RenderOptions &options) : lookups_(lookups), options_(options) {}

    std::string shadingCss(int32_t handle) const {
        const ShadingDescription *shading = handle != 0 ? lookups_.shading(handle) : nullptr;
        return shading != nullptr ? cssShading(*shading) : std::string();
    }

    std::string borderCss(int32_t handle) const {
        const BorderDescription *border = handle != -1 ? lookups_.border(handle) : nullptr;
        return border != nullptr ? cssBorder(*border) : std::string();
    }

    bool hasBorder(int32_t handle) const { return handle != -1 && lookups_.border(handle) != nullptr; }

    void paragraph(std::string &out, const Paragraph &p, bool ownBox) {
        // Neighbouring paragraphs mostly share their formatting: its CSS is
        // made again only when it changes.
        if (!styledFormat_ || !(*styledFormat_ == p.format)) {
            styledFormat_ = p.format;
            formatCss_ = escapeHtml(paragraphCss(p.format));
        }
        // Escaping goes a character at a time: the box's CSS is escaped on
        // its own, after the formatting's.
        std::string box = ownBox ? borderCss(p.format.border) + shadingCss(p.format.shading) : std::string();
        out += "<p";
        if (!formatCss_.empty() || !box.empty()) {
            out += " style=\"";
            out += formatCss_;
            out += escapeHtml(box);
            out += "\"";
        }
        out += ">";
        if (p.inlines.empty()) {
            out += "<br>";
        } else {
            inlines(out, p);
        }
        out += "</p>\n";
    }

    void cell(std::string &out, const Row &row, size_t index) {
        std::string style;
        if (index < row.widths.size() && row.widths[index] > 0) {
            style += "width:" + twipsToPt(row.widths[index]) + ";";
        }
        const auto &[left, top, right, bottom] = row.margins;
        if (left != 0 || top != 0 || right != 0 || bottom != 0) {
            style += "padding:" + twipsToPt(std::max(top, 0)) + " " + twipsToPt(std::max(right, 0)) + " " +
                     twipsToPt(std::max(bottom, 0)) + " " + twipsToPt(std::max(left, 0)) + ";";
        }
        const Cell *cell = index < row.cells.size() ? &row.cells[index] : nullptr;
        if (cell != nullptr) {
            style += borderCss(cell->border) + shadingCss(cell->shading);
        }
        out += "<td";
        if (!style.empty()) {
            out += " style=\"" + escapeHtml(style) + "\"";
        }
        out += ">";
        if (cell != nullptr) {
            for (const Paragraph &p : cell->paragraphs) {
                paragraph(out, p, true);
            }
        }
        out += "</td>";
    }

private:
    using FaceKey = std::tuple<int32_t, int32_t, std::optional<uint32_t>>; // font, size, colour
    struct FaceTag {
        bool made = false;
        bool named = false; // the font had a name ...
        std::string name;   // ... this one
        std::string tag;
    };
    static constexpr size_t kFaceTagsKept = 4096;
    std::map<FaceKey, FaceTag> faceTags_;
    std::optional<ParaFormat> styledFormat_; // the last paragraph's formatting ...
    std::string formatCss_;                  // ... as CSS, escaped
    // Pieces are grouped three levels deep: by link (an <a>), by face (a
    // <span> with font, size and colour), by emphasis (<b>, <i>, ...), so
    // that neighbours sharing a look share its markup.
    void inlines(std::string &out, const Paragraph &p) {
        const std::vector<Inline> &pieces = p.inlines;
        TabState tabs{&p.format, 0};
        forEachRun(pieces, 0, pieces.size(), sameLink, [&](size_t from, size_t to) {
            int32_t link = pieces[from].format.link;
            if (link != 0) {
                openLink(out, link);
            }
            forEachRun(pieces, from, to, sameFace, [&](size_t faceFrom, size_t faceTo) {
                std::string closeFace = openFace(out, pieces[faceFrom].format);
                forEachRun(pieces, faceFrom, faceTo, sameEmphasis, [&](size_t emFrom, size_t emTo) {
                    std::string closeEmphasis = openEmphasis(out, pieces[emFrom].format);
                    for (size_t m = emFrom; m < emTo; ++m) {
                        piece(out, pieces[m], tabs);
                    }
                    out += closeEmphasis;
                });
                out += closeFace;
            });
            if (link != 0) {
                out += "</a>";
            }
        });
    }

    // Where the link leads is asked for when it is written; a link that
    // goes on in the next paragraph is asked for once.
    const LinkTargets &targets(int32_t number) {
        if (!lastLink_ || lastLink_->number != number) {
            lastLink_ = lookups_.link(number);
            lastLink_->number = number;
        }
        return *lastLink_;
    }

    void openLink(std::string &out, int32_t number) {
        const LinkTargets &link = targets(number);
        out += "<a class=\"aw-link";
        if (link.fileMissing) {
            out += " aw-missing";
        }
        out += "\" data-link=\"" + std::to_string(number) + "\"";
        std::string href = linkHref(link, options_.encoding);
        if (!href.empty()) {
            out += " href=\"" + escapeHtml(href) + "\"";
        }
        if (link.fileMissing) {
            out += " title=\"" + escapeHtml("file not found: " + toUtf8(link.file, options_.encoding)) + "\"";
        }
        out += ">";
    }

    // Opens a span for the run's font, size and colour; returns what closes it.
    std::string openFace(std::string &out, const CharFormat &f) {
        const std::string *name = lookups_.fontName(f.font);
        // A document has few faces: each one's tag is made once, and made
        // again only if its font's name has changed since (or, should a
        // document have very many, once the tags kept are given up).
        if (faceTags_.size() >= kFaceTagsKept) {
            faceTags_.clear();
        }
        FaceTag &face = faceTags_[FaceKey{f.font, f.size, f.colour}];
        if (!face.made || face.named != (name != nullptr) || (name != nullptr && face.name != *name)) {
            face = FaceTag{true, name != nullptr, name != nullptr ? *name : std::string(), faceTag(name, f)};
        }
        if (face.tag.empty()) {
            return {};
        }
        out += face.tag;
        return "</span>";
    }

    // The opening tag of a face, or nothing for one without style.
    std::string faceTag(const std::string *name, const CharFormat &f) const {
        std::string style;
        if (name != nullptr) {
            style += "font-family:" + cssFontFamily(toUtf8(*name, options_.encoding)) + ";";
        }
        if (f.size > 0) {
            style += "font-size:" + std::to_string(f.size) + "pt;";
        }
        if (f.colour) {
            style += "color:" + cssColour(*f.colour) + ";";
        }
        if (style.empty()) {
            return {};
        }
        return "<span style=\"" + escapeHtml(style) + "\">";
    }

    static std::string openEmphasis(std::string &out, const CharFormat &f) {
        std::string close;
        auto wrap = [&](bool on, const char *tag) {
            if (on) {
                out += std::string("<") + tag + ">";
                close = std::string("</") + tag + ">" + close;
            }
        };
        wrap(f.bold, "b");
        wrap(f.italic, "i");
        wrap(f.underline, "u");
        wrap(f.strike, "s");
        wrap(f.position == Position::Raised, "sup");
        wrap(f.position == Position::Lowered, "sub");
        return close;
    }

    // Tabs move to the paragraph's stops by number; the space a tab takes is
    // the distance from the previous stop less what the text since it is
    // likely to fill.
    struct TabState {
        const ParaFormat *format;
        size_t charsSinceTab;
    };

    // Positions are any 32-bit number and a paragraph may hold any number
    // of tabs: reckoned in 64 bits, so that no sum overflows.
    static int64_t stopPosition(const ParaFormat &f, int index) {
        if (index < static_cast<int>(f.tabs.size())) {
            return f.tabs[static_cast<size_t>(index)].position;
        }
        int64_t last = f.tabs.empty() ? 0 : f.tabs.back().position;
        int64_t beyond = static_cast<int64_t>(index) - static_cast<int64_t>(f.tabs.size()) + 1;
        return last + int64_t{kDefaultTabTwips} * beyond;
    }

    static void tab(std::string &out, const TabPiece &tab, TabState &state) {
        int64_t here = stopPosition(*state.format, tab.index);
        int64_t before = tab.index == 0 ? 0 : stopPosition(*state.format, tab.index - 1);
        auto gap = static_cast<int32_t>(std::clamp<int64_t>(here - before, 0, INT32_MAX));
        out += "<span class=\"aw-tab";
        if (tab.leader) {
            out += " aw-leader";
        }
        out += "\" style=\"width:max(0.5em,calc(";
        appendTwipsAsPt(out, gap);
        // Half an em for each character since the last tab, to one decimal:
        // a whole number of ems and ".0" or ".5".
        out += " - ";
        out += std::to_string(state.charsSinceTab / 2);
        out += state.charsSinceTab % 2 != 0 ? ".5em" : ".0em";
        out += "))\"></span>";
        state.charsSinceTab = 0;
    }

    void piece(std::string &out, const Inline &piece, TabState &tabs) {
        if (const auto *t = std::get_if<TextPiece>(&piece.piece)) {
            appendHtmlText(out, t->bytes, options_.encoding);
            tabs.charsSinceTab += t->bytes.size();
        } else if (const auto *tabPiece = std::get_if<TabPiece>(&piece.piece)) {
            tab(out, *tabPiece, tabs);
        } else if (const auto *field = std::get_if<FieldPiece>(&piece.piece)) {
            if (field->kind == static_cast<uint8_t>(FieldKind::Date)) {
                std::string shown = formatDate(options_.date, field->format);
                out += "<span class=\"aw-field aw-date\" data-date=\"" + isoDate(options_.date) + "\">" +
                       escapeHtml(shown) + "</span>";
                tabs.charsSinceTab += shown.size();
            } else if (field->kind == static_cast<uint8_t>(FieldKind::PageNumber)) {
                out += "<span class=\"aw-field aw-page-number\">" + std::string(kPageNumberPlaceholder) + "</span>";
                tabs.charsSinceTab += 1;
            }
        } else if (const auto *pic = std::get_if<PicturePiece>(&piece.piece)) {
            picture(out, *pic);
        }
    }

    void picture(std::string &out, const PicturePiece &picture) const {
        std::string name = toUtf8(picture.name, options_.encoding);
        std::string size;
        auto measure = [&](int32_t v) { return picture.embedded ? twipsToPt(v) : milliInchesToPt(v); };
        if (picture.width > 0) {
            size += "width:" + measure(picture.width) + ";";
        }
        if (picture.height > 0) {
            size += "height:" + measure(picture.height) + ";";
        }
        std::string sizeAttribute = size.empty() ? std::string() : " style=\"" + escapeHtml(size) + "\"";
        if (!picture.embedded && hasImageExtension(name)) {
            out += "<img class=\"aw-picture\" src=\"" + escapeHtml(fileUrl(name)) + "\" alt=\"" + escapeHtml(name) +
                   "\"" + sizeAttribute + ">";
            return;
        }
        std::string label = picture.embedded ? "embedded graphic " + name : "picture " + name;
        std::string box = "<span class=\"aw-picture\" role=\"img\" aria-label=\"" + escapeHtml(label) + "\"" +
                          sizeAttribute + ">" + escapeHtml(label) + "</span>";
        std::optional<std::string> link = picture.embedded ? lookups_.graphicLink(picture.name) : std::nullopt;
        if (link) {
            out += "<a class=\"aw-graphic\" href=\"" + escapeHtml(percentEncode(*link, true)) + "\">" + box + "</a>";
        } else {
            out += box;
        }
    }

    DocumentLookups &lookups_;
    const RenderOptions &options_;
    std::optional<LinkTargets> lastLink_;
};

// The pieces of one flow (a section's body, the footnotes, a header or
// footer block): neighbours that share a border are drawn in one box,
// columns and page breaks as blocks of their own, a table once its rows
// are all there (its columns are those of its widest row).
class HtmlFlowWriter {
public:
    HtmlFlowWriter(HeldOutput &out, DocumentLookups &lookups, const RenderOptions &options)
        : out_(out), pieces_(lookups, options) {}

    void paragraph(const Paragraph &p) {
        const ParaFormat &f = p.format;
        html_.clear();
        if (boxOpen_ && f.border == boxBorder_ && f.shading == boxShading_) {
            pieces_.paragraph(html_, p, false);
        } else {
            closeBox();
            if (pieces_.hasBorder(f.border)) {
                std::string style = pieces_.borderCss(f.border) + pieces_.shadingCss(f.shading);
                html_ += "<div class=\"aw-box\" style=\"" + escapeHtml(style) + "\">\n";
                boxOpen_ = true;
                boxBorder_ = f.border;
                boxShading_ = f.shading;
                pieces_.paragraph(html_, p, false);
            } else {
                pieces_.paragraph(html_, p, true);
            }
        }
        out_.write(html_);
    }

    void tableRow(const Row &row) {
        if (!inTable_) {
            closeBox();
            inTable_ = true;
            widest_.clear();
            hasWidest_ = false;
            tableHold_ = out_.hold();
        }
        if (!hasWidest_ || row.widths.size() > widest_.size()) {
            widest_ = row.widths;
            hasWidest_ = true;
        }
        html_ = "<tr>";
        size_t cells = std::max(row.cells.size(), row.widths.size());
        for (size_t i = 0; i < cells; ++i) {
            pieces_.cell(html_, row, i);
        }
        html_ += "</tr>\n";
        out_.write(html_);
    }

    void endTable() {
        inTable_ = false;
        std::string head = "<table class=\"aw-table\"";
        if (!widest_.empty()) {
            int64_t total = 0;
            for (int32_t w : widest_) {
                total += std::max(w, 0);
            }
            if (total > 0) {
                head += " style=\"width:" + twipsToPt(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX))) + "\"";
            }
            head += ">\n<colgroup>";
            for (int32_t w : widest_) {
                head += w > 0 ? "<col style=\"width:" + twipsToPt(w) + "\">" : std::string("<col>");
            }
            head += "</colgroup>\n";
        } else {
            head += ">\n";
        }
        head += "<tbody>\n";
        out_.release(tableHold_, head);
        out_ << "</tbody>\n</table>\n";
    }

    void pageBreak() {
        closeBox();
        out_ << "<hr class=\"aw-page-break\">\n";
    }

    void columnsStart(const ColumnsStart &c) {
        closeBox();
        if (columnsOpen_) {
            out_ << "</div>\n";
        }
        out_ << "<div class=\"aw-columns\" style=\"column-count:" << std::to_string(std::max(c.count, 1))
             << ";column-gap:" << twipsToPt(std::max(c.spacing, 0)) << "\">\n";
        columnsOpen_ = true;
    }

    void columnBreak() {
        closeBox();
        if (columnsOpen_) {
            out_ << "<div class=\"aw-column-break\"></div>\n";
        }
    }

    void columnsEnd() {
        closeBox();
        if (columnsOpen_) {
            out_ << "</div>\n";
            columnsOpen_ = false;
        }
    }

    // The flow has ended: what is open closes.
    void close() {
        closeBox();
        if (columnsOpen_) {
            out_ << "</div>\n";
            columnsOpen_ = false;
        }
    }

private:
    void closeBox() {
        if (boxOpen_) {
            out_ << "</div>\n";
            boxOpen_ = false;
        }
    }

    HeldOutput &out_;
    HtmlPieces pieces_;
    std::string html_;
    bool boxOpen_ = false;
    int32_t boxBorder_ = -1, boxShading_ = 0;
    bool columnsOpen_ = false;
    bool inTable_ = false;
    HeldOutput::Hold tableHold_ = nullptr;
    std::vector<int32_t> widest_;
    bool hasWidest_ = false;
};

class HtmlBlockWriter : public BlockWriter {
public:
    HtmlBlockWriter(ByteSink &out, DocumentLookups &lookups, const RenderOptions &options)
        : out_(out), flow_(out_, lookups, options) {}
    void paragraph(const Paragraph &p) override { flow_.paragraph(p); }
    void tableRow(const Row &row) override { flow_.tableRow(row); }
    void endTable() override { flow_.endTable(); }
    void pageBreak() override { flow_.pageBreak(); }
    void columnsStart(const ColumnsStart &c) override { flow_.columnsStart(c); }
    void columnBreak() override { flow_.columnBreak(); }
    void columnsEnd() override { flow_.columnsEnd(); }
    void close() override { flow_.close(); }

private:
    HeldOutput out_;
    HtmlFlowWriter flow_;
};

// The page: each section a page box with its headers and footers around
// its body, the footnotes after the last.
class HtmlDocument : public FlowSink {
public:
    HtmlDocument(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options,
                 HeaderFooterCache &blocks)
        : out_(out), flow_(out_, lookups, options), blocks_(blocks) {
        out_ << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
        out_ << "<meta name=\"generator\" content=\"awconvert " << escapeHtml(options.version) << "\">\n";
        out_ << "<title>" << escapeHtml(toUtf8(name.stem, options.encoding)) << "</title>\n";
        out_ << "<style>\n" << kStyleSheet << "</style>\n</head>\n<body>\n<div class=\"aw-document\">\n";
    }

    // A section's body waits until its headers are all known.
    void beginSection(const Section &) override { sectionHold_ = out_.hold(); }
    void sectionSettled(const Section &section) override {
        lastPage_ = section.page;
        out_.release(sectionHold_, "<div class=\"aw-page\"" + pageStyle(section.page, true) + ">\n" +
                                       headersOrFooters(section, true) + "<div class=\"aw-body\">\n");
    }
    void endSection(const Section &section) override {
        flow_.close();
        out_ << "</div>\n" << headersOrFooters(section, false) << "</div>\n";
    }
    void beginFootnotes() override {
        footnotes_ = true;
        out_ << "<div class=\"aw-page aw-footnotes\" role=\"note\"" << pageStyle(lastPage_, false) << ">\n<hr>\n";
    }

    void paragraph(const Paragraph &p) override { flow_.paragraph(p); }
    void tableRow(const Row &row) override { flow_.tableRow(row); }
    void endTable() override { flow_.endTable(); }
    void pageBreak() override { flow_.pageBreak(); }
    void columnsStart(const ColumnsStart &c) override { flow_.columnsStart(c); }
    void columnBreak() override { flow_.columnBreak(); }
    void columnsEnd() override { flow_.columnsEnd(); }

    void finish() {
        if (footnotes_) {
            flow_.close();
            out_ << "</div>\n";
        }
        out_ << "</div>\n</body>\n</html>\n";
    }

private:
    // Every pair the section names; the one a reader of the first page sees
    // is shown, the others are kept but hidden.
    std::string headersOrFooters(const Section &section, bool headers) {
        struct Entry {
            const char *pages;
            int32_t block;
        };
        std::vector<Entry> entries;
        auto add = [&](const char *pages, const std::optional<HeaderFooterPair> &pair) {
            if (pair) {
                entries.push_back({pages, headers ? pair->header : pair->footer});
            }
        };
        add("first", section.first);
        add(section.even ? "odd" : section.first ? "other" : "all", section.odd);
        add("even", section.even);
        int32_t shown = headers ? section.leadingHeader() : section.trailingFooter();
        bool shownDone = false;
        const char *kind = headers ? "header" : "footer";
        std::string html;
        for (const Entry &entry : entries) {
            const RenderedBlock *block = blocks_.find(entry.block);
            if (block == nullptr) {
                continue;
            }
            bool visible = entry.block == shown && !shownDone;
            shownDone = shownDone || visible;
            html += std::string("<div class=\"aw-") + kind + (visible ? "" : " aw-alternate") + "\" data-pages=\"" +
                    entry.pages + "\" data-block=\"" + std::to_string(entry.block) + "\">\n";
            html += block->rendering;
            html += "</div>\n";
        }
        return html;
    }

    HeldOutput out_;
    HeldOutput::Hold sectionHold_ = nullptr;
    HtmlFlowWriter flow_;
    HeaderFooterCache &blocks_;
    PageSetup lastPage_;
    bool footnotes_ = false;
};

class HtmlFormat : public FlowFormat {
public:
    HtmlFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : FlowFormat(document_), lookups_(lookups), options_(options), document_(out, name, lookups, options, blocks_) {
    }

    void finish(const std::vector<std::string> &) override { document_.finish(); }

protected:
    std::unique_ptr<BlockWriter> blockWriter(ByteSink &out) override {
        return std::make_unique<HtmlBlockWriter>(out, lookups_, options_);
    }

private:
    DocumentLookups &lookups_;
    const RenderOptions &options_;
    HtmlDocument document_;
};

} // namespace

std::string linkHref(const LinkTargets &link, Encoding encoding) {
    std::string jump = toUtf8(link.jump, encoding);
    std::string file = toUtf8(link.file, encoding);
    if (looksLikeUrl(jump)) {
        return jump;
    }
    if (jump.starts_with("www.")) {
        return "http://" + jump;
    }
    std::string href;
    if (!file.empty()) {
        href = looksLikeUrl(file) ? file : fileUrl(file);
    }
    // A jump target names a place; written with its "#" or without.
    std::string_view place = jump;
    if (place.starts_with("#")) {
        place.remove_prefix(1);
    }
    if (!place.empty()) {
        href += "#" + percentEncode(place, false);
    }
    return href;
}

std::unique_ptr<DocumentFormat> makeHtmlFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                               const RenderOptions &options) {
    return std::make_unique<HtmlFormat>(out, name, lookups, options);
}

} // namespace awconvert
