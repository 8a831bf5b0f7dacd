// Paragraph formatting.  A paragraph's tag follows its text, so at the
// paragraph's first text tag we read ahead to the tag, apply its style and
// attributes, and emit the formatting records before the text.
//
// Applying a tag: its style becomes currentStyle (a copy of the style
// sheet's record), the tag's own attributes change that copy, and records go
// out for what differs from the previous paragraph's style, in this order:
// TabStops, Font, CharAttribute, ParagraphSpacing, LineSpacing,
// ParagraphIndents, Border, Shading.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

enum class ParagraphStart : int32_t {
    LookAhead, // at the paragraph's first text tag
    Direct,    // at a paragraph tag that no text started
};

// LookAhead: called at a paragraph's first text tag (readPos
// just past its keyword); finds the paragraph tag that follows the text,
// applies it, puts the window, its positions and the stream back exactly
// and sets paragraphStarted.  It is a look-ahead of its own and must not be
// called while another look-ahead holds the saved window.
// Direct: called at a paragraph tag that no text started
// (readPos just past its keyword); applies the tag on the spot.
// Failed when tell or seek failed or the tag could not be read.
TagResult startParagraph(ReaderContext *ctx, ParagraphStart mode);

// Reads the paragraph tag at readPos, updates currentStyle and emits the
// formatting records.  Leaves readPos on the tag's ">" (or where the input
// ended).
TagResult readParagraphAttributes(ReaderContext *ctx);

// Makes the named style current (previousStyle keeps the old one).  A name
// that is not in the style sheet keeps the current settings.  False when
// currentStyle could not be allocated.
bool selectParagraphStyle(ReaderContext *ctx, const char *name);

// Emits the records in which currentStyle differs from previousStyle.
void emitParagraphFormatting(ReaderContext *ctx);

// The ParagraphIndents record of currentStyle.
void emitParagraphIndents(ReaderContext *ctx);

// The TabStops record of the paragraph's own stops, when they changed;
// tabsInForce follows paragraphTabs.
void emitTabStops(ReaderContext *ctx);

// 1 when the sets differ in count, or in the position or kind of a stop in
// use; leader flags are not compared.
int32_t tabSetsDiffer(const TabSet &first, const TabSet &second);

} // namespace aw
