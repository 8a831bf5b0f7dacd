// Documents made from fuzz bytes: every byte is a choice (which tag, which
// attribute, which value, how long), so the fuzzer's mutations move through
// well-formed markup and its near misses instead of through random text.
//
// The document has the usual shape: a start line, colours, globals and
// styles, the flow with paragraphs, text runs and their escapes, fields
// (dates, page numbers, hyperlinks, footnote references, pictures), tables,
// sections with header and footer references, breaks and skipped regions;
// after the flow the header/footer blocks, footnote bodies and embedded
// objects that the flow names.  Now and then a line is damaged (cut short,
// its ">" lost, a carriage return added, raw bytes put in).  When the bytes
// run out every further choice is 0, which ends each list, so short inputs
// make short documents.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace awrobust {

std::string generateMarkup(std::span<const uint8_t> choices);

} // namespace awrobust
