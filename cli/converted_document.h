// Everything the reader told us about one document: the record stream of
// the main flow (footnote appendix included), the records of each header
// and footer block it announced, what the host side registered (fonts,
// borders, shadings), the targets of each hyperlink and the embedded
// graphics read through their sub-streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "awreader.h"
#include "records.h"

namespace awconvert {

struct RecordStream {
    std::vector<awhost::Record> records;
    std::vector<awhost::Problem> problems; // faults the decoder found in the bytes
    size_t bytes = 0;
};

// What activating a hyperlink told us.
struct LinkTargets {
    int32_t number = 0;
    std::string jump;                // handed to the jump entry; empty: none
    std::string file;                // the file the window was asked to open, or the missing one
    bool fileMissing = false;        // the reader reported the file cannot be retrieved
    std::vector<std::string> notes;  // message boxes, word for word
};

struct EmbeddedGraphic {
    std::string name;           // as the Picture record names it
    std::vector<uint8_t> bytes; // the graphics document
    bool readable = false;      // the sub-stream opened and read to its end
    std::string savedAs;        // where --extract wrote it (empty: not written)
};

struct ConvertedDocument {
    std::string displayName;    // the path as given, or "standard input"
    std::string stem;           // the file name without directory and extension
    int64_t inputBytes = 0;

    RecordStream main;
    // The index of the first record of the footnote appendix (its
    // separator) in main.records, when the document has one.
    std::optional<size_t> appendixStart;
    // Header and footer blocks by the number the announcements gave them.
    std::map<int32_t, RecordStream> blocks;

    std::vector<std::string> fonts; // by handle
    std::map<int32_t, ShadingDescription> shadings;
    std::map<int32_t, BorderDescription> borders;
    std::vector<LinkTargets> links; // by link number - 1
    std::vector<EmbeddedGraphic> graphics;
    std::vector<std::string> warnings;

    const std::string *fontName(int32_t handle) const;
    const ShadingDescription *shading(int32_t handle) const;
    const BorderDescription *border(int32_t handle) const;
    const LinkTargets *link(int32_t number) const;
    const EmbeddedGraphic *graphic(const std::string &name) const;
};

} // namespace awconvert
