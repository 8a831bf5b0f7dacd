#include "records.h"

#include <cstdio>
#include <initializer_list>

#include "awreader.h"
#include "record_fields.h"

namespace awhost {

namespace {

std::string hex(uint64_t value, int digits = 2) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

using Fields = RecordFields;

// The kinds the stream carries and the length fields each allows.
enum class Shape { Fixed, TextRun, TabStops, TableRow, Picture };

struct Kind {
    uint8_t opcode;
    std::string_view name;
    Shape shape;
    uint32_t lengths[2]; // Fixed: one or two lengths (0 for none)
};

constexpr Kind kKinds[] = {
    {AW_RECORD_TEXT_RUN, "TextRun", Shape::TextRun, {}},
    {AW_RECORD_PARAGRAPH_INDENTS, "ParagraphIndents", Shape::Fixed, {AW_LENGTH_PARAGRAPH_INDENTS, 0}},
    {AW_RECORD_TAB_STOPS, "TabStops", Shape::TabStops, {}},
    {AW_RECORD_TAB, "Tab", Shape::Fixed, {AW_LENGTH_TAB, 0}},
    {AW_RECORD_CHAR_ATTRIBUTE, "CharAttribute", Shape::Fixed, {AW_LENGTH_CHAR_ATTRIBUTE, 0}},
    {AW_RECORD_PARAGRAPH_SPACING, "ParagraphSpacing", Shape::Fixed, {AW_LENGTH_PARAGRAPH_SPACING, 0}},
    {AW_RECORD_TABLE_ROW, "TableRow", Shape::TableRow, {}},
    {AW_RECORD_COLUMNS, "Columns", Shape::Fixed, {AW_LENGTH_COLUMNS, AW_LENGTH_COLUMN_CHANGE}},
    {AW_RECORD_CELL_END, "CellEnd", Shape::Fixed, {AW_LENGTH_CELL_END, 0}},
    {AW_RECORD_FIELD, "Field", Shape::Fixed, {AW_LENGTH_FIELD, 0}},
    {AW_RECORD_FILLER, "Filler", Shape::Fixed, {AW_LENGTH_FILLER, 0}},
    {AW_RECORD_PAGE_BREAK, "PageBreak", Shape::Fixed, {AW_LENGTH_PAGE_BREAK, 0}},
    {AW_RECORD_PARAGRAPH_END, "ParagraphEnd", Shape::Fixed, {AW_LENGTH_PARAGRAPH_END, 0}},
    {AW_RECORD_FONT, "Font", Shape::Fixed, {AW_LENGTH_FONT, 0}},
    {AW_RECORD_HEADER_FOOTER, "HeaderFooter", Shape::Fixed, {AW_LENGTH_HEADER_FOOTER, 0}},
    {AW_RECORD_HYPERLINK, "Hyperlink", Shape::Fixed, {AW_LENGTH_HYPERLINK_START, AW_LENGTH_HYPERLINK_END}},
    {AW_RECORD_LINE_SPACING, "LineSpacing", Shape::Fixed, {AW_LENGTH_LINE_SPACING, 0}},
    {AW_RECORD_TEXT_COLOUR, "TextColour", Shape::Fixed, {AW_LENGTH_TEXT_COLOUR, AW_LENGTH_TEXT_COLOUR_DEFAULT}},
    {AW_RECORD_PICTURE, "Picture", Shape::Picture, {}},
    {AW_RECORD_SHADING, "Shading", Shape::Fixed, {AW_LENGTH_SHADING, 0}},
    {AW_RECORD_BORDER, "Border", Shape::Fixed, {AW_LENGTH_BORDER, 0}},
    {AW_RECORD_CHARACTER_SET, "CharacterSet", Shape::Fixed, {AW_LENGTH_CHARACTER_SET, 0}},
};

const Kind *findKind(uint8_t opcode) {
    for (const Kind &kind : kKinds) {
        if (kind.opcode == opcode) {
            return &kind;
        }
    }
    return nullptr;
}

constexpr uint32_t kHeadLength = 5;
constexpr uint32_t kPictureFixedLength = 83;

// The Picture constants after name, NUL, width, height and flag: offsets
// from the first byte after the flag.
constexpr int32_t kPictureConstants[] = {0, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 180, 0, 180, 0};

std::string lengthsText(const Kind &kind) {
    std::string text = std::to_string(kind.lengths[0]);
    if (kind.lengths[1] != 0) {
        text += " or " + std::to_string(kind.lengths[1]);
    }
    return text;
}

// Whether a length field fits the kind at all (before the bytes are there).
bool lengthFits(const Kind &kind, uint32_t length, std::string &expected) {
    switch (kind.shape) {
    case Shape::Fixed:
        expected = lengthsText(kind);
        return length == kind.lengths[0] || (kind.lengths[1] != 0 && length == kind.lengths[1]);
    case Shape::TextRun: expected = "9 + n"; return length >= 9;
    case Shape::TabStops: expected = "9 + 5n"; return length >= 9 && (length - 9) % 5 == 0;
    case Shape::TableRow:
        expected = "9, or 30 + 4n";
        return length == AW_LENGTH_TABLE_END || (length >= 30 && (length - 30) % 4 == 0);
    case Shape::Picture: expected = "83 + name length"; return length >= kPictureFixedLength;
    }
    return false;
}

class Decoder {
public:
    Decoder(std::span<const uint8_t> bytes, DecodeOptions options) : bytes_(bytes), options_(options) {}

