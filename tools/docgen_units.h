// docgen_units.h - the pieces a document body is made of: paragraphs of the
// various kinds, tables, fields, footnote references, pictures and breaks.
// Each unit is complete in itself: its paragraphs end with their paragraph
// tags, a table ends with its last cell, a field with its end tag.
#ifndef AWDOCGEN_DOCGEN_UNITS_H
#define AWDOCGEN_DOCGEN_UNITS_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docgen.h"
#include "docgen_blocks.h"
#include "docgen_random.h"
#include "docgen_vocabulary.h"

namespace awdocgen::detail {

enum class UnitKind {
    Paragraph,
    Heading,
    ListItem,
    Quote,
    TabParagraph,
    BoxedParagraph,
    ShortParagraph,
    EmptyParagraph,
    LongRun,
    Table,
    FieldParagraph,
    FootnoteParagraph,
    PictureParagraph,
    PageBreak,
    ColumnBreak,
};
inline constexpr int kUnitKinds = 15;

// How often each unit kind turns up in a shape, indexed by UnitKind.
std::span<const int> unitWeights(Shape shape);

// Numbers handed out so far in the document.
struct Counters {
    int footnotes = 0;
    int links = 0;
    int objects = 0;
    int figures = 0;
    int tables = 0;
};

// What a unit needs from the document around it.  Footnote bodies and
// objects that a unit names are appended to the two lists; the builder
// writes them after the main flow.
struct UnitContext {
    Random &random;
    const Palette &palette;
    int lineWidth;
    int sectionColumns;
    Counters &counters;
    std::vector<DeferredBlock> &footnoteBodies;
    std::vector<DeferredBlock> &objects;
};

// Appends one unit of the kind.  budget is the room left in the document; a
// unit that can size itself (a long run) stays within it.
void appendUnit(std::string &out, UnitKind kind, UnitContext &context, std::uint64_t budget);

// The document's title paragraph.
void appendTitle(std::string &out, UnitContext &context);

// A paragraph tag naming the style, with the paragraph's own attributes
// (may be empty).
void appendParagraphTag(std::string &out, std::string_view style, std::string_view attributes = {});

// One plain paragraph of text (7-bit, no escapes) in the style "Normal".
void appendPlainParagraph(std::string &out, std::string_view text, int width);

// A colour name as an attribute's text field: quoted when it holds a blank.
std::string colourArgument(std::string_view name);

} // namespace awdocgen::detail

#endif
