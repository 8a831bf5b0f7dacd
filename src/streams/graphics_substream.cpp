#include "streams/graphics_substream.h"

namespace aw {

// Built in later: the operations do nothing and report failure.
int32_t subStreamOpen(void *) { return 0; }
int32_t subStreamRead(void *, void *, int32_t) { return 0; }
int32_t subStreamSeek(void *, int32_t, int32_t) { return 0; }
int32_t subStreamTell(void *) { return -1; }
int32_t subStreamClose(void *) { return 1; }
void subStreamFilterLine(void *, char *, int32_t) {}

void buildSubStreamTemplate(GraphicsSubStream *object) {
    *object = GraphicsSubStream{};
    object->constant0 = 3;
    object->constant1 = 5;
    object->constant2 = -1;
    object->open = subStreamOpen;
    object->read = subStreamRead;
    object->seek = subStreamSeek;
    object->tell = subStreamTell;
    object->close = subStreamClose;
    object->filterLine = subStreamFilterLine;
}

} // namespace aw