    Decoded run() {
        while (pos_ < bytes_.size()) {
            if (!decodeNext()) {
                break;
            }
        }
        out_.decodedBytes = pos_;
        return std::move(out_);
    }

private:
    void problem(Fault fault, std::string message) { out_.problems.push_back({pos_, fault, std::move(message)}); }

    // A field outside the values of its kind: noted, the record stands.
    void checkValue(bool good, const std::string &what) {
        if (!good) {
            problem(Fault::BadValue, what);
        }
    }

    void add(uint8_t opcode, uint32_t length, RecordData data) {
        out_.records.push_back({opcode, length, pos_, std::move(data)});
    }

    bool decodeNext() {
        uint8_t opcode = bytes_[pos_];
        if (opcode == AW_RECORD_FILLER) {
            size_t run = 1;
            while (options_.collapseFiller && pos_ + run < bytes_.size() && bytes_[pos_ + run] == AW_RECORD_FILLER) {
                ++run;
            }
            add(opcode, static_cast<uint32_t>(run), Filler{static_cast<uint32_t>(run)});
            pos_ += run;
            return true;
        }
        const Kind *kind = findKind(opcode);
        if (kind == nullptr) {
            problem(Fault::UnknownOpcode, "opcode " + hex(opcode) + " is never written");
            return false;
        }
        size_t left = bytes_.size() - pos_;
        std::string name(kind->name);
        if (left < kHeadLength) {
            problem(Fault::Truncated, name + " needs 5 bytes of head, " + std::to_string(left) + " left");
            return false;
        }
        Fields f{bytes_.data() + pos_};
        uint32_t length = f.u32(1);
        std::string expected;
        if (!lengthFits(*kind, length, expected)) {
            problem(Fault::BadLength, name + " length " + std::to_string(length) + ", expected " + expected);
            return false;
        }
        if (length > left) {
            problem(Fault::Truncated, name + " of " + std::to_string(length) + " bytes runs past the end (" +
                                          std::to_string(left) + " left)");
            return false;
        }
        if (!decodePayload(*kind, f, length)) {
            return false;
        }
        pos_ += length;
        return true;
    }

    bool countAgrees(const std::string &name, uint32_t count, uint32_t fromLength) {
        if (count != fromLength) {
            problem(Fault::CountMismatch,
                    name + " count " + std::to_string(count) + " but the length holds " + std::to_string(fromLength));
            return false;
        }
        return true;
    }

