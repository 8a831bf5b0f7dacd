#include "body/body_loop.h"

#include <cstring>

#include "body/fields.h"
#include "body/header_footer_announcement.h"
#include "body/paragraph.h"
#include "body/pictures.h"
#include "body/tables.h"
#include "body/text_runs.h"
#include "core/output.h"
#include "header/sections.h"
#include "scanner/tags.h"
#include "scanner/window.h"

namespace aw {

namespace {

inline constexpr uint8_t kFieldPageNumber = 3;
inline constexpr int32_t kPageNumberRoom = 20; // Filler bytes for the host's page number
inline constexpr int32_t kBorderRoom = 10;     // Filler bytes a later Border record may fill
inline constexpr uint8_t kParagraphScope = 0;

bool styleHasBorder(const ReaderContext *ctx) {
    return ctx->currentStyle != nullptr && ctx->currentStyle->borderHandle != -1;
}

// The font a text tag starts from: the paragraph style's.
void requestStyleFont(ReaderContext *ctx) {
    RunFont &font = ctx->reading.requestedFont;
    std::memset(&font, 0, sizeof font);
    const StyleRecord *style = ctx->currentStyle;
    if (style == nullptr) {
        return;
    }
    size_t n = strnlen(style->face, sizeof style->face);
    if (n > sizeof font.name - 1) {
        n = sizeof font.name - 1;
    }
    std::memcpy(font.name, style->face, n);
    font.handle = style->fontHandle;
    font.size = style->fontSize;
}

// Header/footer pairs announced only once some text has been written: the
// even pair first, then the odd pair (whose announcement may leave the even
// pair for the next text).
void announceAfterText(ReaderContext *ctx) {
    if (ctx->reading.evenAnnouncementPending) {
        announceHeaderFooter(ctx, Announcement::EvenPair);
        ctx->reading.evenAnnouncementPending = false;
    }
    if (ctx->reading.oddAnnouncementPending) {
        announceHeaderFooter(ctx, oddPairOf(ctx->currentSection));
        ctx->reading.oddAnnouncementPending = false;
    }
}

// A paragraph of a table cell ends only when the next paragraph begins; the
// last paragraph of a cell ends with the cell.
void emitDeferredParagraphEnd(ReaderContext *ctx) {
    if (styleHasBorder(ctx)) {
        writeBorder(ctx, kParagraphScope, -1);
    }
    int32_t shading = ctx->currentStyle != nullptr ? ctx->currentStyle->shadingHandle : -1;
    if (shading != ctx->previousStyle.shadingHandle) {
        writeShading(ctx, kParagraphScope, shading == -1 ? 0 : shading);
    }
    writeParagraphEnd(ctx);
}

// ---- The cases, one per tag ---------------------------------------------

TagResult skipCase(ReaderContext *ctx) { return skipToNextTag(ctx); }

TagResult textCase(ReaderContext *ctx) {
    // Only the first byte says whether the tag named a colour; a name is
    // always written whole, with its end, over what stood there.
    ctx->requestedColourName[0] = 0;
    TagResult result = TagResult::Handled;
    if (!ctx->reading.paragraphStarted) {
        result = startParagraph(ctx, ParagraphStart::LookAhead);
    } else {
        requestStyleFont(ctx);
    }
    ctx->reading.requestedAttributes = 0;

    if (ctx->reading.pageNumberPending) {
        // The field's instruction said page number: this tag's text is the
        // shown value, and the host writes the number in its place.
        writeField(ctx, kFieldPageNumber, ctx->currentSection.pageNumberFormat);
        writeFiller(ctx, kPageNumberRoom);
        writeStoredFieldValue(ctx, true);
        ctx->reading.pageNumberPending = false;
        return result == TagResult::Handled ? skipToNextTag(ctx) : result;
    }

    if (result == TagResult::Handled) {
        result = translateTextRun(ctx);
    }
    if (!ctx->reading.textContinuation.active) {
        announceAfterText(ctx);
    }
    return result;
}

TagResult paragraphCase(ReaderContext *ctx) {
    if (!ctx->reading.paragraphStarted) {
        startParagraph(ctx, ParagraphStart::Direct); // a paragraph without text
    }
    ctx->reading.paragraphStarted = false;
    closeAttributes(ctx);
    if (!ctx->reading.flow.inTableRow) {
        ctx->outMark = nullptr;
        if (styleHasBorder(ctx)) {
            uint8_t *mark = ctx->outPos;
            writeFiller(ctx, kBorderRoom);
            if (ctx->outPos == mark + kBorderRoom) {
                ctx->outMark = mark;
            }
        }
        writeParagraphEnd(ctx);
    } else {
        ctx->reading.flow.paragraphEndPending = true;
    }
    return skipToNextTag(ctx);
}

TagResult fieldStartCase(ReaderContext *ctx) {
    ctx->reading.noteMarks.fieldFootnote = 0; // until the attributes name a footnote
    bool ok;
    if (ctx->readPos < ctx->dataEnd && ctx->inputWindow[ctx->readPos] == '>') {
        // No attributes: the instruction on the next tag line may ask for a
        // page number.
        ok = skipToNextTag(ctx) == TagResult::Handled;
        if (ok) {
            checkPageNumberInstruction(ctx);
        }
    } else {
        ok = readFieldAttributes(ctx) == TagResult::Handled;
    }
    ctx->reading.flow.fieldSkip = true;
    return ok ? skipToNextTag(ctx) : TagResult::Failed;
}

TagResult fieldValueCase(ReaderContext *ctx) { return emitFieldValue(ctx); }

TagResult fieldEndCase(ReaderContext *ctx) {
    if (ctx->reading.linkOpen) {
        writeHyperlinkEnd(ctx);
        ctx->reading.linkOpen = false;
    }
    closeNoteMark(ctx);
    return skipToNextTag(ctx);
}

TagResult sectionCase(ReaderContext *ctx) {
    if (ctx->sections == nullptr || ctx->nextSection < 0 || ctx->nextSection >= ctx->sectionCount) {
        return skipToNextTag(ctx);
    }
    if (ctx->reading.columnsOpen) {
        writeColumnChange(ctx, 0);
        ctx->reading.columnsOpen = false;
    }
    takeNextSection(ctx);
    const SectionRecord &section = ctx->currentSection;
    if (section.newPage) {
        writePageBreak(ctx);
    }
    announceHeaderFooter(ctx, oddPairOf(section));
    if (section.columnCount > 1) {
        writeColumns(ctx, section.columnCount, static_cast<uint8_t>(section.columnFlag), section.columnSpacing);
        ctx->reading.columnsOpen = true;
        ctx->reading.currentColumn = 0;
    }
    return skipToNextTag(ctx);
}

TagResult endFlowCase(ReaderContext *ctx) {
    ctx->reading.parseState = kEndOfFlow;
    return TagResult::Handled;
}

TagResult pageBreakCase(ReaderContext *ctx) {
    writePageBreak(ctx);
    return skipToNextTag(ctx);
}

TagResult columnBreakCase(ReaderContext *ctx) {
    if (ctx->reading.currentColumn < INT32_MAX) {
        ctx->reading.currentColumn += 1;
    }
    if (ctx->reading.currentColumn < ctx->currentSection.columnCount) {
        writeParagraphEnd(ctx);
        writeColumnChange(ctx, -1);
    } else {
        writePageBreak(ctx);
        ctx->reading.currentColumn = 0;
    }
    return skipToNextTag(ctx);
}

// A header or footer block met in the body is not part of the flow.
TagResult startHdrFtrCase(ReaderContext *ctx) {
    ctx->reading.flow.evalSkip = true;
    return TagResult::Handled;
}

TagResult endHdrFtrCase(ReaderContext *ctx) {
    ctx->reading.parseState = kEndOfHdrFtr;
    return TagResult::Handled;
}

TagResult endEvalValueCase(ReaderContext *ctx) {
    ctx->reading.flow.evalSkip = false;
    return TagResult::Handled;
}

TagResult pictureCase(ReaderContext *ctx) {
    TagResult result = TagResult::Handled;
    if (ctx->reading.pictureEnabled) {
        result = handlePicture(ctx);
        ctx->reading.pictureEnabled = false;
        ctx->reading.pictureIsObject = false;
    }
    return result == TagResult::Handled ? skipToNextTag(ctx) : TagResult::Failed;
}

TagResult endFootnoteCase(ReaderContext *ctx) {
    writeParagraphEnd(ctx);
    ctx->reading.parseState = kEndOfFlow;
    return TagResult::Handled;
}

TagResult rowCase(ReaderContext *ctx) {
    TagResult result = handleRowTag(ctx);
    ctx->reading.flow.inTableRow = true;
    return result;
}

TagResult cellEndCase(ReaderContext *ctx) {
    bool lastOfTable = cellEndsTable(ctx, ctx->reading.currentCell);
    TagResult result = handleCellEnd(ctx);
    if (lastOfTable) {
        ctx->reading.flow.inTableRow = false;
    }
    return result;
}

// What the body does with each tag; tags not named here are skipped.
constexpr TagHandlers kBodyCases = [] {
    TagHandlers table = handlersFallingBackTo(skipCase);
    table.at[kTagText] = textCase;
    table.at[kTagT] = textCase;
    table.at[kTagPara] = paragraphCase;
    table.at[kTagP] = paragraphCase;
    table.at[kTagStartField] = fieldStartCase;
    table.at[kTagSF] = fieldStartCase;
    table.at[kTagFieldValue] = fieldValueCase;
    table.at[kTagFV] = fieldValueCase;
    table.at[kTagEndField] = fieldEndCase;
    table.at[kTagEF] = fieldEndCase;
    table.at[kTagSection] = sectionCase;
    table.at[kTagEndFlow] = endFlowCase;
    table.at[kTagPageBreak] = pageBreakCase;
    table.at[kTagColumnBreak] = columnBreakCase;
    table.at[kTagStartHdrFtr] = startHdrFtrCase;
    table.at[kTagEndHdrFtr] = endHdrFtrCase;
    table.at[kTagEndEvalValue] = endEvalValueCase;
    table.at[kTagPicture] = pictureCase;
    table.at[kTagEndFootnote] = endFootnoteCase;
    table.at[kTagRS] = rowCase;
    table.at[kTagCE] = cellEndCase;
    return table;
}();

bool isTextTag(int32_t tag) { return tag == kTagText || tag == kTagT; }
bool isParagraphTag(int32_t tag) { return tag == kTagPara || tag == kTagP; }

// One tag: match it, keep the flags, and hand it to its case.
TagResult nextTag(ReaderContext *ctx) {
    int32_t keywordEnd = 0;
    int32_t tag = matchTag(ctx, &keywordEnd);
    if (tag < 0) {
        if (ctx->readPos < ctx->dataEnd && ctx->inputWindow[ctx->readPos] == '<') {
            ctx->readPos += 1;
        }
        return skipToNextTag(ctx);
    }
    ctx->readPos = keywordEnd;

    FlowState &flow = ctx->reading.flow;
    if ((tag == kTagFieldValue || tag == kTagFV) && !flow.evalSkip) {
        flow.fieldSkip = false;
    }
    if (tag == kTagStartEvalValue) {
        flow.evalSkip = true;
    } else if (tag == kTagEndEvalValue) {
        flow.evalSkip = false;
    }

    if (flow.paragraphEndPending && (isTextTag(tag) || isParagraphTag(tag))) {
        emitDeferredParagraphEnd(ctx);
    }
    flow.paragraphEndPending = false;

    if (flow.fieldSkip || flow.evalSkip) {
        return ctx->reading.fieldKind != FieldKind::Ordinary ? examineFieldInstruction(ctx) : skipToNextTag(ctx);
    }
    return kBodyCases.at[tag](ctx);
}

} // namespace

TagResult skipToNextTag(ReaderContext *ctx) {
    skipToTagLine(ctx);
    return ctx->reading.parseState == kReadFailed ? TagResult::Failed : TagResult::Handled;
}

TagResult runBodyLoop(ReaderContext *ctx) {
    if (ctx->readPos > ctx->dataEnd) {
        return TagResult::Handled;
    }
    TagResult result = TagResult::Handled;
    for (;;) {
        if (thresholdReached(ctx) || result == TagResult::Failed || ctx->reading.parseState != kRunning) {
            return result;
        }
        if (ctx->reading.textContinuation.active) {
            // A string that the last call could not finish comes first.
            result = continueTextRun(ctx);
            if (!ctx->reading.textContinuation.active) {
                announceAfterText(ctx);
            }
        } else {
            result = nextTag(ctx);
        }
        updateOutUsed(ctx);
        if (ctx->readPos > ctx->dataEnd) {
            return result;
        }
    }
}

} // namespace aw
