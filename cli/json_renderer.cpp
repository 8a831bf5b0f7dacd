#include "json_renderer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "css_values.h"
#include "flow_builder.h"
#include "html_renderer.h"
#include "record_fields.h"
#include "spool.h"

namespace awconvert {

namespace {

// Links are asked for by number up to the highest any record carries; a
// number beyond this is taken for a fault, not for a million links.
constexpr int32_t kLinkLimit = 1 << 20;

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
    Json j;
    j["code"] = code;
    if (std::string_view name = awhost::charAttributeName(code); !name.empty()) {
        j["attribute"] = std::string(name);
        j["on"] = (code & 0x8000) != 0;
    }
    return j;
}

Json marginsJson(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Json{{"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}};
}

class RecordJson {
public:
    RecordJson(const DocumentLookups &lookups, Encoding encoding) : lookups_(lookups), encoding_(encoding) {}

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
        return Json{
            {"left", r.left}, {"right", r.right}, {"first", r.first}, {"alignment", alignmentName(r.alignment)}};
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
        if (const std::string *name = lookups_.fontName(r.handle)) {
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
    Json operator()(const awhost::Shading &r) const {
        return Json{{"scope", scopeName(r.scope)}, {"handle", r.handle}};
    }
    Json operator()(const awhost::Border &r) const { return Json{{"scope", scopeName(r.scope)}, {"handle", r.handle}}; }
    Json operator()(const awhost::CharacterSet &r) const { return Json{{"code", r.code}}; }
    // Written only to a host that asks for them; this format does not.
    Json operator()(const awhost::Note &r) const { return Json{{"kind", r.kind}, {"number", r.number}}; }
    Json operator()(const awhost::FieldText &r) const {
        return Json{{"text", toUtf8(r.text, encoding_)}, {"bytes", r.text.size()}};
    }

private:
    const DocumentLookups &lookups_;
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

// The items of a JSON array, kept until the array is written.
class ArraySpool {
public:
    void add(const Json &item) {
        if (any_) {
            items_.write(",");
        }
        items_.write(item.dump());
        any_ = true;
    }
    void writeTo(ByteSink &out) {
        out.write("[");
        items_.moveTo(out);
        out.write("]");
        any_ = false;
    }

private:
    Spool items_;
    bool any_ = false;
};

// The sections as the model builder tells them apart, each once it is over.
class SectionList : public FlowSink {
public:
    explicit SectionList(ArraySpool &out) : out_(out) {}
    void endSection(const Section &s) override {
        const PageSetup &p = s.page;
        out_.add(Json{{"page", Json{{"width", p.width}, {"height", p.height}}},
                      {"margins", marginsJson(p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin)},
                      {"first", pairJson(s.first)},
                      {"odd", pairJson(s.odd)},
                      {"even", pairJson(s.even)}});
    }

private:
    ArraySpool &out_;
};

void writeLine(ByteSink &out, const Json &j) {
    out.write(j.dump());
    out.write("\n");
}

class JsonFormat : public DocumentFormat {
public:
    JsonFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : out_(out), name_(name), lookups_(lookups), options_(options), recordJson_(lookups, options.encoding),
          sectionList_(sections_), flow_(sectionList_) {}

    bool readsBlocksInFlow() const override { return false; }

    void mainRecord(const RecordView &record, FlowPart part) override {
        ++mainRecords_;
        noteLink(record);
        footnotes_ = footnotes_ || part != FlowPart::Body;
        Json j{{"stream", part == FlowPart::Body ? "main" : "footnotes"}};
        j.update(recordJson_(toRecord(record)));
        writeLine(lines_, j);
        flow_.record(record, part);
    }

    void endOfMainFlow() override { flow_.finish(); }

    void beginBlock(int32_t number, const ParaFormat &) override {
        blockLines_.clear();
        blockRecords_ = 0;
        block_ = number;
    }

    void blockRecord(const RecordView &record) override {
        ++blockRecords_;
        noteLink(record);
        Json j{{"stream", "headerFooter"}, {"block", block_}};
        j.update(recordJson_(toRecord(record)));
        writeLine(blockLines_, j);
    }

    void endBlock(int32_t number, bool read) override {
        if (!read) {
            blockLines_.clear();
            return;
        }
        blockLines_.moveTo(lines_);
        blocks_.add(Json{{"block", number}, {"records", blockRecords_}});
    }

    void graphic(const GraphicInfo &g) override {
        Json graphic{{"name", toUtf8(g.name, options_.encoding)}, {"readable", g.readable}, {"bytes", g.bytes}};
        graphic["savedAs"] = g.savedAs.empty() ? Json(nullptr) : Json(g.savedAs);
        graphics_.add(graphic);
    }

    // The first line describes the document; what it says is known only
    // now, so the record lines waited in a spool.
    void finish(const std::vector<std::string> &warnings) override {
        auto key = [&](const char *name) { out_.write(std::string(",\"") + name + "\":"); };
        out_.write("{\"document\":{\"name\":" + Json(name_.displayName).dump());
        key("bytes");
        out_.write(Json(name_.bytes).dump());
        key("encoding");
        out_.write(Json(std::string(encodingName(options_.encoding))).dump());
        key("records");
        out_.write(Json(mainRecords_).dump());
        key("sections");
        sections_.writeTo(out_);

        key("fonts");
        Json fonts = Json::array();
        for (size_t h = 0; h < lookups_.fonts().size(); ++h) {
            fonts.push_back(Json{{"handle", h}, {"name", toUtf8(lookups_.fonts()[h], options_.encoding)}});
        }
        out_.write(fonts.dump());

        key("borders");
        out_.write("[");
        for (size_t i = 0; i < lookups_.borderCount(); ++i) {
            int32_t handle = DocumentLookups::kBorderHandleBase + static_cast<int32_t>(i);
            const BorderDescription &b = *lookups_.border(handle);
            out_.write(std::string(i > 0 ? "," : "") + Json{{"handle", handle},
                                                            {"left", borderSideJson(b.left)},
                                                            {"top", borderSideJson(b.top)},
                                                            {"right", borderSideJson(b.right)},
                                                            {"bottom", borderSideJson(b.bottom)}}
                                                           .dump());
        }
        out_.write("]");

        key("shadings");
        out_.write("[");
        for (size_t i = 0; i < lookups_.shadingCount(); ++i) {
            int32_t handle = DocumentLookups::kShadingHandleBase + static_cast<int32_t>(i);
            const ShadingDescription &s = *lookups_.shading(handle);
            out_.write(std::string(i > 0 ? "," : "") + Json{{"handle", handle},
                                                            {"pattern", s.pattern},
                                                            {"density", s.density},
                                                            {"foreground", cssColour(s.foreground)},
                                                            {"background", cssColour(s.background)}}
                                                           .dump());
        }
        out_.write("]");

        key("links");
        out_.write("[");
        for (int32_t number = 1; number <= std::min(highestLink_, kLinkLimit); ++number) {
            LinkTargets l = lookups_.link(number);
            Json link{{"number", number}};
            link["jump"] = l.jump.empty() ? Json(nullptr) : Json(toUtf8(l.jump, options_.encoding));
            link["file"] = l.file.empty() ? Json(nullptr) : Json(toUtf8(l.file, options_.encoding));
            link["fileMissing"] = l.fileMissing;
            std::string href = linkHref(l, options_.encoding);
            link["href"] = href.empty() ? Json(nullptr) : Json(href);
            out_.write(std::string(number > 1 ? "," : "") + link.dump());
        }
        out_.write("]");

        key("headerFooterBlocks");
        blocks_.writeTo(out_);
        key("footnotes");
        out_.write(footnotes_ ? "true" : "false");
        key("graphics");
        graphics_.writeTo(out_);
        key("warnings");
        out_.write(Json(warnings).dump());
        out_.write("}}\n");
        lines_.moveTo(out_);
    }

private:
    void noteLink(const RecordView &record) {
        if (const auto *link = record.get<awhost::Hyperlink>(); link != nullptr && link->isStart) {
            highestLink_ = std::max(highestLink_, link->number);
        }
    }

    ByteSink &out_;
    const DocumentName &name_;
    DocumentLookups &lookups_;
    const RenderOptions &options_;
    RecordJson recordJson_;
    ArraySpool sections_;
    SectionList sectionList_;
    DocumentFlow flow_;
    Spool lines_{1024 * 1024};
    Spool blockLines_;
    size_t mainRecords_ = 0;
    size_t blockRecords_ = 0;
    int32_t block_ = 0;
    int32_t highestLink_ = 0;
    bool footnotes_ = false;
    ArraySpool blocks_;
    ArraySpool graphics_;
};

} // namespace

std::unique_ptr<DocumentFormat> makeJsonFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                               const RenderOptions &options) {
    return std::make_unique<JsonFormat>(out, name, lookups, options);
}

} // namespace awconvert
