#include "markdown_renderer.h"

#include "text_renderer.h"

namespace awconvert {

// Placeholder until the renderer lands: the text output.
std::unique_ptr<DocumentFormat> makeMarkdownFormat(ByteSink &out, const DocumentName &, DocumentLookups &,
                                                   const RenderOptions &options) {
    return makeTextFormat(out, options);
}

} // namespace awconvert
