// docgen_header.h - the start line and the header of a generated document:
// document settings, colour definitions and the style sheet, up to the tags
// that begin the body.
#ifndef AWDOCGEN_DOCGEN_HEADER_H
#define AWDOCGEN_DOCGEN_HEADER_H

#include <span>
#include <string>
#include <string_view>

#include "docgen_vocabulary.h"

namespace awdocgen::detail {

inline constexpr std::string_view kStartLine = "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n";
// After <end_flow> and the blocks that follow it.
inline constexpr std::string_view kDocumentEnd = "<end_documents>\n*END WORDS\n";

// Appends everything from the start line to the "WP400" tag line.
void appendDocumentHeader(std::string &out, const Palette &palette);

// The styles the header defines; every paragraph tag of a generated
// document names one of them.
std::span<const std::string_view> styleNames();

} // namespace awdocgen::detail

#endif
