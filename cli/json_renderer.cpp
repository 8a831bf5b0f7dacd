#include "json_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "css_values.h"
#include "flow_builder.h"
#include "html_renderer.h"
#include "json_writer.h"
#include "record_fields.h"
#include "spool.h"

namespace awconvert {

namespace {

// Links are listed by the numbers their records carry; a number beyond
// this is taken for a fault.
constexpr int32_t kLinkLimit = 1 << 20;
// Lines are made in memory and handed to their spool in pieces this large.
constexpr size_t kHandOverBytes = 64 * 1024;
// Records waiting for their lines are made in pieces that stay in the
// processor's cache on their way to the file.
constexpr size_t kEntryHandOverBytes = 128 * 1024;
// What the entries' spool keeps in memory before it makes its file: a small
// document needs none.  The entries are some twice the document.
constexpr size_t kEntryMemoryBytes = 1024 * 1024;
// The record lines go to the output in pieces larger than its buffer,
// which it writes as they are instead of copying them in first.
constexpr size_t kReplayHandOverBytes = 512 * 1024;

// The code is unsigned, so one upper bound keeps the index inside the table: 3 gives "justified",
// 4 and above give "unknown".
const char *alignmentName(uint8_t a) {
    static constexpr const char *names[] = {"left", "right", "centred", "justified"};
    return a <= 3 ? names[a] : "unknown";
}

const char *tabKindName(uint8_t k) {
    static constexpr const char *names[] = {"left", "right", "centred", "decimal"};
    return k <= 3 ? names[k] : "unknown";
}

const char *scopeName(uint8_t s) { return s == 0 ? "paragraph" : s == 1 ? "cell" : "unknown"; }

void writeMargins(JsonWriter &json, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    json.key("margins");
    json.beginObject();
    json.field("left", left);
    json.field("top", top);
    json.field("right", right);
    json.field("bottom", bottom);
    json.endObject();
}

void writePage(JsonWriter &json, int32_t width, int32_t height) {
    json.key("page");
    json.beginObject();
    json.field("width", width);
    json.field("height", height);
    json.endObject();
}

void writeColour(JsonWriter &json, std::string_view name, uint32_t colour) {
    json.stringField(name, cssColour(colour));
}

// The fields of each kind of record, by name, after its type and offset.
class RecordFieldWriter {
public:
    RecordFieldWriter(JsonWriter &json, const DocumentLookups &lookups, Encoding encoding)
        : json_(json), lookups_(lookups), encoding_(encoding) {}

