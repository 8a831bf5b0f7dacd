#include "html_renderer.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "css_values.h"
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
    static constexpr std::string_view schemes[] = {"http://", "https://", "ftp://", "ftps://", "file://", "mailto:", "news:"};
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
    return ext == "png" || ext == "gif" || ext == "jpg" || ext == "jpeg" || ext == "svg" || ext == "bmp" || ext == "webp";
}

class HtmlWriter {
public:
    HtmlWriter(const ConvertedDocument &document, const DocumentModel &model, const RenderOptions &options)
        : document_(document), model_(model), options_(options) {}

    std::string run() {
        out_ += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
        out_ += "<meta name=\"generator\" content=\"awconvert " + escapeHtml(options_.version) + "\">\n";
        out_ += "<title>" + escapeHtml(toUtf8(document_.stem, options_.encoding)) + "</title>\n";
        out_ += "<style>\n";
        out_ += kStyleSheet;
        out_ += "</style>\n</head>\n<body>\n<div class=\"aw-document\">\n";
        for (const Section &section : model_.sections) {
            writeSection(section);
        }
        if (model_.hasFootnotes) {
            out_ += "<div class=\"aw-page aw-footnotes\" role=\"note\"" + pageStyle(lastPage(), false) + ">\n<hr>\n";
            writeBlocks(model_.footnotes);
            out_ += "</div>\n";
        }
        out_ += "</div>\n</body>\n</html>\n";
        return std::move(out_);
    }

private:
    // ---- Pages -----------------------------------------------------------------

    PageSetup lastPage() const { return model_.sections.empty() ? PageSetup{} : model_.sections.back().page; }

    // A page box: the page's width and margins, and (for a page of the
    // document, not the footnotes after it) its height.
    static std::string pageStyle(const PageSetup &page, bool fullPage) {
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

    void writeSection(const Section &section) {
        out_ += "<div class=\"aw-page\"" + pageStyle(section.page, true) + ">\n";
        writeHeadersOrFooters(section, true);
        out_ += "<div class=\"aw-body\">\n";
        writeBlocks(section.blocks);
        out_ += "</div>\n";
        writeHeadersOrFooters(section, false);
        out_ += "</div>\n";
    }

    // Every pair the section names; the one a reader of the first page sees
    // is shown, the others are kept but hidden.
    void writeHeadersOrFooters(const Section &section, bool headers) {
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
        for (const Entry &entry : entries) {
            auto found = model_.headerFooters.find(entry.block);
            if (entry.block < 0 || found == model_.headerFooters.end()) {
                continue;
            }
            bool visible = entry.block == shown && !shownDone;
            shownDone = shownDone || visible;
            out_ += std::string("<div class=\"aw-") + kind + (visible ? "" : " aw-alternate") + "\" data-pages=\"" +
                    entry.pages + "\" data-block=\"" + std::to_string(entry.block) + "\">\n";
            writeBlocks(found->second);
            out_ += "</div>\n";
        }
    }

    // ---- Blocks ----------------------------------------------------------------

    void writeBlocks(const std::vector<Block> &blocks) {
        bool columnsOpen = false;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const Block &block = blocks[i];
            if (const auto *p = std::get_if<Paragraph>(&block)) {
                // Neighbours that share a border are drawn in one box.
                if (p->format.border != -1 && document_.border(p->format.border) != nullptr) {
                    size_t end = i;
                    while (end < blocks.size()) {
                        const auto *q = std::get_if<Paragraph>(&blocks[end]);
                        if (q == nullptr || q->format.border != p->format.border || q->format.shading != p->format.shading) {
                            break;
                        }
                        ++end;
                    }
                    std::string style = cssBorder(*document_.border(p->format.border)) + shadingCss(p->format.shading);
                    out_ += "<div class=\"aw-box\" style=\"" + escapeHtml(style) + "\">\n";
                    for (size_t k = i; k < end; ++k) {
                        writeParagraph(std::get<Paragraph>(blocks[k]), false);
                    }
                    out_ += "</div>\n";
                    i = end - 1;
                } else {
                    writeParagraph(*p, true);
                }
            } else if (const auto *t = std::get_if<Table>(&block)) {
                writeTable(*t);
            } else if (std::holds_alternative<PageBreak>(block)) {
                out_ += "<hr class=\"aw-page-break\">\n";
            } else if (const auto *c = std::get_if<ColumnsStart>(&block)) {
                if (columnsOpen) {
                    out_ += "</div>\n";
                }
                out_ += "<div class=\"aw-columns\" style=\"column-count:" + std::to_string(std::max(c->count, 1)) +
                        ";column-gap:" + twipsToPt(std::max(c->spacing, 0)) + "\">\n";
                columnsOpen = true;
            } else if (std::holds_alternative<ColumnBreak>(block)) {
                if (columnsOpen) {
                    out_ += "<div class=\"aw-column-break\"></div>\n";
                }
            } else if (std::holds_alternative<ColumnsEnd>(block)) {
                if (columnsOpen) {
                    out_ += "</div>\n";
                    columnsOpen = false;
                }
            }
        }
        if (columnsOpen) {
            out_ += "</div>\n";
        }
    }

