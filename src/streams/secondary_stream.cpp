#include "streams/secondary_stream.h"

namespace aw {

// Built in later: nothing can be opened yet.
int32_t openSecondaryStream(ReaderContext *, int32_t kind, int32_t) { return (kind == 0 || kind == 1) ? AW_FAILED : AW_OK; }
int32_t closeSecondaryStream(ReaderContext *, int32_t kind) { return (kind == 0 || kind == 1) ? AW_FAILED : AW_OK; }
int32_t saveFlowState(ReaderContext *) { return 0; }
int32_t restoreFlowState(ReaderContext *) { return 0; }

} // namespace aw
