// CSS for the document's measures, colours, fonts, borders and shading.
#pragma once

#include <cstdint>
#include <string>

#include "awreader.h"

namespace awconvert {

// Twips (1/1440 inch) as points: "36pt", "0.05pt".
std::string twipsToPt(int32_t twips);
// The same, appended to out.
void appendTwipsAsPt(std::string &out, int32_t twips);
// Thousandths of an inch as points.
std::string milliInchesToPt(int32_t thousandths);
// A packed colour (red in bits 0-7, green 8-15, blue 16-23) as "#rrggbb".
std::string cssColour(uint32_t packed);
// A font-family value: the name as a CSS string, then a generic family
// that suits it.
std::string cssFontFamily(const std::string &utf8Name);
// One side of a border ("1px solid #000000", "none").
std::string cssBorderSide(const BorderSide &side);
// "border-left:...;border-top:...;" for the sides that have a line.
std::string cssBorder(const BorderDescription &border);
// The background a shading description paints.
std::string cssShading(const ShadingDescription &shading);

} // namespace awconvert