    void operator()(const TextView &r) const {
        json_.key("text");
        json_.documentString(r.text, encoding_);
        json_.field("bytes", r.text.size());
    }
    void operator()(const awhost::ParagraphIndents &r) const {
        json_.field("left", r.left);
        json_.field("right", r.right);
        json_.field("first", r.first);
        json_.stringField("alignment", alignmentName(r.alignment));
    }
    void operator()(const TabStopsView &r) const {
        json_.key("stops");
        json_.beginArray();
        for (const awhost::TabStop &s : r.stops) {
            json_.beginObject();
            json_.stringField("kind", tabKindName(s.kind));
            json_.field("position", s.position);
            json_.endObject();
        }
        json_.endArray();
    }
    void operator()(const awhost::Tab &r) const { json_.field("leader", r.leader != 0); }
    void operator()(const awhost::CharAttribute &r) const {
        json_.field("code", r.code);
        if (std::string_view name = awhost::charAttributeName(r.code); !name.empty()) {
            json_.stringField("attribute", name);
            json_.field("on", (r.code & 0x8000) != 0);
        }
    }
    void operator()(const awhost::ParagraphSpacing &r) const {
        json_.field("before", r.before);
        json_.field("after", r.after);
    }
    void operator()(const TableRowView &r) const {
        json_.field("end", r.isTableEnd);
        if (r.isTableEnd) {
            return;
        }
        json_.key("widths");
        json_.beginArray();
        for (int32_t width : r.widths) {
            json_.number(width);
        }
        json_.endArray();
        writeMargins(json_, r.leftMargin, r.topMargin, r.rightMargin, r.bottomMargin);
    }
    void operator()(const awhost::Columns &r) const {
        if (r.isChange) {
            json_.stringField("change", r.value == -1 ? "next-column" : r.value == 0 ? "single-column" : "other");
            json_.field("value", r.value);
            return;
        }
        json_.field("count", r.count);
        json_.field("flag", r.flag);
        json_.field("spacing", r.spacing);
    }
    void operator()(const awhost::CellEnd &) const {}
    void operator()(const awhost::Field &r) const {
        json_.stringField("kind", r.kind == 3 ? "page-number" : r.kind == 5 ? "date" : "other");
        json_.field("kindCode", r.kind);
        json_.field("format", r.format);
    }
    void operator()(const awhost::Filler &r) const { json_.field("count", r.count); }
    void operator()(const awhost::PageBreak &) const {}
    void operator()(const awhost::ParagraphEnd &) const {}
    void operator()(const awhost::Font &r) const {
        json_.field("handle", r.handle);
        json_.field("size", r.size);
        if (const std::string *name = fontNamed ? lookups_.fontName(r.handle) : nullptr) {
            json_.key("name");
            json_.documentString(*name, encoding_);
        }
    }
    void operator()(const awhost::HeaderFooter &r) const {
        json_.field("mode", r.mode);
        writePage(json_, r.pageWidth, r.pageHeight);
        writeMargins(json_, r.leftMargin, r.topMargin, r.rightMargin, r.bottomMargin);
        json_.field("header", r.headerBlock);
        json_.field("footer", r.footerBlock);
    }
    void operator()(const awhost::Hyperlink &r) const {
        json_.field("start", r.isStart);
        if (!r.isStart) {
            return;
        }
        json_.field("number", r.number);
        writeColour(json_, "colour", r.colour);
        json_.field("style", r.style);
    }
    void operator()(const awhost::LineSpacing &r) const { json_.field("class", r.lineClass); }
    void operator()(const awhost::TextColour &r) const {
        json_.field("default", r.isDefault);
        if (!r.isDefault) {
            writeColour(json_, "colour", r.colour);
        }
    }
    void operator()(const PictureView &r) const {
        json_.key("name");
        json_.documentString(r.name, encoding_);
        json_.field("width", r.width);
        json_.field("height", r.height);
        json_.field("flag", r.flag);
        json_.field("embedded", r.flag == 2);
    }
    void operator()(const awhost::Shading &r) const {
        json_.stringField("scope", scopeName(r.scope));
        json_.field("handle", r.handle);
    }
    void operator()(const awhost::Border &r) const {
        json_.stringField("scope", scopeName(r.scope));
        json_.field("handle", r.handle);
    }
    void operator()(const awhost::CharacterSet &r) const { json_.field("code", r.code); }
    // Written only to a host that asks for them; this format does not.
    void operator()(const awhost::Note &r) const {
        json_.field("kind", r.kind);
        json_.field("number", r.number);
    }
    void operator()(const awhost::FieldTextView &r) const {
        json_.key("text");
        json_.documentString(r.text, encoding_);
        json_.field("bytes", r.text.size());
    }

    // Whether the font the next Font record names had a name when the
    // record came: fonts are only ever added, so a name known then is the
    // same now, but one added later must not show on an earlier line.
    bool fontNamed = true;

private:
    JsonWriter &json_;
    const DocumentLookups &lookups_;
    Encoding encoding_;
};

void writePair(JsonWriter &json, std::string_view name, const std::optional<HeaderFooterPair> &pair) {
    json.key(name);
    if (!pair) {
        json.null();
        return;
    }
    json.beginObject();
    json.field("header", pair->header);
    json.field("footer", pair->footer);
    json.endObject();
}

void writeBorderSide(JsonWriter &json, std::string_view name, const BorderSide &side) {
    json.key(name);
    json.beginObject();
    writeColour(json, "colour", side.colour);
    json.field("lineStyle", side.lineStyle);
    json.endObject();
}

// What stands first on a record's line: its stream (for a header or footer
// block, with the block's number), its type and the name of its offset.
void writeLineStart(JsonWriter &json, std::string_view stream, std::optional<int32_t> block, uint8_t opcode) {
    json.beginObject();
    json.stringField("stream", stream);
    if (block) {
        json.field("block", *block);
    }
    json.stringField("type", awhost::opcodeName(opcode));
    json.key("offset");
}

// The same for the main flow, made once for each part and opcode: it
// begins hundreds of thousands of lines.
class MainLineStarts {
public:
    static const MainLineStarts &get() {
        static const MainLineStarts starts;
        return starts;
    }
    void write(JsonWriter &json, FlowPart part, uint8_t opcode) const {
        const Start &start = (part == FlowPart::Body ? body_ : footnotes_)[opcode];
        if (start.text.size() <= JsonWriter::kPaddedText) {
            json.paddedTextBeforeValue(start.padded.data(), start.text.size());
        } else {
            json.textBeforeValue(start.text.view());
        }
    }

private:
    struct Start {
        TextBuffer text;
        std::array<char, JsonWriter::kPaddedText> padded{}; // the text, if it fits
    };

