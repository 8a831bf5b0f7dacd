// docgen_header.cpp - start line, globals, colours and styles.
//
// A style definition names its parent first: everything before "parent"
// would be replaced by the parent's settings.  Parents are defined before
// their children.
#include "docgen_header.h"

#include "docgen_units.h"

namespace awdocgen::detail {

namespace {

constexpr std::string_view kStyleNames[] = {
    "Normal",      "Body",       "Title",         "Heading 1", "Heading 2", "Heading 3", "Quote",
    "List 1",      "List 2",     "List 3",        "Contents",  "Boxed",     "Shaded",    "Code",
    "Small Print", "Table Text", "Table Heading", "Caption",   "Header",    "Footer",    "Footnote",
};

void appendStyle(std::string &out, std::string_view name, std::string_view attributes) {
    out += "<style \"";
    out += name;
    out += "\" ";
    out += attributes;
    out += " >\n";
}

} // namespace

std::span<const std::string_view> styleNames() { return kStyleNames; }

void appendDocumentHeader(std::string &out, const Palette &palette) {
    out += kStartLine;
    out += "<Applix Words>\n";
    out += "<Globals facingpages levelindent:250 >\n";
    for (const ColourDefinition &colour : palette.definitions) {
        out += "<color \"";
        out += colour.name;
        out += "\":" + std::to_string(colour.cyan) + ':' + std::to_string(colour.magenta) + ':' +
               std::to_string(colour.yellow) + ':' + std::to_string(colour.black) + ">\n";
    }
    const std::string border = colourArgument(palette.border);
    const std::string shade = colourArgument(palette.shade);
    const std::string paper = colourArgument(palette.paper);
    out += "<start_styles>\n";
    appendStyle(out, "Normal", "face:\"Times New Roman\" size:11 justifyleft postparaspacing:60");
    appendStyle(out, "Body", "parent \"Normal\" justifyfull firstindent:250 linespacing:250");
    appendStyle(out, "Title", "parent \"Normal\" face:\"Helvetica\" size:24 bold justifycenter postparaspacing:240");
    appendStyle(out, "Heading 1",
                "parent \"Normal\" face:\"Helvetica\" size:18 bold preparaspacing:240 postparaspacing:120");
    appendStyle(out, "Heading 2", "parent \"Heading 1\" size:14 italic");
    appendStyle(out, "Heading 3", "parent \"Heading 2\" size:12 no-italic underline");
    appendStyle(out, "Quote", "parent \"Body\" italic leftindent:500 rightindent:500");
    appendStyle(out, "List 1", "parent \"Normal\" level:1 firstindent:-200");
    appendStyle(out, "List 2", "parent \"Normal\" level:2 firstindent:-200");
    appendStyle(out, "List 3", "parent \"Normal\" level:3 firstindent:-200");
    appendStyle(out, "Contents", "parent \"Normal\" lt:500 rt:6000:.");
    appendStyle(out, "Boxed",
                "parent \"Normal\" leftindent:250 rightindent:250 lb:20:0:" + border + " tb:20:0:" + border +
                    " rb:20:0:" + border + " bb:20:0:" + border + " shading:1:" + border + ':' + paper);
    appendStyle(out, "Shaded", "parent \"Body\" shading:3:" + shade + ':' + paper);
    appendStyle(out, "Code", "parent \"Normal\" face:\"Courier New\" size:10 justifyleft firstindent:0");
    appendStyle(out, "Small Print", "parent \"Normal\" face:\"Helvetica Narrow\" size:8");
    appendStyle(out, "Table Text", "parent \"Normal\" size:10 postparaspacing:0");
    appendStyle(out, "Table Heading", "parent \"Table Text\" bold justifycenter");
    appendStyle(out, "Caption", "parent \"Normal\" size:9 italic justifycenter");
    appendStyle(out, "Header", "parent \"Normal\" size:9 justifyright");
    appendStyle(out, "Footer", "parent \"Normal\" size:9 justifycenter");
    appendStyle(out, "Footnote", "parent \"Normal\" size:9 postparaspacing:0");
    out += "<end_styles>\n";
    // With a "*BEGIN" start line the header ends at WP400: the flow start
    // collects the sections first, and the body begins after WP400.
    out += "<start_flow>\n";
    out += "<WP400>\n";
}

} // namespace awdocgen::detail
