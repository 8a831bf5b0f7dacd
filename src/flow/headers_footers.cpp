/*
 * Links header and footer blocks to the sections that name them and announces them in the output.
 * Registering a block stores its stream offset in hdrFtrBlocks under its number, and the number in
 * the section's matching field. announceHeaderFooter later reads those numbers from
 * currentSection, which is a copy, so blocks must be registered before their section is made
 * current.
 */
#include "flow/headers_footers.h"

#include <cstring>

#include "reader/host_calls.h"
#include "reader/output.h"
#include "scanner/window.h"

namespace aw {

namespace {

// The mode byte of a HeaderFooter record.
constexpr uint8_t kFirstOrOddPair = 1; // first-page pair, or the odd pair of a section with even pages
constexpr uint8_t kEvenPair = 0;
constexpr uint8_t kAllPagesPair = 2; // the odd pair serving every page

// An empty reference matches nothing, so a section without a header is never bound.
bool sameName(const char *reference, const char *name) {
    return reference[0] != 0 && std::strncmp(reference, name, kValueCapacity) == 0;
}

// Binds the block to the first section that names it: its first-page
// header, and the first of its other references that carries the name.
void bindToFirstSection(ReaderContext *ctx, const char *name, int32_t number, int32_t offset) {
    for (int32_t i = 0; i < ctx->sectionCount; ++i) {
        SectionRecord &s = ctx->sections[i];
        struct Pair {
            int32_t *block;
            const char *name;
        };
        const Pair others[] = {
            {&s.oddHeaderBlock, s.oddHeaderName},     {&s.evenHeaderBlock, s.evenHeaderName},
            {&s.firstFooterBlock, s.firstFooterName}, {&s.oddFooterBlock, s.oddFooterName},
            {&s.evenFooterBlock, s.evenFooterName},
        };
        bool bound = false;
        if (sameName(s.firstHeaderName, name)) {
            ctx->hdrFtrBlocks[number] = offset;
            s.firstHeaderBlock = number;
            bound = true;
        }
        // Only the first match in this order is bound: a name used for both the odd header and the
        // odd footer sets just the header. The first-page header above is separate and can be
        // bound as well.
        for (const Pair &pair : others) {
            if (sameName(pair.name, name)) {
                ctx->hdrFtrBlocks[number] = offset;
                *pair.block = number;
                bound = true;
                break;
            }
        }
        // Later sections that use the same name are not given the number here.
        if (bound) {
            return;
        }
    }
}

} // namespace

int32_t registerHdrFtrBlock(ReaderContext *ctx, const char *name, int32_t number) {
    if (number < 0 || !makeRoom(ctx, ctx->hdrFtrBlocks, ctx->hdrFtrCapacity, number)) {
        return 0;
    }
    // Cleared first, so a block that is unnamed or that no section names keeps offset 0.
    ctx->hdrFtrBlocks[number] = 0;
    int32_t at = streamTell(ctx);
    if (at == -1) {
        return 0;
    }
    int32_t offset = streamOffsetOf(ctx, ctx->readPos, at);
    if (name != nullptr && name[0] != 0) {
        bindToFirstSection(ctx, name, number, offset);
    }
    return 1;
}

void announceHeaderFooter(ReaderContext *ctx, int32_t mode) {
    const SectionRecord &s = ctx->currentSection;
    // Modes fall through when the section lacks a pair. Mode 0 with no first page but with even
    // pages writes the odd pair with mode byte 1 and leaves the even pair pending; with neither,
    // the odd pair goes out with mode byte 2 and nothing is left pending.
    switch (mode) {
    case 0:
        if (s.firstPage != 0) {
            writeHeaderFooter(ctx, kFirstOrOddPair, s, s.firstHeaderBlock, s.firstFooterBlock);
            ctx->oddAnnouncementPending = 1;
            return;
        }
        [[fallthrough]];
    case 1:
        if (s.evenPages != 0) {
            ctx->evenAnnouncementPending = 1;
            writeHeaderFooter(ctx, kFirstOrOddPair, s, s.oddHeaderBlock, s.oddFooterBlock);
            return;
        }
        [[fallthrough]];
    case 3: writeHeaderFooter(ctx, kAllPagesPair, s, s.oddHeaderBlock, s.oddFooterBlock); return;
    case 2: writeHeaderFooter(ctx, kEvenPair, s, s.evenHeaderBlock, s.evenFooterBlock); return;
    default: return;
    }
}

} // namespace aw
