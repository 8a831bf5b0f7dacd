// docgen_stress.h - documents made of one structure repeated, for measuring
// how the reader's and the converter's costs grow with a document.
//
// Each document is valid markup with a minimal frame (start line, one
// style, one section) around COUNT of one structure: colour definitions,
// styles, sections, table cells, footnotes and so on.  Where a structure
// is looked up by name, the names are used in the order that is hardest
// for a search from the start of a table: the latest defined first.  The
// documents hold no random choices: a structure and a count always give the
// same bytes, and the document grows in proportion to the count.
//
//   std::string document = awdocgen::generateStressDocument(awdocgen::Stress::Colours, 20000);
#ifndef AWDOCGEN_DOCGEN_STRESS_H
#define AWDOCGEN_DOCGEN_STRESS_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace awdocgen {

enum class Stress {
    Colours,         // colour definitions, each named once by a text run, the latest defined first
    Styles,          // styles, each inheriting from the one defined just before it
    ParagraphStyles, // styles, and as many paragraphs, each naming a style, the latest defined first
    Sections,        // sections of a paragraph each, with varying page settings
    HeadersFooters,  // header and footer blocks, a header and a footer named by each section
    Fonts,           // text runs, each in a face of its own
    TabStops,        // one paragraph with COUNT tab stops and COUNT tabs
    Cells,           // one table row of COUNT cells
    Rows,            // one table of COUNT rows of three cells
    Fields,          // dates, page numbers and fields shown as their value
    Links,           // hyperlinks, each with targets of its own
    Footnotes,       // footnote references and their bodies after the flow
    Pictures,        // pictures named after image files
    Objects,         // pictures of embedded graphics objects, and the objects
    Attributes,      // one text tag with COUNT attributes
    TextTag,         // one text tag of COUNT bytes of text
    Paragraph,       // one paragraph of COUNT text tags
    HeaderText,      // one header block of one text tag of COUNT bytes of text
};

struct StressInfo {
    Stress structure;
    std::string_view name;     // as the command line writes it: "colours", "headers-footers"...
    std::string_view counts;   // what COUNT counts: "colour definitions", "bytes of text"...
    std::uint64_t maxCount;    // the most that keeps the document well under 2 GiB
    std::string_view document; // one line on what the document is made of
};

// Every structure, in the order of the enumeration.
std::span<const StressInfo> stressStructures();
const StressInfo &stressInfo(Stress structure);
std::optional<Stress> parseStress(std::string_view name);

// Empty when the count can be used for the structure; otherwise a sentence
// saying what is wrong.
std::string checkStressCount(Stress structure, std::uint64_t count);

// The whole document as one string, and the same bytes written as they are
// made (false when a write failed).  A count that checkStressCount refuses
// is brought into range first.
std::string generateStressDocument(Stress structure, std::uint64_t count);
bool writeStressDocument(Stress structure, std::uint64_t count, std::FILE *file);

} // namespace awdocgen

#endif