    std::string shadingCss(int32_t handle) const {
        const ShadingDescription *shading = handle != 0 ? document_.shading(handle) : nullptr;
        return shading != nullptr ? cssShading(*shading) : std::string();
    }

    std::string borderCss(int32_t handle) const {
        const BorderDescription *border = handle != -1 ? document_.border(handle) : nullptr;
        return border != nullptr ? cssBorder(*border) : std::string();
    }

    static std::string paragraphCss(const ParaFormat &f) {
        std::string style;
        switch (f.alignment) {
        case Alignment::Right: style += "text-align:right;"; break;
        case Alignment::Centred: style += "text-align:center;"; break;
        case Alignment::Justified: style += "text-align:justify;"; break;
        case Alignment::Left: break;
        }
        if (f.leftIndent != 0) {
            style += "margin-left:" + twipsToPt(f.leftIndent) + ";";
        }
        if (f.rightIndent != 0) {
            style += "margin-right:" + twipsToPt(f.rightIndent) + ";";
        }
        if (f.firstIndent != 0) {
            style += "text-indent:" + twipsToPt(f.firstIndent) + ";";
        }
        if (f.spaceBefore != 0) {
            style += "margin-top:" + twipsToPt(f.spaceBefore) + ";";
        }
        if (f.spaceAfter != 0) {
            style += "margin-bottom:" + twipsToPt(f.spaceAfter) + ";";
        }
        if (f.lineClass == 1) {
            style += "line-height:1.5;";
        } else if (f.lineClass == 2) {
            style += "line-height:2;";
        }
        return style;
    }

    void writeParagraph(const Paragraph &p, bool ownBox) {
        std::string style = paragraphCss(p.format);
        if (ownBox) {
            style += borderCss(p.format.border) + shadingCss(p.format.shading);
        }
        out_ += "<p";
        if (!style.empty()) {
            out_ += " style=\"" + escapeHtml(style) + "\"";
        }
        out_ += ">";
        if (p.inlines.empty()) {
            out_ += "<br>";
        } else {
            writeInlines(p);
        }
        out_ += "</p>\n";
    }

    // ---- Tables ----------------------------------------------------------------

