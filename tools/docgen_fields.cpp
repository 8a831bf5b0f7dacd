// docgen_fields.cpp - field markup.  A field's instruction is never wrapped:
// the reader examines an instruction line as it stands (the page-number test
// looks at fixed columns, the hyperlink targets are taken from the raw line).
#include "docgen_fields.h"

#include "docgen.h"

namespace awdocgen::detail {

namespace {

// A width far above the length of an instruction written here (1 << 20 is 1048576), so that
// appendTextTag finds no place to wrap. It goes straight to appendTextTag and is not a valid
// DocgenOptions::lineWidth.
constexpr int kNoWrap = 1 << 20;

void appendLine(std::string &out, std::string_view line) {
    out += line;
    out += '\n';
}

} // namespace

// Only the shown text wraps at width. The instruction, such as "date 3" for format 3, stays on one
// line.
void appendDateField(std::string &out, int format, std::string_view shown, int width) {
    appendLine(out, "<S_F outdated >");
    appendTextTag(out, "T", "date " + std::to_string(format), "", kNoWrap);
    appendLine(out, "<FV>");
    appendTextTag(out, "T", shown, "", width);
    // The reader passes over the shown date up to exactly this short form.
    appendLine(out, "<E_F>");
}

// The start tag carries no type here, so the instruction word alone marks the field as a page
// number.
void appendPageNumberField(std::string &out, std::string_view shown, int width) {
    appendLine(out, "<S_F>");
    appendTextTag(out, "T", "page_number", "", kNoWrap);
    appendLine(out, "<FV>");
    appendTextTag(out, "T", shown, "", width);
    appendLine(out, "<E_F>");
}

// Here the type stands in the start tag and the instruction is a different word. appendFooter
// picks one of the two forms at random, so documents exercise both.
void appendTypedPageNumberField(std::string &out, std::string_view shown, int width) {
    appendLine(out, "<S_F fieldtype:19 >");
    appendTextTag(out, "T", "page", "", kNoWrap);
    appendLine(out, "<FV>");
    appendTextTag(out, "T", shown, "", width);
    appendLine(out, "<E_F>");
}

void appendHyperlink(std::string &out, std::string_view jumpTarget, std::string_view fileTarget, std::string_view shown,
                     std::string_view shownAttributes, int width) {
    appendLine(out, "<S_F fieldtype:16 >");
    // Both arguments are written even when a target is empty, which keeps their positions fixed.
    // Targets "a" and "b" give -pass "a" -pass "b"; appendTextTag then puts a backslash before
    // each of these quotes.
    std::string instruction = "macro \"WP_HYPERLINK@\" -pass \"";
    instruction += jumpTarget;
    instruction += "\" -pass \"";
    instruction += fileTarget;
    instruction += '"';
    appendTextTag(out, "T", instruction, "", kNoWrap);
    appendLine(out, "<FV>");
    appendTextTag(out, "T", shown, shownAttributes, width);
    appendLine(out, "<E_F>");
}

void appendShownField(std::string &out, std::string_view startAttributes, std::string_view instruction,
                      std::string_view shown, int width) {
    std::string start = "<S_F";
    // With attributes "x:1" the tag is <S_F x:1 >, with a blank before the bracket; without any it
    // is plain <S_F>.
    if (!startAttributes.empty()) {
        start += ' ';
        start += startAttributes;
        start += ' ';
    }
    start += '>';
    appendLine(out, start);
    appendTextTag(out, "T", instruction, "", kNoWrap);
    appendLine(out, "<FV>");
    appendTextTag(out, "T", shown, "", width);
    appendLine(out, "<E_F>");
}

// The name is written unescaped, just as appendBlock writes it in the start_footnote tag, so the
// same name gives identical text in both places.
void appendFootnoteReference(std::string &out, std::string_view name, std::string_view mark, int width) {
    out += "<S_F footnote \"";
    out += name;
    out += "\">\n";
    appendLine(out, "<FV>");
    appendTextTag(out, "T", mark, "position:3", width);
    appendLine(out, "<E_F>");
}

void appendPictureField(std::string &out, int doctype, std::string_view name, std::string_view attributes) {
    out += "<S_F doctype:";
    out += std::to_string(doctype);
    out += " >\n";
    appendLine(out, "<FV>");
    out += "<picture \"";
    // This tag bypasses appendTextTag, so backslashes are doubled by hand: a\b becomes a\\b. Other
    // characters go out unchanged.
    for (char c : name) {
        out += c;
        if (c == '\\')
            out += '\\';
    }
    out += '"';
    if (!attributes.empty()) {
        out += ' ';
        out += attributes;
        out += ' ';
    }
    out += ">\n";
    appendLine(out, "<E_F>");
}

} // namespace awdocgen::detail
