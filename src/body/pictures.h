// Pictures: a "picture" tag inside an object field becomes a Picture
// record; one that refers to an embedded object completes its entry.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// "picture", with readPos just past the keyword (the body loop calls it
// while pictureEnabled is set).  Leaves readPos on the tag's ">".  Failed when
// the input ended inside the tag (the record is still written) or when a
// picture named "object" has no object (no record).
TagResult handlePicture(ReaderContext *ctx);

} // namespace aw
