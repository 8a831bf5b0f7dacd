// The tag table: the 45 top-level keywords, whose row numbers are the tag
// codes the header pass and the body loop dispatch on, and the matcher that
// recognises the tag at readPos.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/context.h"

namespace aw {

enum Tag : int32_t {
    kTagNone = -1,
    kTagComment = 0, // "##"
    kTagBegin = 1,   // "*BEGIN"
    kTagStart = 2,   // "*START"
    kTagApplix = 3,
    kTagAsc = 4,
    kTagGlobals = 5,
    kTagStartStyles = 6,
    kTagStyle = 7,
    kTagSeries = 8,
    kTagStaqGlossary = 9,
    kTagSG = 10,
    kTagEndGlossary = 11,
    kTagEG = 12,
    kTagText = 13, // "text"
    kTagT = 14,    // "T"
    kTagPara = 15, // "para"
    kTagP = 16,    // "P"
    kTagStartField = 17,
    kTagSF = 18,
    kTagFieldValue = 19,
    kTagFV = 20,
    kTagEndField = 21,
    kTagEF = 22,
    kTagColor = 23,
    kTagEndStyles = 24,
    kTagStartFlow = 25,
    kTagWP400 = 26,
    kTagSection = 27,
    kTagEndFlow = 28,
    kTagStartVars = 29,
    kTagV = 30,
    kTagEndVars = 31,
    kTagEndDocuments = 32,
    kTagEnd = 33, // "*END"
    kTagPageBreak = 34,
    kTagColumnBreak = 35,
    kTagStartHdrFtr = 36,
    kTagEndHdrFtr = 37,
    kTagStartEvalValue = 38,
    kTagEndEvalValue = 39,
    kTagPicture = 40,
    kTagStartFootnote = 41,
    kTagEndFootnote = 42,
    kTagRS = 43,
    kTagCE = 44,
    kTagCount = 45,
};

// The keywords in tag order.
extern const std::string_view kTagKeywords[kTagCount];

// What a pass over the markup does with each tag, by tag index.  A handler
// that fails ends the pass and fails the call; one that ends the flow or
// meets the end of the input says so in parseState, not here.
using TagHandler = TagResult (*)(ReaderContext *);
struct TagHandlers {
    TagHandler at[kTagCount];
};

// A table that hands every tag to `fallback`; the pass then names its own.
constexpr TagHandlers handlersFallingBackTo(TagHandler fallback) {
    TagHandlers table{};
    for (TagHandler &handler : table.at) {
        handler = fallback;
    }
    return table;
}

// Recognises the tag at readPos (after blanks): the tag's index, -1 when the
// line holds no tag or an unknown keyword, 0 when the input ends inside the
// keyword.  *outPos receives where the keyword ended (its blank, ">" or line
// feed; dataEnd when the input ended).  Sets valuePos to the keyword's first
// character and may compact the window; readPos is left for the caller to
// move to *outPos.
int32_t matchTag(ReaderContext *ctx, int32_t *outPos);

// Moves the data from readPos on to the window start (valuePos and dataEnd
// with it).  Returns the window start.
int32_t compactInputWindow(ReaderContext *ctx);

// The first row whose keyword equals `keyword` exactly, or -1.
int32_t matchKeyword(std::string_view keyword);

} // namespace aw
