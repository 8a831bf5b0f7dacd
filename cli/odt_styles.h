// The automatic styles of an OpenDocument part: each distinct formatting
// of a paragraph, a run, a table, a column, a cell, a section or a frame
// becomes one named style, defined the first time it is asked for and
// shared by everything formatted alike.  Definitions go into a spool as
// they are made, since they must stand before the body they serve.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "awreader.h"
#include "byte_sink.h"
#include "document_model.h"
#include "spool.h"

namespace awconvert {

enum class StyleFamily : uint8_t { Paragraph, Text, Table, Column, Cell, Section, Graphic };

// The font faces the styles name, declared once per part.
class FontFaces {
public:
    static constexpr size_t kMostFaces = 4096;

    // Whether the face may be named by style:font-name (false once very
    // many have been declared: a run then names its family itself).
    bool use(const std::string &utf8Name);
    // office:font-face-decls.
    std::string declarations() const;

private:
    std::set<std::string> names_;
};

class OdtStyles {
public:
    // Past this many distinct styles the registry forgets what it made:
    // later ones get new names, so a document with endless formattings
    // costs some repeated definitions rather than memory.
    static constexpr size_t kMostRemembered = 8192;

    // prefix keeps the names of one part's styles apart from another's.
    explicit OdtStyles(std::string prefix) : prefix_(std::move(prefix)) {}

    // The style of the family whose style:style attributes (besides name
    // and family, may be empty) and properties elements these are.
    const std::string &name(StyleFamily family, std::string_view attributes, std::string_view properties);
    // A name for a style defined later with define().
    std::string reserve(StyleFamily family);
    void define(StyleFamily family, const std::string &name, std::string_view attributes, std::string_view properties);

    // The number:date-style of a date field's format code.
    std::string dateStyle(uint8_t format);

    // The definitions made so far, moved out.
    void moveDefinitionsTo(ByteSink &out) { definitions_.moveTo(out); }

private:
    std::string prefix_;
    std::array<uint32_t, 7> counts_{};
    std::map<std::string, std::string, std::less<>> known_;
    std::array<bool, 256> dates_{};
    Spool definitions_;
};

// Properties elements (style:paragraph-properties and the like) for the
// model's formatting.  Every measure is in points; a missing description
// (null) writes nothing for it.
struct ParagraphLook {
    const ParaFormat *format = nullptr;
    const BorderDescription *border = nullptr;
    const ShadingDescription *shading = nullptr;
    const std::vector<bool> *leaders = nullptr; // by tab stop: a tab to it had a leader
    std::string_view breakBefore;               // "page", "column" or empty
};
std::string paragraphProperties(const ParagraphLook &look);
// fontName: the face's declared name, or null; familyOnly: name it by
// fo:font-family instead (the declarations are full).
std::string textProperties(const CharFormat &format, const std::string *fontName, bool familyOnly);
std::string cellProperties(const std::array<int32_t, 4> &margins, const BorderDescription *border,
                           const ShadingDescription *shading);
std::string tableProperties(int64_t widthTwips, std::string_view breakBefore);
std::string columnProperties(int32_t widthTwips);
std::string sectionProperties(int32_t count, int32_t spacingTwips);
// The ODF form of a border side's line, "none" when it has none.
std::string odfBorderSide(const BorderSide &side);
// The colour a shading paints, "#rrggbb".
std::string odfShadingColour(const ShadingDescription &shading);
// A measure in twips as inches, for sizes the schema wants positive.
std::string twipsToInches(int64_t twips);

} // namespace awconvert
