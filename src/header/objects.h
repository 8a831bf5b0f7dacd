// The object list: the embedded objects that the flow start collects,
// their names and the lookup of an object by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/context.h"

namespace aw {

// An object's name is kept in the context's store of names (objectNames),
// cut to 255 bytes.  False when the host refused the store more room.
constexpr size_t kLongestObjectName = 255;
bool setObjectName(ReaderContext *ctx, EmbeddedObject &object, std::string_view name);
std::string_view objectName(const ReaderContext *ctx, const EmbeddedObject &object);

// Index of the first object whose name equals name without regard to case,
// or -1.  A long list is looked up through a name index (objectIndex), made
// at the first lookup; without it the list is searched in order.
int32_t findEmbeddedObject(ReaderContext *ctx, const char *name);

// The object list has been made anew: its name index no longer holds.
void forgetObjectIndex(ReaderContext *ctx);

} // namespace aw
