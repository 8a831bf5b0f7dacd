#include "header/flow_start.h"

#include <cstring>
#include <span>
#include <string_view>

#include "core/host_calls.h"
#include "header/headers_footers.h"
#include "header/objects.h"
#include "header/sections.h"
#include "scanner/attributes.h"
#include "scanner/value_reader.h"
#include "scanner/window.h"

namespace aw {

namespace {

constexpr std::string_view kSectionMarker = "<section";
constexpr std::string_view kEndFlowMarker = "<end_flow";
constexpr std::string_view kHdrFtrMarker = "start_hdrftr";
constexpr std::string_view kObjectMarker = "<object";
constexpr std::string_view kEndDataMarker = "<end_data>";
constexpr int32_t kGraphicsObject = 201;

constexpr std::string_view kSectionMarkers[] = {kSectionMarker, kEndFlowMarker};
constexpr std::string_view kBlockMarkers[] = {kHdrFtrMarker, kObjectMarker};
constexpr std::string_view kEndDataMarkers[] = {kEndDataMarker};
constexpr std::string_view kNameMarkers[] = {"\"", ">"};
constexpr std::string_view kTagStartMarkers[] = {"<"};
constexpr std::string_view kLineEndMarkers[] = {"\n"};

// During the look-ahead the window always holds a stretch of the document
// that ends where the stream stands, so the stream offset of a window
// position p is tell - (dataEnd - p), however the window was moved.

bool streamOffsetAt(ReaderContext *ctx, int32_t p, int32_t *offset) {
    int32_t at = streamTell(ctx);
    if (at == -1) {
        return false;
    }
    *offset = streamOffsetOf(ctx, p, at);
    return true;
}

// Phase 1: every "<section" tag up to the first "<end_flow" becomes a
// record of the section list.  *resume receives the stream offset where the
// last section tag ended (0 when there was none).  False when the host
// refused to grow the list or the stream lost its position.
bool collectSections(ReaderContext *ctx, int32_t *resume, bool *readOk) {
    int32_t search = ctx->readPos;
    for (;;) {
        MarkerMatch m = findAhead(ctx, search, kSectionMarkers);
        if (m.pos == kNoPosition || m.which == 1) {
            return true; // the end of the input, or of the flow
        }
        if (!reserveSection(ctx)) {
            return false;
        }
        // The section's keyword starts the window; its tag must end there.
        shiftAndTopUp(ctx, m.pos + 1);
        if (findInInputWindow(ctx, 0, ">") == kNoPosition) {
            return true;
        }
        std::memset(&ctx->sections[ctx->sectionCount], 0, sizeof(SectionRecord));
        if (*readOk) {
            *readOk = readSectionAttributes(ctx) == 1;
        }
        ctx->sectionCount += 1;
        if (!streamOffsetAt(ctx, ctx->readPos, resume)) {
            return false;
        }
        if (ctx->reading.parseState != kRunning) {
            return true;
        }
        search = ctx->readPos;
    }
}

// Phase 2: from the end of the last section tag, every named
// "start_hdrftr" block goes into the header/footer block table and every
// graphics "<object" into the object list.  False when the host refused a
// block or the stream lost its position.
bool collectBlocks(ReaderContext *ctx, int32_t resume, bool readOk) {
    ctx->reading.parseState = kRunning;
    if (streamSeek(ctx, resume) == -1) {
        return false;
    }
    ctx->dataEnd = 0;
    int32_t blockNumber = 0;
    int32_t objectNumber = 0;
    ctx->objectNamesUsed = 0; // the names come anew with the list
    bool fine = true;
    int32_t search = 0;
    if (shiftAndTopUp(ctx, 0) <= 0) {
        readOk = false;
    }

    while (readOk && ctx->reading.parseState == kRunning) {
        MarkerMatch m = findAhead(ctx, search, kBlockMarkers);
        if (m.pos == kNoPosition) {
            break;
        }
        int32_t afterKeyword = m.pos + static_cast<int32_t>(kBlockMarkers[m.which].size());
        MarkerMatch quote = findAhead(ctx, afterKeyword, kNameMarkers);
        if (quote.pos == kNoPosition) {
            break;
        }
        if (quote.which == 1) {
            search = quote.pos + 1; // a tag without a quoted name: nothing to register
            continue;
        }

        // The name, and for an object the rest of its tag, up to the ">".
        shiftAndTopUp(ctx, quote.pos + 1);
        char text[kValueCapacity] = {};
        if (readValue(ctx, text, '>', false) != ReadResult::Ok) {
            break; // the input ended inside the tag
        }

        if (m.which == 0) {
            // The block's content begins at its first tag.
            MarkerMatch first = findAhead(ctx, ctx->readPos, kTagStartMarkers);
            ctx->readPos = first.pos == kNoPosition ? ctx->dataEnd : first.pos;
            if (registerHdrFtrBlock(ctx, text, blockNumber) == 0) {
                fine = false;
                break;
            }
            blockNumber += 1;
        } else {
            // The object's data begins on the line after its tag.
            MarkerMatch lineEnd = findAhead(ctx, ctx->readPos, kLineEndMarkers);
            ctx->readPos = lineEnd.pos == kNoPosition ? ctx->dataEnd : lineEnd.pos + 1;
            int32_t listed = registerObject(ctx, text, objectNumber);
            if (listed < 0) {
                fine = false;
                break;
            }
            if (listed == kObjectListed) {
                objectNumber += 1;
            }
        }
        search = ctx->readPos;
    }
    ctx->objectCount = objectNumber;
    return fine;
}

} // namespace

TagResult readFlowStart(ReaderContext *ctx) {
    if (!beginLookAhead(ctx)) {
        return TagResult::Failed;
    }
    // readOk: the input has not ended inside a tag whose text we needed;
    // once it has, nothing further is taken from the document.
    bool readOk = true;
    int32_t resume = 0;
    bool fine = collectSections(ctx, &resume, &readOk);
    if (fine) {
        fine = collectBlocks(ctx, resume, readOk);
    }
    forgetObjectIndex(ctx); // the list is made anew
    forgetSectionNameIndex(ctx);

    // Back to where the header pass stood, on to the line after "start_flow".
    ctx->reading.parseState = kRunning;
    if (!endLookAhead(ctx) || !fine) {
        return TagResult::Failed;
    }
    return skipToTagLine(ctx) ? TagResult::Handled : TagResult::Failed;
}

int32_t registerObject(ReaderContext *ctx, const char *tagText, int32_t index) {
    // The tag text is the object's name, its closing quote, then ":type"
    // and a blank: only graphics are listed.  A text that does not spell a
    // type that way is listed as it stands.
    const char *quote = std::strchr(tagText, '"');
    size_t nameLength = quote != nullptr ? static_cast<size_t>(quote - tagText) : std::strlen(tagText);
    if (quote != nullptr) {
        const char *colon = std::strchr(quote, ':');
        if (colon != nullptr && std::strchr(colon, ' ') != nullptr &&
            parseInteger(colon + 1).value != kGraphicsObject) {
            return kObjectNotListed;
        }
    }

    if (index < 0) {
        return kObjectListFull;
    }
    if (!makeRoom(ctx, ctx->objects, ctx->objectCapacity, index)) {
        return kObjectListFull;
    }

    int32_t dataOffset = 0;
    if (!streamOffsetAt(ctx, ctx->readPos, &dataOffset)) {
        return kObjectNoPosition;
    }
    EmbeddedObject &object = ctx->objects[index];
    std::memset(&object, 0, sizeof object);
    if (!setObjectName(ctx, object, std::string_view(tagText, nameLength))) {
        return kObjectListFull;
    }
    object.dataOffset = dataOffset;

    // The data runs to the "<end_data>" tag, or to the end of the input.
    MarkerMatch end = findAhead(ctx, ctx->readPos, kEndDataMarkers);
    int32_t endPos = end.pos == kNoPosition ? ctx->dataEnd : end.pos;
    int32_t endOffset = 0;
    if (!streamOffsetAt(ctx, endPos, &endOffset)) {
        return kObjectNoPosition;
    }
    object.dataLength = endOffset - dataOffset;
    ctx->readPos = endPos;
    return kObjectListed;
}

} // namespace aw
