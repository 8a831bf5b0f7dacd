#include "header/globals.h"

#include "scanner/attributes.h"
#include "scanner/window.h"

namespace aw {

// <Globals name:value name:value ...>.  Of the settings only the indent per
// outline level matters to the reader; the other names are known and
// ignored, unknown ones ignored too.
TagResult readGlobals(ReaderContext *ctx) {
    // readPos is just past the keyword: on the blank before the first
    // attribute, or on the ">" of a tag without attributes.
    AttributeReader reader(ctx, afterValue(ctx), kGlobalsKeywords);
    while (const Attribute *a = reader.next()) {
        if (a->code == kGlobalsLevelIndent) {
            ctx->levelIndent = a->parts.number; // also from an attribute the input cut short
        }
    }
    switch (reader.end()) {
    case AttributeEnd::InputEndedInValue: return TagResult::Failed;
    case AttributeEnd::TagEnd: ctx->readPos = reader.position(); break;
    default: break;
    }
    return skipToTagLine(ctx) ? TagResult::Handled : TagResult::Failed;
}

} // namespace aw
