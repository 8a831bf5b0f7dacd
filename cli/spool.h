// Bytes kept to be written later, when what must come before them is
// known: in memory up to a limit, beyond it in an unnamed temporary file
// (in $TMPDIR, else /tmp), so that keeping them costs the same small amount
// of memory however many there are.  The file is removed as it is made:
// nothing is left behind, whatever happens to the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "byte_sink.h"

namespace awconvert {

class Spool : public ByteSink {
public:
    static constexpr size_t kDefaultMemoryLimit = 256 * 1024;

    explicit Spool(size_t memoryLimit = kDefaultMemoryLimit) : memoryLimit_(memoryLimit) {}
    ~Spool() override;
    Spool(const Spool &) = delete;
    Spool &operator=(const Spool &) = delete;

    // Writes everything kept into the target and empties the spool.
    void moveTo(ByteSink &target);
    // Writes everything kept into the target and keeps it: a spool can be
    // replayed as often as needed.
    void copyTo(ByteSink &target) const;
    // Forgets everything kept.
    void clear();

    uint64_t size() const { return inFile_ + memory_.size(); }
    bool empty() const { return size() == 0; }
    // What keeping the bytes costs in memory, and whether some are in a file.
    size_t memoryUsed() const { return memory_.capacity(); }
    bool inFile() const { return fd_ >= 0; }

protected:
    void take(std::string_view bytes) override;

private:
    void spill(); // the bytes in memory go to the file

    size_t memoryLimit_;
    std::string memory_;
    int fd_ = -1;
    uint64_t inFile_ = 0;
};

// An unnamed temporary file opened for reading and writing, in $TMPDIR or
// /tmp; throws WriteFailure when there is none to be had.
int openUnnamedTemporary();

} // namespace awconvert
