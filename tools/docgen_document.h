// docgen_document.h - the document builder behind generateDocument and
// writeDocument, and the output it writes to.
#ifndef AWDOCGEN_DOCGEN_DOCUMENT_H
#define AWDOCGEN_DOCGEN_DOCUMENT_H

#include <cstdint>
#include <cstdio>
#include <ostream>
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

// The three places a document can be written to.
class StringOutput final : public Output {
public:
    explicit StringOutput(std::string &text) : text_(text) {}

protected:
    void deliver(std::string_view bytes) override { text_.append(bytes); }

private:
    std::string &text_;
};

class FileOutput final : public Output {
public:
    explicit FileOutput(std::FILE *file) : file_(file) {}
    bool ok() const { return ok_; }

protected:
    void deliver(std::string_view bytes) override {
        if (ok_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
            ok_ = false;
    }

private:
    std::FILE *file_;
    bool ok_ = true;
};

class StreamOutput final : public Output {
public:
    explicit StreamOutput(std::ostream &stream) : stream_(stream) {}

protected:
    void deliver(std::string_view bytes) override {
        stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::ostream &stream_;
};

// Writes the whole document for options (already in range) to out and
// flushes it.
void buildDocument(const DocgenOptions &options, Output &out);

} // namespace awdocgen::detail

#endif
