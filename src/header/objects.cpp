#include "header/objects.h"

#include <cstring>

#include "core/host_calls.h"
#include "core/name_index.h"

namespace aw {

namespace {

// Lists this short are searched in order; longer ones through an index.
constexpr int32_t kIndexedObjects = 8;

int32_t listedObjects(const ReaderContext *ctx) {
    return ctx->objectCount < ctx->objectCapacity ? ctx->objectCount : ctx->objectCapacity;
}

std::string_view objectName(const ReaderContext *ctx, int32_t i) { return objectName(ctx, ctx->objects[i]); }

} // namespace

bool setObjectName(ReaderContext *ctx, EmbeddedObject &object, std::string_view name) {
    if (name.size() > kLongestObjectName) {
        name = name.substr(0, kLongestObjectName);
    }
    auto length = static_cast<int32_t>(name.size());
    if (length > 0) {
        if (!makeRoom(ctx, ctx->objectNames, ctx->objectNamesCapacity, ctx->objectNamesUsed + length - 1)) {
            return false;
        }
        std::memcpy(ctx->objectNames + ctx->objectNamesUsed, name.data(), name.size());
    }
    object.nameAt = ctx->objectNamesUsed;
    object.nameLength = length;
    ctx->objectNamesUsed += length;
    return true;
}

std::string_view objectName(const ReaderContext *ctx, const EmbeddedObject &object) {
    if (ctx->objectNames == nullptr || object.nameLength <= 0) {
        return {};
    }
    return std::string_view(ctx->objectNames + object.nameAt, static_cast<size_t>(object.nameLength));
}

void forgetObjectIndex(ReaderContext *ctx) { releaseNameIndex(ctx, ctx->objectIndex); }

int32_t findEmbeddedObject(ReaderContext *ctx, const char *name) {
    if (ctx->objects == nullptr || name == nullptr) {
        return -1;
    }
    int32_t count = listedObjects(ctx);
    std::string_view wanted(name);
    auto nameOf = [ctx](int32_t i) { return objectName(ctx, i); };
    NameIndex &index = ctx->objectIndex;
    if (count > kIndexedObjects && index.entries != count) {
        // The first lookup in a long list.  A refused block leaves no index
        // but notes the count, so the list is searched in order from now on.
        releaseNameIndex(ctx, index);
        buildNameIndex(ctx, index, count, nameOf, true);
        index.entries = count;
    }
    if (index.slots != nullptr && index.entries == count) {
        return findInNameIndex(index, wanted, nameOf, true);
    }
    for (int32_t i = 0; i < count; ++i) {
        if (namesMatch(objectName(ctx, i), wanted, true)) {
            return i;
        }
    }
    return -1;
}

} // namespace aw
