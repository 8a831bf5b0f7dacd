#include "header/sections.h"

#include <cstring>
#include <string_view>

#include "core/host_calls.h"
#include "header/styles.h"
#include "scanner/attributes.h"
#include "scanner/value_reader.h"
#include "scanner/window.h"

namespace aw {

namespace {

// Makes sure the character at p is in the window.  When p has reached the
// end of the data, everything before p is given up and the window refilled;
// p then moves with the data.  False when the input ended.
bool reach(ReaderContext *ctx, int32_t &p) {
    while (p >= ctx->dataEnd) {
        ctx->readPos = ctx->dataEnd;
        if (refillMoving(ctx, p) == RefillResult::Failed) {
            return false;
        }
    }
    return true;
}

// One header/footer reference of a section: where its block number and
// block name live in the record.
struct Reference {
    int32_t *block;
    char *name;
};

Reference referenceFor(SectionRecord &s, int32_t code) {
    switch (code) {
    case kSectionFirstFooter: return {&s.firstFooterBlock, s.firstFooterName};
    case kSectionFirstHeader: return {&s.firstHeaderBlock, s.firstHeaderName};
    case kSectionEvenFooter: return {&s.evenFooterBlock, s.evenFooterName};
    case kSectionEvenHeader: return {&s.evenHeaderBlock, s.evenHeaderName};
    case kSectionOddFooter: return {&s.oddFooterBlock, s.oddFooterName};
    case kSectionOddHeader: return {&s.oddHeaderBlock, s.oddHeaderName};
    default: return {nullptr, nullptr};
    }
}

// "pagenumfmt" numbers and the format codes of the page-number field; any
// other number leaves the format as it was.
constexpr uint8_t kPageNumberFormats[] = {0, 2, 1, 4, 3};

// "Inherit" on an even-page reference takes the previous section's even
// pair and the number of its odd partner.
void inheritEvenPair(SectionRecord &s, const SectionRecord &previous, int32_t code) {
    if (code == kSectionEvenFooter) {
        std::memcpy(s.evenFooterName, previous.evenFooterName, sizeof s.evenFooterName);
        s.evenFooterBlock = previous.evenFooterBlock;
        s.oddFooterBlock = previous.oddFooterBlock;
    } else {
        std::memcpy(s.evenHeaderName, previous.evenHeaderName, sizeof s.evenHeaderName);
        s.evenHeaderBlock = previous.evenHeaderBlock;
        s.oddHeaderBlock = previous.oddHeaderBlock;
    }
}

// The quoted block name after a "Normal" reference.  cur stands on the
// opening quote; afterwards on the next attribute, or on the tag's ">".
// False when the input ended inside the name.
bool readReferenceName(ReaderContext *ctx, Reference ref, int32_t &cur) {
    ctx->readPos = cur + 1;
    ctx->valuePos = cur + 1;
    char name[kValueCapacity];
    name[0] = 0; // the value reader leaves an empty name as it was
    if (readValue(ctx, name, '"', false) != ReadResult::Ok) {
        return false;
    }
    copyField(std::span<char>(ref.name, kValueCapacity), name);
    *ref.block = ctx->nextHdrFtrNumber;
    ctx->nextHdrFtrNumber += 1;

    // Past the closing quote and the blank that separates attributes; a name
    // cut short by the tag's ">" leaves us on it.
    cur = ctx->readPos;
    if (ctx->inputWindow[cur] == '"') {
        cur += 1;
        if (reach(ctx, cur) && ctx->inputWindow[cur] != '>') {
            cur += 1;
        }
    }
    return true;
}

// Applies one attribute to the record.  True for a "Normal" header or
// footer reference: the block's name follows it as a quoted string.
bool applySectionAttribute(SectionRecord &s, const SectionRecord *previous, const Attribute &a) {
    const AttributeParts &parts = a.parts;
    const int32_t code = a.code;
    switch (code) {
    case kSectionBottomMargin: s.bottomMargin = twips(parts.number); break;
    case kSectionTopMargin: s.topMargin = twips(parts.number); break;
    case kSectionLeftMargin: s.leftMargin = twips(parts.number); break;
    case kSectionRightMargin: s.rightMargin = twips(parts.number); break;
    case kSectionPageWidth: s.pageWidth = twips(parts.number); break;
    case kSectionPageHeight: s.pageHeight = twips(parts.number); break;
    case kSectionGutterWidth: s.columnSpacing = twips(parts.number); break;
    case kSectionColumns:
        s.columnCount = parts.number;
        s.columnFlag = 0;
        break;
    case kSectionLandscape:
        s.landscape = true;
        s.newPage = true;
        break;
    case kSectionNextColumn:
    case kSectionNextPage: s.newPage = true; break;
    case kSectionPageNumFmt:
        if (parts.number >= 0 && parts.number < static_cast<int32_t>(sizeof kPageNumberFormats)) {
            s.pageNumberFormat = kPageNumberFormats[parts.number];
        }
        break;
    case kSectionEvenFooter:
    case kSectionEvenHeader:
    case kSectionFirstFooter:
    case kSectionFirstHeader:
    case kSectionOddFooter:
    case kSectionOddHeader: {
        if (code == kSectionEvenFooter || code == kSectionEvenHeader) {
            s.evenPages = true;
        } else if (code == kSectionFirstFooter || code == kSectionFirstHeader) {
            s.firstPage = true;
        }
        std::string_view word = parts.word;
        if (word == "Normal") {
            return true;
        }
        if (word == "Inherit" && previous != nullptr && (code == kSectionEvenFooter || code == kSectionEvenHeader)) {
            inheritEvenPair(s, *previous, code);
        }
        return false;
    }
    default: break; // not in the table, or no effect on the record
    }
    return false;
}

// Where the attributes begin: two characters after the keyword's blank (the
// character right after the blank is passed over).  A tag that ends before
// any blank, or right after it, has no attributes.  kNoPosition when the
// input ended.
int32_t firstSectionAttribute(ReaderContext *ctx) {
    int32_t cur = ctx->readPos;
    for (;;) {
        if (!reach(ctx, cur)) {
            return kNoPosition;
        }
        if (ctx->inputWindow[cur] == ' ' || ctx->inputWindow[cur] == '>') {
            break;
        }
        cur += 1;
    }
    if (ctx->inputWindow[cur] == ' ') {
        cur += 1;
        if (!reach(ctx, cur)) {
            return kNoPosition;
        }
        if (ctx->inputWindow[cur] != '>') {
            cur += 1;
        }
    }
    return cur;
}

} // namespace

bool reserveSection(ReaderContext *ctx) {
    return makeRoom(ctx, ctx->sections, ctx->sectionCapacity, ctx->sectionCount);
}

int32_t readSectionAttributes(ReaderContext *ctx) {
    if (ctx->sections == nullptr || ctx->sectionCount < 0 || ctx->sectionCount >= ctx->sectionCapacity) {
        return 0;
    }
    SectionRecord &s = ctx->sections[ctx->sectionCount];
    const SectionRecord *previous = ctx->sectionCount > 0 ? &ctx->sections[ctx->sectionCount - 1] : nullptr;
    s.firstFooterBlock = s.firstHeaderBlock = -1;
    s.evenFooterBlock = s.evenHeaderBlock = -1;
    s.oddFooterBlock = s.oddHeaderBlock = -1;

    int32_t cur = firstSectionAttribute(ctx);
    bool ended = cur == kNoPosition;
    if (!ended) {
        AttributeReader reader(ctx, cur, kSectionKeywords);
        while (!ended) {
            const Attribute *a = reader.next();
            if (a == nullptr) {
                break;
            }
            // Also a value the input cut short is applied; a block name does not follow it.
            if (applySectionAttribute(s, previous, *a) && !a->cutByInput) {
                int32_t at = afterValue(ctx);
                ended = !reach(ctx, at) ||
                        (ctx->inputWindow[at] == '"' && !readReferenceName(ctx, referenceFor(s, a->code), at));
                reader.resumeAt(at);
            }
        }
        ended = ended || reader.end() != AttributeEnd::TagEnd;
        cur = reader.position();
    }

    if (s.landscape) {
        int32_t width = s.pageWidth;
        s.pageWidth = s.pageHeight;
        s.pageHeight = width;
    }
    // The section after a landscape section begins on a new page.
    if (!s.newPage && previous != nullptr && previous->landscape) {
        s.newPage = true;
    }
    if (!ended) {
        ctx->readPos = cur;
    }
    return ended ? 0 : 1;
}

int32_t takeNextSection(ReaderContext *ctx) {
    if (ctx->sections == nullptr || ctx->nextSection < 0 || ctx->nextSection >= ctx->sectionCount) {
        return 0;
    }
    ctx->currentSection = ctx->sections[ctx->nextSection];
    ctx->nextSection += 1;
    return 1;
}

} // namespace aw
