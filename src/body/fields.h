// Fields: page numbers, dates, hyperlinks and footnote references.  The
// module does not evaluate fields; it recognises these kinds and lets every
// other field come out as its shown value.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace aw {

TagResult readFieldAttributes(ReaderContext *ctx);
// Sets pageNumberPending when the tag line at readPos is a text tag whose
// text is "page_number".
void checkPageNumberInstruction(ReaderContext *ctx);
TagResult emitFieldValue(ReaderContext *ctx);
TagResult examineFieldInstruction(ReaderContext *ctx);
TagResult beginHyperlink(ReaderContext *ctx);
TagResult skipToFieldEnd(ReaderContext *ctx);
bool reserveFootnoteEntry(ReaderContext *ctx);

// The most bytes of a field's stored value that a FieldText record carries.
inline constexpr int32_t kMaxFieldText = 255;

// Whether this reading writes Note records (the open flags ask for them,
// and the main flow is being read).
bool noteRecordsWanted(const ReaderContext *ctx);
// Ends the reference mark under way, if any, with its Note record.
void closeNoteMark(ReaderContext *ctx);
// When the open flags ask for it, the FieldText record that follows a Field
// record and its Filler bytes: the value the document stores for the field,
// from the text tag whose keyword ends at readPos (ownTag), or from the text
// tags between the value tag and the field's end.
void writeStoredFieldValue(ReaderContext *ctx, bool ownTag);

} // namespace aw
