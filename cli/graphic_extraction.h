// An embedded graphic read through the sub-stream the reader offers for it
// (its name as the Picture record gives it), every line offered to the
// sub-stream's line filter, which puts the picture's own size into the
// graphics' page-size line.  The sub-stream reads the document's own input
// stream and puts it back after each read, so this may happen at any time
// between fill calls.
#pragma once

#include <cstdint>
#include <string>

#include "byte_sink.h"
#include "session.h"

namespace awconvert {

struct GraphicRead {
    bool readable = false; // the sub-stream opened and was read to its end
    uint64_t bytes = 0;    // the bytes written to out, or read when not readable
};

// Writes the graphic's document into out.  An object lies within the
// document, so one longer than documentBytes is taken for unreadable.
GraphicRead readGraphic(const awhost::Session &session, const std::string &name, int64_t documentBytes, ByteSink &out);

} // namespace awconvert
