// Embedded graphics as sub-streams: stream objects that read an object's
// bytes out of the document's own input stream.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

// Fills the template that the document open sends with request 2.
void buildSubStreamTemplate(GraphicsSubStream *object);

int32_t subStreamOpen(void *object);
int32_t subStreamRead(void *object, void *buffer, int32_t count);
int32_t subStreamSeek(void *object, int32_t offset, int32_t origin);
int32_t subStreamTell(void *object);
int32_t subStreamClose(void *object);
void subStreamFilterLine(void *object, char *line, int32_t kind);

} // namespace aw
