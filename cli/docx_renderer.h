// --to docx: a Word document (Office Open XML, ECMA-376 transitional) per document.
#pragma once

#include <memory>

#include "byte_sink.h"
#include "document_format.h"
#include "document_lookups.h"
#include "document_model.h"
#include "render_options.h"

namespace awconvert {

std::unique_ptr<DocumentFormat> makeDocxFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                               const RenderOptions &options);

// The writer of the main flow on its own, driven by the model's events
// rather than by records (so that events the builder does not send can be
// given to it): flow() takes them, finish() writes the package into out.
class DocxEventWriter {
public:
    virtual ~DocxEventWriter() = default;
    virtual FlowSink &flow() = 0;
    virtual void finish() = 0;
};

std::unique_ptr<DocxEventWriter> makeDocxEventWriter(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                                     const RenderOptions &options);

} // namespace awconvert
