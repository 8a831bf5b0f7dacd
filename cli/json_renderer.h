// --to json: the record stream as JSON Lines.  The first line describes
// the document (its sections with page geometry and header/footer blocks,
// fonts by handle, borders and shadings by handle, links with their
// targets, header/footer blocks read, embedded graphics); then one object
// per record with named fields: those of the main flow, the footnote
// appendix, and each header and footer block read, told apart by "stream".
//
// The description is complete only at the end, so the records wait in a
// compact form (in memory, then in an unnamed temporary file) and their
// lines are written after it; the document is read once.
#pragma once

#include <memory>

#include "byte_sink.h"
#include "document_format.h"
#include "document_lookups.h"
#include "render_options.h"

namespace awconvert {

// The format keeps the options by reference: they must outlive it (a
// temporary would not, hence the deleted overload).
std::unique_ptr<DocumentFormat> makeJsonFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                               const RenderOptions &options);
std::unique_ptr<DocumentFormat> makeJsonFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                               RenderOptions &&options) = delete;

} // namespace awconvert