    MainLineStarts() {
        for (size_t opcode = 0; opcode < body_.size(); ++opcode) {
            for (auto [starts, stream] : {std::pair{&body_, "main"}, std::pair{&footnotes_, "footnotes"}}) {
                Start &start = (*starts)[opcode];
                JsonWriter json(start.text);
                writeLineStart(json, stream, std::nullopt, static_cast<uint8_t>(opcode));
                start.text.view().copy(start.padded.data(), start.padded.size());
            }
        }
    }
    std::array<Start, 256> body_, footnotes_;
};

// The stream a record's line names.
enum class LineStream : uint8_t { Body, Footnotes, HeaderFooter };

// A record waiting for its line, as the spool keeps it: the record itself,
// a quarter of the size of its line or less.  The lines are four to eight
// times the document, and keeping them whole had the temporary file cost
// as much as the output itself (the kernel clears every page it takes).
//
// An entry is the length of the rest of it (a varint), the record's
// alternative and opcode, a byte of flags, its offset (a varint: from the
// entry before it in the same stream where it can), its block for a header
// or footer block, the record's fixed part as it stands in memory and the
// bytes its views show.  Most entries' heads take six bytes.  Only this
// process reads them back.
struct EntryHead {
    static constexpr size_t kLongestVarint = 10;
    static constexpr uint8_t kStreamMask = 3, kFontNamed = 4, kOffsetFromLast = 8;

    uint8_t alternative = 0;
    uint8_t opcode = 0;
    uint8_t flags = 0;
    uint64_t offset = 0; // or what it adds to the last one's
    int32_t block = 0;   // for LineStream::HeaderFooter only

    LineStream stream() const { return static_cast<LineStream>(flags & kStreamMask); }
    size_t size() const { return 3 + varintSize(offset) + (stream() == LineStream::HeaderFooter ? 4 : 0); }
    char *store(char *at) const {
        at[0] = static_cast<char>(alternative);
        at[1] = static_cast<char>(opcode);
        at[2] = static_cast<char>(flags);
        at = storeVarint(at + 3, offset);
        if (stream() == LineStream::HeaderFooter) {
            std::memcpy(at, &block, 4);
            at += 4;
        }
        return at;
    }
    // The head at the start of an entry's body, and the rest after it.
    static std::optional<EntryHead> load(std::string_view &body) {
        if (body.size() < 3) {
            return std::nullopt;
        }
        EntryHead head;
        head.alternative = static_cast<uint8_t>(body[0]);
        head.opcode = static_cast<uint8_t>(body[1]);
        head.flags = static_cast<uint8_t>(body[2]);
        body.remove_prefix(3);
        std::optional<uint64_t> offset = loadVarint(body);
        if (!offset) {
            return std::nullopt;
        }
        head.offset = *offset;
        if (head.stream() == LineStream::HeaderFooter) {
            if (body.size() < 4) {
                return std::nullopt;
            }
            std::memcpy(&head.block, body.data(), 4);
            body.remove_prefix(4);
        }
        return head;
    }

