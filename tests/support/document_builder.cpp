/*
 * Collects the lines of a test document in memory and joins them into one string at the end. The
 * tag helpers format a line and pass it to line(), which stores it without a line end. build()
 * puts the start line first, adds the chosen line end to each line and closes with the end line
 * unless that was turned off. No order or nesting of tags is checked, so tests can also write
 * malformed documents.
 */
#include "document_builder.h"

namespace awtest {

namespace {

// Without attributes no blank is left before the bracket: "P" alone gives "<P>", and "P" with "x"
// gives "<P x>".
std::string tagLine(std::string_view keyword, std::string_view attributes) {
    std::string line = "<" + std::string(keyword);
    if (!attributes.empty()) {
        line += " " + std::string(attributes);
    }
    return line + ">";
}

} // namespace

DocumentBuilder::DocumentBuilder(std::string_view startLine) : startLine_(startLine) {}

DocumentBuilder &DocumentBuilder::line(std::string_view raw) {
    lines_.emplace_back(raw);
    return *this;
}

DocumentBuilder &DocumentBuilder::tag(std::string_view content) { return line("<" + std::string(content) + ">"); }

DocumentBuilder &DocumentBuilder::flowStart() { return tag("start_flow").tag("WP400"); }

DocumentBuilder &DocumentBuilder::flowEnd() { return tag("end_flow"); }

DocumentBuilder &DocumentBuilder::section(std::string_view attributes) { return line(tagLine("section", attributes)); }

DocumentBuilder &DocumentBuilder::text(std::string_view text, std::string_view attributes) {
    // Quoting applies to the text alone; attributes go in as they stand. The text a"b with the
    // attribute bold becomes <T "a\"b" bold>.
    std::string content = "T \"" + quote(text) + "\"";
    if (!attributes.empty()) {
        content += " " + std::string(attributes);
    }
    return tag(content);
}

DocumentBuilder &DocumentBuilder::paragraph(std::string_view attributes) { return line(tagLine("P", attributes)); }

DocumentBuilder &DocumentBuilder::crlf(bool on) {
    crlf_ = on;
    return *this;
}

DocumentBuilder &DocumentBuilder::withoutEnd() {
    end_ = false;
    return *this;
}

std::string DocumentBuilder::build() const {
    // The line end is chosen here and not in line(), so crlf() affects all lines, even those added
    // before it was called. Nothing is modified, so build() can be called again after more lines
    // are added.
    const char *eol = crlf_ ? "\r\n" : "\n";
    std::string out = startLine_ + eol;
    for (const std::string &l : lines_) {
        out += l + eol;
    }
    if (end_) {
        out += std::string(kEndLine) + eol;
    }
    return out;
}

std::string DocumentBuilder::quote(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string simpleDocument(const std::vector<std::string> &paragraphs) {
    DocumentBuilder doc;
    doc.flowStart().section();
    for (const std::string &p : paragraphs) {
        // The paragraph tag follows its text. An empty list leaves just the flow and section tags.
        doc.text(p).paragraph();
    }
    return doc.flowEnd().build();
}

} // namespace awtest
