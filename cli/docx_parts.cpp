/*
 * Writes the XML of a DOCX package as strings: property elements for paragraphs, runs, cells and
 * sections, and the small parts around the document body. The append functions add to the caller's
 * string, while the part functions return a whole part with its XML declaration. WordprocessingML
 * fixes the order of child elements, so the order of the statements in the property writers
 * matters. Relationships and fonts can also be written entry by entry after a head, which lets a
 * long list be spooled. Font names and style definitions are inserted as they stand and must
 * arrive as valid XML.
 */
#include "docx_parts.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "html_escape.h"

namespace awconvert::docx {

namespace {

// Formats through a local buffer with to_chars, which takes no notice of the locale, so no
// grouping marks can get into an attribute.
void appendNumber(std::string &out, int64_t value) {
    char digits[24];
    auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value);
    (void)error; // twenty-four digits hold any 64-bit number
    out.append(digits, end);
}

// name="value" with a number, leading blank included.
void attribute(std::string &out, std::string_view name, int64_t value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendNumber(out, value);
    out += '"';
}

int32_t nonNegative(int32_t value) { return std::max(value, 0); }

// A border side as WordprocessingML draws it: the line style and its width
// in eighths of a point, from the reader's line styles (0 none; 1 to 3 a
// single line growing with the width, 4 thick, 6 very thick, 7 to 9 double).
struct Line {
    std::string_view style;
    int eighths;
};
// A width of 4 is half a point and 36 is four and a half. A style without a case of its own, such
// as 5, draws as the thinnest single line. Style 0 is turned away by appendBorderSide before it
// gets here.
Line lineOf(uint32_t lineStyle) {
    switch (lineStyle) {
    case 1: return {"single", 4};
    case 2: return {"single", 8};
    case 3: return {"single", 12};
    case 4: return {"thick", 18};
    case 6: return {"thick", 36};
    case 7:
    case 8: return {"double", 4};
    case 9: return {"double", 8};
    default: return {"single", 4};
    }
}

// space: the padding between the line and the text, in points.
void appendBorderSide(std::string &out, std::string_view element, const BorderSide &side, int space) {
    if (side.lineStyle == 0) {
        return;
    }
    Line line = lineOf(side.lineStyle);
    out += "<w:";
    out += element;
    out += " w:val=\"";
    out += line.style;
    out += '"';
    attribute(out, "w:sz", line.eighths);
    attribute(out, "w:space", space);
    out += " w:color=\"" + hexColour(side.colour) + "\"/>";
}

// Lets appendBorders leave out the enclosing element when no side has a line, instead of writing
// an empty one.
bool anySide(const BorderDescription &b) {
    return b.left.lineStyle != 0 || b.top.lineStyle != 0 || b.right.lineStyle != 0 || b.bottom.lineStyle != 0;
}

// The sides in the schema's order: top, left, bottom, right.
void appendBorders(std::string &out, std::string_view element, const BorderDescription &b, int space) {
    if (!anySide(b)) {
        return;
    }
    out += "<w:";
    out += element;
    out += '>';
    appendBorderSide(out, "top", b.top, space);
    appendBorderSide(out, "left", b.left, space);
    appendBorderSide(out, "bottom", b.bottom, space);
    appendBorderSide(out, "right", b.right, space);
    out += "</w:";
    out += element;
    out += '>';
}

// Blends each colour channel by itself, with percent as the share of the foreground. Adding 50
// before the division rounds to the nearest value: black at 50 percent over white gives (0 * 50 +
// 255 * 50 + 50) / 100 = 128 per channel. A percent above 100 counts as 100, since otherwise 100 -
// percent would wrap round in unsigned arithmetic.
uint32_t mix(uint32_t foreground, uint32_t background, uint32_t percent) {
    percent = std::min<uint32_t>(percent, 100);
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        uint32_t f = (foreground >> shift) & 0xFF, b = (background >> shift) & 0xFF;
        out |= ((f * percent + b * (100 - percent) + 50) / 100) << shift;
    }
    return out;
}

// Pattern 0 is a solid tint of the foreground over the background at its
// density (as the other outputs paint it); the other patterns a hatching.
void appendShading(std::string &out, const ShadingDescription &s) {
    // With "clear" only the fill is painted, so the blended tint goes there. In the hatched case
    // w:color is the stripes and w:fill what lies between them, and the density is not used.
    if (s.pattern == 0) {
        out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" +
               hexColour(mix(s.foreground, s.background, s.density)) + "\"/>";
    } else {
        out += "<w:shd w:val=\"thinDiagStripe\" w:color=\"" + hexColour(s.foreground) + "\" w:fill=\"" +
               hexColour(s.background) + "\"/>";
    }
}

