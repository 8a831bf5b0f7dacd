/*
 * Turns formatting into OpenDocument style markup. The free functions write properties elements as
 * strings; OdtStyles::name() joins such a string with its family and attributes into a key, and
 * gives either the name remembered for it or a new one whose definition goes into definitions_ at
 * once. FontFaces gathers face names separately, and its declarations cover the faces accepted
 * before they are asked for. Moving the definitions out leaves the remembered names in place, so a
 * style still remembered is not defined again afterwards.
 */
#include "odt_styles.h"

#include <algorithm>
#include <cstdio>

#include "css_values.h"
#include "html_escape.h"

namespace awconvert {

namespace {

struct FamilyInfo {
    std::string_view xmlName;
    std::string_view namePrefix;
};

// Indexed by the value of StyleFamily, so the rows must keep the enum's order: Cell is 4 and finds
// table-cell with Ce. A new family needs a row here and a larger counts_.
constexpr FamilyInfo kFamilies[] = {
    {"paragraph", "P"},   {"text", "T"},     {"table", "Tb"},   {"table-column", "Co"},
    {"table-cell", "Ce"}, {"section", "Se"}, {"graphic", "Fr"},
};

const FamilyInfo &info(StyleFamily family) { return kFamilies[static_cast<size_t>(family)]; }

std::string pt(int64_t twips) {
    return twipsToPt(static_cast<int32_t>(std::clamp<int64_t>(twips, INT32_MIN / 8, INT32_MAX / 8)));
}

// Blends each eight-bit channel on its own, percent being the foreground's share. Adding 50 before
// the division rounds to the nearest value: black at 25 percent over white gives (0 * 25 + 255 *
// 75 + 50) / 100 = 191 in each channel.
uint32_t mix(uint32_t foreground, uint32_t background, uint32_t percent) {
    // Above 100, the unsigned 100 - percent below would wrap round to a huge number.
    percent = std::min<uint32_t>(percent, 100);
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        uint32_t f = (foreground >> shift) & 0xFF;
        uint32_t b = (background >> shift) & 0xFF;
        out |= ((f * percent + b * (100 - percent) + 50) / 100) << shift;
    }
    return out;
}

void appendBorder(std::string &out, const BorderDescription &border) {
    const std::pair<const char *, const BorderSide *> sides[] = {
        {"left", &border.left}, {"top", &border.top}, {"right", &border.right}, {"bottom", &border.bottom}};
    bool any = false;
    for (const auto &[name, side] : sides) {
        if (side->lineStyle != 0) {
            out += std::string(" fo:border-") + name + "=\"" + odfBorderSide(*side) + "\"";
            any = true;
        }
    }
    // A box whose text touches its rules reads badly: the padding a word
    // processor would give a bordered paragraph.
    if (any) {
        out += " fo:padding=\"2pt\"";
    }
}

// What a date field's format code shows, as a date style's parts.
std::string_view dateParts(uint8_t format) {
    switch (format) {
    case 0:
        return R"(<number:month number:textual="true" number:style="long"/><number:text> </number:text><number:day/><number:text>, </number:text><number:year number:style="long"/>)";
    case 1:
        return R"(<number:day/><number:text> </number:text><number:month number:textual="true" number:style="long"/><number:text> </number:text><number:year number:style="long"/>)";
    case 2:
        return R"(<number:month number:style="long"/><number:text>/</number:text><number:day number:style="long"/><number:text>/</number:text><number:year/>)";
    case 3:
        return R"(<number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year/>)";
    case 5:
        return R"(<number:month number:textual="true"/><number:text> </number:text><number:day/><number:text>, </number:text><number:year number:style="long"/>)";
    case 6:
        return R"(<number:month number:style="long"/><number:text>/</number:text><number:day number:style="long"/><number:text>/</number:text><number:year number:style="long"/>)";
    case 7:
        return R"(<number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/>)";
    case 8:
        return R"(<number:day-of-week number:style="long"/><number:text>, </number:text><number:month number:textual="true" number:style="long"/><number:text> </number:text><number:day/><number:text>, </number:text><number:year number:style="long"/>)";
    case 9:
        return R"(<number:day number:style="long"/><number:text>-</number:text><number:month number:textual="true"/><number:text>-</number:text><number:year number:style="long"/>)";
    default: // 4 and every code without a form of its own: the ISO date
        return R"(<number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/>)";
    }
}

} // namespace

