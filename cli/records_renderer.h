// --to records: one readable line per record, as the record decoder shows
// it, for people who debug a host.  The main flow comes first; the footnote
// appendix and each header/footer block read are introduced by a line
// starting with "#".  Faults the decoder found are listed after their
// stream, on lines starting with "!".
#pragma once

#include <memory>

#include "byte_sink.h"
#include "document_format.h"

namespace awconvert {

std::unique_ptr<DocumentFormat> makeRecordsFormat(ByteSink &out);

} // namespace awconvert