// Indexed by the values of TabKind and Alignment, so the entries must keep the order of those
// enums. Justified is called "both" in WordprocessingML. The callers mask the index with 3 to stay
// within the four entries.
constexpr std::string_view kTabKinds[] = {"left", "right", "center", "decimal"};
constexpr std::string_view kAlignments[] = {"left", "right", "center", "both"};

void appendTab(std::string &out, std::string_view kind, bool leader, int64_t position) {
    out += "<w:tab w:val=\"";
    out += kind;
    out += '"';
    if (leader) {
        out += " w:leader=\"dot\"";
    }
    // Word accepts tab positions up to 22 inches either way, which is 31680 twips. The position
    // comes in as 64 bits so that adding indent and stop cannot overflow before the clamp.
    attribute(out, "w:pos", std::clamp<int64_t>(position, -31680, 31680));
    out += "/>";
}

// Positions in the model are from the left indent; a stop's w:pos is from
// the margin.
void appendTabs(std::string &out, const ParaFormat &f, const std::vector<bool> &leaders, int lastTab) {
    // A paragraph may hold more tabs than it defines stops. Stops are added for the rest, up to
    // the tab numbered lastTab (from 0; negative adds none), with kMostTabStops bounding the
    // total. With 2 stops and lastTab 4, beyond is 4 + 1 - 2 = 3, so tabs 2, 3 and 4 get a stop
    // each.
    size_t count = std::min(f.tabs.size(), kMostTabStops);
    size_t beyond = lastTab >= 0 && static_cast<size_t>(lastTab) >= f.tabs.size()
                        ? std::min(static_cast<size_t>(lastTab) + 1 - f.tabs.size(), kMostTabStops - count)
                        : 0;
    if (count == 0 && beyond == 0) {
        return;
    }
    // The leader belongs to a tab in the text, not to the model's stop, so it is looked up by the
    // tab's number; a number past the end of the list has no leader.
    auto leader = [&](size_t index) { return index < leaders.size() && leaders[index]; };
    out += "<w:tabs>";
    for (size_t i = 0; i < count; ++i) {
        const TabStop &stop = f.tabs[i];
        // A stop 1440 twips from a left indent of 720 is written at 2160.
        appendTab(out, kTabKinds[static_cast<size_t>(stop.kind) & 3], leader(i), int64_t{f.leftIndent} + stop.position);
    }
    // The added stops continue from the last defined one, or from the left indent when there is
    // none, at steps of kDefaultTabTwips.
    int64_t last = f.tabs.empty() ? 0 : f.tabs.back().position;
    for (size_t k = 1; k <= beyond; ++k) {
        appendTab(out, "left", leader(f.tabs.size() + k - 1),
                  int64_t{f.leftIndent} + last + int64_t{kDefaultTabTwips} * static_cast<int64_t>(k));
    }
    out += "</w:tabs>";
}

// Indexed by lineClass, in 240ths of a line, the unit w:line has when w:lineRule is "auto": 240 is
// single, 360 one and a half, 480 double.
constexpr std::string_view kLineSpacing[] = {"240", "360", "480"};

std::string_view contentType(std::string_view part) {
    return part.starts_with("word/header")
               ? "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"
               : "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
}

// Part names come without a leading slash, as the ZIP entries have them; an Override needs the
// slash, so it is added here.
void override(std::string &out, std::string_view part, std::string_view type) {
    out += "<Override PartName=\"/";
    out += part;
    out += "\" ContentType=\"";
    out += type;
    out += "\"/>";
}

} // namespace

