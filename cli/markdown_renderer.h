// --to markdown: CommonMark with the GitHub extensions (pipe tables, strike-through, footnotes).
#pragma once

#include <memory>

#include "byte_sink.h"
#include "document_format.h"
#include "document_lookups.h"
#include "render_options.h"

namespace awconvert {

std::unique_ptr<DocumentFormat> makeMarkdownFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                                   const RenderOptions &options);

} // namespace awconvert
