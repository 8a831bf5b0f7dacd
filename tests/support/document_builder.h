// Documents for tests, written line by line.
//
//   std::string doc = awtest::DocumentBuilder()
//                         .flowStart()
//                         .section()
//                         .text("Hello").paragraph()
//                         .flowEnd()
//                         .build();
//
// The start line comes first, "*END" last; everything in between is what
// the test adds, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace awtest {

class DocumentBuilder {
public:
    static constexpr std::string_view kStartLine = "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT";
    static constexpr std::string_view kEndLine = "*END WORDS";

    explicit DocumentBuilder(std::string_view startLine = kStartLine);

    // A line as it stands, or a tag line "<content>".
    DocumentBuilder &line(std::string_view raw);
    DocumentBuilder &tag(std::string_view content);
    // "<start_flow>" and "<WP400>", where the body begins.
    DocumentBuilder &flowStart();
    DocumentBuilder &flowEnd();                                 // "<end_flow>"
    DocumentBuilder &section(std::string_view attributes = {}); // "<section ...>"
    // A text tag: "<T "text" attributes>", the text quoted by quote().
    DocumentBuilder &text(std::string_view text, std::string_view attributes = {});
    DocumentBuilder &paragraph(std::string_view attributes = {}); // "<P ...>"
    // Lines end with "\r\n" instead of "\n".
    DocumentBuilder &crlf(bool on = true);
    // Leaves the "*END" line out.
    DocumentBuilder &withoutEnd();

    std::string build() const;

    // A text for a quoted string: backslash before '"' and '\'.
    static std::string quote(std::string_view text);

private:
    std::string startLine_;
    std::vector<std::string> lines_;
    bool crlf_ = false;
    bool end_ = true;
};

// A one-section document whose body holds each text as one paragraph.
std::string simpleDocument(const std::vector<std::string> &paragraphs);

} // namespace awtest
