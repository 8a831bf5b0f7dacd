// docgen_markup.cpp - how text is written inside the double quotes of a text
// tag, and how a long string is wrapped over several lines.
#include "docgen.h"

namespace awdocgen {

namespace {

// Appends the markup of one byte: its escape, its caret form, or the byte
// itself.  Returns the number of bytes appended (0 for a byte we cannot write).
std::size_t appendUnit(std::string &out, unsigned char c) {
    switch (c) {
    case '"': out += "\\\""; return 2;
    case '\\': out += "\\\\"; return 2;
    case '^': out += "^^"; return 2;
    case '\t': out += "^aj"; return 3;
    case '\n': out += "\\n"; return 2;
    default: break;
    }
    // Angle brackets take the caret form too: a raw "<" in a string could stop
    // one of the reader's searches for a tag ("<P", "<CE", "<section"...).
    if (c >= 0x20 && c < 0x7F && c != '<' && c != '>') {
        out += static_cast<char>(c);
        return 1;
    }
    // The caret form: two letters a..p for the two hex digits.  Its first letter
    // cannot be "a" (that one introduces the tab), so bytes below 0x10 other
    // than the tab and the line feed have no form and are left out.
    if (c < 0x10)
        return 0;
    out += '^';
    out += static_cast<char>('a' + (c >> 4));
    out += static_cast<char>('a' + (c & 0x0F));
    return 3;
}

} // namespace

std::string encodeText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text)
        appendUnit(out, static_cast<unsigned char>(c));
    return out;
}

TextTagWriter::TextTagWriter(std::string &out, std::string_view keyword, int width)
    : out_(out), limit_(static_cast<std::size_t>(width)), lineLength_(keyword.size() + 3) {
    out_ += '<';
    out_ += keyword;
    out_ += " \"";
}

void TextTagWriter::add(std::string_view text) {
    for (char c : text) {
        unit_.clear();
        if (appendUnit(unit_, static_cast<unsigned char>(c)) == 0)
            continue;
        // Room for the unit and the backslash that would end this line.
        if (lineLength_ + unit_.size() + 1 > limit_ && lineLength_ > 1) {
            out_ += "\\\n ";
            lineLength_ = 1;
        }
        out_ += unit_;
        lineLength_ += unit_.size();
    }
}

void TextTagWriter::finish(std::string_view attributes) {
    std::size_t tail = 2; // the closing quote and ">"
    if (!attributes.empty())
        tail += attributes.size() + 2;
    if (lineLength_ + tail > limit_ && lineLength_ > 1) {
        out_ += "\\\n ";
    }
    out_ += '"';
    if (!attributes.empty()) {
        // Items are read up to a blank; the blank before ">" keeps the last item
        // whole (an item that runs into ">" loses a character or overruns it).
        out_ += ' ';
        out_ += attributes;
        out_ += ' ';
    }
    out_ += ">\n";
}

void appendTextTag(std::string &out, std::string_view keyword, std::string_view text, std::string_view attributes,
                   int width) {
    TextTagWriter tag(out, keyword, width);
    tag.add(text);
    tag.finish(attributes);
}

} // namespace awdocgen
