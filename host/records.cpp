/*
 * Turns the bytes of a record stream into views or owned values, and values back into bytes and
 * text, by a layout that comes from the lists in awrecords.h and is checked while compiling.
 * RecordDecoder::decode clears the decoder's lists and lets a Run walk the bytes: the opcode picks
 * the kind, the length picks one of its forms, and Codec<Kind> reads the fields. A fault of
 * structure ends the walk, while a field with a bad value is only noted. Tab stops and cell widths
 * gather in lists shared by the whole decode, so their views get their spans after the walk.
 * Encoding and text go through the same Codec, picked by visiting the variant.
 */
#include "records.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace awhost {

namespace {

// ---- The layout, from awrecords.h ---------------------------------------------

enum class FieldType { U8, U32, I32, ITEMS, BYTES };

// The general template has no type, so reading or putting an ITEMS or BYTES field as a number does
// not compile. Those fields are reached by their place instead, through chars, item, putItem and
// putBytes.
template <FieldType T> struct FieldValue {};
template <> struct FieldValue<FieldType::U8> { using type = uint8_t; };
template <> struct FieldValue<FieldType::U32> { using type = uint32_t; };
template <> struct FieldValue<FieldType::I32> { using type = int32_t; };

// 0 for ITEMS and BYTES, which have no width of their own: fieldsTile counts no items and takes
// the length of a BYTES field from the trailer's constant.
constexpr uint32_t sizeOf(FieldType type) {
    switch (type) {
    case FieldType::U8: return 1;
    case FieldType::U32:
    case FieldType::I32: return 4;
    case FieldType::ITEMS:
    case FieldType::BYTES: break;
    }
    return 0;
}

// A field of a record, by where it stands: from the record's start, or
// (negative) back from its end.
template <FieldType T> struct FieldAt { int32_t offset; };

// The fields by their names in the description: at::FONT_HANDLE, ...;
// item::TAB_STOPS_POSITION, ... within an item.
namespace at {
// The field's type becomes part of the constant's C++ type, so that reads and writes take width
// and sign from the constant alone. A field whose type changes in the description changes in the
// codecs with it.
#define AW_TYPED_FIELD_(FORM, FIELD, OFFSET, TYPE)                                                                     \
    [[maybe_unused]] constexpr FieldAt<FieldType::TYPE> FORM##_##FIELD{OFFSET};
AW_RECORD_FIELDS(AW_TYPED_FIELD_)
} // namespace at
namespace item {
AW_RECORD_ITEM_FIELDS(AW_TYPED_FIELD_)
#undef AW_TYPED_FIELD_
} // namespace item

// The enumerators and the rows of kForms come from the same list in the same order, so a FormId
// serves as the index of its row.
enum class FormId : uint8_t {
#define AW_FORM_ID_(FORM, KIND, LENGTH, ITEM_SIZE) FORM,
    AW_RECORD_FORMS(AW_FORM_ID_)
#undef AW_FORM_ID_
};

struct FormSpec {
    FormId id;
    // Two forms may share an opcode, as a table row and the end of a table do; the record's length
    // then tells them apart.
    uint8_t opcode;
    uint32_t length;   // without items
    uint32_t itemSize; // 0: a fixed length
};

constexpr FormSpec kForms[] = {
#define AW_FORM_SPEC_(FORM, KIND, LENGTH, ITEM_SIZE)                                                                   \
    {FormId::FORM, AW_RECORD_##KIND, static_cast<uint32_t>(LENGTH), static_cast<uint32_t>(ITEM_SIZE)},
    AW_RECORD_FORMS(AW_FORM_SPEC_)
#undef AW_FORM_SPEC_
};

constexpr const FormSpec &form(FormId id) { return kForms[static_cast<size_t>(id)]; }

// The description as data, which the checks below and kCountAt can walk; the codecs use the typed
// constants of at and item instead. The name is kept because kCountAt finds the count fields by
// it.
struct FieldSpec {
    FormId form;
    std::string_view name;
    int32_t offset;
    FieldType type;
};

// The order matters: fieldsTile goes through a form's fields once and expects each to begin where
// the one before it ended.
constexpr FieldSpec kFields[] = {
#define AW_FIELD_SPEC_(FORM, FIELD, OFFSET, TYPE) {FormId::FORM, #FIELD, OFFSET, FieldType::TYPE},
    AW_RECORD_FIELDS(AW_FIELD_SPEC_)};
constexpr FieldSpec kItemFields[] = {AW_RECORD_ITEM_FIELDS(AW_FIELD_SPEC_)
#undef AW_FIELD_SPEC_
};

// Where a field begins in a record of its form without items.
constexpr uint32_t placeWithoutItems(const FormSpec &f, int32_t offset) {
    // A field at -4 in a form of 14 bytes begins at byte 10.
    return offset >= 0 ? static_cast<uint32_t>(offset) : f.length - static_cast<uint32_t>(-offset);
}

// The fields of a form cover the bytes after the head in the order they
// are listed, without a gap or an overlap, the items (none here) and the
// trailer included; an item's fields cover the item.
constexpr bool fieldsTile(const FormSpec &f) {
    // Filler has neither a length field nor other fields, so there is nothing to lay side by side
    // and only its length is compared.
    if (f.opcode == AW_RECORD_FILLER) {
        return f.length == AW_LENGTH_FILLER;
    }
    uint32_t at = AW_HEAD_LENGTH;
    bool itemsSeen = false;
    for (const FieldSpec &field : kFields) {
        if (field.form != f.id) {
            continue;
        }
        // A field counted back from the end is accepted only behind the items. In front of them
        // its place would shift with the number of items, and in a form without items there is no
        // need for it.
        if (placeWithoutItems(f, field.offset) != at || (field.offset < 0 && !itemsSeen)) {
            return false;
        }
        // The items add nothing to the running position, because a form's length counts none of
        // them. A second list of items, or a list in a form of fixed length, is refused.
        if (field.type == FieldType::ITEMS) {
            if (f.itemSize == 0 || itemsSeen) {
                return false;
            }
            itemsSeen = true;
        }
        // Any BYTES field is taken to be as long as the picture trailer; a field of that type with
        // another length would need a size of its own here.
        at += field.type == FieldType::BYTES ? AW_PICTURE_TRAILER_LENGTH : sizeOf(field.type);
    }
    // The fields have to end exactly at the form's length, and a form with an item size must have
    // listed its items.
    return at == f.length && itemsSeen == (f.itemSize != 0);
}

// The same walk within one item, whose offsets count from the item's own start. A form without
// item fields leaves the position at 0 and so passes only with an item size of 0.
constexpr bool itemFieldsTile(const FormSpec &f) {
    uint32_t at = 0;
    for (const FieldSpec &field : kItemFields) {
        if (field.form == f.id) {
            if (field.offset != static_cast<int32_t>(at)) {
                return false;
            }
            at += sizeOf(field.type);
        }
    }
    return at == f.itemSize;
}

constexpr bool everyFormTiles() {
    for (const FormSpec &f : kForms) {
        if (!fieldsTile(f) || !itemFieldsTile(f)) {
            return false;
        }
    }
    return true;
}
// The codecs read and write at these offsets without a test of their own, so an offset reaching
// outside its form has to stop the build.
static_assert(everyFormTiles(), "awrecords.h: a form's fields leave a gap or overlap");
// The size of the literal counts its closing NUL, which is not among the trailer bytes of a
// record.
static_assert(sizeof(AW_PICTURE_TRAILER) == AW_PICTURE_TRAILER_LENGTH + 1);

// The forms of a kind, in the order of the description.
struct KindForms {
    // Room for two forms, the most a kind may have here: formsOf leaves out what does not fit, so
    // a kind with a third form needs a larger array first.
    std::array<FormId, 2> ids{};
    size_t count = 0;
};

constexpr KindForms formsOf(uint8_t opcode) {
    KindForms out;
    for (const FormSpec &f : kForms) {
        if (f.opcode == opcode && out.count < out.ids.size()) {
            out.ids[out.count++] = f.id;
        }
    }
    return out;
}

// Whether some form of the kind has items.
constexpr bool kindHasItems(uint8_t opcode) {
    // Asks about the kind rather than one form, so that kCountAt also covers a form of fixed
    // length whose sibling has items; its count is then compared with 0.
    for (const FormSpec &f : kForms) {
        if (f.opcode == opcode && f.itemSize != 0) {
            return true;
        }
    }
    return false;
}

// Where each form's count of items stands (0: it has none).  The end of a
// table is a row of no cells, so its count must be 0; a kind that never
// has items (Columns) counts something else in its COUNT.
constexpr std::array<int32_t, std::size(kForms)> kCountAt = [] {
    // 0 can mean "none" because byte 0 of a record is its opcode and no count can stand there.
    std::array<int32_t, std::size(kForms)> at{};
    for (const FieldSpec &field : kFields) {
        if (field.name == "COUNT" && kindHasItems(kForms[static_cast<size_t>(field.form)].opcode)) {
            at[static_cast<size_t>(field.form)] = field.offset;
        }
    }
    return at;
}();

// The kinds by opcode: their names, and whether the opcode is written at all.
constexpr size_t kOpcodeCount = AW_RECORD_FIELD_TEXT + 1;
// Opcodes without a kind keep an empty name, which opcodeName turns into "Unknown". A kind with an
// opcode beyond the array does not compile, since this runs as a constant expression; kOpcodeCount
// has to grow first.
constexpr std::array<std::string_view, kOpcodeCount> kNames = [] {
    std::array<std::string_view, kOpcodeCount> names{};
#define AW_KIND_NAME_(KIND, Name) names[AW_RECORD_##KIND] = #Name;
    AW_RECORD_KINDS(AW_KIND_NAME_)
#undef AW_KIND_NAME_
    return names;
}();

// RecordData and RecordViewData hold the kinds in the order of the
// description, so that a variant's index tells its opcode.
constexpr std::array<uint8_t, std::variant_size_v<RecordData>> kOpcodeOfIndex = {
#define AW_KIND_OPCODE_(KIND, Name) AW_RECORD_##KIND,
    AW_RECORD_KINDS(AW_KIND_OPCODE_)
#undef AW_KIND_OPCODE_
};
// An opcode that is not in the list gives the list's size, an index that variant_alternative_t
// refuses in the check below.
constexpr size_t indexOfKind(uint8_t opcode) {
    size_t i = 0;
    while (i < kOpcodeOfIndex.size() && kOpcodeOfIndex[i] != opcode) {
        ++i;
    }
    return i;
}
// For each kind, the type at its place in the variant must be the type the description names
// there. Without this a kind inserted in only one of the two orders would make opcodeOf give the
// opcode of a neighbour.
#define AW_KIND_ORDER_(KIND, Name)                                                                                     \
    static_assert(std::is_same_v<std::variant_alternative_t<indexOfKind(AW_RECORD_##KIND), RecordData>, Name>,         \
                  #Name " stands out of order in RecordData");
AW_RECORD_KINDS(AW_KIND_ORDER_)
#undef AW_KIND_ORDER_
static_assert(std::variant_size_v<RecordViewData> == std::variant_size_v<RecordData>);

// ---- Reading and writing fields ------------------------------------------------

uint32_t readU32(const uint8_t *p) {
    // Put together byte by byte with the lowest first, so that neither the host's byte order nor
    // the alignment of the record matters: 05 01 00 00 reads as 0x105, which is 261.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

template <FieldType T> typename FieldValue<T>::type readAt(const uint8_t *p) {
    if constexpr (T == FieldType::U8) {
        return p[0];
    } else if constexpr (T == FieldType::U32) {
        return readU32(p);
    } else {
        // Negative numbers are stored in two's complement: FF FF FF FF reads as -1.
        return static_cast<int32_t>(readU32(p));
    }
}

// One record's bytes, read by field.
struct Bytes {
    // The record's first byte, its opcode. Nothing here owns the bytes, and the text views made
    // from them point into the same memory.
    const uint8_t *at;
    // The whole length, items included. The callers have matched it with a form and with the bytes
    // at hand before they make a Bytes; the accessors below check nothing.
    uint32_t length;

    template <FieldType T> size_t place(FieldAt<T> f) const {
        // A negative offset counts back from the real length, so fields behind the items are found
        // however many items there are: -4 is byte 20 in a record of 24 bytes and byte 25 in one
        // of 29.
        return f.offset >= 0 ? static_cast<size_t>(f.offset) : length - static_cast<size_t>(-f.offset);
    }
    template <FieldType T> typename FieldValue<T>::type operator[](FieldAt<T> f) const {
        return readAt<T>(at + place(f));
    }
    // The field of item i, the items beginning at `items` and each `size` long.
    template <FieldType T>
    typename FieldValue<T>::type item(FieldAt<FieldType::ITEMS> items, uint32_t size, uint32_t i, FieldAt<T> f) const {
        // With items from byte 9 and 5 bytes each, item 2 begins at 9 + 2 * 5 = 19, and the
        // field's own offset is added to that. The index is multiplied as size_t so that the
        // product is not held to 32 bits where size_t is wider.
        return readAt<T>(at + place(items) + size_t{size} * i + static_cast<size_t>(f.offset));
    }
    const char *chars(FieldAt<FieldType::ITEMS> items) const {
        return reinterpret_cast<const char *>(at + place(items));
    }
};

// Writes one record into a byte vector, by field.
class Writer {
public:
    // Appends to the caller's vector and leaves what it already holds alone. The vector is held by
    // reference and has to outlive the writer.
    explicit Writer(std::vector<uint8_t> &out) : out_(out) {}

    // Lays out a record that the put calls then fill. It comes first and with the final number of
    // items, since offsets count from start_ or back from length_: a form of 9 bytes with 3 items
    // of 5 bytes takes 24. A later begin starts another record behind this one.
    void begin(FormId id, uint32_t items = 0) {
        const FormSpec &f = form(id);
        length_ = f.length + f.itemSize * items;
        // Kept as an index and not as a pointer, because the resize may move the bytes.
        start_ = out_.size();
        // The new bytes are zeros, so a field that no put call reaches is written as 0. The end of
        // a table relies on this.
        out_.resize(start_ + length_, 0);
        out_[start_] = f.opcode;
        // A filler is a single byte, so a length written after it would land outside the record.
        if (f.opcode != AW_RECORD_FILLER) {
            write<FieldType::U32>(start_ + AW_OFFSET_LENGTH, length_);
        }
    }
    // The type follows from the field alone and the value converts to it, which is why a plain 0
    // can be put into the NUL of a picture.
    template <FieldType T> void put(FieldAt<T> f, typename FieldValue<T>::type value) {
        write<T>(start_ + place(f.offset), value);
    }
    template <FieldType T> void putItem(FieldAt<FieldType::ITEMS> items, uint32_t size, uint32_t i, FieldAt<T> f,
                                        typename FieldValue<T>::type value) {
        write<T>(start_ + place(items.offset) + size_t{size} * i + static_cast<size_t>(f.offset), value);
    }
    void putBytes(int32_t offset, const void *bytes, size_t n) {
        // With nothing to copy memcpy is not called, so the source pointer does not matter for an
        // empty text.
        if (n > 0) {
            std::memcpy(out_.data() + start_ + place(offset), bytes, n);
        }
    }

private:
    size_t place(int32_t offset) const {
        return offset >= 0 ? static_cast<size_t>(offset) : length_ - static_cast<size_t>(-offset);
    }
    template <FieldType T> void write(size_t k, typename FieldValue<T>::type value) {
        // Going through uint32_t keeps the bit pattern of a negative value, and the loop writes
        // the low byte first, as readU32 expects it: -2 becomes FE FF FF FF and 300 becomes 2C 01
        // 00 00.
        auto v = static_cast<uint32_t>(value);
        for (uint32_t i = 0; i < sizeOf(T); ++i) {
            out_[k + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }

    std::vector<uint8_t> &out_;
    size_t start_ = 0;
    uint32_t length_ = 0;
};

// ---- Text -------------------------------------------------------------------------

std::string hex(uint64_t value, int digits = 2) {
    // The digits are a least width and not a limit: 10 with four digits gives 0x000a, and a larger
    // value takes the digits it needs. The longest result, 0x with sixteen digits, fits.
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char byte : text) {
        // Taken as unsigned, since a plain char from 0x80 up may be negative and would then print
        // as more than two digits.
        auto c = static_cast<unsigned char>(byte);
        // Quote and backslash get a backslash in front, which keeps the result unambiguous: a
        // newline comes out as \x0a, while a backslash followed by x0a in the text comes out with
        // two backslashes.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        }
    }
    return out + "\"";
}

// A scope without a name still shows its number, so 7 gives "scope7".
std::string scopeName(uint8_t s) { return s == 0 ? "paragraph" : s == 1 ? "cell" : "scope" + std::to_string(s); }

std::string margins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
           std::to_string(bottom);
}

// ---- What a kind's decoding needs ---------------------------------------------------

// Where a kind's decoding puts what it finds: the value faults, and the
// lists that views point into.
class Findings {
public:
    Findings(std::vector<Problem> &problems, std::vector<TabStop> &stops, std::vector<int32_t> &widths)
        : problems_(problems), stops_(stops), widths_(widths) {}

    // Run::go sets this before each record, so the problems that check notes carry the stream
    // offset of the record and not that of the field.
    void at(size_t offset) { offset_ = offset; }
    // A field outside the values of its kind: noted, the record stands.
    // The message is made only then.
    template <typename Message> void check(bool good, Message &&message) {
        if (!good) {
            problems_.push_back({offset_, Fault::BadValue, message()});
        }
    }
    std::vector<TabStop> &stops() { return stops_; }
    std::vector<int32_t> &widths() { return widths_; }

private:
    std::vector<Problem> &problems_;
    std::vector<TabStop> &stops_;
    std::vector<int32_t> &widths_;
    size_t offset_ = 0;
};

// ---- The kinds --------------------------------------------------------------------
//
// Each kind in one place: its forms, how its bytes become a view (with the
// values it may hold), how a value becomes bytes, and its text.  The
// fields come from awrecords.h by name.

template <typename Kind> struct Codec;

template <> struct Codec<TextRun> {
    static constexpr uint8_t kOpcode = AW_RECORD_TEXT_RUN;
    // The count field is not read again: items follows from the length, and the two have been
    // compared before a record gets here. The view points into the decoded bytes and lasts only as
    // long as they do.
    static TextView decode(Bytes r, FormId, uint32_t items, Findings &) {
        return TextView{std::string_view(r.chars(at::TEXT_RUN_ITEMS), items)};
    }
    static void encode(const TextRun &v, Writer &w) {
        auto n = static_cast<uint32_t>(v.text.size());
        w.begin(FormId::TEXT_RUN, n);
        w.put(at::TEXT_RUN_COUNT, n);
        w.putBytes(at::TEXT_RUN_ITEMS.offset, v.text.data(), n);
    }
    static std::string text(const TextRun &v) { return quoted(v.text); }
};

template <> struct Codec<ParagraphIndents> {
    static constexpr uint8_t kOpcode = AW_RECORD_PARAGRAPH_INDENTS;
    static ParagraphIndents decode(Bytes r, FormId, uint32_t, Findings &found) {
        // The braces fill the members in the order the struct declares them, so this list has to
        // follow that order; the other codecs that fill a struct this way depend on it too.
        ParagraphIndents v{r[at::PARAGRAPH_INDENTS_LEFT], r[at::PARAGRAPH_INDENTS_RIGHT],
                           r[at::PARAGRAPH_INDENTS_FIRST], r[at::PARAGRAPH_INDENTS_ALIGNMENT]};
        // A value above 3 stays in the result as it was read, so encoding gives the same byte
        // back; text shows it as "?".
        found.check(v.alignment <= 3, [&] { return "alignment " + std::to_string(v.alignment); });
        return v;
    }
    static void encode(const ParagraphIndents &v, Writer &w) {
        w.begin(FormId::PARAGRAPH_INDENTS);
        w.put(at::PARAGRAPH_INDENTS_LEFT, v.left);
        w.put(at::PARAGRAPH_INDENTS_RIGHT, v.right);
        w.put(at::PARAGRAPH_INDENTS_FIRST, v.first);
        w.put(at::PARAGRAPH_INDENTS_ALIGNMENT, v.alignment);
    }
    static std::string text(const ParagraphIndents &v) {
        static constexpr std::string_view names[] = {"left", "right", "centred", "justified"};
        return "left=" + std::to_string(v.left) + " right=" + std::to_string(v.right) +
               " first=" + std::to_string(v.first) +
               " align=" + std::string(v.alignment <= 3 ? names[v.alignment] : "?");
    }
};

template <> struct Codec<TabStops> {
    static constexpr uint8_t kOpcode = AW_RECORD_TAB_STOPS;
    static constexpr uint32_t kStopSize = AW_ITEM_SIZE_TAB_STOPS;
    // The stops go into the decoder's list; the view is pointed at them
    // once the list has stopped growing.
    static TabStopsView decode(Bytes r, FormId, uint32_t items, Findings &found) {
        for (uint32_t i = 0; i < items; ++i) {
            TabStop stop{r.item(at::TAB_STOPS_ITEMS, kStopSize, i, item::TAB_STOPS_KIND),
                         r.item(at::TAB_STOPS_ITEMS, kStopSize, i, item::TAB_STOPS_POSITION)};
            // The stop is kept even when its kind is noted, because the number of stops has to
            // match the count of the record.
            found.check(stop.kind <= 3, [&] { return "tab kind " + std::to_string(stop.kind); });
            found.stops().push_back(stop);
        }
        return TabStopsView{};
    }
    static void encode(const TabStops &v, Writer &w) {
        auto n = static_cast<uint32_t>(v.stops.size());
        w.begin(FormId::TAB_STOPS, n);
        w.put(at::TAB_STOPS_COUNT, n);
        for (uint32_t i = 0; i < n; ++i) {
            w.putItem(at::TAB_STOPS_ITEMS, kStopSize, i, item::TAB_STOPS_KIND, v.stops[i].kind);
            w.putItem(at::TAB_STOPS_ITEMS, kStopSize, i, item::TAB_STOPS_POSITION, v.stops[i].position);
        }
    }
    static std::string text(const TabStops &v) {
        // Two stops read as "[left@720 decimal@1440]", an unnamed kind as "kind5@720", and a
        // record without stops as "[]".
        static constexpr std::string_view names[] = {"left", "right", "centred", "decimal"};
        std::string out = "[";
        for (size_t i = 0; i < v.stops.size(); ++i) {
            uint8_t k = v.stops[i].kind;
            out += (i > 0 ? " " : "") + (k <= 3 ? std::string(names[k]) : "kind" + std::to_string(k)) + "@" +
                   std::to_string(v.stops[i].position);
        }
        return out + "]";
    }
};

template <> struct Codec<Tab> {
    static constexpr uint8_t kOpcode = AW_RECORD_TAB;
    static Tab decode(Bytes r, FormId, uint32_t, Findings &found) {
        Tab v{r[at::TAB_LEADER]};
        found.check(v.leader <= 1, [&] { return "tab leader flag " + std::to_string(v.leader); });
        return v;
    }
    static void encode(const Tab &v, Writer &w) {
        w.begin(FormId::TAB);
        w.put(at::TAB_LEADER, v.leader);
    }
    static std::string text(const Tab &v) { return "leader=" + std::to_string(v.leader); }
};

template <> struct Codec<CharAttribute> {
    static constexpr uint8_t kOpcode = AW_RECORD_CHAR_ATTRIBUTE;
    static CharAttribute decode(Bytes r, FormId, uint32_t, Findings &found) {
        CharAttribute v{r[at::CHAR_ATTRIBUTE_CODE]};
        found.check(isCharAttributeCode(v.code),
                    [&] { return "attribute code " + hex(static_cast<uint32_t>(v.code), 4); });
        return v;
    }
    static void encode(const CharAttribute &v, Writer &w) {
        w.begin(FormId::CHAR_ATTRIBUTE);
        w.put(at::CHAR_ATTRIBUTE_CODE, v.code);
    }
    static std::string text(const CharAttribute &v) {
        // 0x8001 gives "bold on" and 0x0002 gives "italic off". 0x8003 names two attributes at
        // once, so it has no name and prints as "code 0x8003".
        if (std::string_view name = charAttributeName(v.code); !name.empty()) {
            return std::string(name) + ((v.code & 0x8000) != 0 ? " on" : " off");
        }
        // The cast to 32 bits comes before the widening in hex, so a negative code prints with
        // eight digits and not sixteen.
        return "code " + hex(static_cast<uint32_t>(v.code), 4);
    }
};

template <> struct Codec<ParagraphSpacing> {
    static constexpr uint8_t kOpcode = AW_RECORD_PARAGRAPH_SPACING;
    static ParagraphSpacing decode(Bytes r, FormId, uint32_t, Findings &) {
        return ParagraphSpacing{r[at::PARAGRAPH_SPACING_BEFORE], r[at::PARAGRAPH_SPACING_AFTER]};
    }
    static void encode(const ParagraphSpacing &v, Writer &w) {
        w.begin(FormId::PARAGRAPH_SPACING);
        w.put(at::PARAGRAPH_SPACING_BEFORE, v.before);
        w.put(at::PARAGRAPH_SPACING_AFTER, v.after);
    }
    static std::string text(const ParagraphSpacing &v) {
        return "before=" + std::to_string(v.before) + " after=" + std::to_string(v.after);
    }
};

template <> struct Codec<TableRow> {
    static constexpr uint8_t kOpcode = AW_RECORD_TABLE_ROW;
    static constexpr uint32_t kWidthSize = AW_ITEM_SIZE_TABLE_ROW;
    // The widths go into the decoder's list, as the tab stops do.
    static TableRowView decode(Bytes r, FormId id, uint32_t items, Findings &found) {
        TableRowView v;
        // The length alone has told the two forms apart. The end of a table has no widths or
        // margins to read, so the other members keep their defaults.
        if (id == FormId::TABLE_END) {
            v.isTableEnd = true;
            return v;
        }
        for (uint32_t i = 0; i < items; ++i) {
            found.widths().push_back(r.item(at::TABLE_ROW_ITEMS, kWidthSize, i, item::TABLE_ROW_WIDTH));
        }
        v.leftMargin = r[at::TABLE_ROW_LEFT_MARGIN];
        v.topMargin = r[at::TABLE_ROW_TOP_MARGIN];
        v.rightMargin = r[at::TABLE_ROW_RIGHT_MARGIN];
        v.bottomMargin = r[at::TABLE_ROW_BOTTOM_MARGIN];
        v.reserved = r[at::TABLE_ROW_RESERVED];
        v.flag = r[at::TABLE_ROW_FLAG];
        // These two are noted when they are not 0 but stay in the view, and encode writes them
        // back unchanged.
        found.check(v.reserved == 0, [&] { return "table row reserved field " + std::to_string(v.reserved); });
        found.check(v.flag == 0, [&] { return "table row flag " + std::to_string(v.flag); });
        return v;
    }
    static void encode(const TableRow &v, Writer &w) {
        // Widths and margins that the value may still hold are ignored. What follows the head
        // stays at the zeros begin wrote, which suits a row of no cells.
        if (v.isTableEnd) {
            w.begin(FormId::TABLE_END);
            return;
        }
        auto n = static_cast<uint32_t>(v.widths.size());
        w.begin(FormId::TABLE_ROW, n);
        w.put(at::TABLE_ROW_COUNT, n);
        for (uint32_t i = 0; i < n; ++i) {
            w.putItem(at::TABLE_ROW_ITEMS, kWidthSize, i, item::TABLE_ROW_WIDTH, v.widths[i]);
        }
        w.put(at::TABLE_ROW_LEFT_MARGIN, v.leftMargin);
        w.put(at::TABLE_ROW_TOP_MARGIN, v.topMargin);
        w.put(at::TABLE_ROW_RIGHT_MARGIN, v.rightMargin);
        w.put(at::TABLE_ROW_BOTTOM_MARGIN, v.bottomMargin);
        w.put(at::TABLE_ROW_RESERVED, v.reserved);
        w.put(at::TABLE_ROW_FLAG, v.flag);
    }
    static std::string text(const TableRow &v) {
        if (v.isTableEnd) {
            return "end";
        }
        std::string out = "cells=[";
        for (size_t i = 0; i < v.widths.size(); ++i) {
            out += (i > 0 ? "," : "") + std::to_string(v.widths[i]);
        }
        return out + "] margins=" + margins(v.leftMargin, v.topMargin, v.rightMargin, v.bottomMargin);
    }
};

template <> struct Codec<Columns> {
    static constexpr uint8_t kOpcode = AW_RECORD_COLUMNS;
    static Columns decode(Bytes r, FormId id, uint32_t, Findings &found) {
        Columns v;
        // A column change holds one value: -1 for the next column, 0 for a return to a single
        // column. Another value is noted and kept.
        if (id == FormId::COLUMN_CHANGE) {
            v.isChange = true;
            v.value = r[at::COLUMN_CHANGE_VALUE];
            found.check(v.value == -1 || v.value == 0, [&] { return "column change " + std::to_string(v.value); });
            return v;
        }
        // The number of columns, not of items in the record, so it is taken as it stands and
        // compared with nothing.
        v.count = r[at::COLUMNS_COUNT];
        v.flag = r[at::COLUMNS_FLAG];
        v.spacing = r[at::COLUMNS_SPACING];
        found.check(v.flag == 0, [&] { return "column flag " + std::to_string(v.flag); });
        return v;
    }
    static void encode(const Columns &v, Writer &w) {
        if (v.isChange) {
            w.begin(FormId::COLUMN_CHANGE);
            w.put(at::COLUMN_CHANGE_VALUE, v.value);
            return;
        }
        w.begin(FormId::COLUMNS);
        w.put(at::COLUMNS_COUNT, v.count);
        w.put(at::COLUMNS_FLAG, v.flag);
        w.put(at::COLUMNS_SPACING, v.spacing);
    }
    static std::string text(const Columns &v) {
        if (v.isChange) {
            return v.value == -1 ? "next column" : v.value == 0 ? "single column" : "change " + std::to_string(v.value);
        }
        return "count=" + std::to_string(v.count) + " flag=" + std::to_string(v.flag) +
               " spacing=" + std::to_string(v.spacing);
    }
};

// The kinds without fields.
template <typename Empty, uint8_t Opcode, FormId Id> struct EmptyCodec {
    static constexpr uint8_t kOpcode = Opcode;
    static Empty decode(Bytes, FormId, uint32_t, Findings &) { return {}; }
    static void encode(const Empty &, Writer &w) { w.begin(Id); }
    // The empty text makes toString print the name alone, without a space behind it.
    static std::string text(const Empty &) { return {}; }
};
template <> struct Codec<CellEnd> : EmptyCodec<CellEnd, AW_RECORD_CELL_END, FormId::CELL_END> {};
template <> struct Codec<PageBreak> : EmptyCodec<PageBreak, AW_RECORD_PAGE_BREAK, FormId::PAGE_BREAK> {};
template <> struct Codec<ParagraphEnd> : EmptyCodec<ParagraphEnd, AW_RECORD_PARAGRAPH_END, FormId::PARAGRAPH_END> {};

template <> struct Codec<Field> {
    static constexpr uint8_t kOpcode = AW_RECORD_FIELD;
    static Field decode(Bytes r, FormId, uint32_t, Findings &found) {
        Field v{r[at::FIELD_KIND], r[at::FIELD_FORMAT]};
        // Kinds 3 and 5 are the two that text has words for; a field of kind 4 is noted, kept and
        // printed as "kind4".
        found.check(v.kind == 3 || v.kind == 5, [&] { return "field kind " + std::to_string(v.kind); });
        return v;
    }
    static void encode(const Field &v, Writer &w) {
        w.begin(FormId::FIELD);
        w.put(at::FIELD_KIND, v.kind);
        w.put(at::FIELD_FORMAT, v.format);
    }
    static std::string text(const Field &v) {
        std::string kind = v.kind == 3 ? "page-number" : v.kind == 5 ? "date" : "kind" + std::to_string(v.kind);
        return kind + " format=" + std::to_string(v.format);
    }
};

// Filler has no length field: the decoder takes its runs itself.
template <> struct Codec<Filler> {
    static constexpr uint8_t kOpcode = AW_RECORD_FILLER;
    static void encode(const Filler &v, Writer &w) {
        // Each counted filler becomes a byte of its own, so a run of 4 that was decoded as one
        // value is written as 4 bytes again, and a count of 0 writes nothing.
        for (uint32_t i = 0; i < v.count; ++i) {
            w.begin(FormId::FILLER);
        }
    }
    static std::string text(const Filler &v) { return "x" + std::to_string(v.count); }
};

template <> struct Codec<Font> {
    static constexpr uint8_t kOpcode = AW_RECORD_FONT;
    static Font decode(Bytes r, FormId, uint32_t, Findings &) { return Font{r[at::FONT_HANDLE], r[at::FONT_SIZE]}; }
    static void encode(const Font &v, Writer &w) {
        w.begin(FormId::FONT);
        w.put(at::FONT_HANDLE, v.handle);
        w.put(at::FONT_SIZE, v.size);
    }
    static std::string text(const Font &v) {
        return "handle=" + std::to_string(v.handle) + " size=" + std::to_string(v.size);
    }
};

template <> struct Codec<HeaderFooter> {
    static constexpr uint8_t kOpcode = AW_RECORD_HEADER_FOOTER;
    static HeaderFooter decode(Bytes r, FormId, uint32_t, Findings &found) {
        // Nine values in the order the struct declares them. Two of the same type exchanged here
        // would still compile, so a change to the struct has to be followed with care.
        HeaderFooter v{
            r[at::HEADER_FOOTER_MODE],          r[at::HEADER_FOOTER_PAGE_WIDTH],   r[at::HEADER_FOOTER_PAGE_HEIGHT],
            r[at::HEADER_FOOTER_LEFT_MARGIN],   r[at::HEADER_FOOTER_TOP_MARGIN],   r[at::HEADER_FOOTER_RIGHT_MARGIN],
            r[at::HEADER_FOOTER_BOTTOM_MARGIN], r[at::HEADER_FOOTER_HEADER_BLOCK], r[at::HEADER_FOOTER_FOOTER_BLOCK]};
        found.check(v.mode <= 2, [&] { return "header/footer mode " + std::to_string(v.mode); });
        return v;
    }
    static void encode(const HeaderFooter &v, Writer &w) {
        w.begin(FormId::HEADER_FOOTER);
        w.put(at::HEADER_FOOTER_MODE, v.mode);
        w.put(at::HEADER_FOOTER_PAGE_WIDTH, v.pageWidth);
        w.put(at::HEADER_FOOTER_PAGE_HEIGHT, v.pageHeight);
        w.put(at::HEADER_FOOTER_LEFT_MARGIN, v.leftMargin);
        w.put(at::HEADER_FOOTER_TOP_MARGIN, v.topMargin);
        w.put(at::HEADER_FOOTER_RIGHT_MARGIN, v.rightMargin);
        w.put(at::HEADER_FOOTER_BOTTOM_MARGIN, v.bottomMargin);
        w.put(at::HEADER_FOOTER_HEADER_BLOCK, v.headerBlock);
        w.put(at::HEADER_FOOTER_FOOTER_BLOCK, v.footerBlock);
    }
    static std::string text(const HeaderFooter &v) {
        return "mode=" + std::to_string(v.mode) + " page=" + std::to_string(v.pageWidth) + "x" +
               std::to_string(v.pageHeight) +
               " margins=" + margins(v.leftMargin, v.topMargin, v.rightMargin, v.bottomMargin) +
               " header=" + std::to_string(v.headerBlock) + " footer=" + std::to_string(v.footerBlock);
    }
};

template <> struct Codec<Hyperlink> {
    static constexpr uint8_t kOpcode = AW_RECORD_HYPERLINK;
    static Hyperlink decode(Bytes r, FormId id, uint32_t, Findings &found) {
        Hyperlink v;
        if (id == FormId::HYPERLINK_END) {
            // The marker is compared and then dropped, as the value has no member for it; encode
            // writes the constant. A record with a wrong marker is therefore noted and comes out
            // of encode with the expected one.
            uint8_t marker = r[at::HYPERLINK_END_MARKER];
            found.check(marker == AW_HYPERLINK_END_MARKER,
                        [&] { return "hyperlink end marker " + std::to_string(marker); });
            return v;
        }
        uint8_t marker = r[at::HYPERLINK_START_MARKER];
        v.isStart = true;
        v.number = r[at::HYPERLINK_START_NUMBER];
        v.colour = r[at::HYPERLINK_START_COLOUR];
        v.style = r[at::HYPERLINK_START_STYLE];
        v.reserved = r[at::HYPERLINK_START_RESERVED];
        found.check(marker == AW_HYPERLINK_START_MARKER,
                    [&] { return "hyperlink start marker " + std::to_string(marker); });
        found.check(v.reserved == 0, [&] { return "hyperlink reserved field " + std::to_string(v.reserved); });
        // A colour uses the low three bytes: 0x00ff8000 passes, while 0x01000000 is noted and
        // printed with eight digits so that the top byte shows.
        found.check((v.colour >> 24) == 0, [&] { return "hyperlink colour " + hex(v.colour, 8); });
        return v;
    }
    static void encode(const Hyperlink &v, Writer &w) {
        if (!v.isStart) {
            w.begin(FormId::HYPERLINK_END);
            w.put(at::HYPERLINK_END_MARKER, AW_HYPERLINK_END_MARKER);
            return;
        }
        w.begin(FormId::HYPERLINK_START);
        w.put(at::HYPERLINK_START_MARKER, AW_HYPERLINK_START_MARKER);
        w.put(at::HYPERLINK_START_NUMBER, v.number);
        w.put(at::HYPERLINK_START_COLOUR, v.colour);
        w.put(at::HYPERLINK_START_STYLE, v.style);
        w.put(at::HYPERLINK_START_RESERVED, v.reserved);
    }
    static std::string text(const Hyperlink &v) {
        if (!v.isStart) {
            return "end";
        }
        return "start #" + std::to_string(v.number) + " colour=" + hex(v.colour, 6) +
               " style=" + std::to_string(v.style);
    }
};

template <> struct Codec<LineSpacing> {
    static constexpr uint8_t kOpcode = AW_RECORD_LINE_SPACING;
    static LineSpacing decode(Bytes r, FormId, uint32_t, Findings &found) {
        LineSpacing v{r[at::LINE_SPACING_CLASS]};
        found.check(v.lineClass <= 2, [&] { return "line-spacing class " + std::to_string(v.lineClass); });
        return v;
    }
    static void encode(const LineSpacing &v, Writer &w) {
        w.begin(FormId::LINE_SPACING);
        w.put(at::LINE_SPACING_CLASS, v.lineClass);
    }
    static std::string text(const LineSpacing &v) { return "class=" + std::to_string(v.lineClass); }
};

template <> struct Codec<TextColour> {
    static constexpr uint8_t kOpcode = AW_RECORD_TEXT_COLOUR;
    static TextColour decode(Bytes r, FormId id, uint32_t, Findings &found) {
        TextColour v;
        // As with hyperlinks, the length has chosen the form and the marker only confirms it; a
        // marker that does not fit is a bad value and does not change the form.
        if (id == FormId::TEXT_COLOUR_DEFAULT) {
            uint8_t marker = r[at::TEXT_COLOUR_DEFAULT_MARKER];
            v.isDefault = true;
            found.check(marker == AW_TEXT_COLOUR_DEFAULT_MARKER,
                        [&] { return "default text colour marker " + std::to_string(marker); });
            return v;
        }
        uint8_t marker = r[at::TEXT_COLOUR_MARKER];
        v.colour = r[at::TEXT_COLOUR_COLOUR];
        found.check(marker == AW_TEXT_COLOUR_MARKER, [&] { return "text colour marker " + std::to_string(marker); });
        found.check((v.colour >> 24) == 0, [&] { return "text colour " + hex(v.colour, 8); });
        return v;
    }
    static void encode(const TextColour &v, Writer &w) {
        if (v.isDefault) {
            w.begin(FormId::TEXT_COLOUR_DEFAULT);
            w.put(at::TEXT_COLOUR_DEFAULT_MARKER, AW_TEXT_COLOUR_DEFAULT_MARKER);
            return;
        }
        w.begin(FormId::TEXT_COLOUR);
        w.put(at::TEXT_COLOUR_MARKER, AW_TEXT_COLOUR_MARKER);
        w.put(at::TEXT_COLOUR_COLOUR, v.colour);
    }
    static std::string text(const TextColour &v) { return v.isDefault ? "default" : hex(v.colour, 6); }
};

template <> struct Codec<Picture> {
    static constexpr uint8_t kOpcode = AW_RECORD_PICTURE;
    static PictureView decode(Bytes r, FormId, uint32_t items, Findings &found) {
        // The name is known by now to end with its NUL right after these items, since take and
        // takeChecked test that before they accept a picture.
        PictureView v{std::string_view(r.chars(at::PICTURE_ITEMS), items), r[at::PICTURE_WIDTH], r[at::PICTURE_HEIGHT],
                      r[at::PICTURE_FLAG]};
        found.check(v.flag == 0 || v.flag == 2, [&] { return "picture flag " + std::to_string(v.flag); });
        // Found from the record's end, as its place depends on the length of the name.
        const uint8_t *trailer = r.at + r.place(at::PICTURE_TRAILER);
        const auto *expected = reinterpret_cast<const uint8_t *>(AW_PICTURE_TRAILER);
        if (std::memcmp(trailer, expected, AW_PICTURE_TRAILER_LENGTH) != 0) {
            size_t k = 0;
            // Needs no bound, because memcmp has found a difference within the trailer and the
            // loop stops there. The position reported is counted from the start of the record.
            while (trailer[k] == expected[k]) {
                ++k;
            }
            found.check(false, [&] {
                return "picture byte " + std::to_string(r.place(at::PICTURE_TRAILER) + k) + " is " +
                       std::to_string(trailer[k]) + ", expected " + std::to_string(expected[k]);
            });
        }
        return v;
    }
    static void encode(const Picture &v, Writer &w) {
        auto n = static_cast<uint32_t>(v.name.size());
        w.begin(FormId::PICTURE, n);
        // The name must not hold a NUL of its own: checkName would take it for the end of the
        // name, and the record would be refused when it is decoded.
        w.putBytes(at::PICTURE_ITEMS.offset, v.name.data(), n);
        w.put(at::PICTURE_NUL, 0);
        w.put(at::PICTURE_WIDTH, v.width);
        w.put(at::PICTURE_HEIGHT, v.height);
        w.put(at::PICTURE_FLAG, v.flag);
        w.putBytes(at::PICTURE_TRAILER.offset, AW_PICTURE_TRAILER, AW_PICTURE_TRAILER_LENGTH);
    }
    static std::string text(const Picture &v) {
        return quoted(v.name) + " " + std::to_string(v.width) + "x" + std::to_string(v.height) +
               " flag=" + std::to_string(v.flag);
    }
};

template <> struct Codec<Shading> {
    static constexpr uint8_t kOpcode = AW_RECORD_SHADING;
    static Shading decode(Bytes r, FormId, uint32_t, Findings &found) {
        Shading v{r[at::SHADING_SCOPE], r[at::SHADING_HANDLE]};
        found.check(v.scope <= 1, [&] { return "shading scope " + std::to_string(v.scope); });
        return v;
    }
    static void encode(const Shading &v, Writer &w) {
        w.begin(FormId::SHADING);
        w.put(at::SHADING_SCOPE, v.scope);
        w.put(at::SHADING_HANDLE, v.handle);
    }
    static std::string text(const Shading &v) { return scopeName(v.scope) + " handle=" + std::to_string(v.handle); }
};

template <> struct Codec<Border> {
    static constexpr uint8_t kOpcode = AW_RECORD_BORDER;
    static Border decode(Bytes r, FormId, uint32_t, Findings &found) {
        Border v{r[at::BORDER_SCOPE], r[at::BORDER_HANDLE]};
        // Scope 0 is a paragraph and 1 a cell, the same two as for shading.
        found.check(v.scope <= 1, [&] { return "border scope " + std::to_string(v.scope); });
        return v;
    }
    static void encode(const Border &v, Writer &w) {
        w.begin(FormId::BORDER);
        w.put(at::BORDER_SCOPE, v.scope);
        w.put(at::BORDER_HANDLE, v.handle);
    }
    static std::string text(const Border &v) { return scopeName(v.scope) + " handle=" + std::to_string(v.handle); }
};

template <> struct Codec<CharacterSet> {
    static constexpr uint8_t kOpcode = AW_RECORD_CHARACTER_SET;
    static CharacterSet decode(Bytes r, FormId, uint32_t, Findings &found) {
        CharacterSet v{r[at::CHARACTER_SET_CODE]};
        found.check(v.code == AW_CHARACTER_SET, [&] { return "character set " + std::to_string(v.code); });
        return v;
    }
    static void encode(const CharacterSet &v, Writer &w) {
        w.begin(FormId::CHARACTER_SET);
        w.put(at::CHARACTER_SET_CODE, v.code);
    }
    static std::string text(const CharacterSet &v) { return "code=" + std::to_string(v.code); }
};

template <> struct Codec<Note> {
    static constexpr uint8_t kOpcode = AW_RECORD_NOTE;
    static Note decode(Bytes r, FormId, uint32_t, Findings &found) {
        Note v{r[at::NOTE_KIND], r[at::NOTE_NUMBER]};
        found.check(v.kind <= AW_NOTE_BODY_END, [&] { return "note kind " + std::to_string(v.kind); });
        return v;
    }
    static void encode(const Note &v, Writer &w) {
        w.begin(FormId::NOTE);
        w.put(at::NOTE_KIND, v.kind);
        w.put(at::NOTE_NUMBER, v.number);
    }
    static std::string text(const Note &v) {
        // Indexed by the kind, so the names have to cover the kinds from 0 up to AW_NOTE_BODY_END;
        // raising that constant takes a new name here.
        static constexpr std::string_view kKinds[] = {"mark-begin", "mark-end", "body-begin", "body-end"};
        std::string kind = v.kind <= AW_NOTE_BODY_END ? std::string(kKinds[v.kind]) : "kind" + std::to_string(v.kind);
        return kind + " #" + std::to_string(v.number);
    }
};

template <> struct Codec<FieldText> {
    static constexpr uint8_t kOpcode = AW_RECORD_FIELD_TEXT;
    static FieldTextView decode(Bytes r, FormId, uint32_t items, Findings &found) {
        // Too long a text is a bad value and not a fault of structure: the length and count agree,
        // so the whole text is still viewed and the walk goes on.
        found.check(items <= AW_FIELD_TEXT_MAX, [&] { return "field text of " + std::to_string(items) + " bytes"; });
        return FieldTextView{std::string_view(r.chars(at::FIELD_TEXT_ITEMS), items)};
    }
    static void encode(const FieldText &v, Writer &w) {
        auto n = static_cast<uint32_t>(v.text.size());
        w.begin(FormId::FIELD_TEXT, n);
        w.put(at::FIELD_TEXT_COUNT, n);
        w.putBytes(at::FIELD_TEXT_ITEMS.offset, v.text.data(), n);
    }
    static std::string text(const FieldText &v) { return quoted(v.text); }
};

// The decoder finds the forms of a kind through kOpcode, so a codec with the opcode of another
// kind would match its records against the wrong lengths.
#define AW_CODEC_OPCODE_(KIND, Name)                                                                                   \
    static_assert(Codec<Name>::kOpcode == AW_RECORD_##KIND, #Name " has the opcode of another kind");
AW_RECORD_KINDS(AW_CODEC_OPCODE_)
#undef AW_CODEC_OPCODE_

// The lengths a kind's forms allow, for a message: "18", "14 or 9", "9 + 5n".
std::string lengthsText(const KindForms &forms) {
    std::string text;
    for (size_t i = 0; i < forms.count; ++i) {
        const FormSpec &f = form(forms.ids[i]);
        text += (i > 0 ? " or " : "") + std::to_string(f.length);
        if (f.itemSize != 0) {
            // An item size of 1 is left out, so such a form reads "9 + n".
            text += " + " + (f.itemSize == 1 ? std::string() : std::to_string(f.itemSize)) + "n";
        }
    }
    return text;
}

} // namespace

// ---- Decoding ---------------------------------------------------------------------

// One decode of one span of bytes.
class RecordDecoder::Run {
public:
    // Holds references to the decoder and its lists, so what it finds is in place as it goes. Base
    // is the stream offset of the first byte, and every offset reported is counted from there.
    Run(RecordDecoder &d, std::span<const uint8_t> bytes, size_t base, StreamEnd end)
        : d_(d), bytes_(bytes), base_(base), more_(end == StreamEnd::MayGoOn),
          found_(d.problems_, d.stops_, d.widths_) {}

    void go() {
        // Ends at the last byte or at the first step that stops, either for a fault or for a
        // record that may go on in the next bytes.
        while (pos_ < bytes_.size()) {
            found_.at(base_ + pos_);
            if (next() == Step::Stop) {
                break;
            }
        }
        // The bytes of the records taken whole. Of 100 bytes with a record cut off at 90, both
        // numbers are 90 when more may follow, and the caller gives the last 10 again in front of
        // the next bytes. After a fault at 90 decodedBytes_ is 90 but consumed_ is 100, as there
        // is nothing to resume.
        d_.decodedBytes_ = pos_;
        d_.consumed_ = d_.broken_ ? bytes_.size() : pos_;
        pointViews();
    }

private:
    // Stop by itself is not an error; only broken_ tells a fault from a wait for more bytes.
    enum class Step { Go, Stop };

    Step next() {
        const uint8_t op = bytes_[pos_];
        // Asked ahead of the switch because text runs come most. The switch has a case for them as
        // well, since its cases are made from the full list of kinds.
        if (op == AW_RECORD_TEXT_RUN) {
            return textRun();
        }
        switch (op) {
#define AW_DECODE_CASE_(KIND, Name)                                                                                    \
    case AW_RECORD_##KIND: return takeKind<Name>();
            AW_RECORD_KINDS(AW_DECODE_CASE_)
#undef AW_DECODE_CASE_
        default: break;
        }
        // Without a known kind there is no form to check a length against, so the next record
        // cannot be found and this ends the decode.
        return fault(Fault::UnknownOpcode, "opcode " + hex(op) + " is never written");
    }

    template <typename Kind> Step takeKind() {
        // The choice is made while compiling, as it must be: Codec<Filler> has no decode, and
        // take<Filler> would not compile.
        if constexpr (std::is_same_v<Kind, Filler>) {
            return fillerRun();
        } else {
            return take<Kind>();
        }
    }

    Step fillerRun() {
        size_t run = 1;
        // With collapseFiller three fillers in a row become one record of length 3; without it the
        // loop does not run and they become three records.
        while (d_.options_.collapseFiller && pos_ + run < bytes_.size() && bytes_[pos_ + run] == AW_RECORD_FILLER) {
            ++run;
        }
        // A run that touches the end waits when more bytes may come, so that it is not split: 2
        // fillers here and 3 at the start of the next bytes become one run of 5 once the caller
        // gives the first 2 again. This holds for a single filler without collapsing too.
        if (more_ && pos_ + run == bytes_.size()) {
            return Step::Stop; // the run may go on in the next bytes
        }
        add(AW_RECORD_FILLER, static_cast<uint32_t>(run), Filler{static_cast<uint32_t>(run)});
        pos_ += run;
        return Step::Go;
    }

    // A text run, the record that comes most, without the walk over the
    // forms of a kind: a whole record whose count agrees with its length is
    // a view of its bytes.  Anything else goes the long way, which tells
    // what is wrong with it.
    [[gnu::always_inline]] Step textRun() {
        constexpr auto kHead = static_cast<size_t>(at::TEXT_RUN_ITEMS.offset);
        // The count lies within the first kHead bytes, so the one test of what is left covers the
        // read of it below.
        static_assert(at::TEXT_RUN_COUNT.offset + 4 <= static_cast<int>(kHead));
        const size_t left = bytes_.size() - pos_;
        if (left >= kHead) {
            const uint8_t *record = bytes_.data() + pos_;
            const uint32_t length = readU32(record + AW_OFFSET_LENGTH);
            const uint32_t count = readU32(record + at::TEXT_RUN_COUNT.offset);
            // Added in 64 bits, since a count of 0xffffffff plus 9 would wrap round to 8 in 32
            // bits and could match a small length. A run of 5 characters behind a head of 9 bytes
            // must have the length 14.
            if (length <= left && uint64_t{count} + kHead == length) {
                add(AW_RECORD_TEXT_RUN, length,
                    TextView{std::string_view(reinterpret_cast<const char *>(record + kHead), count)});
                pos_ += length;
                return Step::Go;
            }
        }
        return take<TextRun>();
    }

    // The form a length has among the kind's forms, and its items.
    template <typename Kind> static bool formOf(uint32_t length, FormId &id, uint32_t &items) {
        static constexpr KindForms kKindForms = formsOf(Codec<Kind>::kOpcode);
        for (size_t i = 0; i < kKindForms.count; ++i) {
            const FormSpec &f = form(kKindForms.ids[i]);
            // The test against the form's length comes first because the unsigned subtraction
            // would wrap for a shorter record. With a form of 9 + 5n, 24 gives 3 items, while 23
            // and 4 fit nothing. The forms are tried in the order of the description and the first
            // that fits is taken.
            if (f.itemSize == 0 ? length == f.length : length >= f.length && (length - f.length) % f.itemSize == 0) {
                id = f.id;
                items = f.itemSize == 0 ? 0 : (length - f.length) / f.itemSize;
                return true;
            }
        }
        return false;
    }

    // A record of the kind: a whole one whose length is one of the kind's
    // forms and whose count agrees with it is taken at once; anything else
    // goes the long way, which tells what is wrong with it.
    template <typename Kind> [[gnu::always_inline]] Step take() {
        const size_t left = bytes_.size() - pos_;
        if (left >= AW_HEAD_LENGTH) {
            const uint8_t *at = bytes_.data() + pos_;
            const uint32_t length = readU32(at + AW_OFFSET_LENGTH);
            FormId id{};
            uint32_t items = 0;
            // The order matters. The length must fit into what is left and match a form before
            // countAgrees reads the count, which is then known to lie within the record; formOf
            // also supplies the id and the items that it needs.
            if (length <= left && formOf<Kind>(length, id, items) && countAgrees(at, id, items)) {
                // A picture has no count to compare, so the NUL at the end of its name is tested
                // instead.
                if constexpr (std::is_same_v<Kind, Picture>) {
                    if (!nameEndsAtItsLength(Bytes{at, length}, items)) {
                        return takeChecked<Kind>();
                    }
                }
                return accept<Kind>(Bytes{at, length}, id, items);
            }
        }
        return takeChecked<Kind>();
    }

    // The offset is added to the start of the record, so a count has to be described from the
    // start and not from the end. A form without a count agrees with any number of items.
    [[gnu::always_inline]] static bool countAgrees(const uint8_t *at, FormId id, uint32_t items) {
        const int32_t count = kCountAt[static_cast<size_t>(id)];
        return count == 0 || readU32(at + count) == items;
    }

    // Repeats the tests of take one at a time, and their order decides which fault is reported:
    // the head, the length, the end of the bytes, the count, the name. It is kept out of line so
    // that the building of messages does not swell the common path.
    template <typename Kind> [[gnu::noinline]] Step takeChecked() {
        constexpr uint8_t op = Codec<Kind>::kOpcode;
        const std::string_view name = kNames[op];
        const size_t left = bytes_.size() - pos_;
        if (left < AW_HEAD_LENGTH) {
            return cutOff(
                [&] { return std::string(name) + " needs 5 bytes of head, " + std::to_string(left) + " left"; });
        }
        const uint8_t *at = bytes_.data() + pos_;
        const uint32_t length = readU32(at + AW_OFFSET_LENGTH);
        FormId id{};
        uint32_t items = 0;
        // Asked before the test of what is left, so that a length no form allows is a fault at
        // once. Otherwise a damaged length of some millions would pass for a record still waiting
        // for its bytes.
        if (!formOf<Kind>(length, id, items)) {
            // Made once for each kind, on the first bad length.
            static const std::string expected = lengthsText(formsOf(op));
            return fault(Fault::BadLength,
                         std::string(name) + " length " + std::to_string(length) + ", expected " + expected);
        }
        // A record of 50 bytes with 30 left waits if more may follow and is a Truncated fault if
        // not.
        if (length > left) {
            return cutOff([&] {
                return std::string(name) + " of " + std::to_string(length) + " bytes runs past the end (" +
                       std::to_string(left) + " left)";
            });
        }
        Bytes r{at, length};
        if (int32_t count = kCountAt[static_cast<size_t>(id)]; count != 0 && readU32(at + count) != items) {
            return fault(Fault::CountMismatch, std::string(name) + " count " + std::to_string(readU32(at + count)) +
                                                   " but the length holds " + std::to_string(items));
        }
        if constexpr (std::is_same_v<Kind, Picture>) {
            if (Step s = checkName(r, items); s == Step::Stop) {
                return s;
            }
        }
        return accept<Kind>(r, id, items);
    }

    template <typename Kind> [[gnu::always_inline]] Step accept(Bytes r, FormId id, uint32_t items) {
        constexpr uint8_t op = Codec<Kind>::kOpcode;
        // Taken before decode runs, which appends this record's stops or widths to lists that hold
        // those of earlier records.
        const size_t stopsBefore = d_.stops_.size(), widthsBefore = d_.widths_.size();
        add(op, r.length, Codec<Kind>::decode(r, id, items, found_));
        if constexpr (std::is_same_v<Kind, TabStops>) {
            // Kept as a start and a count, not as pointers, since the list may move while later
            // records add to it. Records with 3 and then 2 stops give the starts 0 and 3. The view
            // is the one just added, so this has to follow add.
            d_.stopSpans_.push_back({d_.views_.size() - 1, stopsBefore, d_.stops_.size() - stopsBefore});
        } else if constexpr (std::is_same_v<Kind, TableRow>) {
            d_.widthSpans_.push_back({d_.views_.size() - 1, widthsBefore, d_.widths_.size() - widthsBefore});
        }
        // Moved on only now, because add takes the record's offset from pos_.
        pos_ += r.length;
        return Step::Go;
    }

    // Whether a picture's name ends with its NUL exactly where its length
    // says (checkName tells what is wrong otherwise).
    static bool nameEndsAtItsLength(Bytes r, uint32_t nameLength) {
        const char *name = r.chars(at::PICTURE_ITEMS);
        // The byte behind the name can be read, as the fixed fields of the form follow the items.
        // An empty name is accepted when that byte is the NUL.
        return std::memchr(name, 0, nameLength) == nullptr && name[nameLength] == 0;
    }

    // A picture's name ends with its NUL exactly where its length says.
    Step checkName(Bytes r, uint32_t nameLength) {
        const char *name = r.chars(at::PICTURE_ITEMS);
        uint32_t end = 0;
        // Looks one byte further than the name, to where its NUL belongs. For a length of 8, a NUL
        // at 5 is a CountMismatch, a NUL at 8 is right, and none up to 8 leaves end at 9, which is
        // a MissingNul.
        while (end <= nameLength && name[end] != 0) {
            ++end;
        }
        if (end > nameLength) {
            return fault(Fault::MissingNul, "Picture name of " + std::to_string(nameLength) + " bytes has no NUL");
        }
        if (end < nameLength) {
            return fault(Fault::CountMismatch, "Picture name ends after " + std::to_string(end) +
                                                   " bytes but the length holds " + std::to_string(nameLength));
        }
        return Step::Go;
    }

    template <typename Data> [[gnu::always_inline]] void add(uint8_t op, uint32_t length, Data &&data) {
        // The data's own type names the alternative to build, so no conversion can choose another
        // one.
        d_.views_.push_back(
            RecordView{op, length, base_ + pos_,
                       RecordViewData(std::in_place_type<std::decay_t<Data>>, std::forward<Data>(data))});
    }

    // A fault of structure: nothing after it can be found.
    Step fault(Fault kind, std::string message) {
        d_.problems_.push_back({base_ + pos_, kind, std::move(message)});
        // Tells go to count all the bytes as consumed, and callers not to go on with this stream.
        d_.broken_ = true;
        return Step::Stop;
    }

    // A record cut off by the end of the bytes: a fault, unless more bytes
    // may follow that complete it.
    template <typename Message> Step cutOff(Message &&message) {
        // No problem is noted and pos_ stays at the start of the record, so its bytes are not
        // counted as consumed and the caller can give them again with what follows.
        if (more_) {
            return Step::Stop;
        }
        return fault(Fault::Truncated, message());
    }

    void pointViews() {
        // Runs after the walk, when the lists no longer grow and pointers into them hold. It runs
        // after a fault as well, so the records before it are complete.
        for (const ListSpan &s : d_.stopSpans_) {
            std::get<TabStopsView>(d_.views_[s.view].data).stops =
                std::span<const TabStop>(d_.stops_.data() + s.start, s.count);
        }
        for (const ListSpan &s : d_.widthSpans_) {
            std::get<TableRowView>(d_.views_[s.view].data).widths =
                std::span<const int32_t>(d_.widths_.data() + s.start, s.count);
        }
    }

    RecordDecoder &d_;
    std::span<const uint8_t> bytes_;
    size_t base_;
    bool more_;
    Findings found_;
    size_t pos_ = 0;
};

// Views from an earlier decode end here: their spans point into lists that are now cleared and
// filled again. The vectors keep their memory, so one decoder used for many calls soon stops
// allocating. The byte counts are not reset because go sets both at its end.
void RecordDecoder::decode(std::span<const uint8_t> bytes, size_t base, StreamEnd end) {
    views_.clear();
    stops_.clear();
    widths_.clear();
    stopSpans_.clear();
    widthSpans_.clear();
    problems_.clear();
    broken_ = false;
    Run(*this, bytes, base, end).go();
}

Decoded decodeRecords(std::span<const uint8_t> bytes, DecodeOptions options) {
    RecordDecoder decoder(options);
    // The bytes are the whole stream, so a record cut off at the end is a fault here.
    decoder.decode(bytes, 0, StreamEnd::Here);
    Decoded out;
    out.records.reserve(decoder.records().size());
    for (const RecordView &view : decoder.records()) {
        // Copied into owned records, since the views point into the caller's bytes and into the
        // lists of a decoder that ends with this function.
        out.records.push_back(toRecord(view));
    }
    out.problems = decoder.problems();
    out.decodedBytes = decoder.decodedBytes();
    return out;
}

// ---- Views and owned records -------------------------------------------------------

namespace {

// The five kinds that own text or a list have a view type of their own; for these the exact
// overload wins over the template, which copies the other kinds whole. A new kind that owns memory
// needs an overload here and in ToRecord.
struct ToView {
    RecordViewData operator()(const TextRun &r) const { return TextView{r.text}; }
    RecordViewData operator()(const TabStops &r) const { return TabStopsView{r.stops}; }
    RecordViewData operator()(const TableRow &r) const {
        return TableRowView{r.isTableEnd,  r.widths,       r.leftMargin, r.topMargin,
                            r.rightMargin, r.bottomMargin, r.reserved,   r.flag};
    }
    RecordViewData operator()(const Picture &r) const { return PictureView{r.name, r.width, r.height, r.flag}; }
    RecordViewData operator()(const FieldText &r) const { return FieldTextView{r.text}; }
    template <typename Plain> RecordViewData operator()(const Plain &r) const { return r; }
};

// The way back: text, stops and widths are copied, so the result no longer depends on the decoder
// or the bytes.
struct ToRecord {
    RecordData operator()(const TextView &r) const { return TextRun{std::string(r.text)}; }
    RecordData operator()(const TabStopsView &r) const {
        return TabStops{std::vector<TabStop>(r.stops.begin(), r.stops.end())};
    }
    RecordData operator()(const TableRowView &r) const {
        TableRow row;
        row.isTableEnd = r.isTableEnd;
        row.widths.assign(r.widths.begin(), r.widths.end());
        row.leftMargin = r.leftMargin;
        row.topMargin = r.topMargin;
        row.rightMargin = r.rightMargin;
        row.bottomMargin = r.bottomMargin;
        row.reserved = r.reserved;
        row.flag = r.flag;
        return row;
    }
    RecordData operator()(const PictureView &r) const {
        return Picture{std::string(r.name), r.width, r.height, r.flag};
    }
    RecordData operator()(const FieldTextView &r) const { return FieldText{std::string(r.text)}; }
    template <typename Plain> RecordData operator()(const Plain &r) const { return r; }
};

} // namespace

// The view points into the record's own strings and vectors, so the record has to outlive it and
// stay unchanged; a view of a temporary must not be kept.
RecordView viewOf(const Record &record) {
    return RecordView{record.opcode, record.length, record.offset, std::visit(ToView{}, record.data)};
}

Record toRecord(const RecordView &view) {
    return Record{view.opcode, view.length, view.offset, std::visit(ToRecord{}, view.data)};
}

// ---- Encoding -----------------------------------------------------------------------

void appendRecord(std::vector<uint8_t> &out, const RecordData &data) {
    Writer writer(out);
    // The visitor sees a const reference, so the type is decayed before it can name its Codec.
    std::visit([&](const auto &value) { Codec<std::decay_t<decltype(value)>>::encode(value, writer); }, data);
}

std::vector<uint8_t> encodeRecord(const RecordData &data) {
    std::vector<uint8_t> out;
    appendRecord(out, data);
    return out;
}

// Right only because the order of the variant is checked against the description while compiling.
uint8_t opcodeOf(const RecordData &data) { return kOpcodeOfIndex[data.index()]; }

// ---- Names and text -------------------------------------------------------------------

std::string_view opcodeName(uint8_t opcode) {
    // The range is tested first, as an opcode can be any byte up to 255 and the table ends with
    // the highest known kind.
    return opcode < kOpcodeCount && !kNames[opcode].empty() ? kNames[opcode] : "Unknown";
}

std::string_view faultName(Fault fault) {
    switch (fault) {
    case Fault::UnknownOpcode: return "UnknownOpcode";
    case Fault::Truncated: return "Truncated";
    case Fault::BadLength: return "BadLength";
    case Fault::CountMismatch: return "CountMismatch";
    case Fault::MissingNul: return "MissingNul";
    case Fault::BadValue: return "BadValue";
    }
    // Reached only by a number outside the listed faults. The switch has no default, so a compiler
    // that warns about missing cases points out a new fault.
    return "?";
}

bool isCharAttributeCode(int32_t code) {
    // The low 15 bits without bit 15, which says on or off. A code is good when nothing outside
    // 0x803f is set and exactly one of the low six bits is: 0x8004 passes, 0x0003 fails because 3
    // & 2 is not 0, 0x8000 fails because no attribute is left, and 0x0040 lies outside the mask.
    int32_t bit = code & 0x7fff;
    return (code & ~0x803f) == 0 && (bit & (bit - 1)) == 0 && bit != 0;
}

std::string_view charAttributeName(int32_t code) {
    static constexpr std::string_view kAttributes[] = {"bold", "italic", "underline", "strike", "raised", "lowered"};
    if (!isCharAttributeCode(code)) {
        return {};
    }
    // The number of the single bit is the index: 0x8010 loses its on flag, leaves 0x10 and gives
    // entry 4, "raised". The check above keeps the index within the six names.
    return kAttributes[std::countr_zero(static_cast<uint32_t>(code & 0x3f))];
}

std::string toString(const Record &record) {
    // The text follows from the type of the data but the name from the opcode stored in the
    // record, so the two have to agree. A tab reads as "Tab leader=1", a page break as
    // "PageBreak".
    std::string body =
        std::visit([](const auto &value) { return Codec<std::decay_t<decltype(value)>>::text(value); }, record.data);
    std::string name(opcodeName(record.opcode));
    return body.empty() ? name : name + " " + body;
}

std::string toString(const Problem &problem) {
    // A bad length at offset 26 begins "@0x001a BadLength: ".
    return "@" + hex(problem.offset, 4) + " " + std::string(faultName(problem.fault)) + ": " + problem.message;
}

std::string formatListing(const Decoded &decoded) {
    std::string out;
    for (const Record &record : decoded.records) {
        // Room for sixteen hex digits, the space and the NUL, so a 64-bit offset fits.
        char at[24];
        std::snprintf(at, sizeof at, "%06zx ", record.offset);
        out += at + toString(record) + "\n";
    }
    // Problems follow after all the records, so they are matched by offset: a bad value has the
    // offset of its record, and a fault of structure that of the record that could not be taken.
    for (const Problem &problem : decoded.problems) {
        out += "error " + toString(problem) + "\n";
    }
    return out;
}

} // namespace awhost