    void writeTable(const Table &t) {
        const Row *widest = nullptr;
        for (const Row &row : t.rows) {
            if (widest == nullptr || row.widths.size() > widest->widths.size()) {
                widest = &row;
            }
        }
        out_ += "<table class=\"aw-table\"";
        if (widest != nullptr && !widest->widths.empty()) {
            int64_t total = 0;
            for (int32_t w : widest->widths) {
                total += std::max(w, 0);
            }
            if (total > 0) {
                out_ += " style=\"width:" + twipsToPt(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX))) + "\"";
            }
            out_ += ">\n<colgroup>";
            for (int32_t w : widest->widths) {
                out_ += w > 0 ? "<col style=\"width:" + twipsToPt(w) + "\">" : std::string("<col>");
            }
            out_ += "</colgroup>\n";
        } else {
            out_ += ">\n";
        }
        out_ += "<tbody>\n";
        for (const Row &row : t.rows) {
            out_ += "<tr>";
            size_t cells = std::max(row.cells.size(), row.widths.size());
            for (size_t i = 0; i < cells; ++i) {
                writeCell(row, i);
            }
            out_ += "</tr>\n";
        }
        out_ += "</tbody>\n</table>\n";
    }

    void writeCell(const Row &row, size_t index) {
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
        out_ += "<td";
        if (!style.empty()) {
            out_ += " style=\"" + escapeHtml(style) + "\"";
        }
        out_ += ">";
        if (cell != nullptr) {
            for (const Paragraph &p : cell->paragraphs) {
                writeParagraph(p, true);
            }
        }
        out_ += "</td>";
    }

    // ---- Inline pieces ---------------------------------------------------------

    // Pieces are grouped three levels deep: by link (an <a>), by face (a
    // <span> with font, size and colour), by emphasis (<b>, <i>, ...), so
    // that neighbours sharing a look share its markup.
    void writeInlines(const Paragraph &p) {
        const std::vector<Inline> &pieces = p.inlines;
        TabState tabs{&p.format, 0};
        forEachRun(pieces, 0, pieces.size(), sameLink, [&](size_t from, size_t to) {
            int32_t link = pieces[from].format.link;
            if (link != 0) {
                openLink(link);
            }
            forEachRun(pieces, from, to, sameFace, [&](size_t faceFrom, size_t faceTo) {
                std::string closeFace = openFace(pieces[faceFrom].format);
                forEachRun(pieces, faceFrom, faceTo, sameEmphasis, [&](size_t emFrom, size_t emTo) {
                    std::string closeEmphasis = openEmphasis(pieces[emFrom].format);
                    for (size_t m = emFrom; m < emTo; ++m) {
                        writePiece(pieces[m], tabs);
                    }
                    out_ += closeEmphasis;
                });
                out_ += closeFace;
            });
            if (link != 0) {
                out_ += "</a>";
            }
        });
    }

    static bool sameLink(const CharFormat &a, const CharFormat &b) { return a.link == b.link; }
    static bool sameFace(const CharFormat &a, const CharFormat &b) {
        return a.font == b.font && a.size == b.size && a.colour == b.colour;
    }
    static bool sameEmphasis(const CharFormat &a, const CharFormat &b) {
        return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.strike == b.strike &&
               a.position == b.position;
    }

    // Calls run(from, to) for each stretch of [begin, end) whose pieces are
    // alike by the test.
    template <typename Alike, typename Run>
    static void forEachRun(const std::vector<Inline> &pieces, size_t begin, size_t end, Alike alike, Run run) {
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

    void openLink(int32_t number) {
        out_ += "<a class=\"aw-link";
        const LinkTargets *link = document_.link(number);
        if (link != nullptr && link->fileMissing) {
            out_ += " aw-missing";
        }
        out_ += "\" data-link=\"" + std::to_string(number) + "\"";
        if (link != nullptr) {
            std::string href = linkHref(*link, options_.encoding);
            if (!href.empty()) {
                out_ += " href=\"" + escapeHtml(href) + "\"";
            }
            if (link->fileMissing) {
                out_ += " title=\"" + escapeHtml("file not found: " + toUtf8(link->file, options_.encoding)) + "\"";
            }
        }
        out_ += ">";
    }

    // Opens a span for the run's font, size and colour; returns what closes it.
    std::string openFace(const CharFormat &f) {
        std::string style;
        if (const std::string *name = document_.fontName(f.font)) {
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
        out_ += "<span style=\"" + escapeHtml(style) + "\">";
        return "</span>";
    }

    std::string openEmphasis(const CharFormat &f) {
        std::string close;
        auto wrap = [&](bool on, const char *tag) {
            if (on) {
                out_ += std::string("<") + tag + ">";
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

    static int32_t stopPosition(const ParaFormat &f, int index) {
        if (index < static_cast<int>(f.tabs.size())) {
            return f.tabs[static_cast<size_t>(index)].position;
        }
        int32_t last = f.tabs.empty() ? 0 : f.tabs.back().position;
        int beyond = index - static_cast<int>(f.tabs.size()) + 1;
        return last + kDefaultTabTwips * beyond;
    }

    void writeTab(const TabPiece &tab, TabState &state) {
        int32_t here = stopPosition(*state.format, tab.index);
        int32_t before = tab.index == 0 ? 0 : stopPosition(*state.format, tab.index - 1);
        int32_t gap = std::max(here - before, 0);
        double textEm = static_cast<double>(state.charsSinceTab) * 0.5;
        char estimate[32];
        std::snprintf(estimate, sizeof estimate, "%.1fem", textEm);
        out_ += "<span class=\"aw-tab";
        if (tab.leader) {
            out_ += " aw-leader";
        }
        out_ += "\" style=\"width:max(0.5em,calc(" + twipsToPt(gap) + " - " + estimate + "))\"></span>";
        state.charsSinceTab = 0;
    }

    void writePiece(const Inline &piece, TabState &tabs) {
        if (const auto *t = std::get_if<TextPiece>(&piece.piece)) {
            out_ += htmlText(t->bytes, options_.encoding);
            tabs.charsSinceTab += t->bytes.size();
        } else if (const auto *tab = std::get_if<TabPiece>(&piece.piece)) {
            writeTab(*tab, tabs);
        } else if (const auto *field = std::get_if<FieldPiece>(&piece.piece)) {
            if (field->kind == static_cast<uint8_t>(FieldKind::Date)) {
                std::string shown = formatDate(options_.date, field->format);
                out_ += "<span class=\"aw-field aw-date\" data-date=\"" + isoDate(options_.date) + "\">" +
                        escapeHtml(shown) + "</span>";
                tabs.charsSinceTab += shown.size();
            } else if (field->kind == static_cast<uint8_t>(FieldKind::PageNumber)) {
                out_ += "<span class=\"aw-field aw-page-number\">" + std::string(kPageNumberPlaceholder) + "</span>";
                tabs.charsSinceTab += 1;
            }
        } else if (const auto *picture = std::get_if<PicturePiece>(&piece.piece)) {
            writePicture(*picture);
        }
    }

    void writePicture(const PicturePiece &picture) {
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
            out_ += "<img class=\"aw-picture\" src=\"" + escapeHtml(fileUrl(name)) + "\" alt=\"" +
                    escapeHtml(name) + "\"" + sizeAttribute + ">";
            return;
        }
        std::string label = picture.embedded ? "embedded graphic " + name : "picture " + name;
        std::string box = "<span class=\"aw-picture\" role=\"img\" aria-label=\"" + escapeHtml(label) + "\"" +
                          sizeAttribute + ">" + escapeHtml(label) + "</span>";
        auto link = options_.graphicLinks.find(picture.name);
        if (picture.embedded && link != options_.graphicLinks.end()) {
            out_ += "<a class=\"aw-graphic\" href=\"" + escapeHtml(percentEncode(link->second, true)) + "\">" + box + "</a>";
        } else {
            out_ += box;
        }
    }

    const ConvertedDocument &document_;
    const DocumentModel &model_;
    const RenderOptions &options_;
    std::string out_;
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

std::string renderHtml(const ConvertedDocument &document, const DocumentModel &model, const RenderOptions &options) {
    return HtmlWriter(document, model, options).run();
}

} // namespace awconvert
