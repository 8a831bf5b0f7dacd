/*
 * findColour returns null for every name and emitTextColour writes no record; the table holds 47
 * zeroed entries.
 */
#include "format/colours.h"

namespace aw {

// Built in later.
const ColourEntry kNamedColours[47] = {};
int32_t readColourDefinition(ReaderContext *) { return 0; }
int32_t reserveColourEntry(ReaderContext *) { return 0; }
const ColourEntry *findColour(const ReaderContext *, const char *) { return nullptr; }
void emitTextColour(ReaderContext *, const char *) {}

} // namespace aw
