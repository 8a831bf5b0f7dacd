// What every renderer is told besides the document.
#pragma once

#include <map>
#include <string>

#include "encoding.h"
#include "field_text.h"

namespace awconvert {

struct RenderOptions {
    Encoding encoding = Encoding::Windows1252;
    CivilDate date;          // what date fields show
    std::string version;     // awconvert's, for the page's generator line
    // Where each extracted embedded graphic was written, by its name, as a
    // path relative to the page (HTML links to it).
    std::map<std::string, std::string> graphicLinks;
};

} // namespace awconvert