    static size_t varintSize(uint64_t value) { return 1 + static_cast<size_t>(std::bit_width(value | 1) - 1) / 7; }
    static char *storeVarint(char *at, uint64_t value) {
        for (; value >= 0x80; value >>= 7) {
            *at++ = static_cast<char>(value | 0x80);
        }
        *at++ = static_cast<char>(value);
        return at;
    }
    // The varint at the start of bytes, taken off them; nothing when they
    // end before it does.
    static std::optional<uint64_t> loadVarint(std::string_view &bytes) {
        uint64_t value = 0;
        for (size_t i = 0; i < bytes.size() && i < kLongestVarint; ++i) {
            auto byte = static_cast<uint8_t>(bytes[i]);
            value |= static_cast<uint64_t>(byte & 0x7f) << (7 * i);
            if (byte < 0x80) {
                bytes.remove_prefix(i + 1);
                return value;
            }
        }
        return std::nullopt;
    }
};

// A text record is its text alone; every other keeps its fixed part.
template <typename T> constexpr bool kKeepsFixedPart =
    !std::same_as<T, TextView> && !std::same_as<T, awhost::FieldTextView>;

template <typename T> std::string_view bytesOf(std::span<const T> items) {
    return {reinterpret_cast<const char *>(items.data()), items.size_bytes()};
}

// What a record's views show, kept after its fixed part.
std::string_view shownBytes(const TextView &r) { return r.text; }
std::string_view shownBytes(const awhost::FieldTextView &r) { return r.text; }
std::string_view shownBytes(const TabStopsView &r) { return bytesOf(r.stops); }
std::string_view shownBytes(const TableRowView &r) { return bytesOf(r.widths); }
std::string_view shownBytes(const PictureView &r) { return r.name; }
template <typename T> std::string_view shownBytes(const T &) { return {}; }

// The views of a record read back, pointed at the bytes kept.  Tab stops
// and widths are copied out first, for their alignment.
struct ViewStorage {
    std::vector<awhost::TabStop> stops;
    std::vector<int32_t> widths;
};

template <typename T> std::span<const T> copiedInto(std::vector<T> &items, std::string_view bytes) {
    items.resize(bytes.size() / sizeof(T));
    if (!items.empty()) {
        std::memcpy(items.data(), bytes.data(), items.size() * sizeof(T));
    }
    return items;
}

void pointViews(TextView &r, std::string_view bytes, ViewStorage &) { r.text = bytes; }
void pointViews(awhost::FieldTextView &r, std::string_view bytes, ViewStorage &) { r.text = bytes; }
void pointViews(TabStopsView &r, std::string_view bytes, ViewStorage &s) { r.stops = copiedInto(s.stops, bytes); }
void pointViews(TableRowView &r, std::string_view bytes, ViewStorage &s) { r.widths = copiedInto(s.widths, bytes); }
void pointViews(PictureView &r, std::string_view bytes, ViewStorage &) { r.name = bytes; }
template <typename T> void pointViews(T &, std::string_view, ViewStorage &) {}

// Writes entries into a buffer.
class EntryWriter {
public:
    explicit EntryWriter(TextBuffer &out) : out_(out) {}

    void add(const RecordView &record, LineStream stream, int32_t block, bool fontNamed) {
        auto offset = static_cast<uint64_t>(record.offset);
        bool fromLast = last_ && offset >= *last_;
        head_ = EntryHead{static_cast<uint8_t>(record.data.index()), record.opcode,
                          static_cast<uint8_t>(static_cast<uint8_t>(stream) | (fontNamed ? EntryHead::kFontNamed : 0) |
                                               (fromLast ? EntryHead::kOffsetFromLast : 0)),
                          fromLast ? offset - *last_ : offset, block};
        last_ = offset;
        std::visit(*this, record.data);
    }
    // The next entry begins a stream of its own (a header or footer block).
    void newStream() { last_.reset(); }

    template <typename T> void operator()(const T &r) {
        static_assert(std::is_trivially_copyable_v<T>);
        constexpr size_t fixed = kKeepsFixedPart<T> ? sizeof(T) : 0;
        std::string_view shown = shownBytes(r);
        size_t body = head_.size() + fixed + shown.size();
        char *at = out_.room(EntryHead::kLongestVarint + body);
        at = EntryHead::storeVarint(at, body);
        at = head_.store(at);
        if constexpr (fixed > 0) {
            std::memcpy(at, &r, fixed);
            at += fixed;
        }
        if (!shown.empty()) {
            std::memcpy(at, shown.data(), shown.size());
            at += shown.size();
        }
        out_.keep(at);
    }

private:
    TextBuffer &out_;
    EntryHead head_;
    std::optional<uint64_t> last_; // the offset of the entry before, in this stream
};

// Writes the fields of an entry's record, of the alternative I, its views
// pointing into the entry.
template <size_t I> void writeFieldsOf(const RecordFieldWriter &fields, std::string_view rest, ViewStorage &storage) {
    using T = std::variant_alternative_t<I, RecordViewData>;
    T value{};
    if constexpr (kKeepsFixedPart<T>) {
        if (rest.size() < sizeof(T)) {
            throw WriteFailure("a temporary file read back holds a record it cannot have written");
        }
        std::memcpy(&value, rest.data(), sizeof(T));
        rest.remove_prefix(sizeof(T));
    }
    pointViews(value, rest, storage);
    fields(value);
}

using FieldsWriter = void (*)(const RecordFieldWriter &, std::string_view, ViewStorage &);

template <size_t... I> constexpr std::array<FieldsWriter, sizeof...(I)> fieldsWriters(std::index_sequence<I...>) {
    return {&writeFieldsOf<I>...};
}
// By alternative, where a variant made of the entry and visited took two
// dispatches and a copy.
constexpr auto kFieldsWriters = fieldsWriters(std::make_index_sequence<std::variant_size_v<RecordViewData>>());

// JSON text made in memory on its way to a sink: handed over in large
// pieces, and whenever the sink must have everything.
class JsonText {
public:
    explicit JsonText(size_t handOverBytes = kHandOverBytes) : handOverBytes_(handOverBytes) {}

