// Stand-ins for the style-sheet routines that paragraph formatting calls
// (copyNamedStyle, registerShading, setBorderSide, classifyLineSpacing,
// markTabLeader), written to their documented behaviour so these tests can
// run before the style sheet itself is built.  They are weak: wherever the
// real routines are linked in, those win.  Once format/styles.cpp holds the
// real routines this file can go.
#include <cstring>
#include <string_view>

#include "format/colours.h"
#include "format/styles.h"
#include "reader/host_calls.h"

namespace aw {

namespace {

// The scan stops at the end of the field, so a name that fills it without a closing zero is not
// read past. The view points into the record and lasts only as long as it does.
std::string_view nameOf(const StyleRecord &style) {
    size_t n = 0;
    while (n < sizeof style.name && style.name[n] != 0) {
        ++n;
    }
    return {style.name, n};
}

struct ShadingPattern {
    uint32_t pattern;
    uint32_t density;
};

// The tag's shading number is the index. A row has a pattern or a density but not both: 3 gives
// pattern 0 with density 45, 7 gives pattern 2 with density 0.
constexpr ShadingPattern kShadingPatterns[18] = {
    {0, 0},  {0, 10}, {0, 20}, {0, 45}, {0, 70}, {0, 85}, {0, 100}, {2, 0},  {1, 0},
    {5, 0},  {4, 0},  {3, 0},  {6, 0},  {29, 0}, {26, 0}, {27, 0},  {29, 0}, {23, 0},
};

} // namespace

// The first style with exactly this name wins, case included. The name must already be cut to the
// field's length, because a longer one equals no stored name. Without a match it returns 0 and
// changes nothing.
[[gnu::weak]] int32_t copyNamedStyle(ReaderContext *ctx, const char *name, int32_t target) {
    for (int32_t i = 0; i < ctx->styleCount; ++i) {
        if (nameOf(ctx->styles[i]) != name) {
            continue;
        }
        if (target == kCopyToCurrentStyle) {
            *ctx->currentStyle = ctx->styles[i];
        } else {
            // The slot just past the counted styles holds the definition in progress. It lies
            // outside the search above, so a definition cannot find itself, and its own name is
            // put back after the copy.
            StyleRecord &defined = ctx->styles[ctx->styleCount];
            char keep[sizeof defined.name];
            std::memcpy(keep, defined.name, sizeof keep);
            defined = ctx->styles[i];
            std::memcpy(defined.name, keep, sizeof keep);
        }
        return 1;
    }
    return 0;
}

[[gnu::weak]] int32_t registerShading(ReaderContext *ctx, int32_t pattern, const char *foreground,
                                      const char *background) {
    if (pattern == 18) {
        return -1;
    }
    // Numbers outside the table count as 0, except 18, which has already returned -1.
    ShadingPattern p = pattern >= 0 && pattern < 18 ? kShadingPatterns[pattern] : ShadingPattern{0, 0};
    const ColourEntry *fg = findColour(ctx, foreground);
    const ColourEntry *bg = findColour(ctx, background);
    ShadingDescription shading{p.pattern, p.density, fg != nullptr ? packColour(*fg) : 0u,
                               bg != nullptr ? packColour(*bg) : 0xFFFFFFu};
    // Shading that equals the defaults returns -1 without a host request. Number 0 with a known
    // background other than 0xFFFFFF still goes to the host.
    if (shading.pattern == 0 && shading.density == 0 && shading.foreground == 0 && shading.background == 0xFFFFFF) {
        return -1;
    }
    return hostRequest(ctx, AW_REQUEST_SHADING, &shading);
}

[[gnu::weak]] int32_t setBorderSide(ReaderContext *ctx, BorderSide *side, int32_t width, const char *colour,
                                    char lineKind) {
    uint32_t d = lineKind == '0' ? 0 : 6;
    // The division drops the remainder, so widths 40 to 59 give 2 and 60 to 99 give 3 or 4. Zero
    // width must be tested first, since its quotient would otherwise pass for a thin line. Width
    // 20 gives style 2 for kind '0' and 8 for others.
    int32_t q = width / 20;
    if (width == 0) {
        side->lineStyle = 0;
    } else if (q < 0) {
        side->lineStyle = 1 + d;
    } else if (q <= 1) {
        side->lineStyle = 2 + d;
    } else if (q == 2) {
        side->lineStyle = 3 + d;
    } else if (q <= 4) {
        side->lineStyle = 4;
    } else {
        side->lineStyle = 6;
    }
    // An unknown colour leaves the side's present colour in place.
    if (const ColourEntry *c = findColour(ctx, colour)) {
        side->colour = packColour(*c);
    }
    return width != 0 ? 1 : 0;
}

// The limits belong to the lower class: 200 gives 0, 201 and 300 give 1, 301 gives 2.
[[gnu::weak]] int32_t lineSpacingClass(int32_t n) { return n <= 200 ? 0 : (n <= 300 ? 1 : 2); }

[[gnu::weak]] void classifyLineSpacing(ReaderContext *ctx, int32_t n, int32_t target) {
    StyleRecord *style = target == kLineSpacingToDefinition ? &ctx->styles[ctx->styleCount] : ctx->currentStyle;
    // Only the current style can be null here; the call then does nothing.
    if (style != nullptr) {
        style->lineSpacing = lineSpacingClass(n);
    }
}

[[gnu::weak]] void markTabLeader(ReaderContext *ctx, const char *leaderText, int32_t index) {
    // This only sets marks and never clears one, so a set that is emptied must be cleared
    // elsewhere. The leader text itself is not kept.
    if (leaderText != nullptr && leaderText[0] != 0 && index >= 0 && index < kMaxTabStops) {
        ctx->paragraphTabs.leaders[index] = 1;
    }
}

} // namespace aw
