// --to html: one standalone HTML5 page per document.
//
// Each section becomes a page box with its page size and margins, its
// headers and footers (the first page's, the odd and the even pages', read
// as secondary streams) around its body, printed as pages of its own;
// paragraphs keep alignment, indents, spacing, line spacing, tab stops of
// every kind, borders and shading; runs keep font, size, attributes and
// colour; tables keep their column widths, cell margins, borders and
// shading; links point where activating them leads; fields show what they
// stand for; pictures are images or boxes of their size, linked to the
// extracted graphic where there is one, never loaded from another
// machine; relative paths are from the document's own folder; the
// footnotes follow at the end.  Written as the records come: a section's body waits
// only until its headers are known, a table until its last row.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "byte_sink.h"
#include "document_format.h"
#include "document_lookups.h"
#include "render_options.h"

namespace awconvert {

std::unique_ptr<DocumentFormat> makeHtmlFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                               const RenderOptions &options);

// The page written from the model's events themselves, for a caller that
// has events rather than records; finish() ends it.
class HtmlEventPage {
public:
    virtual ~HtmlEventPage() = default;
    virtual FlowSink &events() = 0;
    virtual void finish() = 0;
};

std::unique_ptr<HtmlEventPage> makeHtmlEventPage(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                                 const RenderOptions &options);

// Where a link leads: a URL the jump target gives, else the file (as a
// file: URL when it is absolute, or relative to folder when that is given)
// with the jump target as its fragment.  Empty when the link has no target.
std::string linkHref(const LinkTargets &link, Encoding encoding, std::string_view folder = {});

} // namespace awconvert
