#include "body/footnotes.h"

#include <cstring>
#include <string_view>

#include "body/body_loop.h"
#include "body/fields.h"
#include "core/host_calls.h"
#include "core/name_index.h"
#include "core/output.h"
#include "scanner/attributes.h"
#include "scanner/value_reader.h"
#include "scanner/window.h"

namespace aw {

namespace {

inline constexpr std::string_view kFootnoteMarker = "start_footnote";

// Finds text from readPos on, reading further chunks; its window position,
// or kNoPosition at the end of the input.
int32_t findText(ReaderContext *ctx, std::string_view text) {
    const std::string_view markers[] = {text};
    return aw::findAhead(ctx, ctx->readPos, markers).pos;
}

// Moves readPos on to the next "<", refilling as the window runs out.
bool moveToNextTag(ReaderContext *ctx) {
    for (;;) {
        int32_t at = findInInputWindow(ctx, ctx->readPos, "<");
        if (at != kNoPosition) {
            ctx->readPos = at;
            return true;
        }
        ctx->readPos = ctx->dataEnd;
        if (refillInputWindow(ctx) == RefillResult::Failed) {
            return false;
        }
    }
}

// Lists this short are searched in order; longer ones through an index.
inline constexpr int32_t kIndexedFootnotes = 8;

std::string_view footnoteName(const ReaderContext *ctx, int32_t i) { return fieldText(ctx->footnotes[i].name); }

// The first reference of the list that has this name, or -1.
int32_t findReference(const ReaderContext *ctx, const NameIndex &index, std::string_view key) {
    if (index.slots != nullptr) {
        return findInNameIndex(
            index, key, [ctx](int32_t i) { return footnoteName(ctx, i); }, false);
    }
    for (int32_t i = 0; i < ctx->footnoteCount; ++i) {
        if (footnoteName(ctx, i) == key) {
            return i;
        }
    }
    return -1;
}

} // namespace

int32_t locateFootnotes(ReaderContext *ctx) {
    if (!beginLookAhead(ctx)) {
        return 0;
    }
    // Without the index (the host refused it) the list is searched in order.
    NameIndex index{nullptr, 0, 0};
    if (ctx->footnoteCount > kIndexedFootnotes) {
        buildNameIndex(
            ctx, index, ctx->footnoteCount, [ctx](int32_t i) { return footnoteName(ctx, i); }, false);
    }

    // A body that no reference names does not count: the search goes on
    // until every name that a reference gave has its body, or the input
    // ends.  Only the first reference of a name is given its body (a later
    // one of the same name writes nothing).
    int32_t unlocated = 0;
    for (int32_t i = 0; i < ctx->footnoteCount; ++i) {
        if (ctx->footnotes[i].bodyOffset == 0 && findReference(ctx, index, footnoteName(ctx, i)) == i) {
            unlocated += 1;
        }
    }

    char name[kValueCapacity] = {};
    bool nameRead = true;
    bool failed = false;
    while (unlocated > 0) {
        int32_t marker = findText(ctx, kFootnoteMarker);
        if (marker == kNoPosition) {
            break;
        }
        ctx->readPos = marker + static_cast<int32_t>(kFootnoteMarker.size());
        int32_t quote = findText(ctx, "\"");
        if (quote == kNoPosition) {
            break;
        }
        ctx->readPos = quote + 1;
        ctx->valuePos = quote + 1;
        if (nameRead) {
            std::memset(name, 0, sizeof name);
            if (readValue(ctx, name, '"', false) != ReadResult::Ok) {
                nameRead = false; // later bodies are matched with the name last read
            }
        }
        // References keep at most 15 characters of a name; so does the match.
        char key[sizeof(FootnoteEntry::name)];
        copyField(key, name);
        if (!moveToNextTag(ctx)) {
            break;
        }
        int32_t at = streamTell(ctx);
        if (at == -1) {
            failed = true; // the bodies not yet located would be lost unnoticed
            break;
        }
        int32_t reference = findReference(ctx, index, std::string_view(key));
        // A later body of a name found while the search goes on replaces
        // the earlier one.
        if (reference >= 0) {
            FootnoteEntry &entry = ctx->footnotes[reference];
            unlocated -= entry.bodyOffset == 0 ? 1 : 0;
            entry.bodyOffset = streamOffsetOf(ctx, ctx->readPos, at);
        }
    }

    releaseNameIndex(ctx, index);
    // The end of the input ends the search; a read failure fails the pass.
    failed = failed || ctx->reading.parseState == kReadFailed;
    ctx->reading.parseState = kRunning;
    bool restored = endLookAhead(ctx);
    return restored && nameRead && !failed ? 1 : 0;
}

TagResult writeFootnoteAppendix(ReaderContext *ctx) {
    TagResult result = TagResult::Handled;
    bool resume = false;
    if (ctx->reading.parseState == kAppendixInside) {
        ctx->reading.parseState = kRunning;
        resume = true;
    } else if (ctx->reading.parseState == kAppendixBetween) {
        ctx->reading.parseState = kRunning;
    }

    while (ctx->nextFootnote < ctx->footnoteCount && result == TagResult::Handled && !thresholdReached(ctx)) {
        if (!resume) {
            int32_t offset = ctx->footnotes[ctx->nextFootnote].bodyOffset;
            if (offset <= 0) {
                // No body was found for this reference: nothing to write, and
                // reading from offset 0 would translate the document again.
                ctx->nextFootnote += 1;
                ctx->reading.parseState = kEndOfFlow;
                continue;
            }
            if (streamSeek(ctx, offset) == -1) {
                return TagResult::Failed;
            }
            int32_t got = readChunkAndPosition(ctx);
            if (got <= 0) {
                result = TagResult::Failed;
            }
            ctx->reading.parseState = kRunning;
            ctx->reading.flow = FlowState{};
        }
        // The number of a body's Note records is its reference's.
        const int32_t number = ctx->nextFootnote + 1;
        const bool notes = result == TagResult::Handled && noteRecordsWanted(ctx);
        if (notes && !resume) {
            writeNote(ctx, AW_NOTE_BODY_BEGIN, number);
        }
        resume = false;
        if (result == TagResult::Handled) {
            result = runBodyLoop(ctx);
        }
        if (ctx->reading.parseState == kReadFailed) {
            return TagResult::Failed; // the failure must not be lost to the next body's read
        }
        if (ctx->reading.parseState == kRunning) {
            ctx->reading.parseState = kAppendixInside; // the buffer filled inside this body
            return result;
        }
        if (notes) {
            closeNoteMark(ctx); // a mark in the body ends with it
            // A body that the end of the input cut short may end in a call
            // that writes nothing else: its end record alone would make a
            // call the stream without Note records does not have, so the
            // end of the reading ends that body.
            if (outputWritten(ctx) > ctx->optInWritten) {
                writeNote(ctx, AW_NOTE_BODY_END, number);
            }
        }
        ctx->nextFootnote += 1;
    }

    if (ctx->reading.parseState == kEndOfFlow && ctx->nextFootnote < ctx->footnoteCount) {
        ctx->reading.parseState = kAppendixBetween;
    }
    return result;
}

} // namespace aw
