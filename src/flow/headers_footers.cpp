#include "flow/headers_footers.h"

namespace aw {

int32_t registerHdrFtrBlock(ReaderContext *, const char *, int32_t) { return 0; }
void announceHeaderFooter(ReaderContext *, int32_t) {}

} // namespace aw
