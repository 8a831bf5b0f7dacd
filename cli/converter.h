// Reads one document through the reader's interface in the host's calling
// order: allocate a context, open the document, fill buffers until a call
// writes nothing, read the announced header and footer blocks as secondary
// streams, activate every hyperlink to learn its targets, read the embedded
// graphics through their sub-streams, free the context.
//
// Nothing here opens, shows or writes anything on the reader's behalf: the
// window and the jump entry only record what the reader asks of them.
#pragma once

#include <optional>
#include <string>

#include "converted_document.h"

namespace awconvert {

struct ConvertOptions {
    bool readGraphics = false; // read each embedded graphic through its sub-stream
};

struct ConvertResult {
    std::optional<ConvertedDocument> document;
    std::string error; // one line: why the document could not be converted
    bool ok() const { return document.has_value(); }
};

ConvertResult convertFile(const std::string &path, const ConvertOptions &options);
// A document held in memory (standard input); displayName names it in messages.
ConvertResult convertBytes(const std::string &bytes, const std::string &displayName, const ConvertOptions &options);

// How many fill calls a document of this size may take before we give up
// on it: far more than any document needs, so that only a reader that
// stopped making progress reaches it.
int fillCallLimit(int64_t documentSize);

// The record index where the footnote appendix begins: its separator
// (two paragraph ends, 20 hyphens, a paragraph end), looked for from the
// first fill call that reported 100 percent, since the reader writes it in
// the call where the main flow ends.
struct FillCall {
    size_t firstByte = 0;
    int32_t size = 0;
    int32_t percent = 0;
};
std::optional<size_t> findAppendix(const RecordStream &stream, const std::vector<FillCall> &calls);

} // namespace awconvert
