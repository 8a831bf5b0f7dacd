// --to text: the document's text in reading order.  Each section's header
// before its body and its footer after it, paragraphs as lines, tabs as
// tabs, tables as rows of tab-separated cells, fields as what they show,
// links as their text, pictures as a bracketed note, and the footnotes
// after the separator line at the end.
#pragma once

#include <string>

#include "converted_document.h"
#include "document_model.h"
#include "render_options.h"

namespace awconvert {

std::string renderText(const ConvertedDocument &document, const DocumentModel &model, const RenderOptions &options);

} // namespace awconvert
