// What every renderer is told besides the records.
#pragma once

#include <cstdint>
#include <string>

#include "encoding.h"
#include "field_text.h"

namespace awconvert {

struct RenderOptions {
    Encoding encoding = Encoding::Windows1252;
    CivilDate date; // what date fields show where the document stores no date
    // --date was given: date fields show `date` even where the document
    // stores what they showed when it was saved.
    bool datesGiven = false;
    std::string version; // awconvert's, for the page's generator line
};

// The document being converted, as the outputs name it.
struct DocumentName {
    std::string displayName; // the path as given, or "standard input"
    std::string stem;        // the file name without directory and extension
    int64_t bytes = 0;
    std::string folder; // the document's own folder, absolute: what its relative paths are relative to
};

} // namespace awconvert