    JsonWriter json{text_};

    void handOverWhenFull(ByteSink &to) {
        if (text_.size() >= handOverBytes_) {
            handOver(to);
        }
    }
    void handOver(ByteSink &to) {
        to.write(text_.view());
        text_.clear();
    }

private:
    size_t handOverBytes_;
    TextBuffer text_;
};

// The items of a JSON array, kept until the array is written.
class ArraySpool {
public:
    // Writes one item; the comma between items is the writer's.
    JsonWriter &item() { return text_.json; }
    void itemDone() { text_.handOverWhenFull(items_); }

    void writeTo(ByteSink &out) {
        out.write("[");
        items_.moveTo(out);
        text_.handOver(out);
        out.write("]");
    }
    size_t replacements() const { return text_.json.replacements(); }

private:
    JsonText text_;
    Spool items_;
};

// Records waiting for their lines, made in memory on their way to a spool.
class EntryText {
public:
    EntryWriter entries{text_};

    void handOverWhenFull(ByteSink &to) {
        if (text_.size() >= kEntryHandOverBytes) {
            handOver(to);
        }
    }
    void handOver(ByteSink &to) {
        to.write(text_.view());
        text_.clear();
    }

private:
    TextBuffer text_;
};

// Writes the lines of the entries a spool hands over, in the pieces it
// reads them back in: an entry cut by the end of a piece waits for the
// rest of it.
class LineReplay : public ByteSink {
public:
    LineReplay(ByteSink &out, const DocumentLookups &lookups, Encoding encoding)
        : out_(out), fields_(text_.json, lookups, encoding) {}

    // Everything handed over so far is in out.
    void finish() {
        if (!pending_.empty()) {
            throw WriteFailure("a temporary file read back ends in the middle of a record");
        }
        text_.handOver(out_);
    }

protected:
    void take(std::string_view bytes) override {
        while (!pending_.empty()) {
            std::optional<size_t> size = entrySize(pending_);
            if (size && pending_.size() == *size) {
                line(pending_);
                pending_.clear();
                break;
            }
            if (bytes.empty()) {
                return;
            }
            // Its length first, a byte at a time, then the rest of it.
            size_t n = size ? std::min(*size - pending_.size(), bytes.size()) : 1;
            pending_.append(bytes.substr(0, n));
            bytes.remove_prefix(n);
        }
        for (std::optional<size_t> size; (size = entrySize(bytes)) && bytes.size() >= *size;) {
            line(bytes.substr(0, *size));
            bytes.remove_prefix(*size);
        }
        pending_.assign(bytes);
    }

private:
    [[noreturn]] static void damaged() {
        throw WriteFailure("a temporary file read back holds a record it cannot have written");
    }

    // The size of the entry bytes begin with, once they hold its length.
    static std::optional<size_t> entrySize(std::string_view bytes) {
        size_t before = bytes.size();
        std::optional<uint64_t> body = EntryHead::loadVarint(bytes);
        if (!body) {
            if (before >= EntryHead::kLongestVarint) {
                damaged();
            }
            return std::nullopt;
        }
        return static_cast<size_t>(*body) + (before - bytes.size());
    }

