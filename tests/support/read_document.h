// A whole document through a session in one call, with the checks every
// such test wants: nothing leaked, no allocator error, no byte written
// beyond what a call reported, a well-formed record stream.  Each broken
// check adds a test failure (the reading still returns what it got).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records.h"
#include "test_session.h"

namespace awtest {

struct DocumentOutput {
    int32_t openResult = 0;
    awhost::ReadResult read;
    awhost::Decoded decoded;

    const std::vector<awhost::Record> &records() const { return decoded.records; }
    // toString of every record, for short comparisons.
    std::vector<std::string> lines() const;
};

// Opens the document on the session, reads it to the end (readAll's
// default rule), decodes the output and frees the context.
DocumentOutput readDocument(awhost::TestSession &session, std::string_view document, uint32_t openFlags = 0);
// The same on a session of its own.
DocumentOutput readDocument(std::string_view document, uint32_t openFlags = 0);

std::vector<std::string> recordLines(const std::vector<awhost::Record> &records);

} // namespace awtest
