// --to text: the document's text in reading order.  Each section's header
// before its body and its footer after it, paragraphs as lines, tabs as
// tabs, tables as rows of tab-separated cells, fields as what they show,
// links as their text, pictures as a bracketed note, and the footnotes
// after the separator line at the end.  Written as the records come: a
// section's lines wait only until its header is known.
#pragma once

#include <memory>

#include "byte_sink.h"
#include "document_format.h"
#include "render_options.h"

namespace awconvert {

std::unique_ptr<DocumentFormat> makeTextFormat(ByteSink &out, const RenderOptions &options);

} // namespace awconvert
