// --to markdown: CommonMark with the GitHub extensions (pipe tables,
// strike-through, footnotes), as pandoc and the GitHub reader take it.
//
// Paragraphs, bold, italic and struck-through runs, links, tables (the
// first row the header), footnotes at their marks when the model pairs
// them (else the notes follow the body as paragraphs), page breaks as a
// thematic break, pictures as images when their file is an image beside
// the document.  Headers and footers, alignment, indents and fonts have no
// form and are left out.  Whatever the document writes that Markdown would
// read as syntax is escaped.  Written as the events come.
#pragma once

#include <memory>

#include "byte_sink.h"
#include "document_format.h"
#include "document_lookups.h"
#include "render_options.h"

namespace awconvert {

std::unique_ptr<DocumentFormat> makeMarkdownFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                                   const RenderOptions &options);

// The Markdown written from the model's events themselves, for a caller
// that has events rather than records; finish() ends it.
class MarkdownEventWriter {
public:
    virtual ~MarkdownEventWriter() = default;
    virtual FlowSink &events() = 0;
    virtual void finish() = 0;
};

std::unique_ptr<MarkdownEventWriter> makeMarkdownEventWriter(ByteSink &out, const DocumentName &name,
                                                             DocumentLookups &lookups, const RenderOptions &options);

} // namespace awconvert