    bool decodePayload(const Kind &kind, Fields f, uint32_t length) {
        uint8_t op = kind.opcode;
        std::string name(kind.name);
        switch (op) {
        case AW_RECORD_TEXT_RUN: {
            if (!countAgrees(name, f.u32(5), length - 9)) {
                return false;
            }
            add(op, length, TextRun{std::string(reinterpret_cast<const char *>(f.at + 9), length - 9)});
            return true;
        }
        case AW_RECORD_PARAGRAPH_INDENTS: {
            ParagraphIndents r{f.i32(5), f.i32(9), f.i32(13), f.u8(17)};
            checkValue(r.alignment <= 3, "alignment " + std::to_string(r.alignment));
            add(op, length, r);
            return true;
        }
        case AW_RECORD_TAB_STOPS: {
            uint32_t n = (length - 9) / 5;
            if (!countAgrees(name, f.u32(5), n)) {
                return false;
            }
            TabStops r;
            for (uint32_t i = 0; i < n; ++i) {
                TabStop stop{f.u8(9 + 5 * i), f.i32(10 + 5 * i)};
                checkValue(stop.kind <= 3, "tab kind " + std::to_string(stop.kind));
                r.stops.push_back(stop);
            }
            add(op, length, std::move(r));
            return true;
        }
        case AW_RECORD_TAB: {
            Tab r{f.u8(5)};
            checkValue(r.leader <= 1, "tab leader flag " + std::to_string(r.leader));
            add(op, length, r);
            return true;
        }
        case AW_RECORD_CHAR_ATTRIBUTE: {
            CharAttribute r{f.i32(5)};
            checkValue(isCharAttributeCode(r.code), "attribute code " + hex(static_cast<uint32_t>(r.code), 4));
            add(op, length, r);
            return true;
        }
        case AW_RECORD_PARAGRAPH_SPACING: add(op, length, ParagraphSpacing{f.i32(5), f.i32(9)}); return true;
        case AW_RECORD_TABLE_ROW: {
            TableRow r;
            if (length == AW_LENGTH_TABLE_END) {
                if (!countAgrees(name, f.u32(5), 0)) {
                    return false;
                }
                r.isTableEnd = true;
                add(op, length, std::move(r));
                return true;
            }
            uint32_t n = (length - 30) / 4;
            if (!countAgrees(name, f.u32(5), n)) {
                return false;
            }
            for (uint32_t i = 0; i < n; ++i) {
                r.widths.push_back(f.i32(9 + 4 * i));
            }
            readTableRowTail(f, n, r);
            checkValue(r.reserved == 0, "table row reserved field " + std::to_string(r.reserved));
            checkValue(r.flag == 0, "table row flag " + std::to_string(r.flag));
            add(op, length, std::move(r));
            return true;
        }
        case AW_RECORD_COLUMNS: {
            Columns r = readColumns(f, length);
            if (r.isChange) {
                checkValue(r.value == -1 || r.value == 0, "column change " + std::to_string(r.value));
            } else {
                checkValue(r.flag == 0, "column flag " + std::to_string(r.flag));
            }
            add(op, length, r);
            return true;
        }
        case AW_RECORD_CELL_END: add(op, length, CellEnd{}); return true;
        case AW_RECORD_FIELD: {
            Field r{f.u8(5), f.u8(6)};
            checkValue(r.kind == 3 || r.kind == 5, "field kind " + std::to_string(r.kind));
            add(op, length, r);
            return true;
        }
        case AW_RECORD_PAGE_BREAK: add(op, length, PageBreak{}); return true;
        case AW_RECORD_PARAGRAPH_END: add(op, length, ParagraphEnd{}); return true;
        case AW_RECORD_FONT: add(op, length, Font{f.i32(5), f.i32(9)}); return true;
        case AW_RECORD_HEADER_FOOTER: {
            HeaderFooter r{f.u8(5),   f.i32(6),  f.i32(10), f.i32(14), f.i32(18),
                           f.i32(22), f.i32(26), f.i32(30), f.i32(34)};
            checkValue(r.mode <= 2, "header/footer mode " + std::to_string(r.mode));
            add(op, length, r);
            return true;
        }
        case AW_RECORD_HYPERLINK: {
            Hyperlink r;
            uint8_t marker = f.u8(5);
            if (length == AW_LENGTH_HYPERLINK_START) {
                r.isStart = true;
                r.number = f.i32(6);
                r.colour = f.u32(10);
                r.style = f.i32(14);
                r.reserved = f.i32(18);
                checkValue(marker == 1, "hyperlink start marker " + std::to_string(marker));
                checkValue(r.reserved == 0, "hyperlink reserved field " + std::to_string(r.reserved));
                checkValue((r.colour >> 24) == 0, "hyperlink colour " + hex(r.colour, 8));
            } else {
                checkValue(marker == 0, "hyperlink end marker " + std::to_string(marker));
            }
            add(op, length, r);
            return true;
        }
        case AW_RECORD_LINE_SPACING: {
            LineSpacing r{f.u8(5)};
            checkValue(r.lineClass <= 2, "line-spacing class " + std::to_string(r.lineClass));
            add(op, length, r);
            return true;
        }
        case AW_RECORD_TEXT_COLOUR: {
            TextColour r;
            uint8_t marker = f.u8(5);
            if (length == AW_LENGTH_TEXT_COLOUR) {
                r.colour = f.u32(6);
                checkValue(marker == 0, "text colour marker " + std::to_string(marker));
                checkValue((r.colour >> 24) == 0, "text colour " + hex(r.colour, 8));
            } else {
                r.isDefault = true;
                checkValue(marker == 2, "default text colour marker " + std::to_string(marker));
            }
            add(op, length, r);
            return true;
        }
        case AW_RECORD_PICTURE: return decodePicture(f, length);
        case AW_RECORD_SHADING: {
            Shading r{f.u8(5), f.i32(6)};
            checkValue(r.scope <= 1, "shading scope " + std::to_string(r.scope));
            add(op, length, r);
            return true;
        }
        case AW_RECORD_BORDER: {
            Border r{f.u8(5), f.i32(6)};
            checkValue(r.scope <= 1, "border scope " + std::to_string(r.scope));
            add(op, length, r);
            return true;
        }
        case AW_RECORD_CHARACTER_SET: {
            CharacterSet r{f.i32(5)};
            checkValue(r.code == AW_CHARACTER_SET, "character set " + std::to_string(r.code));
            add(op, length, r);
            return true;
        }
        default: return false; // not reached: findKind knows only the kinds above
        }
    }

