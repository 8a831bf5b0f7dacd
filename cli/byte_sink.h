// Where output goes as it is made: a file being written, a spool, a string.
// A sink that cannot take the bytes throws WriteFailure, whose message is
// the one-line reason the conversion then fails with (an output file keeps
// its failure for the end instead, see output_file.h).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace awconvert {

struct WriteFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

class StringSink : public ByteSink {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Writes everything to a file descriptor (standard output); throws
// WriteFailure naming what as the writer when it cannot.
class DescriptorSink : public ByteSink {
public:
    DescriptorSink(int fd, std::string what) : fd_(fd), what_(std::move(what)) {}
    void write(std::string_view bytes) override;

private:
    int fd_;
    std::string what_;
};

} // namespace awconvert
