// The output a renderer writes, with parts held back until what must stand
// before them is known: a section's body until its header is, a table's
// rows until its widest row is.  Holds nest, and a hold may end while one
// begun inside it goes on (a section's header can become known in the
// middle of its first table): what it kept goes out, and the inner hold
// then sits on what is below.  Held bytes wait in spools, so holding costs
// little memory however much is held.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "byte_sink.h"
#include "spool.h"

namespace awconvert {

class HeldOutput {
public:
    using Hold = const Spool *;

    explicit HeldOutput(ByteSink &out) : out_(out) {}

    void write(std::string_view bytes) {
        if (holds_.empty()) { // most of the time: straight to the output
            out_.write(bytes);
            written_ += bytes.size();
        } else {
            writeBelow(holds_.size(), bytes);
        }
    }
    HeldOutput &operator<<(std::string_view bytes) {
        write(bytes);
        return *this;
    }

    // Later writes wait ...
    Hold hold();
    // ... until the hold is released: before goes out first, then what the
    // hold kept, into what is below the hold.
    void release(Hold hold, std::string_view before);
    // The same, what goes first written by a function into a sink (a
    // header too big to be a string).
    void release(Hold hold, const std::function<void(ByteSink &)> &before);
    // What a function writes into a sink, written as write() would.
    void writeWith(const std::function<void(ByteSink &)> &writer);
    bool holding() const { return !holds_.empty(); }

    // Bytes that have gone to the output itself, not to a hold.
    uint64_t written() const { return written_; }

private:
    void writeBelow(size_t level, std::string_view bytes);

    ByteSink &out_;
    std::vector<std::unique_ptr<Spool>> holds_; // the innermost last
    uint64_t written_ = 0;
};

} // namespace awconvert