// A face already declared is still accepted when the set is full; only a new one is then turned
// down.
bool FontFaces::use(const std::string &name) {
    if (names_.count(name) != 0) {
        return true;
    }
    if (names_.size() >= kMostFaces) {
        return false;
    }
    names_.insert(name);
    return true;
}

// The set is sorted, so the same faces give the same text in whatever order they were used. Single
// quotes make a family name with spaces or commas read as one name.
std::string FontFaces::declarations() const {
    std::string out = "<office:font-face-decls>";
    for (const std::string &name : names_) {
        std::string escaped = escapeHtml(name);
        out += "<style:font-face style:name=\"" + escaped + "\" svg:font-family=\"" + escapeHtml("'" + name + "'") +
               "\"/>";
    }
    out += "</office:font-face-decls>";
    return out;
}

// The reference points into known_. Adding entries keeps it valid, but a later call may clear the
// map, so a caller that needs the name for longer must copy it.
const std::string &OdtStyles::name(StyleFamily family, std::string_view attributes, std::string_view properties) {
    std::string key;
    key.reserve(attributes.size() + properties.size() + 2);
    // The digit keeps equal text in two families apart, and the bar marks where the attributes
    // stop: a text style without attributes has a key beginning 1|.
    key += static_cast<char>('0' + static_cast<int>(family));
    key += attributes;
    key += '|';
    key += properties;
    if (auto found = known_.find(key); found != known_.end()) {
        return found->second;
    }
    // counts_ runs on when the map is emptied, so a formatting seen before gets a fresh name and a
    // second definition, and names already used in the body keep theirs.
    if (known_.size() >= kMostRemembered) {
        known_.clear();
    }
    std::string made = reserve(family);
    define(family, made, attributes, properties);
    return known_.emplace(std::move(key), std::move(made)).first->second;
}

// Numbers begin at 1 and run separately for each family. The name is not entered in known_ here,
// so a style reserved directly is not shared with callers of name().
std::string OdtStyles::reserve(StyleFamily family) {
    uint32_t &count = counts_[static_cast<size_t>(family)];
    return prefix_ + std::string(info(family).namePrefix) + std::to_string(++count);
}

// The attributes are put into the start tag as they stand, so they must bring their own leading
// space and be escaped already. The properties are whole child elements, or nothing.
void OdtStyles::define(StyleFamily family, const std::string &name, std::string_view attributes,
                       std::string_view properties) {
    definitions_.write("<style:style style:name=\"");
    definitions_.write(name);
    definitions_.write("\" style:family=\"");
    definitions_.write(info(family).xmlName);
    definitions_.write("\"");
    definitions_.write(attributes);
    definitions_.write(">");
    definitions_.write(properties);
    definitions_.write("</style:style>");
}

// The format code is the style's number, and dates_ has a flag for each value a byte can hold.
// Codes without a form of their own share the ISO parts but not the name: 4 gives N4 and 20 gives
// N20, after the prefix.
std::string OdtStyles::dateStyle(uint8_t format) {
    std::string name = prefix_ + "N" + std::to_string(format);
    if (!dates_[format]) {
        dates_[format] = true;
        definitions_.write("<number:date-style style:name=\"" + name +
                           "\" number:language=\"en\" number:country=\"US\">");
        definitions_.write(dateParts(format));
        definitions_.write("</number:date-style>");
    }
    return name;
}