    void line(std::string_view entry) {
        EntryHead::loadVarint(entry);
        std::optional<EntryHead> head = EntryHead::load(entry);
        if (!head || head->alternative >= kFieldsWriters.size()) {
            damaged();
        }
        uint64_t offset = head->offset + ((head->flags & EntryHead::kOffsetFromLast) != 0 ? last_ : 0);
        last_ = offset;
        JsonWriter &json = text_.json;
        if (head->stream() == LineStream::HeaderFooter) {
            writeLineStart(json, "headerFooter", head->block, head->opcode);
        } else {
            FlowPart part = head->stream() == LineStream::Body ? FlowPart::Body : FlowPart::Footnotes;
            lineStarts_.write(json, part, head->opcode);
        }
        fields_.fontNamed = (head->flags & EntryHead::kFontNamed) != 0;
        json.number(static_cast<size_t>(offset));
        kFieldsWriters[head->alternative](fields_, entry, storage_);
        json.endObject();
        json.endLine();
        text_.handOverWhenFull(out_);
    }

    ByteSink &out_;
    JsonText text_{kReplayHandOverBytes};
    RecordFieldWriter fields_;
    const MainLineStarts &lineStarts_ = MainLineStarts::get();
    ViewStorage storage_;
    std::string pending_;
    uint64_t last_ = 0; // the offset of the entry before
};

// The sections as the model builder tells them apart, each once it is over.
class SectionList : public FlowSink {
public:
    explicit SectionList(ArraySpool &out) : out_(out) {}
    void endSection(const Section &s) override {
        const PageSetup &p = s.page;
        JsonWriter &json = out_.item();
        json.beginObject();
        writePage(json, p.width, p.height);
        writeMargins(json, p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin);
        writePair(json, "first", s.first);
        writePair(json, "odd", s.odd);
        writePair(json, "even", s.even);
        json.endObject();
        out_.itemDone();
    }

private:
    ArraySpool &out_;
};

// The link numbers the records carried, each once and in order.  The
// reader numbers a document's links from 1 without gaps; a damaged stream
// may name any number, and what is listed then is what it named, not
// every number up to the highest.  A bit per number up to the highest
// seen: at most 128 KB.
class LinkNumbers {
public:
    void add(int32_t number) {
        if (number < 1 || number > kLinkLimit) {
            return;
        }
        auto n = static_cast<size_t>(number);
        if (n / 64 >= bits_.size()) {
            bits_.resize(n / 64 + 1);
        }
        bits_[n / 64] |= uint64_t{1} << (n % 64);
    }
    // The first number after the one given, 0 when there is none.
    int32_t next(int32_t after) const {
        size_t n = static_cast<size_t>(after) + 1;
        for (size_t word = n / 64; word < bits_.size(); ++word) {
            uint64_t left = bits_[word] & (~uint64_t{0} << (word == n / 64 ? n % 64 : 0));
            if (left != 0) {
                return static_cast<int32_t>(word * 64 + static_cast<size_t>(std::countr_zero(left)));
            }
        }
        return 0;
    }

private:
    std::vector<uint64_t> bits_;
};

// What the description had to write with U+FFFD for bytes that are not
// UTF-8, for its one warning.
struct Replaced {
    bool name = false;
    bool graphics = false;
    bool warnings = false;

    std::string warning() const {
        std::vector<std::string_view> what;
        if (name) {
            what.emplace_back("the file name");
        }
        if (graphics) {
            what.emplace_back("the extracted graphics' paths");
        }
        if (warnings) {
            what.emplace_back("the warnings");
        }
        if (what.empty()) {
            return {};
        }
        std::string text = "the JSON shows U+FFFD in place of the bytes that are not UTF-8 in ";
        for (size_t i = 0; i < what.size(); ++i) {
            text += i == 0 ? "" : i + 1 == what.size() ? " and " : ", ";
            text += what[i];
        }
        return text;
    }
};

class JsonFormat : public DocumentFormat {
public:
    JsonFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : out_(out), name_(name), lookups_(lookups), options_(options), sectionList_(sections_), flow_(sectionList_) {}

    bool readsBlocksInFlow() const override { return false; }

    void mainRecord(const RecordView &record, FlowPart part) override {
        writeMainRecord(record, part);
        passToFlow(record, part);
    }

    // A fill call's records in one loop, where the one record at a time
    // costs a virtual call each.
    void mainRecords(std::span<const RecordView> records, FlowPart part) override {
        for (const RecordView &record : records) {
            writeMainRecord(record, part);
            passToFlow(record, part);
        }
    }

