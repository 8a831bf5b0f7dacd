#include "scanner/value_reader.h"

namespace aw {
int32_t readValue(ReaderContext *, char *, char, int32_t) { return 0; }
} // namespace aw
