// The documents the benchmarks read: generated once per shape, size and
// seed into a data folder (awdocgen, the same bytes as `awgen`), then read
// from there by every later run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "docgen.h"

namespace awbench {

// Where generated documents are kept.
void setDataFolder(std::string folder);
const std::string &dataFolder();

// The file of a generated document, made first if it is missing; empty
// with an error message on failure.
std::string documentFile(awdocgen::Shape shape, uint64_t bytes, std::string *error);

// The whole file, or empty when it cannot be read.
std::string readWholeFile(const std::string &path);

// "10M", "200M", "512K", or the bytes as digits.
std::string sizeLabel(uint64_t bytes);

} // namespace awbench
