// Pictures: a "picture" tag inside an object field becomes a Picture
// record; one that refers to an embedded object completes its entry.
#pragma once

#include <cstdint>

#include "reader/context.h"

namespace aw {

// "picture", with readPos just past the keyword (the body loop calls it
// while pictureEnabled is set).  Leaves readPos on the tag's ">".  1; 0 when
// the input ended inside the tag (the record is still written) or when a
// picture named "object" has no object (no record).
int32_t handlePicture(ReaderContext *ctx);

// Index of the first object whose name equals name without regard to case,
// or -1.  A long list is looked up through a name index (objectIndex), made
// at the first lookup; without it the list is searched in order.
int32_t findEmbeddedObject(ReaderContext *ctx, const char *name);

// The object list has been made anew: its name index no longer holds.
void forgetObjectIndex(ReaderContext *ctx);

} // namespace aw
