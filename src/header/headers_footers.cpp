#include "header/headers_footers.h"

#include <cstring>

#include "core/host_calls.h"
#include "core/name_index.h"
#include "scanner/window.h"

namespace aw {

namespace {

bool sameName(const char *reference, const char *name) {
    return reference[0] != 0 && std::strncmp(reference, name, kValueCapacity) == 0;
}

// A section's six references, in the order the index numbers them.
constexpr int32_t kReferencesPerSection = 6;

const char *referenceName(const SectionRecord &s, int32_t which) {
    const char *const names[kReferencesPerSection] = {s.firstHeaderName, s.oddHeaderName, s.evenHeaderName,
                                                      s.firstFooterName, s.oddFooterName, s.evenFooterName};
    return names[which];
}

std::string_view fieldText(const char *name) { return {name, strnlen(name, kValueCapacity)}; }

// Names compare exactly, letter case included.
constexpr bool kReferenceCaseFolds = false;

// The first section with a reference of that name, or -1.  Every section is
// collected before the first block is bound, and a document may hold
// thousands of each: the references are indexed once, when the first block
// comes, rather than searched again for every block.
int32_t firstSectionNaming(ReaderContext *ctx, const char *name) {
    if (ctx->sections == nullptr || ctx->sectionCount <= 0 || ctx->sectionCount > INT32_MAX / kReferencesPerSection) {
        return -1;
    }
    const int32_t count = ctx->sectionCount * kReferencesPerSection;
    auto nameOf = [ctx](int32_t e) {
        return fieldText(referenceName(ctx->sections[e / kReferencesPerSection], e % kReferencesPerSection));
    };
    NameIndex &index = ctx->sectionNameIndex;
    if (ctx->sectionCount > kIndexedListLength && index.entries != count) {
        // A refused block leaves no index but notes the count, so that the
        // references are searched in order from now on.
        releaseNameIndex(ctx, index);
        buildNameIndex(ctx, index, count, nameOf, kReferenceCaseFolds);
        index.entries = count;
    }
    // An empty reference names no block, though the index holds one.
    int32_t found = findNamed(index, count, fieldText(name), nameOf, kReferenceCaseFolds);
    return found < 0 ? -1 : found / kReferencesPerSection;
}

// Binds the block to the first section that names it: its first-page
// header, and the first of its other references that carries the name.
void bindToFirstSection(ReaderContext *ctx, const char *name, int32_t number, int32_t offset) {
    const int32_t first = firstSectionNaming(ctx, name);
    if (first < 0) {
        return;
    }
    SectionRecord &s = ctx->sections[first];
    struct Pair {
        int32_t *block;
        const char *name;
    };
    const Pair others[] = {
        {&s.oddHeaderBlock, s.oddHeaderName},     {&s.evenHeaderBlock, s.evenHeaderName},
        {&s.firstFooterBlock, s.firstFooterName}, {&s.oddFooterBlock, s.oddFooterName},
        {&s.evenFooterBlock, s.evenFooterName},
    };
    if (sameName(s.firstHeaderName, name)) {
        ctx->hdrFtrBlocks[number] = offset;
        s.firstHeaderBlock = number;
    }
    for (const Pair &pair : others) {
        if (sameName(pair.name, name)) {
            ctx->hdrFtrBlocks[number] = offset;
            *pair.block = number;
            break;
        }
    }
}

} // namespace

int32_t registerHdrFtrBlock(ReaderContext *ctx, const char *name, int32_t number) {
    if (number < 0 || !makeRoom(ctx, ctx->hdrFtrBlocks, ctx->hdrFtrCapacity, number)) {
        return 0;
    }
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

void forgetSectionNameIndex(ReaderContext *ctx) { releaseNameIndex(ctx, ctx->sectionNameIndex); }

} // namespace aw
