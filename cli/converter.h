// Converts one document, reading it through the reader's interface in the
// host's calling order and writing the output as the records come:
// allocate a context, open the document, fill buffers until a call writes
// nothing, and between the calls read what the records announce (header
// and footer blocks as secondary streams, embedded graphics through their
// sub-streams) and activate hyperlinks when they are written; free the
// context.  What is held at any time is what the output being written
// needs: the paragraph or table row being built, a few records that may
// begin the footnotes' separator, the header and footer blocks rendered.
//
// Nothing here opens, shows or writes anything on the reader's behalf: the
// window and the jump entry only record what the reader asks of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "byte_sink.h"
#include "document_format.h"
#include "document_lookups.h"
#include "graphic_extraction.h"
#include "render_options.h"

namespace awconvert {

enum class OutputFormat { Text, Html, Json, Records, Odt, Docx, Markdown };

struct InputDocument {
    std::string path;        // the file the document is read from
    std::string displayName; // how messages and outputs name it: the path as given, or "standard input"
    std::string stem;        // names what --extract writes
    std::string folder;      // where the document lies: the answer to the reader's folder query
};

// A document file named on the command line.
InputDocument fileInput(const std::string &path);

struct ConversionRequest {
    OutputFormat format = OutputFormat::Text;
    RenderOptions render;
    std::optional<std::string> extractDirectory; // write each embedded graphic there
    std::string pageDirectory;                   // where the output goes: extracted graphics are linked from there
    bool strict = false;                         // a damaged document fails instead of being converted in part
    std::function<void(int64_t)> progress;       // told the bytes of the document read so far, as they grow
    // Begins the names of the graphics extracted, in place of the document's
    // stem: another document of the run has the same one.
    std::string graphicStem;
};

struct ConversionResult {
    std::string error;  // one line: why the document could not be converted; empty when it was
    std::string damage; // one line: what of a damaged document was lost; empty when it was whole
    std::vector<std::string> warnings;
    ExtractedFiles extracted; // the graphics written: removed unless kept
    int64_t inputBytes = 0;
    bool ok() const { return error.empty(); }
};

// The output format's writer of one document, looking up fonts, borders,
// links and graphics through lookups.
std::unique_ptr<DocumentFormat> makeFormat(OutputFormat format, ByteSink &out, const DocumentName &name,
                                           DocumentLookups &lookups, const RenderOptions &options);

// Writes the document's output into output.  On failure what was written
// there is to be dropped, and the graphics it extracted are removed.  A
// damaged document (cut off, or unreadable from some point on) is
// converted as far as the reader can read it, and the result says what
// was lost; with request.strict it fails instead.
ConversionResult convertDocument(const InputDocument &input, const ConversionRequest &request, ByteSink &output);

// What linkedFileMissing (document_lookups.h) tells of files for one
// folder, the folder itself looked up once: a document may link to many.
class FolderFiles {
public:
    explicit FolderFiles(const std::string &folder);
    std::optional<bool> missing(const std::string &file) const;

private:
    std::filesystem::path base_;                // the folder, lexically normal; empty: none
    std::optional<std::filesystem::path> real_; // ... with its symbolic links followed, when that could be done
};

// How many fill calls a document of this size may take before we give up
// on it: far more than any document needs, so that only a reader that
// stopped making progress reaches it.
int fillCallLimit(int64_t documentSize);

} // namespace awconvert