    void endOfMainFlow() override {
        flow_.finish();
        records_.handOver(lines_);
    }

    void beginBlock(int32_t number, const ParaFormat &) override {
        records_.handOver(lines_);
        records_.entries.newStream();
        blockLines_.clear();
        blockRecords_ = 0;
        block_ = number;
    }

    void blockRecord(const RecordView &record) override {
        ++blockRecords_;
        noteLink(record);
        records_.entries.add(record, LineStream::HeaderFooter, block_, fontNamed(record));
        records_.handOverWhenFull(blockLines_);
    }

    void endBlock(int32_t number, bool read) override {
        records_.handOver(blockLines_);
        if (!read) {
            blockLines_.clear();
            return;
        }
        blockLines_.moveTo(lines_);
        JsonWriter &json = blocks_.item();
        json.beginObject();
        json.field("block", number);
        json.field("records", blockRecords_);
        json.endObject();
        blocks_.itemDone();
    }

    void graphic(const GraphicInfo &g) override {
        JsonWriter &json = graphics_.item();
        json.beginObject();
        json.key("name");
        json.documentString(g.name, options_.encoding);
        json.field("readable", g.readable);
        json.field("bytes", g.bytes);
        json.key("savedAs");
        json.utf8StringOrNull(g.savedAs);
        json.endObject();
        graphics_.itemDone();
    }

    // The first line describes the document; what it says is known only
    // now, so the record lines waited in a spool.
    void finish(const std::vector<std::string> &warnings) override {
        JsonWriter &json = head_.json;
        json.beginObject();
        json.key("document");
        json.beginObject();
        json.stringField("name", name_.displayName);
        replaced_.name = json.replacements() > 0;
        json.field("bytes", name_.bytes);
        json.stringField("encoding", encodingName(options_.encoding));
        json.field("records", mainRecords_);
        splice("sections", sections_);
        writeFonts();
        writeBorders();
        writeShadings();
        writeLinks();
        splice("headerFooterBlocks", blocks_);
        json.field("footnotes", footnotes_);
        splice("graphics", graphics_);
        replaced_.graphics = graphics_.replacements() > 0;
        writeWarnings(warnings);
        json.endObject();
        json.endObject();
        json.endLine();
        head_.handOver(out_);
        LineReplay replay(out_, lookups_, options_.encoding);
        lines_.copyTo(replay);
        replay.finish();
    }

    std::vector<std::string> formatWarnings() const override {
        std::string warning = replaced_.warning();
        return warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{warning};
    }

private:
    void noteLink(const RecordView &record) {
        if (const auto *link = record.get<awhost::Hyperlink>(); link != nullptr && link->isStart) {
            links_.add(link->number);
        }
    }

    // The model is built here for its sections alone, and where they begin
    // and end depends on whether a paragraph is open, never on what it
    // holds.  A text run or tab right after another adds to the paragraph
    // the first one opened, so the model is spared it: these are most of a
    // document's records, and building their text cost more than writing
    // their lines.
    void passToFlow(const RecordView &record, FlowPart part) {
        bool inlinePiece = record.opcode == AW_RECORD_TEXT_RUN || record.opcode == AW_RECORD_TAB;
        bool adds = inlinePiece && pieceOpen_ && part == flowPart_;
        pieceOpen_ = inlinePiece && part != FlowPart::Separator;
        flowPart_ = part;
        if (!adds) {
            flow_.record(record, part);
        }
    }

    void writeMainRecord(const RecordView &record, FlowPart part) {
        ++mainRecords_;
        noteLink(record);
        footnotes_ = footnotes_ || part != FlowPart::Body;
        LineStream stream = part == FlowPart::Body ? LineStream::Body : LineStream::Footnotes;
        records_.entries.add(record, stream, 0, fontNamed(record));
        records_.handOverWhenFull(lines_);
    }

    bool fontNamed(const RecordView &record) const {
        const auto *font = record.get<awhost::Font>();
        return font != nullptr && lookups_.fontName(font->handle) != nullptr;
    }

    // An array kept apart goes out in the middle of the description.
    void splice(std::string_view name, ArraySpool &array) {
        head_.json.key(name);
        head_.handOver(out_);
        array.writeTo(out_);
        head_.json.valueWrittenElsewhere();
    }

