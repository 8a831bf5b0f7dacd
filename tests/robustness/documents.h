// The documents the sweeps read: the fuzz seeds, the examples and the
// regression fixtures, each with the plan it is read with (a fixture that
// begins with the byte 0xFF carries its plan, as the fuzz_document target
// reads it).
#pragma once

#include <string>
#include <vector>

#include "host_sequence.h"

namespace awrobust {

struct Document {
    std::string name; // the file's path from the source directory
    std::vector<uint8_t> bytes;
    RunPlan plan;
};

// Files of these folders (relative to the source directory), sorted by name.
std::vector<Document> loadDocuments(const std::vector<std::string> &folders);

// The documents the fault sweeps go through.
const std::vector<Document> &sweepDocuments();

// For a test name: the file name with every character that is not a letter
// or a digit made "_".
std::string testName(const Document &document);

} // namespace awrobust
