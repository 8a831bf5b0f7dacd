// --to docx: a Word document (Office Open XML, ECMA-376 transitional) per document.
#pragma once

#include <memory>

#include "byte_sink.h"
#include "document_format.h"
#include "document_lookups.h"
#include "render_options.h"

namespace awconvert {

std::unique_ptr<DocumentFormat> makeDocxFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                               const RenderOptions &options);

} // namespace awconvert
