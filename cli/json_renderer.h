// --to json: the record stream as JSON Lines.  The first line describes
// the document (its sections with page geometry and header/footer blocks,
// fonts by handle, borders and shadings by handle, links with their
// targets, embedded graphics); then one object per record with named
// fields: those of the main flow, the footnote appendix, and each header
// and footer block read, told apart by "stream".
#pragma once

#include <string>

#include "converted_document.h"
#include "document_model.h"
#include "render_options.h"

namespace awconvert {

std::string renderJson(const ConvertedDocument &document, const DocumentModel &model, const RenderOptions &options);

} // namespace awconvert
