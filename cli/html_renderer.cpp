#include "html_renderer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "css_values.h"
#include "flow_format.h"
#include "held_output.h"
#include "html_escape.h"

namespace awconvert {

namespace {

using namespace std::string_view_literals;

constexpr int32_t kDefaultTabTwips = 720; // stops every half inch past the last one set

constexpr std::string_view kStyleSheet = R"(body{margin:0;padding:1em 0;background:#e8e8e8;color:#000;font-family:serif}
.aw-page{box-sizing:border-box;max-width:100%;margin:0 auto 1.5em;padding:1in;background:#fff;box-shadow:0 0 4px #999}
.aw-page p{margin:0;min-height:1em}
.aw-header{margin-bottom:1em;color:#333}
.aw-footer{margin-top:1em;color:#333}
.aw-alternate{display:none}
.aw-box{margin:0;padding:1pt 4pt}
table.aw-table{border-collapse:collapse;margin:0.25em 0}
.aw-table td{vertical-align:top}
.aw-tab{white-space:pre}
.aw-tab-guess{display:inline-block;overflow:hidden}
.aw-to-stop{display:inline-flex;align-items:baseline;text-indent:0}
.aw-to-stop>span:first-child{margin-right:0.25em}
.aw-to-stop>.aw-tab{flex:1 0 0;width:0;font-size:0}
.aw-stop{display:inline-flex;align-items:baseline;width:0;text-indent:0}
.aw-stop>span{flex:none;white-space:nowrap}
.aw-stop-right,.aw-stop-decimal{justify-content:flex-end}
.aw-stop-centre{justify-content:center}
.aw-after-leader>span{background:#fff;padding-left:0.2em}
.aw-leader{border-bottom:1px dotted currentColor}
hr.aw-page-break{break-after:page;border:0;border-top:1px dashed #aaa;margin:1em 0}
.aw-column-break{break-after:column;height:0}
.aw-picture{display:inline-block;box-sizing:border-box;vertical-align:bottom;overflow:hidden;border:1px solid #999;background:#f4f4f4;color:#555;font:0.75em sans-serif;padding:2px}
img.aw-picture{padding:0;background:none}
.aw-footnotes hr{width:30%;margin:1em 0 0.5em 0;border:0;border-top:1px solid #000}
@media print{body{background:none;padding:0}.aw-page{box-shadow:none;margin:0;padding:0!important;width:auto!important;min-height:0!important}.aw-page+.aw-page:not(.aw-footnotes){break-before:page}hr.aw-page-break{border:0;margin:0}}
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

// A path with slashes for separators that names its file from the root of
// a file system or a drive.
bool isAbsolutePath(std::string_view slashed) {
    return slashed.starts_with("/") || (slashed.size() >= 3 && std::isalpha(static_cast<unsigned char>(slashed[0])) &&
                                        slashed[1] == ':' && slashed[2] == '/');
}

// A relative path (slashes for separators) from an absolute folder, made
// plain: a folder named as "docs/../letters" is "letters".
std::string inFolder(std::string_view folder, std::string_view relative) {
    // Mostly a file's name and a plain folder, which stay as they are.
    auto plainName = [](std::string_view name) {
        return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
    };
    auto plainFolder = [](std::string_view path) {
        return path.starts_with('/') && !path.ends_with('/') && !path.ends_with("/.") && !path.ends_with("/..") &&
               path.find("//") == std::string_view::npos && path.find("/./") == std::string_view::npos &&
               path.find("/../") == std::string_view::npos;
    };
    if (plainName(relative) && plainFolder(folder)) {
        std::string path;
        path.reserve(folder.size() + 1 + relative.size());
        path.append(folder).append(1, '/').append(relative);
        return path;
    }
    return (std::filesystem::path(folder) / std::filesystem::path(relative)).lexically_normal().string();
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
    // Without a width, left margin or top margin no padding is written, and the style sheet's one
    // inch stands. CSS takes the sides as top, right, bottom, left and rejects negative padding,
    // hence the order and the floor of 0.
    if (page.width > 0 || page.leftMargin != 0 || page.topMargin != 0) {
        style += "padding:" + twipsToPt(std::max(page.topMargin, 0)) + " " + twipsToPt(std::max(page.rightMargin, 0)) +
                 " " + twipsToPt(std::max(page.bottomMargin, 0)) + " " + twipsToPt(std::max(page.leftMargin, 0)) + ";";
    }
    return style.empty() ? std::string() : " style=\"" + escapeHtml(style) + "\"";
}

std::string paragraphCss(const ParaFormat &f) {
    std::string style;
    switch (f.alignment) {
    case Alignment::Right: style += "text-align:right;"sv; break;
    case Alignment::Centred: style += "text-align:center;"sv; break;
    case Alignment::Justified: style += "text-align:justify;"sv; break;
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
        style += "line-height:1.5;"sv;
    } else if (f.lineClass == 2) {
        style += "line-height:2;"sv;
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

// A paragraph and its pieces as HTML, into a string, as they come.
class HtmlParagraph {
public:
    HtmlParagraph(DocumentLookups &lookups, const RenderOptions &options, std::string folder)
        : lookups_(lookups), options_(options), folder_(std::move(folder)) {}

    // Handle 0 stands for no shading, while for borders it is -1 and 0 is looked up like any
    // other. In both, a handle without a description gives an empty string, which adds nothing to
    // the style.
    std::string shadingCss(int32_t handle) const {
        const ShadingDescription *shading = handle != 0 ? lookups_.shading(handle) : nullptr;
        return shading != nullptr ? cssShading(*shading) : std::string();
    }

    std::string borderCss(int32_t handle) const {
        const BorderDescription *border = handle != -1 ? lookups_.border(handle) : nullptr;
        return border != nullptr ? cssBorder(*border) : std::string();
    }

    // Tells the flow writer whether to open a box. A handle that finds no description counts as no
    // border, so no empty box is drawn for it.
    bool hasBorder(int32_t handle) const { return handle != -1 && lookups_.border(handle) != nullptr; }

    // ownBox: the paragraph draws its border and shading itself.  The
    // format stays as it is until end().
    void begin(std::string &out, const ParaFormat &format, bool ownBox) {
        const std::string &formatCss = cssOf(format);
        const std::string &box = ownBox ? boxCssOf(format) : kNoCss;
        out += "<p"sv;
        if (!formatCss.empty() || !box.empty()) {
            out += " style=\""sv;
            out += formatCss;
            out += box;
            out += "\""sv;
        }
        out += ">"sv;
        format_ = &format;
        pieces_ = false;
        marked_ = false;
        anything_ = false;
        charsSinceTab_ = 0;
        start_ = out.size();
        startKept_ = true;
        stopBoxes_ = 0;
        stopBoxOpens_.clear();
        segment_ = TabKind::Left;
        widthSoFar_ = 0;
        boxesFit_ = true;
    }

    // A note's mark links to the note, the first mark of a note also being
    // where the note links back to.  The mark's pieces get groups of their
    // own inside the link (but no link of the document's: links do not
    // nest).
    void beginNoteMark(std::string &out, int32_t number, bool first) {
        closeGroups(out);
        std::string n = std::to_string(number);
        out += "<a class=\"aw-note-ref\" href=\"#fn-" + n + "\"";
        if (first) {
            out += " id=\"fnref-" + n + "\"";
        }
        out += ">"sv;
        inNoteMark_ = true;
        marked_ = true;
    }
    void endNoteMark(std::string &out) {
        if (!inNoteMark_) {
            return;
        }
        closeGroups(out);
        out += "</a>"sv;
        inNoteMark_ = false;
    }

    void text(std::string &out, const CharFormat &f, std::string_view bytes) {
        if (segment_ == TabKind::Decimal) {
            // The text up to the decimal point ends at the stop; the point
            // and what follows go on from it.
            size_t point = bytes.find('.');
            if (point != std::string_view::npos) {
                if (point != 0) {
                    writeText(out, f, bytes.substr(0, point));
                }
                closeStopSegment(out);
                bytes.remove_prefix(point);
            }
        }
        writeText(out, f, bytes);
    }

    // A tab takes the text to its stop.  Where the page is still held from
    // the paragraph's start, what came before the tab is put in a box that
    // reaches at least to the stop, so the text after it starts there
    // whatever the width of the text before it; the text after a right,
    // centred or decimal stop stands in a box of no width at the stop that
    // it overflows to the left (or both sides).  The tab itself stays in
    // the text, so that a copy of the page reads it as a separator.
    void tab(std::string &out, const CharFormat &f, const TabPiece &tab) {
        closeStopSegment(out);
        anything_ = true;
        TabStop stop = stopAt(*format_, tab.index);
        // The box starts where the first line does, past its indent, and
        // ends at the line's end at most: a stop past the margin does not
        // make the page wider.
        int64_t reach = int64_t{stop.position} - format_->firstIndent;
        if (lineWidth_ > 0) {
            int64_t line = int64_t{lineWidth_} - format_->leftIndent - format_->rightIndent - format_->firstIndent;
            reach = std::min(reach, line);
        }
        // A box is one piece on the page: text before the tab that takes
        // lines of its own (a tab in running prose) would stand apart in
        // it, so there the tab and those after it guess.
        boxesFit_ = boxesFit_ && widthSoFar_ <= static_cast<double>(std::max<int64_t>(reach, 0)) / 20 + kOverStopPt;
        if (startKept_ && boxesFit_ && stopBoxes_ < kStopBoxesKept) {
            closeGroups(out);
            std::string open = "<span class=\"aw-to-stop\" style=\"min-width:";
            appendTwipsAsPt(open, static_cast<int32_t>(std::clamp<int64_t>(reach, 0, INT32_MAX)));
            open += "\"><span>";
            stopBoxOpens_.push_back(std::move(open));
            ++stopBoxes_;
            out += tab.leader ? "</span><span class=\"aw-tab aw-leader\">\t</span></span>"
                              : "</span><span class=\"aw-tab\">\t</span></span>";
        } else {
            guessedTab(out, f, tab);
        }
        charsSinceTab_ = 0;
        if (stop.kind != TabKind::Left) {
            closeGroups(out);
            out += "<span class=\"aw-stop "sv;
            out += stop.kind == TabKind::Right     ? "aw-stop-right"
                   : stop.kind == TabKind::Centred ? "aw-stop-centre"
                                                   : "aw-stop-decimal";
            out += tab.leader ? " aw-after-leader\"><span>" : "\"><span>";
            segment_ = stop.kind;
        }
    }

    // The width of the lines of the page the paragraphs stand on, in
    // twips; 0 when not known.
    void setLineWidth(int32_t twips) { lineWidth_ = twips; }

    // The paragraph's HTML so far is about to go out: the boxes that reach
    // the stops of its tabs so far are put at its start, the outermost (the
    // last tab's) first; later tabs can only guess.
    void settle(std::string &out) {
        if (format_ == nullptr || !startKept_) {
            return;
        }
        startKept_ = false;
        if (stopBoxOpens_.empty()) {
            return;
        }
        std::string opens;
        for (auto it = stopBoxOpens_.rbegin(); it != stopBoxOpens_.rend(); ++it) {
            opens += *it;
        }
        out.insert(start_, opens);
        stopBoxOpens_.clear();
    }

    void field(std::string &out, const CharFormat &f, const FieldPiece &field) {
        enter(out, f);
        anything_ = true;
        if (field.kind == static_cast<uint8_t>(FieldKind::Date) && !field.stored.empty() && !options_.datesGiven) {
            // The date the document stores: what its page showed.
            out += "<span class=\"aw-field aw-date\">"sv;
            appendHtmlText(out, field.stored, options_.encoding);
            out += "</span>"sv;
            charsSinceTab_ += field.stored.size();
        } else if (field.kind == static_cast<uint8_t>(FieldKind::Date)) {
            std::string shown = formatDate(options_.date, field.format);
            out += "<span class=\"aw-field aw-date\" data-date=\"" + isoDate(options_.date) + "\">" +
                   escapeHtml(shown) + "</span>";
            charsSinceTab_ += shown.size();
        } else if (field.kind == static_cast<uint8_t>(FieldKind::PageNumber)) {
            out += "<span class=\"aw-field aw-page-number\">" + std::string(kPageNumberPlaceholder) + "</span>";
            charsSinceTab_ += 1;
        }
    }

    void picture(std::string &out, const CharFormat &f, const PicturePiece &picture) {
        enter(out, f);
        anything_ = true;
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
        std::string label = picture.embedded ? "embedded graphic " + name : "picture " + name;
        const char *boxClass = "aw-picture";
        if (!picture.embedded && hasImageExtension(name)) {
            // A page must not make the browser reach another machine, and a
            // picture beside the document is looked for there.
            PictureFile file = pictureFile(name);
            if (file.place == PicturePlace::Found) {
                out += "<img class=\"aw-picture\" src=\"" + escapeHtml(file.url) + "\" alt=\"" + escapeHtml(name) +
                       "\"" + sizeAttribute + ">";
                return;
            }
            if (file.place == PicturePlace::Remote) {
                boxClass = "aw-picture aw-remote";
                label = "picture on another machine, not loaded: " + name;
            } else {
                boxClass = "aw-picture aw-missing";
                label = "picture not found: " + name;
            }
        }
        std::string box = std::string("<span class=\"") + boxClass + "\" role=\"img\" aria-label=\"" +
                          escapeHtml(label) + "\"" + sizeAttribute + ">" + escapeHtml(label) + "</span>";
        std::optional<std::string> link = picture.embedded ? lookups_.graphicLink(picture.name) : std::nullopt;
        if (link) {
            out += "<a class=\"aw-graphic\" href=\"" + escapeHtml(percentEncode(*link, true)) + "\">" + box + "</a>";
        } else {
            out += box;
        }
    }

    void end(std::string &out) {
        if (inNoteMark_) {
            endNoteMark(out);
        }
        closeStopSegment(out);
        closeGroups(out);
        if (!anything_ && !marked_) {
            out += "<br>"sv;
        }
        settle(out);
        out += "</p>\n"sv;
        format_ = nullptr;
    }

    void cell(std::string &out, const RowStart &row, const CellStart &cell) {
        std::string style;
        if (cell.index < row.widths.size() && row.widths[cell.index] > 0) {
            style += "width:" + twipsToPt(row.widths[cell.index]) + ";";
        }
        const auto &[left, top, right, bottom] = row.margins;
        if (left != 0 || top != 0 || right != 0 || bottom != 0) {
            style += "padding:" + twipsToPt(std::max(top, 0)) + " " + twipsToPt(std::max(right, 0)) + " " +
                     twipsToPt(std::max(bottom, 0)) + " " + twipsToPt(std::max(left, 0)) + ";";
        }
        style += borderCss(cell.border) + shadingCss(cell.shading);
        out += "<td"sv;
        if (!style.empty()) {
            out += " style=\"" + escapeHtml(style) + "\"";
        }
        out += ">"sv;
    }

private:
    static constexpr std::string_view kBoxPadding = "padding:1pt 4pt;";
    // Boxes nest, one in the next, for the stops of a paragraph's first
    // tabs; past these (a paragraph of many tabs) the tabs guess, so that
    // the page stays shallow enough for any browser.
    static constexpr size_t kStopBoxesKept = 32;
    // What text is likely to fill: half an em a character, in the size of
    // its run (12 points where it has none) ...
    static constexpr double kEmsPerCharacter = 0.5;
    static constexpr int32_t kUsualSize = 12;
    // ... and how far past a stop that may reach and still be a line.
    static constexpr double kOverStopPt = 36;

    void writeText(std::string &out, const CharFormat &f, std::string_view bytes) {
        enter(out, f);
        anything_ = true;
        appendHtmlText(out, bytes, options_.encoding);
        charsSinceTab_ += bytes.size();
        widthSoFar_ += static_cast<double>(bytes.size()) * (f.size > 0 ? f.size : kUsualSize) * kEmsPerCharacter;
    }

    // The groups of the pieces so far end: a stop's box begins or ends.
    void closeGroups(std::string &out) {
        if (pieces_) {
            closeFrom(out, Level::Link);
            pieces_ = false;
        }
    }

    void closeStopSegment(std::string &out) {
        if (segment_ != TabKind::Left) {
            closeGroups(out);
            out += "</span></span>"sv;
            segment_ = TabKind::Left;
        }
    }

    // Once the start of the paragraph has gone out: a space as wide as the
    // distance from the previous stop less what the text since it is
    // likely to fill.
    void guessedTab(std::string &out, const CharFormat &f, const TabPiece &tab) {
        enter(out, f);
        int64_t here = stopAt(*format_, tab.index).position;
        int64_t before = tab.index == 0 ? 0 : stopAt(*format_, tab.index - 1).position;
        auto gap = static_cast<int32_t>(std::clamp<int64_t>(here - before, 0, INT32_MAX));
        out += "<span class=\"aw-tab aw-tab-guess"sv;
        if (tab.leader) {
            out += " aw-leader"sv;
        }
        out += "\" style=\"width:max(0.5em,calc("sv;
        appendTwipsAsPt(out, gap);
        // Half an em for each character since the last tab, to one decimal:
        // a whole number of ems and ".0" or ".5".
        out += " - "sv;
        out += std::to_string(charsSinceTab_ / 2);
        out += charsSinceTab_ % 2 != 0 ? ".5em" : ".0em";
        out += "))\">\t</span>"sv;
    }

    enum class PicturePlace : uint8_t { Found, Missing, Remote };
    struct PictureFile {
        PicturePlace place;
        std::string url;
    };

    // Where a picture the document names by path is: on another machine
    // (a network path, never to be loaded), or, for a relative path, in the
    // document's own folder, where its author put it.  Only there is the
    // file looked for: whether a file exists elsewhere on the converting
    // machine is none of the page's business.
    PictureFile pictureFile(const std::string &name) const {
        std::string path = name;
        std::replace(path.begin(), path.end(), '\\', '/');
        if (path.starts_with("//")) {
            return {PicturePlace::Remote, {}};
        }
        if (isAbsolutePath(path) || folder_.empty()) {
            return {PicturePlace::Found, fileUrl(name)};
        }
        std::string full = inFolder(folder_, path);
        std::string inside = inFolder(folder_, "");
        if (!inside.ends_with('/')) {
            inside += '/';
        }
        std::error_code error;
        if (full.starts_with(inside) && !std::filesystem::is_regular_file(std::filesystem::path(full), error)) {
            return {PicturePlace::Missing, {}};
        }
        return {PicturePlace::Found, fileUrl(full)};
    }

    // Pieces are grouped three levels deep: by link (an <a>), by face (a
    // <span> with font, size and colour), by emphasis (<b>, <i>, ...), so
    // that neighbours sharing a look share its markup.  A piece unlike the
    // one before closes the groups it differs in, from the innermost out,
    // and opens its own.
    enum class Level : uint8_t { Link, Face, Emphasis, None };

    void enter(std::string &out, const CharFormat &f) {
        Level from = Level::Link;
        if (pieces_) {
            from = !sameLink(f, last_)       ? Level::Link
                   : !sameFace(f, last_)     ? Level::Face
                   : !sameEmphasis(f, last_) ? Level::Emphasis
                                             : Level::None;
            if (from == Level::None) {
                return;
            }
            closeFrom(out, from);
        }
        pieces_ = true;
        last_ = f;
        if (inNoteMark_) {
            last_.link = 0;
        }
        if (from == Level::Link && last_.link != 0) {
            openLink(out, f.link);
        }
        if (from <= Level::Face) {
            closeFace_ = openFace(out, f);
        }
        openEmphasis(out, closeEmphasis_, f);
    }

    // Closes the groups of the last piece from the level given inwards.
    void closeFrom(std::string &out, Level level) {
        out += closeEmphasis_;
        if (level <= Level::Face) {
            out += closeFace_;
        }
        if (level == Level::Link && last_.link != 0) {
            out += "</a>"sv;
        }
    }

    // What of a paragraph's formatting its CSS shows (paragraphCss).
    struct CssKey {
        int32_t leftIndent, rightIndent, firstIndent, spaceBefore, spaceAfter;
        Alignment alignment;
        uint8_t lineClass;
        bool operator==(const CssKey &) const = default;
    };
    struct KeptCss {
        CssKey key;
        std::string css; // escaped
    };
    // A page has few paragraph formats, and neighbouring paragraphs go back
    // and forth between a few (a heading's, the body's, a quotation's, with
    // tab stops of their own that CSS does not show): the CSS of the last
    // few is kept, the oldest given up for a new one.
    static constexpr size_t kCssKept = 8;
    static inline const std::string kNoCss;

    const std::string &cssOf(const ParaFormat &f) {
        const CssKey key{f.leftIndent, f.rightIndent, f.firstIndent, f.spaceBefore,
                         f.spaceAfter, f.alignment,   f.lineClass};
        for (size_t i = 0; i < keptCssCount_; ++i) {
            if (keptCss_[i].key == key) {
                return keptCss_[i].css;
            }
        }
        KeptCss &kept = keptCss_[nextKeptCss_];
        nextKeptCss_ = (nextKeptCss_ + 1) % kCssKept;
        keptCssCount_ = std::max(keptCssCount_, nextKeptCss_ == 0 ? kCssKept : nextKeptCss_);
        kept.key = key;
        kept.css = escapeHtml(paragraphCss(f));
        return kept.css;
    }

    // The CSS of the box a paragraph draws itself, escaped on its own
    // (escaping goes a character at a time), made again only when the
    // border or shading it shows differs from the last paragraph's.  A
    // border drawn round the text itself would touch it.
    const std::string &boxCssOf(const ParaFormat &f) {
        const BorderDescription *border = f.border != -1 ? lookups_.border(f.border) : nullptr;
        const ShadingDescription *shading = f.shading != 0 ? lookups_.shading(f.shading) : nullptr;
        BoxKey key;
        key.bordered = border != nullptr;
        key.shaded = shading != nullptr;
        if (border != nullptr) {
            key.border = *border;
        }
        if (shading != nullptr) {
            key.shading = *shading;
        }
        if (!boxKnown_ || !(key == box_)) {
            std::string borderPart = border != nullptr ? cssBorder(*border) : std::string();
            std::string shadingPart = shading != nullptr ? cssShading(*shading) : std::string();
            boxCss_ = escapeHtml(borderPart + shadingPart + (borderPart.empty() ? "" : std::string(kBoxPadding)));
            box_ = key;
            boxKnown_ = true;
        }
        return boxCss_;
    }
    struct BoxKey {
        bool bordered = false, shaded = false;
        BorderDescription border{};
        ShadingDescription shading{};
        bool operator==(const BoxKey &other) const {
            return bordered == other.bordered && shaded == other.shaded &&
                   std::memcmp(&border, &other.border, sizeof border) == 0 &&
                   std::memcmp(&shading, &other.shading, sizeof shading) == 0;
        }
    };

    using FaceKey = std::tuple<int32_t, int32_t, std::optional<uint32_t>>; // font, size, colour
    struct FaceTag {
        bool made = false;
        bool named = false; // the font had a name ...
        std::string name;   // ... this one
        std::string tag;
    };
    static constexpr size_t kFaceTagsKept = 4096;

    // Where the link leads is asked for when it is written; a link that
    // goes on in the next paragraph is asked for once.
    const LinkTargets &targets(int32_t number) {
        if (!lastLink_ || lastLink_->number != number) {
            // The number is stamped on the answer, so the next comparison holds whatever the
            // lookup left there. The returned reference is good until another link is asked for.
            lastLink_ = lookups_.link(number);
            lastLink_->number = number;
        }
        return *lastLink_;
    }

    void openLink(std::string &out, int32_t number) {
        const LinkTargets &link = targets(number);
        bool missing = fileMissing(link);
        out += "<a class=\"aw-link"sv;
        if (missing) {
            out += " aw-missing"sv;
        }
        out += "\" data-link=\"" + std::to_string(number) + "\"";
        std::string href = linkHref(link, options_.encoding, folder_);
        if (!href.empty()) {
            out += " href=\"" + escapeHtml(href) + "\"";
        }
        if (missing) {
            out += " title=\"" + escapeHtml("file not found: " + toUtf8(link.file, options_.encoding)) + "\"";
        }
        out += ">"sv;
    }

    // Whether a linked file is missing, as the lookup found: it looks only
    // in the document's own folder, where a relative path leads, and says
    // nothing of a file elsewhere on the converting machine.
    static bool fileMissing(const LinkTargets &link) { return link.fileChecked && link.fileMissing; }

    // Opens a span for the run's font, size and colour; returns what closes it.
    std::string_view openFace(std::string &out, const CharFormat &f) {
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
        // The colour is tested for being there, not for its value, so a colour of 0 is still
        // written. The font name comes from the document and passes through two layers, first as a
        // CSS family name, then as part of an HTML attribute.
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

    // Opens the run's emphasis, outermost first, and puts what closes it
    // (innermost first) in close.
    static void openEmphasis(std::string &out, std::string &close, const CharFormat &f) {
        struct Tag {
            bool on;
            std::string_view open, close;
        };
        const Tag tags[] = {
            {f.bold, "<b>", "</b>"},
            {f.italic, "<i>", "</i>"},
            {f.underline, "<u>", "</u>"},
            {f.strike, "<s>", "</s>"},
            {f.position == Position::Raised, "<sup>", "</sup>"},
            {f.position == Position::Lowered, "<sub>", "</sub>"},
        };
        close.clear();
        for (const Tag &tag : tags) {
            if (tag.on) {
                out += tag.open;
            }
        }
        for (auto tag = std::rbegin(tags); tag != std::rend(tags); ++tag) {
            if (tag->on) {
                close += tag->close;
            }
        }
    }

    // Tabs move to the paragraph's stops by number; past the last one set,
    // to the default left stops, every half inch from the margin.
    // Positions are any 32-bit number and a paragraph may hold any number
    // of tabs: reckoned in 64 bits and kept to 32, so that no sum overflows.
    static TabStop stopAt(const ParaFormat &f, int index) {
        if (index >= 0 && index < static_cast<int>(f.tabs.size())) {
            return f.tabs[static_cast<size_t>(index)];
        }
        int64_t last = f.tabs.empty() ? -1 : f.tabs.back().position;
        int64_t beyond = static_cast<int64_t>(index) - static_cast<int64_t>(f.tabs.size()) + 1;
        int64_t step = kDefaultTabTwips;
        int64_t firstDefault = last < 0 ? 0 : last / step * step;
        int64_t position = firstDefault + step * beyond;
        return {TabKind::Left, static_cast<int32_t>(std::clamp<int64_t>(position, INT32_MIN, INT32_MAX))};
    }

    DocumentLookups &lookups_;
    const RenderOptions &options_;
    std::string folder_; // the document's own, absolute; empty when it has none
    int32_t lineWidth_ = 0;
    std::map<FaceKey, FaceTag> faceTags_;
    std::array<KeptCss, kCssKept> keptCss_{};
    size_t keptCssCount_ = 0, nextKeptCss_ = 0;
    BoxKey box_;         // the last box's border and shading ...
    std::string boxCss_; // ... as CSS, escaped
    bool boxKnown_ = false;
    std::optional<LinkTargets> lastLink_;

    // The paragraph being written.
    const ParaFormat *format_ = nullptr;
    bool pieces_ = false; // it has had a piece ...
    CharFormat last_;     // ... the last in this format
    std::string_view closeFace_;
    std::string closeEmphasis_;
    size_t charsSinceTab_ = 0;
    bool inNoteMark_ = false;               // in a note's mark
    bool marked_ = false;                   // the paragraph has a note's mark
    bool anything_ = false;                 // it has shown a piece or a tab
    size_t start_ = 0;                      // where its content begins in the HTML ...
    bool startKept_ = false;                // ... while that has not gone out
    size_t stopBoxes_ = 0;                  // tabs that reach their stop by a box
    std::vector<std::string> stopBoxOpens_; // their boxes' opening tags, not yet written
    TabKind segment_ = TabKind::Left;       // the kind of stop the text stands at, in its box unless left
    double widthSoFar_ = 0;                 // points its text is likely to fill
    bool boxesFit_ = true;                  // its tabs so far could reach their stops by boxes
};

// The events of one flow (a section's body, the footnotes, a header or
// footer block): neighbours that share a border are drawn in one box,
// columns and page breaks as blocks of their own, a table once its rows
// are all there (its columns are those of its widest row).  What is
// written goes out when a paragraph or a row ends, or in parts once it
// grows past kHtmlBytes.
class HtmlFlowWriter : public BlockWriter {
public:
    static constexpr size_t kHtmlBytes = 64 * 1024;

    HtmlFlowWriter(HeldOutput &out, DocumentLookups &lookups, const RenderOptions &options, std::string folder)
        : out_(out), paragraph_(lookups, options, std::move(folder)) {}

    // Neighbours share a box when their borders and shading look the same:
    // every paragraph registers its border anew, so handles differ.
    void beginParagraph(const ParaFormat &f) override {
        if (inTable_) {
            paragraph_.begin(html_, f, true);
            return;
        }
        writeBreak();
        if (!paragraph_.hasBorder(f.border)) {
            closeBox();
            paragraph_.begin(html_, f, true);
            return;
        }
        std::string style = paragraph_.borderCss(f.border) + paragraph_.shadingCss(f.shading);
        if (!boxOpen_ || style != boxStyle_) {
            closeBox();
            html_ += "<div class=\"aw-box\" style=\"" + escapeHtml(style) + "\">\n";
            boxOpen_ = true;
            boxStyle_ = std::move(style);
        }
        paragraph_.begin(html_, f, false);
    }
    void text(const CharFormat &f, std::string_view bytes) override {
        paragraph_.text(html_, f, bytes);
        writeIfLong();
    }
    void tab(const CharFormat &f, const TabPiece &t) override { paragraph_.tab(html_, f, t); }
    void field(const CharFormat &f, const FieldPiece &p) override { paragraph_.field(html_, f, p); }
    void picture(const CharFormat &f, const PicturePiece &p) override {
        paragraph_.picture(html_, f, p);
        writeIfLong();
    }
    void endParagraph() override {
        paragraph_.end(html_);
        if (!inTable_) {
            write();
        }
    }

    void beginNoteMark(int32_t number) override {
        paragraph_.beginNoteMark(html_, number, markedNotes_.insert(number).second);
    }
    void endNoteMark() override { paragraph_.endNoteMark(html_); }
    // A note whose mark came is a target of its own, once.
    void beginNote(int32_t number) override {
        closeBox();
        note_.reset();
        if (markedNotes_.contains(number) && writtenNotes_.insert(number).second) {
            note_ = number;
            out_ << "<div class=\"aw-note\" id=\"fn-" << std::to_string(number) << "\">\n";
        }
    }
    void endNote() override {
        closeBox();
        if (note_) {
            out_ << "<p class=\"aw-note-back\"><a href=\"#fnref-" << std::to_string(*note_)
                 << "\" aria-label=\"back to the text\">&#8617;</a></p>\n</div>\n";
        }
        note_.reset();
    }

    void beginRow(const RowStart &row) override {
        if (!inTable_) {
            writeBreak();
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
        row_ = row;
        html_ += "<tr>"sv;
    }
    void beginCell(const CellStart &cell) override { paragraph_.cell(html_, row_, cell); }
    void setLineWidth(int32_t twips) { paragraph_.setLineWidth(twips); }

    void endCell() override {
        html_ += "</td>"sv;
        writeIfLong();
    }
    void endRow() override {
        html_ += "</tr>\n"sv;
        write();
    }
    void endTable() override {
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

    // A page break waits for what follows it: one that ends a section (the
    // next starting a new page) is the section's own end, and must not come
    // before its footer.
    void pageBreak() override {
        bool afterBlocks = wroteBlock_; // at a flow's start, its page box is the break
        closeBox();
        writeBreak();
        breakPending_ = afterBlocks;
    }

    void columnsStart(const ColumnsStart &c) override {
        writeBreak();
        closeBox();
        if (columnsOpen_) {
            out_ << "</div>\n";
        }
        out_ << "<div class=\"aw-columns\" style=\"column-count:" << std::to_string(std::max(c.count, 1))
             << ";column-gap:" << twipsToPt(std::max(c.spacing, 0)) << "\">\n";
        columnsOpen_ = true;
    }

    void columnBreak() override {
        writeBreak();
        closeBox();
        if (columnsOpen_) {
            out_ << "<div class=\"aw-column-break\"></div>\n";
        }
    }

    void columnsEnd() override {
        closeBox();
        if (columnsOpen_) {
            out_ << "</div>\n";
            columnsOpen_ = false;
        }
    }

    // The flow has ended: what is open closes, and a page break at its end
    // is left to the page boxes.
    void close() override {
        breakPending_ = false;
        wroteBlock_ = false;
        closeBox();
        if (columnsOpen_) {
            out_ << "</div>\n";
            columnsOpen_ = false;
        }
    }

private:
    void write() {
        out_.write(html_);
        html_.clear();
    }
    void writeIfLong() {
        if (html_.size() >= kHtmlBytes) {
            paragraph_.settle(html_);
            write();
        }
    }
    void writeBreak() {
        wroteBlock_ = true;
        if (breakPending_) {
            breakPending_ = false;
            out_ << "<hr class=\"aw-page-break\">\n";
        }
    }
    void closeBox() {
        if (boxOpen_) {
            out_ << "</div>\n";
            boxOpen_ = false;
        }
    }

    HeldOutput &out_;
    HtmlParagraph paragraph_;
    std::string html_; // written, not yet gone out
    bool boxOpen_ = false;
    std::string boxStyle_; // the open box's border and shading, as CSS
    bool breakPending_ = false;
    bool wroteBlock_ = false; // since the flow began
    bool columnsOpen_ = false;
    bool inTable_ = false;
    RowStart row_; // the row being written
    HeldOutput::Hold tableHold_ = nullptr;
    std::vector<int32_t> widest_;
    bool hasWidest_ = false;
    std::set<int32_t> markedNotes_, writtenNotes_;
    std::optional<int32_t> note_; // the note being written, when it is a link's target
};

// The output a flow writer writes into; it stands before the writer.
struct HeldHtml {
    explicit HeldHtml(ByteSink &sink) : held(sink) {}
    HeldOutput held;
};

class HtmlBlockWriter : private HeldHtml, public HtmlFlowWriter {
public:
    HtmlBlockWriter(ByteSink &out, DocumentLookups &lookups, const RenderOptions &options, std::string folder)
        : HeldHtml(out), HtmlFlowWriter(HeldHtml::held, lookups, options, std::move(folder)) {}
};

// The page: each section a page box with its headers and footers around
// its body, the footnotes after the last.
class HtmlDocument : private HeldHtml, public HtmlFlowWriter {
public:
    HtmlDocument(ByteSink &sink, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options,
                 HeaderFooterCache &blocks)
        : HeldHtml(sink), HtmlFlowWriter(held, lookups, options, name.folder), blocks_(blocks) {
        held << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
        held << "<meta name=\"generator\" content=\"awconvert " << escapeHtml(options.version) << "\">\n";
        held << "<title>" << escapeHtml(toUtf8(name.stem, options.encoding)) << "</title>\n";
        held << "<style>\n" << kStyleSheet;
        printedPageHold_ = held.hold();
        held << "</style>\n</head>\n<body>\n<div class=\"aw-document\">\n";
    }

    // A section's body waits until its headers are all known.
    void beginSection(const Section &section) override {
        sectionHold_ = held.hold();
        const PageSetup &page = section.page;
        int64_t line = int64_t{page.width} - std::max(page.leftMargin, 0) - std::max(page.rightMargin, 0);
        setLineWidth(page.width > 0 ? static_cast<int32_t>(std::clamp<int64_t>(line, 0, INT32_MAX)) : 0);
    }
    void sectionSettled(const Section &section) override {
        settlePrintedPage(&section.page);
        lastPage_ = section.page;
        held.release(sectionHold_, [&](ByteSink &out) {
            out.write("<div class=\"aw-page\"" + pageStyle(section.page, true) + ">\n");
            headersOrFooters(out, section, true);
            out.write("<div class=\"aw-body\">\n");
        });
    }
    void endSection(const Section &section) override {
        close();
        held << "</div>\n";
        held.writeWith([&](ByteSink &out) { headersOrFooters(out, section, false); });
        held << "</div>\n";
    }
    void beginFootnotes() override {
        footnotes_ = true;
        held << "<div class=\"aw-page aw-footnotes\" role=\"note\"" << pageStyle(lastPage_, false) << ">\n<hr>\n";
    }

    void finish() {
        settlePrintedPage(nullptr);
        if (footnotes_) {
            close();
            held << "</div>\n";
        }
        held << "</div>\n</body>\n</html>\n";
    }

private:
    // Printed, the page boxes give way to the printer's pages: the first
    // section's page size and margins are the printed page's, so that a
    // page of the document is a printed page and not more.
    void settlePrintedPage(const PageSetup *page) {
        if (printedPageHold_ == nullptr) {
            return;
        }
        std::string rule;
        if (page != nullptr && page->width > 0 && page->height > 0) {
            rule = "@page{size:" + twipsToPt(page->width) + " " + twipsToPt(page->height) +
                   ";margin:" + twipsToPt(std::max(page->topMargin, 0)) + " " +
                   twipsToPt(std::max(page->rightMargin, 0)) + " " + twipsToPt(std::max(page->bottomMargin, 0)) + " " +
                   twipsToPt(std::max(page->leftMargin, 0)) + "}\n";
        }
        held.release(printedPageHold_, rule);
        printedPageHold_ = nullptr;
    }

    // Every pair the section names; the one a reader of the first page sees
    // is shown, the others are kept but hidden.
    void headersOrFooters(ByteSink &out, const Section &section, bool headers) {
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
            const RenderedBlock *block = blocks_.find(entry.block);
            if (block == nullptr) {
                continue;
            }
            bool visible = entry.block == shown && !shownDone;
            shownDone = shownDone || visible;
            out.write(std::string("<div class=\"aw-") + kind + (visible ? "" : " aw-alternate") + "\" data-pages=\"" +
                      entry.pages + "\" data-block=\"" + std::to_string(entry.block) + "\">\n");
            block->replayTo(out); // a long one from its file, as often as it is shown
            out.write("</div>\n");
        }
    }

    HeldOutput::Hold sectionHold_ = nullptr;
    HeldOutput::Hold printedPageHold_ = nullptr;
    HeaderFooterCache &blocks_;
    PageSetup lastPage_;
    bool footnotes_ = false;
};

class HtmlFormat : public FlowFormat {
public:
    HtmlFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : FlowFormat(document_), lookups_(lookups), options_(options), folder_(name.folder),
          document_(out, name, lookups, options, blocks_) {}

    void finish(const std::vector<std::string> &) override { document_.finish(); }
    // Notes linked to their marks, and the dates a document stores.
    uint32_t openFlags() const override { return AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT; }

protected:
    std::unique_ptr<BlockWriter> blockWriter(ByteSink &out) override {
        return std::make_unique<HtmlBlockWriter>(out, lookups_, options_, folder_);
    }

private:
    DocumentLookups &lookups_;
    const RenderOptions &options_;
    std::string folder_;
    HtmlDocument document_;
};

class HtmlEvents : public HtmlEventPage {
public:
    HtmlEvents(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : document_(out, name, lookups, options, blocks_) {}
    FlowSink &events() override { return document_; }
    void finish() override { document_.finish(); }

private:
    HeaderFooterCache blocks_;
    HtmlDocument document_;
};

} // namespace

std::unique_ptr<HtmlEventPage> makeHtmlEventPage(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                                 const RenderOptions &options) {
    return std::make_unique<HtmlEvents>(out, name, lookups, options);
}

std::string linkHref(const LinkTargets &link, Encoding encoding, std::string_view folder) {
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
        std::string slashed = file;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        // A relative path is the author's, from the document's folder; the
        // page may be written anywhere.
        if (looksLikeUrl(file)) {
            href = file;
        } else if (!isAbsolutePath(slashed) && !folder.empty()) {
            href = fileUrl(inFolder(folder, slashed));
        } else {
            href = fileUrl(file);
        }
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

// The start of the page is written to out within this call. The lookups and options are kept by
// reference and must outlive the returned object; the name is read here and not kept.
std::unique_ptr<DocumentFormat> makeHtmlFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                               const RenderOptions &options) {
    return std::make_unique<HtmlFormat>(out, name, lookups, options);
}

} // namespace awconvert
