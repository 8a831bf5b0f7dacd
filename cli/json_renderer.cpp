#include "json_renderer.h"

#include <nlohmann/json.hpp>

#include "css_values.h"
#include "html_renderer.h"

namespace awconvert {

namespace {

using Json = nlohmann::ordered_json;

const char *alignmentName(uint8_t a) {
    static constexpr const char *names[] = {"left", "right", "centred", "justified"};
    return a <= 3 ? names[a] : "unknown";
}

const char *tabKindName(uint8_t k) {
    static constexpr const char *names[] = {"left", "right", "centred", "decimal"};
    return k <= 3 ? names[k] : "unknown";
}

const char *scopeName(uint8_t s) { return s == 0 ? "paragraph" : s == 1 ? "cell" : "unknown"; }

Json attributeJson(int32_t code) {
    static constexpr const char *names[] = {"bold", "italic", "underline", "strike", "raised", "lowered"};
    Json j;
    j["code"] = code;
    int32_t bits = code & 0x3f;
    for (int i = 0; i < 6; ++i) {
        if (bits == (1 << i) && (code & ~0x803f) == 0) {
            j["attribute"] = names[i];
            j["on"] = (code & 0x8000) != 0;
        }
    }
    return j;
}

Json marginsJson(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Json{{"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}};
}

class RecordJson {
public:
    RecordJson(const ConvertedDocument &document, Encoding encoding) : document_(document), encoding_(encoding) {}

    Json operator()(const awhost::Record &record) const {
        Json j;
        j["type"] = std::string(awhost::opcodeName(record.opcode));
        j["offset"] = record.offset;
        j.update(std::visit(*this, record.data));
        return j;
    }

    Json operator()(const awhost::TextRun &r) const {
        return Json{{"text", toUtf8(r.text, encoding_)}, {"bytes", r.text.size()}};
    }
    Json operator()(const awhost::ParagraphIndents &r) const {
        return Json{{"left", r.left}, {"right", r.right}, {"first", r.first}, {"alignment", alignmentName(r.alignment)}};
    }
    Json operator()(const awhost::TabStops &r) const {
        Json stops = Json::array();
        for (const awhost::TabStop &s : r.stops) {
            stops.push_back(Json{{"kind", tabKindName(s.kind)}, {"position", s.position}});
        }
        return Json{{"stops", stops}};
    }
    Json operator()(const awhost::Tab &r) const { return Json{{"leader", r.leader != 0}}; }
    Json operator()(const awhost::CharAttribute &r) const { return attributeJson(r.code); }
    Json operator()(const awhost::ParagraphSpacing &r) const { return Json{{"before", r.before}, {"after", r.after}}; }
    Json operator()(const awhost::TableRow &r) const {
        if (r.isTableEnd) {
            return Json{{"end", true}};
        }
        return Json{{"end", false},
                    {"widths", r.widths},
                    {"margins", marginsJson(r.leftMargin, r.topMargin, r.rightMargin, r.bottomMargin)}};
    }
    Json operator()(const awhost::Columns &r) const {
        if (r.isChange) {
            const char *change = r.value == -1 ? "next-column" : r.value == 0 ? "single-column" : "other";
            return Json{{"change", change}, {"value", r.value}};
        }
        return Json{{"count", r.count}, {"flag", r.flag}, {"spacing", r.spacing}};
    }
    Json operator()(const awhost::CellEnd &) const { return Json::object(); }
    Json operator()(const awhost::Field &r) const {
        const char *kind = r.kind == 3 ? "page-number" : r.kind == 5 ? "date" : "other";
        return Json{{"kind", kind}, {"kindCode", r.kind}, {"format", r.format}};
    }
    Json operator()(const awhost::Filler &r) const { return Json{{"count", r.count}}; }
    Json operator()(const awhost::PageBreak &) const { return Json::object(); }
    Json operator()(const awhost::ParagraphEnd &) const { return Json::object(); }
    Json operator()(const awhost::Font &r) const {
        Json j{{"handle", r.handle}, {"size", r.size}};
        if (const std::string *name = document_.fontName(r.handle)) {
            j["name"] = toUtf8(*name, encoding_);
        }
        return j;
    }
    Json operator()(const awhost::HeaderFooter &r) const {
        return Json{{"mode", r.mode},
                    {"page", Json{{"width", r.pageWidth}, {"height", r.pageHeight}}},
                    {"margins", marginsJson(r.leftMargin, r.topMargin, r.rightMargin, r.bottomMargin)},
                    {"header", r.headerBlock},
                    {"footer", r.footerBlock}};
    }
    Json operator()(const awhost::Hyperlink &r) const {
        if (!r.isStart) {
            return Json{{"start", false}};
        }
        return Json{{"start", true}, {"number", r.number}, {"colour", cssColour(r.colour)}, {"style", r.style}};
    }
    Json operator()(const awhost::LineSpacing &r) const { return Json{{"class", r.lineClass}}; }
    Json operator()(const awhost::TextColour &r) const {
        if (r.isDefault) {
            return Json{{"default", true}};
        }
        return Json{{"default", false}, {"colour", cssColour(r.colour)}};
    }
    Json operator()(const awhost::Picture &r) const {
        return Json{{"name", toUtf8(r.name, encoding_)},
                    {"width", r.width},
                    {"height", r.height},
                    {"flag", r.flag},
                    {"embedded", r.flag == 2}};
    }
    Json operator()(const awhost::Shading &r) const { return Json{{"scope", scopeName(r.scope)}, {"handle", r.handle}}; }
    Json operator()(const awhost::Border &r) const { return Json{{"scope", scopeName(r.scope)}, {"handle", r.handle}}; }
    Json operator()(const awhost::CharacterSet &r) const { return Json{{"code", r.code}}; }

private:
    const ConvertedDocument &document_;
    Encoding encoding_;
};

Json pairJson(const std::optional<HeaderFooterPair> &pair) {
    if (!pair) {
        return nullptr;
    }
    return Json{{"header", pair->header}, {"footer", pair->footer}};
}

Json borderSideJson(const BorderSide &side) {
    return Json{{"colour", cssColour(side.colour)}, {"lineStyle", side.lineStyle}};
}

Json describe(const ConvertedDocument &document, const DocumentModel &model, const RenderOptions &options) {
    Json d;
    d["name"] = document.displayName;
    d["bytes"] = document.inputBytes;
    d["encoding"] = std::string(encodingName(options.encoding));
    d["records"] = document.main.records.size();

    Json sections = Json::array();
    for (const Section &s : model.sections) {
        const PageSetup &p = s.page;
        sections.push_back(Json{{"page", Json{{"width", p.width}, {"height", p.height}}},
                                {"margins", marginsJson(p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin)},
                                {"first", pairJson(s.first)},
                                {"odd", pairJson(s.odd)},
                                {"even", pairJson(s.even)}});
    }
    d["sections"] = sections;

    Json fonts = Json::array();
    for (size_t h = 0; h < document.fonts.size(); ++h) {
        fonts.push_back(Json{{"handle", h}, {"name", toUtf8(document.fonts[h], options.encoding)}});
    }
    d["fonts"] = fonts;

    Json borders = Json::array();
    for (const auto &[handle, b] : document.borders) {
        borders.push_back(Json{{"handle", handle},
                               {"left", borderSideJson(b.left)},
                               {"top", borderSideJson(b.top)},
                               {"right", borderSideJson(b.right)},
                               {"bottom", borderSideJson(b.bottom)}});
    }
    d["borders"] = borders;

    Json shadings = Json::array();
    for (const auto &[handle, s] : document.shadings) {
        shadings.push_back(Json{{"handle", handle},
                                {"pattern", s.pattern},
                                {"density", s.density},
                                {"foreground", cssColour(s.foreground)},
                                {"background", cssColour(s.background)}});
    }
    d["shadings"] = shadings;

    Json links = Json::array();
    for (const LinkTargets &l : document.links) {
        Json link{{"number", l.number}};
        link["jump"] = l.jump.empty() ? Json(nullptr) : Json(toUtf8(l.jump, options.encoding));
        link["file"] = l.file.empty() ? Json(nullptr) : Json(toUtf8(l.file, options.encoding));
        link["fileMissing"] = l.fileMissing;
        std::string href = linkHref(l, options.encoding);
        link["href"] = href.empty() ? Json(nullptr) : Json(href);
        links.push_back(link);
    }
    d["links"] = links;

    Json blocks = Json::array();
    for (const auto &[number, block] : document.blocks) {
        blocks.push_back(Json{{"block", number}, {"records", block.records.size()}});
    }
    d["headerFooterBlocks"] = blocks;
    d["footnotes"] = model.hasFootnotes;

    Json graphics = Json::array();
    for (const EmbeddedGraphic &g : document.graphics) {
        Json graphic{{"name", toUtf8(g.name, options.encoding)}, {"readable", g.readable}, {"bytes", g.bytes.size()}};
        graphic["savedAs"] = g.savedAs.empty() ? Json(nullptr) : Json(g.savedAs);
        graphics.push_back(graphic);
    }
    d["graphics"] = graphics;
    d["warnings"] = document.warnings;
    return Json{{"document", d}};
}

void appendLine(std::string &out, const Json &j) {
    out += j.dump();
    out += '\n';
}

} // namespace

std::string renderJson(const ConvertedDocument &document, const DocumentModel &model, const RenderOptions &options) {
    std::string out;
    appendLine(out, describe(document, model, options));
    RecordJson record(document, options.encoding);
    const auto &main = document.main.records;
    for (size_t i = 0; i < main.size(); ++i) {
        bool footnotes = document.appendixStart && i >= *document.appendixStart;
        Json j{{"stream", footnotes ? "footnotes" : "main"}};
        j.update(record(main[i]));
        appendLine(out, j);
    }
    for (const auto &[number, block] : document.blocks) {
        for (const awhost::Record &r : block.records) {
            Json j{{"stream", "headerFooter"}, {"block", number}};
            j.update(record(r));
            appendLine(out, j);
        }
    }
    return out;
}

} // namespace awconvert
