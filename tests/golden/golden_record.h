// The golden record of a document: everything the reader hands a host for
// it, in fingerprints that stay small for large documents.
//
// For each way of reading (whole reads, and reads of one byte at a time)
// the record holds the main stream's digest, its length and the figures of
// every fill call; then the host requests of the whole read, every header
// and footer block that the main stream announces read as a secondary
// stream, every hyperlink activated, and every embedded graphic read
// through its sub-stream.  Two readers that give the same record give
// the host the same bytes in the same calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace awgolden {

struct RecordOptions {
    bool oneByteReads = true; // also read the document one byte per stream read
};

// The record as text, one item per line.
std::string recordDocument(std::string_view document, const RecordOptions &options = {});

// The first line where two records differ, for a readable failure
// ("line 4: expected ... / got ..."); empty when they are the same.
std::string firstDifference(std::string_view expected, std::string_view actual);

} // namespace awgolden