    void writeFonts() {
        JsonWriter &json = head_.json;
        json.key("fonts");
        json.beginArray();
        const std::vector<std::string> &fonts = lookups_.fonts();
        for (size_t h = 0; h < fonts.size(); ++h) {
            json.beginObject();
            json.field("handle", h);
            json.key("name");
            json.documentString(fonts[h], options_.encoding);
            json.endObject();
            head_.handOverWhenFull(out_);
        }
        json.endArray();
    }

    void writeBorders() {
        JsonWriter &json = head_.json;
        json.key("borders");
        json.beginArray();
        for (size_t i = 0; i < lookups_.borderCount(); ++i) {
            int32_t handle = DocumentLookups::kBorderHandleBase + static_cast<int32_t>(i);
            const BorderDescription &b = *lookups_.border(handle);
            json.beginObject();
            json.field("handle", handle);
            writeBorderSide(json, "left", b.left);
            writeBorderSide(json, "top", b.top);
            writeBorderSide(json, "right", b.right);
            writeBorderSide(json, "bottom", b.bottom);
            json.endObject();
            head_.handOverWhenFull(out_);
        }
        json.endArray();
    }

    void writeShadings() {
        JsonWriter &json = head_.json;
        json.key("shadings");
        json.beginArray();
        for (size_t i = 0; i < lookups_.shadingCount(); ++i) {
            int32_t handle = DocumentLookups::kShadingHandleBase + static_cast<int32_t>(i);
            const ShadingDescription &s = *lookups_.shading(handle);
            json.beginObject();
            json.field("handle", handle);
            json.field("pattern", s.pattern);
            json.field("density", s.density);
            writeColour(json, "foreground", s.foreground);
            writeColour(json, "background", s.background);
            json.endObject();
            head_.handOverWhenFull(out_);
        }
        json.endArray();
    }

    void writeDocumentStringOrNull(std::string_view name, const std::string &bytes) {
        JsonWriter &json = head_.json;
        json.key(name);
        if (bytes.empty()) {
            json.null();
        } else {
            json.documentString(bytes, options_.encoding);
        }
    }

    void writeLinks() {
        JsonWriter &json = head_.json;
        json.key("links");
        json.beginArray();
        for (int32_t number = links_.next(0); number != 0; number = links_.next(number)) {
            LinkTargets l = lookups_.link(number);
            json.beginObject();
            json.field("number", number);
            writeDocumentStringOrNull("jump", l.jump);
            writeDocumentStringOrNull("file", l.file);
            json.key("fileMissing"); // null: not a file of the document's folder, nothing is said of it
            l.fileChecked ? json.boolean(l.fileMissing) : json.null();
            json.key("href");
            json.utf8StringOrNull(linkHref(l, options_.encoding));
            json.endObject();
            head_.handOverWhenFull(out_);
        }
        json.endArray();
    }

    // The conversion's warnings, and last this format's own, once it knows
    // whether any of what it wrote had to be repaired.
    void writeWarnings(const std::vector<std::string> &warnings) {
        JsonWriter &json = head_.json;
        json.key("warnings");
        json.beginArray();
        size_t before = json.replacements();
        for (const std::string &warning : warnings) {
            json.utf8String(warning);
        }
        replaced_.warnings = json.replacements() > before;
        if (std::string own = replaced_.warning(); !own.empty()) {
            json.utf8String(own);
        }
        json.endArray();
    }

    ByteSink &out_;
    const DocumentName &name_;
    DocumentLookups &lookups_;
    const RenderOptions &options_;
    EntryText records_; // records on their way to lines_ or blockLines_
    JsonText head_;     // the description line on its way to out_
    ArraySpool sections_;
    SectionList sectionList_;
    DocumentFlow flow_;
    bool pieceOpen_ = false; // the last record the flow had was a text run or tab
    FlowPart flowPart_ = FlowPart::Body;
    Spool lines_{kEntryMemoryBytes};
    Spool blockLines_;
    size_t mainRecords_ = 0;
    size_t blockRecords_ = 0;
    int32_t block_ = 0;
    LinkNumbers links_;
    bool footnotes_ = false;
    ArraySpool blocks_;
    ArraySpool graphics_;
    Replaced replaced_;
};

} // namespace

std::unique_ptr<DocumentFormat> makeJsonFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                               const RenderOptions &options) {
    return std::make_unique<JsonFormat>(out, name, lookups, options);
}

} // namespace awconvert
