// docgen_document.h - the document builder behind generateDocument and
// writeDocument, and the output it writes to.
#ifndef AWDOCGEN_DOCGEN_DOCUMENT_H
#define AWDOCGEN_DOCGEN_DOCUMENT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "docgen.h"

namespace awdocgen::detail {

// Where the document's bytes go.  Writes are gathered into large pieces
// before they are delivered.
class Output {
public:
    virtual ~Output() = default;

    void write(std::string_view bytes) {
        pending_ += bytes;
        written_ += bytes.size();
        if (pending_.size() >= kPieceSize)
            flush();
    }
    void flush() {
        if (!pending_.empty())
            deliver(pending_);
        pending_.clear();
    }
    std::uint64_t written() const { return written_; }

protected:
    virtual void deliver(std::string_view bytes) = 0;

private:
    static constexpr std::size_t kPieceSize = 1 << 16;
    std::string pending_;
    std::uint64_t written_ = 0;
};

// Writes the whole document for options (already in range) to out and
// flushes it.
void buildDocument(const DocgenOptions &options, Output &out);

} // namespace awdocgen::detail

#endif
