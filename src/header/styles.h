// The style sheet: "start_styles" and "style" definitions, and the small
// routines that paragraphs and table cells share with it (shading, border
// sides, line spacing, tab leaders, quoted font names).
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// n thousandths of an inch in twips: n * 1440 / 1000, 32-bit, toward zero.
inline int32_t twips(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n) * 1440u) / 1000; }

// Header-pass handlers.
TagResult startStyles(ReaderContext *ctx);
TagResult readStyleDefinition(ReaderContext *ctx);

// Whether styles has a free record at styleCount (false: the host refused).
bool reserveStyleRecord(ReaderContext *ctx);

// The style record a shared routine works on.
enum class StyleTarget : int32_t {
    Definition,   // styles[styleCount], the definition being read (a copy keeps its name)
    CurrentStyle, // *currentStyle, the paragraph's (its settings, copyStyleSettings)
};

// Copies a style's settings: everything but its tab stops, of which only
// the count is taken.  A style in force (currentStyle, previousStyle) never
// shows its own stops: only whether it has any matters there (the stops in
// force are kept apart, in tabsInForce), so a paragraph need not copy them.
void copyStyleSettings(StyleRecord &to, const StyleRecord &from);

// Copies the first committed style of that name; 1 when found.  Names are
// compared exactly; a name longer than the record's 29 characters is kept
// cut and compared as cut.
int32_t copyNamedStyle(ReaderContext *ctx, const char *name, StyleTarget target);

// A shading handle from host request 10, or -1 when there is nothing to register.
int32_t registerShading(ReaderContext *ctx, int32_t pattern, const char *foreground, const char *background);

// Fills one side of a border description; 1 when the width is not 0.
int32_t setBorderSide(ReaderContext *ctx, BorderSide *side, int32_t width, const char *colour, char lineKind);

int32_t lineSpacingClass(int32_t n);
void classifyLineSpacing(ReaderContext *ctx, int32_t n, StyleTarget target);

// Sets paragraphTabs.leaders[index] when the leader text is not empty.
void markTabLeader(ReaderContext *ctx, const char *leaderText, int32_t index);

// Appends a stop of that kind at twips(number) to tabs and marks its leader
// (markTabLeader at the stop's index).  A set that already holds 50 stops
// drops further ones.
void appendTabStop(ReaderContext *ctx, TabSet *tabs, uint8_t kind, int32_t number, const char *leaderText);

// The font name of a "face" attribute, read the same way wherever a face is
// named (style definitions, text tags), so that one face is one font to the
// host: the attribute's value as written, quotes removed (digits, blanks
// and punctuation kept), with the face substitutions applied
// ("LotusLineDraw", "ITC Zapf Dingbats (D1)", "Helvetica Narrow"), cut to
// the 31 characters of a font description's name.
void readFaceName(const char *item, char (&face)[sizeof(FontDescription::name)]);

// Completes a quoted font name that the value reader stopped inside (an
// item whose quoted value it did not close): reads on to the closing quote
// and appends a blank and the rest to name (256 bytes) when the rest is not
// empty.  readPos and valuePos stand after the blanks that follow the item;
// afterwards readPos is past the closing quote, or on the ">" that ended the
// rest.  An item that is closed or not quoted changes nothing.  1, or 0 when
// the input ended.
int32_t completeQuotedName(ReaderContext *ctx, const char *item, char *scratch, char *name);

} // namespace aw