// Red sits in the lowest byte of the packed value but comes first in the text, so the shifts go
// upwards: 0x0000FF becomes "FF0000". There is no leading '#', as WordprocessingML colours have
// none.
std::string hexColour(uint32_t packed) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift : {0, 8, 16}) {
        uint32_t c = (packed >> shift) & 0xFF;
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Writes the children of w:pPr without the element itself, in schema order: borders, shading,
// tabs, spacing, indents, alignment. Anything at its default is left out, so a plain paragraph
// adds nothing. A null border or shading means the paragraph has none.
void appendParagraphProperties(std::string &out, const ParaFormat &f, const BorderDescription *border,
                               const ShadingDescription *shading, const std::vector<bool> &leaders, int lastTab) {
    if (border != nullptr) {
        appendBorders(out, "pBdr", *border, 1);
    }
    if (shading != nullptr) {
        appendShading(out, *shading);
    }
    appendTabs(out, f, leaders, lastTab);
    if (f.spaceBefore > 0 || f.spaceAfter > 0 || (f.lineClass > 0 && f.lineClass < 3)) {
        out += "<w:spacing";
        if (f.spaceBefore > 0) {
            attribute(out, "w:before", f.spaceBefore);
        }
        if (f.spaceAfter > 0) {
            attribute(out, "w:after", f.spaceAfter);
        }
        out += " w:line=\"";
        out += kLineSpacing[f.lineClass < 3 ? f.lineClass : 0];
        out += "\" w:lineRule=\"auto\"/>";
    }
    if (f.leftIndent != 0 || f.rightIndent != 0 || f.firstIndent != 0) {
        out += "<w:ind";
        if (f.leftIndent != 0) {
            attribute(out, "w:left", f.leftIndent);
        }
        if (f.rightIndent != 0) {
            attribute(out, "w:right", f.rightIndent);
        }
        // WordprocessingML has separate attributes for the two directions: a first indent of -360
        // becomes w:hanging 360. Negating in 64 bits keeps the lowest 32-bit value from
        // overflowing.
        if (f.firstIndent > 0) {
            attribute(out, "w:firstLine", f.firstIndent);
        } else if (f.firstIndent < 0) {
            attribute(out, "w:hanging", -int64_t{f.firstIndent});
        }
        out += "/>";
    }
    if (f.alignment != Alignment::Left) {
        out += "<w:jc w:val=\"";
        out += kAlignments[static_cast<size_t>(f.alignment) & 3];
        out += "\"/>";
    }
}

// Writes the children of w:rPr in schema order, without the element itself. fontName goes into the
// attributes unchanged, so it must already be escaped, as DocxPackage::font returns it; null
// leaves the font to the defaults.
void appendRunProperties(std::string &out, const CharFormat &f, const std::string *fontName) {
    if (f.link != 0) {
        out += "<w:rStyle w:val=\"Hyperlink\"/>";
    }
    if (fontName != nullptr) {
        out += "<w:rFonts w:ascii=\"" + *fontName + "\" w:hAnsi=\"" + *fontName + "\" w:cs=\"" + *fontName + "\"/>";
    }
    if (f.bold) {
        out += "<w:b/>";
    }
    if (f.italic) {
        out += "<w:i/>";
    }
    if (f.strike) {
        out += "<w:strike/>";
    }
    // Tests whether a colour is present, not its value: black is 0 and must still be written, for
    // example to override the blue of the Hyperlink style.
    if (f.colour) {
        out += "<w:color w:val=\"" + hexColour(*f.colour) + "\"/>";
    }
    if (f.size > 0) {
        out += "<w:sz";
        // w:sz counts half points, so 12 points is written as 24. The upper bound of 3276 is 1638
        // points, the largest size Word takes; doubling in 64 bits keeps huge sizes from
        // overflowing before the bound applies.
        attribute(out, "w:val", std::min<int64_t>(int64_t{f.size} * 2, 3276));
        out += "/>";
    }
    if (f.underline) {
        out += "<w:u w:val=\"single\"/>";
    }
    if (f.position != Position::Normal) {
        out += f.position == Position::Raised ? "<w:vertAlign w:val=\"superscript\"/>"
                                              : "<w:vertAlign w:val=\"subscript\"/>";
    }
}

void appendCellProperties(std::string &out, int32_t width, const std::array<int32_t, 4> &margins,
                          const BorderDescription *border, const ShadingDescription *shading) {
    out += "<w:tcW";
    attribute(out, "w:w", nonNegative(width));
    out += " w:type=\"dxa\"/>";
    if (border != nullptr) {
        appendBorders(out, "tcBorders", *border, 0);
    }
    if (shading != nullptr) {
        appendShading(out, *shading);
    }
    // The margins arrive as left, top, right, bottom but the schema wants top, left, bottom,
    // right. One nonzero margin brings out all four, zeros included, with negative ones written as
    // 0; when all are zero the element is left out.
    const auto &[left, top, right, bottom] = margins;
    if (left != 0 || top != 0 || right != 0 || bottom != 0) {
        out += "<w:tcMar>";
        const std::pair<std::string_view, int32_t> sides[] = {
            {"top", top}, {"left", left}, {"bottom", bottom}, {"right", right}};
        for (const auto &[side, twips] : sides) {
            out += "<w:";
            out += side;
            attribute(out, "w:w", nonNegative(twips));
            out += " w:type=\"dxa\"/>";
        }
        out += "</w:tcMar>";
    }
}

void appendSectionProperties(std::string &out, const SectionPart &part) {
    out += "<w:sectPr>";
    // References must come before the other children of w:sectPr. An empty id means the section
    // has no such block and writes nothing, in which case a word processor takes over the previous
    // section's header or footer of that type.
    const std::pair<std::string_view, const std::string *> references[] = {
        {"<w:headerReference w:type=\"default\" r:id=\"", &part.references.defaultHeader},
        {"<w:footerReference w:type=\"default\" r:id=\"", &part.references.defaultFooter},
        {"<w:headerReference w:type=\"first\" r:id=\"", &part.references.firstHeader},
        {"<w:footerReference w:type=\"first\" r:id=\"", &part.references.firstFooter},
        {"<w:headerReference w:type=\"even\" r:id=\"", &part.references.evenHeader},
        {"<w:footerReference w:type=\"even\" r:id=\"", &part.references.evenFooter},
    };
    for (const auto &[element, id] : references) {
        if (!id->empty()) {
            out += element;
            out += *id;
            out += "\"/>";
        }
    }
    if (part.continuous) {
        out += "<w:type w:val=\"continuous\"/>";
    }
    // A document that gives no page size gets US Letter with inch margins.
    PageSetup page = part.page;
    // One missing dimension replaces the whole setup, margins too, since margins given without a
    // page size might not fit the Letter page.
    if (page.width <= 0 || page.height <= 0) {
        page = PageSetup{12240, 15840, 1440, 1440, 1440, 1440};
    }
    out += "<w:pgSz";
    attribute(out, "w:w", page.width);
    attribute(out, "w:h", page.height);
    if (page.width > page.height) {
        out += " w:orient=\"landscape\"";
    }
    out += "/><w:pgMar";
    // The top and bottom margins keep their sign, which the schema allows; the left and right ones
    // must not be negative.
    attribute(out, "w:top", page.topMargin);
    attribute(out, "w:right", nonNegative(page.rightMargin));
    attribute(out, "w:bottom", page.bottomMargin);
    attribute(out, "w:left", nonNegative(page.leftMargin));
    // Headers and footers stand half an inch from the edge, or in the
    // middle of a margin narrower than an inch.
    attribute(out, "w:header", std::min(720, nonNegative(page.topMargin) / 2));
    // A bottom margin of 1440 puts the footer at 720 twips, one of 1000 at 500, and a negative one
    // at 0.
    attribute(out, "w:footer", std::min(720, nonNegative(page.bottomMargin) / 2));
    out += " w:gutter=\"0\"/><w:cols";
    // Word lays out at most 45 columns, and a count of zero or less becomes a single column.
    attribute(out, "w:num", std::clamp(part.columns.count, 1, 45));
    attribute(out, "w:space", nonNegative(part.columns.spacing));
    out += "/>";
    // Without w:titlePg a word processor ignores the references of type "first". Those of type
    // "even" depend on the switch in settingsPart instead.
    if (part.titlePage) {
        out += "<w:titlePg/>";
    }
    out += "</w:sectPr>";
}

// The head is built once and kept for the life of the program, so the returned view stays valid.
// Whoever writes it must close the part with kRelationshipsEnd after the entries.
std::string_view relationshipsHead() {
    static const std::string head =
        std::string(kXmlDeclaration) +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    return head;
}

void appendRelationship(std::string &out, const Relationship &r) {
    // Only the target is escaped, because a link may contain an ampersand or a quote; id and type
    // are inserted as they are.
    out += "<Relationship Id=\"" + r.id + "\" Type=\"" + r.type + "\" Target=\"" + escapeHtml(r.target) + "\"";
    // Without this mode the target would be taken for a part inside the package, which a link's
    // address is not.
    if (r.external) {
        out += " TargetMode=\"External\"";
    }
    out += "/>";
}

std::string relationshipsPart(const std::vector<Relationship> &relationships) {
    std::string out(relationshipsHead());
    for (const Relationship &r : relationships) {
        appendRelationship(out, r);
    }
    out += kRelationshipsEnd;
    return out;
}

std::string contentTypesPart(const ContentTypes &types) {
    std::string out(kXmlDeclaration);
    // The defaults cover relationship lists and images by extension, so an image part needs no
    // entry of its own. Their extensions must match those findImage gives: png, jpeg and gif.
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>"
           "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
           "<Default Extension=\"gif\" ContentType=\"image/gif\"/>";
    static constexpr std::string_view wordml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    override(out, "word/document.xml", std::string(wordml) + "document.main+xml");
    override(out, "word/styles.xml", std::string(wordml) + "styles+xml");
    override(out, "word/settings.xml", std::string(wordml) + "settings+xml");
    override(out, "word/fontTable.xml", std::string(wordml) + "fontTable+xml");
    // The entry for the notes is written only on request, since an Override should name a part
    // that the package holds.
    if (types.footnotes) {
        override(out, "word/footnotes.xml", std::string(wordml) + "footnotes+xml");
    }
    for (const std::vector<std::string> *parts : {&types.headers, &types.footers}) {
        for (const std::string &part : *parts) {
            override(out, part, contentType(part));
        }
    }
    override(out, "docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
    override(out, "docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
    out += "</Types>";
    return out;
}

// The list at the root of the package, through which a word processor finds the main document and
// the properties. Its targets are relative to that root.
std::string packageRelationshipsPart() {
    return relationshipsPart({
        {"rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
         "word/document.xml", false},
        {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
         "docProps/core.xml", false},
        {"rId3", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
         "docProps/app.xml", false},
    });
}

std::string corePropertiesPart(const std::string &utf8Title) {
    std::string out(kXmlDeclaration);
    out += "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    out += "<dc:title>" + escapeHtml(utf8Title) + "</dc:title>";
    out += "</cp:coreProperties>";
    return out;
}

std::string appPropertiesPart(std::string_view version) {
    std::string out(kXmlDeclaration);
    out += "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">";
    out += "<Application>awconvert " + escapeHtml(version) + "</Application>";
    out += "</Properties>";
    return out;
}

// The defaults set here are what the property writers rely on when they leave something out:
// 12-point text (24 half points), no space after and single lines. The definitions follow the
// built-in styles and may be based on Normal or Hyperlink, so those two ids must stay.
std::string stylesPart(std::string_view definitions) {
    std::string out(kXmlDeclaration);
    out += "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:docDefaults><w:rPrDefault><w:rPr>"
           "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/>"
           "<w:sz w:val=\"24\"/></w:rPr></w:rPrDefault>"
           "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
           "</w:docDefaults>"
           "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
           "<w:qFormat/></w:style>"
           "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
           "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/></w:style>"
           "<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/>"
           "<w:rPr><w:color w:val=\"0000FF\"/><w:u w:val=\"single\"/></w:rPr></w:style>"
           "<w:style w:type=\"character\" w:styleId=\"FootnoteReference\"><w:name w:val=\"footnote reference\"/>"
           "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>";
    out += definitions;
    out += "</w:styles>";
    return out;
}

std::string settingsPart(bool evenAndOddHeaders) {
    std::string out(kXmlDeclaration);
    out += "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
    out += "<w:defaultTabStop w:val=\"720\"/>";
    // This switch holds for the whole document: without it, references of type "even" are ignored
    // and the default header serves even pages too.
    if (evenAndOddHeaders) {
        out += "<w:evenAndOddHeaders/>";
    }
    out += "</w:settings>";
    return out;
}

std::string_view fontTableHead() {
    static const std::string head =
        std::string(kXmlDeclaration) +
        "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
    return head;
}

// The name is written unchanged and must already be escaped; DocxPackage::font passes it the same
// text it returns for the runs, so the two spellings agree.
void appendFontEntry(std::string &out, std::string_view name) {
    out += "<w:font w:name=\"";
    out += name;
    out += "\"/>";
}

std::string_view datePicture(uint8_t format) {
    static constexpr std::string_view pictures[] = {
        "MMMM d, yyyy", "d MMMM yyyy", "MM/dd/yy",   "dd/MM/yy",           "yyyy-MM-dd",
        "MMM d, yyyy",  "MM/dd/yyyy",  "dd.MM.yyyy", "dddd, MMMM d, yyyy", "dd-MMM-yyyy",
    };
    // The format is an index from 0, so 3 gives "dd/MM/yy"; 10 and above fall back to the ISO
    // form.
    return format < std::size(pictures) ? pictures[format] : "yyyy-MM-dd";
}

} // namespace awconvert::docx
