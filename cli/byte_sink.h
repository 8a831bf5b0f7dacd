// Where output goes as it is made: a file being written, a spool, a string.
// A sink that cannot take the bytes throws WriteFailure, whose message is
// the one-line reason the conversion then fails with (an output file keeps
// its failure for the end instead, see output_file.h).
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace awconvert {

struct WriteFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Output comes in many small writes (a line per paragraph), so a sink
// that buffers offers the free part of its buffer as room: a write that
// fits is copied there without a call; take() gets the others, and every
// write of a sink that offers none.
class ByteSink {
public:
    virtual ~ByteSink() = default;

    void write(std::string_view bytes) {
        if (bytes.size() <= static_cast<size_t>(roomEnd_ - room_)) {
            if (!bytes.empty()) {
                std::memcpy(room_, bytes.data(), bytes.size());
                room_ += bytes.size();
            }
            return;
        }
        take(bytes);
    }

protected:
    virtual void take(std::string_view bytes) = 0;

    // The room offered: from room_ (where the next byte goes) to roomEnd_.
    char *room_ = nullptr;
    char *roomEnd_ = nullptr;
};

class StringSink : public ByteSink {
public:
    std::string text;

protected:
    void take(std::string_view bytes) override { text.append(bytes); }
};

// Writes everything to a file descriptor (standard output); throws
// WriteFailure naming what as the writer when it cannot.
class DescriptorSink : public ByteSink {
public:
    DescriptorSink(int fd, std::string what) : fd_(fd), what_(std::move(what)) {}

protected:
    void take(std::string_view bytes) override;

private:
    int fd_;
    std::string what_;
};

} // namespace awconvert
