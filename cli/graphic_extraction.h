// An embedded graphic read through the sub-stream the reader offers for it
// (its name as the Picture record gives it), every line offered to the
// sub-stream's line filter, which puts the picture's own size into the
// graphics' page-size line.  The sub-stream reads the document's own input
// stream and puts it back after each read, so this may happen at any time
// between fill calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_sink.h"
#include "host_requests.h"

namespace awconvert {

struct GraphicRead {
    bool readable = false; // the sub-stream opened and was read to its end
    uint64_t bytes = 0;    // the bytes written to out, or read when not readable
};

// Writes the graphic's document into out.  An object lies within the
// document, so one longer than documentBytes is taken for unreadable.
GraphicRead readGraphic(const HostRequests &requests, ReaderContext *context, const std::string &name,
                        int64_t documentBytes, ByteSink &out);

// ---- Where the graphics go -----------------------------------------------------

// A name reduced to what is safe in a file name on any system: ASCII
// letters, digits, '-' and '_', every other byte as '_'.
std::string safeFileName(std::string_view name);

// The file an embedded graphic of a document is extracted to:
// STEM-graphic-NAME.graphics.
std::string graphicFileName(std::string_view stem, std::string_view name);

// The stems that name the graphics of the documents of one run, which all
// go into one directory, in the order given: a document's own stem, unless
// a document before it has that stem (as its file names it, letters in
// either case alike, so that case-blind file systems keep them apart too);
// then the stem with the first of "-2", "-3", ... that no document of the
// run has or was given.  An empty stem (a document that is not read) is
// left empty and takes nothing.
std::vector<std::string> distinctGraphicStems(const std::vector<std::string> &stems);

// The graphics a document's conversion wrote.  They are removed when this
// goes unless keep() was called, so that a document that fails leaves none
// behind whatever failed: the reader, a later graphic, its output's commit
// or something thrown on the way.
class ExtractedFiles {
public:
    ExtractedFiles() = default;
    ExtractedFiles(ExtractedFiles &&other) noexcept : paths_(std::move(other.paths_)) { other.paths_.clear(); }
    ExtractedFiles &operator=(ExtractedFiles &&other) noexcept;
    ExtractedFiles(const ExtractedFiles &) = delete;
    ExtractedFiles &operator=(const ExtractedFiles &) = delete;
    ~ExtractedFiles() { removeAll(); }

    void add(std::string path) { paths_.push_back(std::move(path)); }
    const std::vector<std::string> &paths() const { return paths_; }
    bool empty() const { return paths_.empty(); }
    // The document is done: its graphics stay.
    void keep() { paths_.clear(); }
    void removeAll();

private:
    std::vector<std::string> paths_;
};

} // namespace awconvert
