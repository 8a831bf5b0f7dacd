#include "css_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <iterator>

namespace awconvert {

namespace {

std::string points(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    if (s == "-0") {
        s = "0";
    }
    return s + "pt";
}

uint32_t channel(uint32_t packed, int shift) { return (packed >> shift) & 0xFF; }

uint32_t mix(uint32_t foreground, uint32_t background, uint32_t percent) {
    percent = std::min<uint32_t>(percent, 100);
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        uint32_t c = (channel(foreground, shift) * percent + channel(background, shift) * (100 - percent) + 50) / 100;
        out |= c << shift;
    }
    return out;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::string twipsToPt(int32_t twips) {
    std::string text;
    appendTwipsAsPt(text, twips);
    return text;
}

// A twentieth of a point has two decimals at most: written from the
// hundredths, exactly as points() would print and trim them, without
// formatting a double for every measure of every paragraph.
void appendTwipsAsPt(std::string &out, int32_t twips) {
    int64_t hundredths = int64_t{twips} * 5;
    uint64_t magnitude = static_cast<uint64_t>(hundredths < 0 ? -hundredths : hundredths);
    // The measure is made whole and appended once: a sign, at most twelve
    // digits, a point and two decimals, the unit.
    char text[24];
    char *at = text;
    if (hundredths < 0) {
        *at++ = '-';
    }
    auto [end, error] = std::to_chars(at, std::end(text) - 5, magnitude / 100);
    (void)error; // the room holds any whole number of points
    at = end;
    if (uint64_t fraction = magnitude % 100; fraction != 0) {
        *at++ = '.';
        *at++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) {
            *at++ = static_cast<char>('0' + fraction % 10);
        }
    }
    *at++ = 'p';
    *at++ = 't';
    out.append(text, at);
}

std::string milliInchesToPt(int32_t thousandths) { return points(thousandths * 72.0 / 1000.0); }

std::string cssColour(uint32_t packed) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(packed, 0), channel(packed, 8), channel(packed, 16));
    return text;
}

std::string cssFontFamily(const std::string &name) {
    std::string generic = "serif";
    std::string l = lower(name);
    if (l.find("mono") != std::string::npos || l.find("courier") != std::string::npos ||
        l.find("typewriter") != std::string::npos) {
        generic = "monospace";
    } else if (l.find("sans") != std::string::npos || l.find("helvetica") != std::string::npos ||
               l.find("arial") != std::string::npos || l.find("gothic") != std::string::npos ||
               l.find("verdana") != std::string::npos) {
        generic = "sans-serif";
    }
    if (name.empty()) {
        return generic;
    }
    std::string quoted = "'";
    for (char c : name) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            continue;
        }
        quoted += c;
    }
    return quoted + "'," + generic;
}

// Line styles as the reader registers them: 0 none; 1 to 3 a single line
// growing with the width (7 to 9 the same drawn double), 4 thick, 6 very
// thick.
std::string cssBorderSide(const BorderSide &side) {
    int width = 1;
    std::string style = "solid";
    switch (side.lineStyle) {
    case 0: return "none";
    case 1: width = 1; break;
    case 2: width = 1; break;
    case 3: width = 2; break;
    case 4: width = 3; break;
    case 6: width = 4; break;
    case 7:
    case 8:
        width = 3;
        style = "double";
        break;
    case 9:
        width = 4;
        style = "double";
        break;
    default: width = 1; break;
    }
    return std::to_string(width) + "px " + style + " " + cssColour(side.colour);
}

std::string cssBorder(const BorderDescription &border) {
    std::string out;
    const std::pair<const char *, const BorderSide *> sides[] = {
        {"left", &border.left}, {"top", &border.top}, {"right", &border.right}, {"bottom", &border.bottom}};
    for (const auto &[name, side] : sides) {
        if (side->lineStyle != 0) {
            out += std::string("border-") + name + ":" + cssBorderSide(*side) + ";";
        }
    }
    return out;
}

// Pattern 0 is a solid tint of the foreground over the background at the
// given density; the other patterns are drawn as a fine hatching.
std::string cssShading(const ShadingDescription &shading) {
    if (shading.pattern == 0) {
        return "background-color:" + cssColour(mix(shading.foreground, shading.background, shading.density)) + ";";
    }
    std::string fg = cssColour(shading.foreground);
    std::string bg = cssColour(shading.background);
    return "background-color:" + bg + ";background-image:repeating-linear-gradient(45deg," + fg + " 0 1px," + bg +
           " 1px 4px);";
}

} // namespace awconvert