// look.format must be set, as it is read without a check; the other pointers may be null. Every
// attribute is written before the tabs are looked at, because they decide whether the start tag
// closes itself or takes children.
std::string paragraphProperties(const ParagraphLook &look) {
    const ParaFormat &f = *look.format;
    std::string out = "<style:paragraph-properties";
    // Zero writes no attribute. A negative value passes through, so a first line can hang to the
    // left of the others.
    auto measure = [&out](std::string_view attribute, int32_t twips) {
        if (twips != 0) {
            out += ' ';
            out += attribute;
            out += "=\"";
            appendTwipsAsPt(out, twips);
            out += '"';
        }
    };
    measure("fo:margin-left", f.leftIndent);
    measure("fo:margin-right", f.rightIndent);
    measure("fo:text-indent", f.firstIndent);
    // Spacing is cut off at zero, since ODF allows no negative margin above or below a paragraph.
    measure("fo:margin-top", std::max(f.spaceBefore, 0));
    measure("fo:margin-bottom", std::max(f.spaceAfter, 0));
    if (f.lineClass == 1) {
        out += " fo:line-height=\"150%\"";
    } else if (f.lineClass == 2) {
        out += " fo:line-height=\"200%\"";
    }
    switch (f.alignment) {
    case Alignment::Right: out += " fo:text-align=\"end\""; break;
    case Alignment::Centred: out += " fo:text-align=\"center\""; break;
    case Alignment::Justified: out += " fo:text-align=\"justify\""; break;
    case Alignment::Left: break;
    }
    if (!look.breakBefore.empty()) {
        out += " fo:break-before=\"";
        out += look.breakBefore;
        out += '"';
    }
    if (look.border != nullptr) {
        appendBorder(out, *look.border);
    }
    if (look.shading != nullptr) {
        out += " fo:background-color=\"" + odfShadingColour(*look.shading) + "\"";
    }
    if (f.tabs.empty()) {
        return out + "/>";
    }
    out += "><style:tab-stops>";
    for (size_t i = 0; i < f.tabs.size(); ++i) {
        const TabStop &stop = f.tabs[i];
        out += "<style:tab-stop style:position=\"";
        // Written without measure(), which would drop the position of a stop at zero.
        appendTwipsAsPt(out, stop.position);
        out += '"';
        switch (stop.kind) {
        case TabKind::Right: out += " style:type=\"right\""; break;
        case TabKind::Centred: out += " style:type=\"center\""; break;
        case TabKind::Decimal: out += " style:type=\"char\" style:char=\".\""; break;
        case TabKind::Left: break;
        }
        // The list of leaders may be shorter than the tabs; a stop beyond its end gets none.
        if (look.leaders != nullptr && i < look.leaders->size() && (*look.leaders)[i]) {
            out += " style:leader-style=\"dotted\" style:leader-text=\".\"";
        }
        out += "/>";
    }
    out += "</style:tab-stops></style:paragraph-properties>";
    return out;
}

// Only what is set writes an attribute, so a plain format without font, size or colour gives an
// empty string and no empty element.
std::string textProperties(const CharFormat &f, const std::string *fontName, bool familyOnly) {
    std::string out;
    if (fontName != nullptr && !fontName->empty()) {
        if (familyOnly) {
            out += " fo:font-family=\"" + escapeHtml("'" + *fontName + "'") + "\"";
        } else {
            out += " style:font-name=\"" + escapeHtml(*fontName) + "\"";
        }
    }
    if (f.size > 0) {
        out += " fo:font-size=\"" + std::to_string(std::min(f.size, 999)) + "pt\"";
    }
    if (f.bold) {
        out += " fo:font-weight=\"bold\"";
    }
    if (f.italic) {
        out += " fo:font-style=\"italic\"";
    }
    if (f.underline) {
        out += " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\""
               " style:text-underline-color=\"font-color\"";
    }
    if (f.strike) {
        out += " style:text-line-through-style=\"solid\"";
    }
    if (f.position == Position::Raised) {
        out += " style:text-position=\"super 58%\"";
    } else if (f.position == Position::Lowered) {
        out += " style:text-position=\"sub 58%\"";
    }
    if (f.colour) {
        out += " fo:color=\"" + cssColour(*f.colour) + "\"";
    }
    return out.empty() ? std::string() : "<style:text-properties" + out + "/>";
}

