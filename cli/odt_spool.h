// Where ODF markup is written while a document is read, with the places
// its footnotes' bodies are to go.  A note's text arrives after the whole
// body, so the body is kept in a temporary file with the byte offset of
// each note's place; the notes are kept in another, and the two are merged
// when content.xml is written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_sink.h"

namespace awconvert {

class NoteSink {
public:
    virtual ~NoteSink() = default;
    virtual void write(std::string_view bytes) = 0;
    // The body of note `number` goes here.
    virtual void markNote(int32_t number) = 0;
};

// Markup that goes straight to a byte sink: a header or footer block, which
// has no notes.
class PlainNoteSink : public NoteSink {
public:
    explicit PlainNoteSink(ByteSink &out) : out_(out) {}
    void write(std::string_view bytes) override { out_.write(bytes); }
    void markNote(int32_t) override {}

private:
    ByteSink &out_;
};

// Markup kept in memory up to a buffer's worth, beyond it in an unnamed
// temporary file (made only when needed), with the note places in it.
class MarkedSpool : public NoteSink {
public:
    static constexpr size_t kBufferBytes = 512 * 1024;

    MarkedSpool() = default;
    ~MarkedSpool() override;
    MarkedSpool(const MarkedSpool &) = delete;
    MarkedSpool &operator=(const MarkedSpool &) = delete;

    void write(std::string_view bytes) override;
    void markNote(int32_t number) override { marks_.push_back({size(), number}); }

    uint64_t size() const { return inFile_ + buffer_.size(); }
    bool empty() const { return size() == 0; }

    // Everything kept, with its note places, goes into out; the spool is
    // empty after.
    void moveTo(NoteSink &out);
    // Everything kept goes into out, note(number, out) at each note place.
    void copyTo(ByteSink &out, const std::function<void(int32_t, ByteSink &)> &note);
    // The bytes from offset, length of them, into out.
    void copyRange(uint64_t offset, uint64_t length, ByteSink &out);
    void clear();

private:
    struct Mark {
        uint64_t offset;
        int32_t number;
    };
    // Calls chunk for the bytes of [from, to) in order.
    void forEachChunk(uint64_t from, uint64_t to, const std::function<void(std::string_view)> &chunk);
    void spill();

    std::string buffer_;
    int fd_ = -1;
    uint64_t inFile_ = 0;
    std::vector<Mark> marks_;
};

} // namespace awconvert