    // name NUL; width, height, flag; the constants.
    bool decodePicture(Fields f, uint32_t length) {
        uint32_t nameLength = length - kPictureFixedLength;
        const auto *name = reinterpret_cast<const char *>(f.at + 5);
        uint32_t end = 0;
        while (end <= nameLength && name[end] != 0) {
            ++end;
        }
        if (end > nameLength) {
            problem(Fault::MissingNul, "Picture name of " + std::to_string(nameLength) + " bytes has no NUL");
            return false;
        }
        if (end < nameLength) {
            problem(Fault::CountMismatch, "Picture name ends after " + std::to_string(end) +
                                              " bytes but the length holds " + std::to_string(nameLength));
            return false;
        }
        size_t k = 5 + static_cast<size_t>(nameLength) + 1;
        Picture r{std::string(name, nameLength), f.i32(k), f.i32(k + 4), f.i32(k + 8)};
        checkValue(r.flag == 0 || r.flag == 2, "picture flag " + std::to_string(r.flag));
        k += 12;
        for (int32_t expected : kPictureConstants) {
            int32_t got = f.i32(k);
            checkValue(got == expected, "picture constant at record byte " + std::to_string(k) + " is " +
                                            std::to_string(got) + ", expected " + std::to_string(expected));
            k += 4;
        }
        checkValue(f.u8(k) == 0xFF,
                   "picture byte " + std::to_string(k) + " is " + std::to_string(f.u8(k)) + ", expected 255");
        for (size_t i = 1; i <= 4; ++i) {
            checkValue(f.u8(k + i) == 0, "picture byte " + std::to_string(k + i) + " is not 0");
        }
        add(AW_RECORD_PICTURE, length, std::move(r));
        return true;
    }