// The margins come as left, top, right, bottom. Both arrays below must keep that order, since one
// index picks the margin, the side's name and its line.
std::string cellProperties(const std::array<int32_t, 4> &margins, const BorderDescription *border,
                           const ShadingDescription *shading) {
    std::string out = "<style:table-cell-properties";
    const char *sides[] = {"left", "top", "right", "bottom"};
    for (size_t i = 0; i < 4; ++i) {
        out += std::string(" fo:padding-") + sides[i] + "=\"" + pt(std::max(margins[i], 0)) + "\"";
    }
    if (border != nullptr) {
        const BorderSide *lines[] = {&border->left, &border->top, &border->right, &border->bottom};
        for (size_t i = 0; i < 4; ++i) {
            if (lines[i]->lineStyle != 0) {
                out += std::string(" fo:border-") + sides[i] + "=\"" + odfBorderSide(*lines[i]) + "\"";
            }
        }
    }
    if (shading != nullptr) {
        out += " fo:background-color=\"" + odfShadingColour(*shading) + "\"";
    }
    return out + "/>";
}

std::string tableProperties(int64_t widthTwips, std::string_view breakBefore) {
    // A little room above and below, so that the text around a table
    // does not touch its rules.
    std::string out = "<style:table-properties fo:margin-top=\"3pt\" fo:margin-bottom=\"3pt\"";
    // Width and left alignment go together: for a width of zero or less neither is written.
    if (widthTwips > 0) {
        out += " style:width=\"" + twipsToInches(widthTwips) + "\" table:align=\"left\"";
    }
    if (!breakBefore.empty()) {
        out += " fo:break-before=\"" + std::string(breakBefore) + "\"";
    }
    return out + "/>";
}

std::string columnProperties(int32_t widthTwips) {
    // One twip is the least that is written, and four decimals still show it as 0.0007in; zero
    // would come out as 0.0000in, which is not a positive width.
    return "<style:table-column-properties style:column-width=\"" + twipsToInches(std::max(widthTwips, 1)) + "\"/>";
}

std::string sectionProperties(int32_t count, int32_t spacingTwips) {
    return "<style:section-properties><style:columns fo:column-count=\"" + std::to_string(std::clamp(count, 1, 99)) +
           "\" fo:column-gap=\"" + twipsToInches(std::max(spacingTwips, 0)) + "\"/></style:section-properties>";
}

// Line styles as the reader registers them: 0 none; 1 to 3 a single line
// growing with the width (7 to 9 the same drawn double), 4 thick, 6 very
// thick.
std::string odfBorderSide(const BorderSide &side) {
    // Styles 1 and 2 and those not listed below keep this thin single line, while 8 becomes 2.25pt
    // double.
    std::string_view width = "0.5pt";
    std::string_view style = "solid";
    switch (side.lineStyle) {
    case 0: return "none";
    case 3: width = "1.5pt"; break;
    case 4: width = "2.25pt"; break;
    case 6: width = "3pt"; break;
    case 7:
    case 8:
        width = "2.25pt";
        style = "double";
        break;
    case 9:
        width = "3pt";
        style = "double";
        break;
    default: break;
    }
    return std::string(width) + " " + std::string(style) + " " + cssColour(side.colour);
}

// Pattern 0 is a tint of the foreground over the background at the given
// density; a hatching cannot be a paragraph's background, its background
// colour stands for it.
std::string odfShadingColour(const ShadingDescription &shading) {
    // A density of 0 gives the background alone, 100 or more the foreground alone.
    if (shading.pattern == 0) {
        return cssColour(mix(shading.foreground, shading.background, shading.density));
    }
    return cssColour(shading.background);
}

std::string twipsToInches(int64_t twips) {
    char text[32];
    // An inch has 1440 twips, so 720 gives 0.5000in. Even the largest 64-bit value has only 16
    // digits before the point, which fits the array.
    std::snprintf(text, sizeof text, "%.4fin", static_cast<double>(twips) / 1440.0);
    return text;
}

} // namespace awconvert
