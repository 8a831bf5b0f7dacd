// The WordprocessingML vocabulary the DOCX output writes: the properties
// of paragraphs, runs, cells and sections as XML, and the package's small
// parts (content types, relationships, styles, settings, font table,
// document properties).  Each function appends to a string so that the
// renderer can build a paragraph without temporaries.
//
// The schema fixes the order of the children of w:pPr, w:rPr, w:tcPr and
// w:sectPr; every function here writes them in that order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "awreader.h"
#include "document_model.h"

namespace awconvert::docx {

inline constexpr std::string_view kWordNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")";

inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Stops every half inch past the last one set, as the other outputs assume.
inline constexpr int32_t kDefaultTabTwips = 720;
// Word keeps at most this many tab stops on a paragraph.
inline constexpr size_t kMostTabStops = 64;

// A packed colour (red in bits 0-7) as the six hex digits a w:color takes.
std::string hexColour(uint32_t packed);

// The paragraph's properties, the content of w:pPr (without the element):
// leaders says which of the stops (by index, the default ones past the
// last set included) a tab with a leader moved to; lastTab is the highest
// stop index a tab of the paragraph used (-1 none), so that the default
// stops it reached are written as stops of their own.
void appendParagraphProperties(std::string &out, const ParaFormat &format, const BorderDescription *border,
                               const ShadingDescription *shading, const std::vector<bool> &leaders, int lastTab);

// The run's properties, the content of w:rPr.  fontName: UTF-8, escaped
// already; null for the default font.
void appendRunProperties(std::string &out, const CharFormat &format, const std::string *fontName);

// A cell's properties, the content of w:tcPr.
void appendCellProperties(std::string &out, int32_t width, const std::array<int32_t, 4> &margins,
                          const BorderDescription *border, const ShadingDescription *shading);

// The header and footer references of a section part, by relationship id.
struct SectionReferences {
    std::string defaultHeader, defaultFooter, firstHeader, firstFooter, evenHeader, evenFooter;
};

struct SectionPart {
    PageSetup page;
    ColumnsStart columns;
    bool continuous = false; // follows the part before on the same page
    bool titlePage = false;  // the first page has headers of its own
    SectionReferences references;
};

// A whole w:sectPr element.
void appendSectionProperties(std::string &out, const SectionPart &part);

struct Relationship {
    std::string id, type, target;
    bool external = false;
};

inline constexpr std::string_view kRelHyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr std::string_view kRelImage =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::string_view kRelHeader =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr std::string_view kRelFooter =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";

// A relationships part listing these.
std::string relationshipsPart(const std::vector<Relationship> &relationships);
// The same in pieces, for a part whose list is long: its head, a
// Relationship element for each, its end.
std::string_view relationshipsHead();
void appendRelationship(std::string &out, const Relationship &relationship);
inline constexpr std::string_view kRelationshipsEnd = "</Relationships>";

struct ContentTypes {
    std::vector<std::string> headers, footers; // part names, without the leading slash
    bool footnotes = false;
};
std::string contentTypesPart(const ContentTypes &types);
std::string packageRelationshipsPart();
std::string corePropertiesPart(const std::string &utf8Title);
std::string appPropertiesPart(std::string_view version);
// definitions: the document's own styles, w:style elements.
std::string stylesPart(std::string_view definitions);
std::string settingsPart(bool evenAndOddHeaders);
// The font table: its head, a w:font element for each font (the name in
// UTF-8, escaped already), its end.
std::string_view fontTableHead();
void appendFontEntry(std::string &out, std::string_view name);
inline constexpr std::string_view kFontTableEnd = "</w:fonts>";

// The picture of a DATE field's format code (what the field's \@ switch
// gives), matching the text the other outputs show for it.
std::string_view datePicture(uint8_t format);

} // namespace awconvert::docx
