// One case per record form: how the module's writer is called, the bytes it
// must produce, and what the host's decoder must make of them.  Shared by
// the writer tests and the decoder tests, so the two sides are held to the
// same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/context.h"
#include "records.h"

namespace awtest {

struct RecordCase {
    std::string name;
    std::function<void(ReaderContext *)> write;
    std::vector<uint8_t> bytes;
    awhost::RecordData decoded;
    std::string text; // toString of the decoded record
};

const std::vector<RecordCase> &recordCases();

// For test names and failure messages.
inline void PrintTo(const RecordCase &c, std::ostream *os) { *os << c.name; }

} // namespace awtest