    std::span<const uint8_t> bytes_;
    DecodeOptions options_;
    size_t pos_ = 0;
    Decoded out_;
};

// ---- Rendering ----------------------------------------------------------------
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char byte : text) {
        auto c = static_cast<unsigned char>(byte);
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

std::string attributeText(int32_t code) {
    if (std::string_view name = charAttributeName(code); !name.empty()) {
        return std::string(name) + ((code & 0x8000) != 0 ? " on" : " off");
    }
    return "code " + hex(static_cast<uint32_t>(code), 4);
}

std::string_view alignmentName(uint8_t a) {
    static constexpr std::string_view names[] = {"left", "right", "centred", "justified"};
    return a <= 3 ? names[a] : "?";
}

std::string tabKindName(uint8_t k) {
    static constexpr std::string_view names[] = {"left", "right", "centred", "decimal"};
    return k <= 3 ? std::string(names[k]) : "kind" + std::to_string(k);
}

std::string scopeName(uint8_t s) { return s == 0 ? "paragraph" : s == 1 ? "cell" : "scope" + std::to_string(s); }

struct Render {
    std::string operator()(const TextRun &r) const { return quoted(r.text); }
    std::string operator()(const ParagraphIndents &r) const {
        return "left=" + std::to_string(r.left) + " right=" + std::to_string(r.right) +
               " first=" + std::to_string(r.first) + " align=" + std::string(alignmentName(r.alignment));
    }
    std::string operator()(const TabStops &r) const {
        std::string out = "[";
        for (size_t i = 0; i < r.stops.size(); ++i) {
            out += (i > 0 ? " " : "") + tabKindName(r.stops[i].kind) + "@" + std::to_string(r.stops[i].position);
        }
        return out + "]";
    }
    std::string operator()(const Tab &r) const { return "leader=" + std::to_string(r.leader); }
    std::string operator()(const CharAttribute &r) const { return attributeText(r.code); }
    std::string operator()(const ParagraphSpacing &r) const {
        return "before=" + std::to_string(r.before) + " after=" + std::to_string(r.after);
    }
    std::string operator()(const TableRow &r) const {
        if (r.isTableEnd) {
            return "end";
        }
        std::string out = "cells=[";
        for (size_t i = 0; i < r.widths.size(); ++i) {
            out += (i > 0 ? "," : "") + std::to_string(r.widths[i]);
        }
        return out + "] margins=" + std::to_string(r.leftMargin) + "," + std::to_string(r.topMargin) + "," +
               std::to_string(r.rightMargin) + "," + std::to_string(r.bottomMargin);
    }
    std::string operator()(const Columns &r) const {
        if (r.isChange) {
            return r.value == -1 ? "next column" : r.value == 0 ? "single column" : "change " + std::to_string(r.value);
        }
        return "count=" + std::to_string(r.count) + " flag=" + std::to_string(r.flag) +
               " spacing=" + std::to_string(r.spacing);
    }
    std::string operator()(const CellEnd &) const { return {}; }
    std::string operator()(const Field &r) const {
        std::string kind = r.kind == 3 ? "page-number" : r.kind == 5 ? "date" : "kind" + std::to_string(r.kind);
        return kind + " format=" + std::to_string(r.format);
    }
    std::string operator()(const Filler &r) const { return "x" + std::to_string(r.count); }
    std::string operator()(const PageBreak &) const { return {}; }
    std::string operator()(const ParagraphEnd &) const { return {}; }
    std::string operator()(const Font &r) const {
        return "handle=" + std::to_string(r.handle) + " size=" + std::to_string(r.size);
    }
    std::string operator()(const HeaderFooter &r) const {
        return "mode=" + std::to_string(r.mode) + " page=" + std::to_string(r.pageWidth) + "x" +
               std::to_string(r.pageHeight) + " margins=" + std::to_string(r.leftMargin) + "," +
               std::to_string(r.topMargin) + "," + std::to_string(r.rightMargin) + "," +
               std::to_string(r.bottomMargin) + " header=" + std::to_string(r.headerBlock) +
               " footer=" + std::to_string(r.footerBlock);
    }
    std::string operator()(const Hyperlink &r) const {
        if (!r.isStart) {
            return "end";
        }
        return "start #" + std::to_string(r.number) + " colour=" + hex(r.colour, 6) +
               " style=" + std::to_string(r.style);
    }
    std::string operator()(const LineSpacing &r) const { return "class=" + std::to_string(r.lineClass); }
    std::string operator()(const TextColour &r) const { return r.isDefault ? "default" : hex(r.colour, 6); }
    std::string operator()(const Picture &r) const {
        return quoted(r.name) + " " + std::to_string(r.width) + "x" + std::to_string(r.height) +
               " flag=" + std::to_string(r.flag);
    }
    std::string operator()(const Shading &r) const {
        return scopeName(r.scope) + " handle=" + std::to_string(r.handle);
    }
    std::string operator()(const Border &r) const { return scopeName(r.scope) + " handle=" + std::to_string(r.handle); }
    std::string operator()(const CharacterSet &r) const { return "code=" + std::to_string(r.code); }
};

} // namespace

Decoded decodeRecords(std::span<const uint8_t> bytes, DecodeOptions options) { return Decoder(bytes, options).run(); }

std::string_view opcodeName(uint8_t opcode) {
    const Kind *kind = findKind(opcode);
    return kind == nullptr ? "Unknown" : kind->name;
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
    return "?";
}

std::string toString(const Record &record) {
    std::string body = std::visit(Render{}, record.data);
    std::string name(opcodeName(record.opcode));
    return body.empty() ? name : name + " " + body;
}

std::string toString(const Problem &problem) {
    return "@" + hex(problem.offset, 4) + " " + std::string(faultName(problem.fault)) + ": " + problem.message;
}

std::string formatListing(const Decoded &decoded) {
    std::string out;
    for (const Record &record : decoded.records) {
        char at[24];
        std::snprintf(at, sizeof at, "%06zx ", record.offset);
        out += at + toString(record) + "\n";
    }
    for (const Problem &problem : decoded.problems) {
        out += "error " + toString(problem) + "\n";
    }
    return out;
}

} // namespace awhost
