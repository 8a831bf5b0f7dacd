// markup_checker.h - reads an Applix Words document the way our documents
// are meant to be written and reports every place that breaks the rules
// the reader depends on: 7-bit lines of bounded length, strings that close,
// escapes and caret forms that decode, tags that end with the blank before
// ">" that keeps their last item whole (their attributes on continuation
// lines if need be), paragraphs closed by their tag before any structure,
// fields in order, tables that end with a last cell,
// header/footer blocks in the order their references name them, a body for
// every footnote and an object for every embedded picture.
//
// Used on generated documents and on the hand-written examples.
#ifndef AWTEST_GENERATOR_MARKUP_CHECKER_H
#define AWTEST_GENERATOR_MARKUP_CHECKER_H

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace awtest {

// A text string as the reader translates it: "\t" for ^aj, "\n" for the
// paragraph-end escape, Latin-1 bytes for the caret forms.
struct DecodedString {
    std::string text;
    std::size_t end = 0; // offset just past the closing quote
    bool closed = false;
    int escapes = 0; // \" \\ \n and ^^
    std::vector<std::string> problems;
};

// Decodes the string whose first character is markup[start] (the character
// after the opening quote), across continuation lines.
DecodedString decodeString(std::string_view markup, std::size_t start);

struct DocumentSummary {
    std::map<std::string, int, std::less<>> tags; // tag keyword -> number of tags
    std::size_t longestString = 0;                // decoded bytes
    int longStrings = 0;                          // strings of 5 KB and more
    int maxTabsInParagraph = 0;
    std::size_t maxLineLength = 0;
    std::size_t mostRunAttributes = 0; // attributes of one text tag, over its continuation lines
    int paragraphs = 0;
    int styleParents = 0;
    int colourDefinitions = 0;
    int formattedRuns = 0; // text tags with attributes
    int highBytes = 0;     // bytes from 0x80 in strings
    int escapes = 0;       // \" \\ ^^ and \n in strings
    int tabs = 0;
    int localTabStops = 0; // paragraph tags with localtabs
    int tabStopItems = 0;  // the lt, rt, ct and dt items of paragraph tags
    int borders = 0;       // style, paragraph and cell tags with a border item
    int shadings = 0;
    int dateFields = 0;
    int pageNumberFields = 0;
    int hyperlinks = 0;
    int shownFields = 0; // fields the reader shows as their value
    int tables = 0;
    int lastCells = 0;
    int sections = 0;
    int landscapeSections = 0;
    int multiColumnSections = 0;
    int inheritedHeaders = 0;
    std::vector<std::string> headerFooterReferences; // names, in the order of the section tags
    std::vector<std::string> headerFooterBlocks;
    std::vector<std::string> footnoteReferences;
    std::vector<std::string> footnoteBodies;
    std::vector<std::string> embeddedPictures; // picture names in doctype:201 fields
    std::vector<std::string> filePictures;     // picture names in other picture fields
    std::vector<std::string> objects;
};

struct CheckResult {
    std::vector<std::string> problems; // "line N: what is wrong"
    DocumentSummary summary;
};

// maxLine: the longest line allowed, line feed excluded.
CheckResult checkDocument(std::string_view document, std::size_t maxLine);

// All problems on one line each, for failure messages (the first few only).
std::string describeProblems(const CheckResult &result, std::size_t limit = 20);

} // namespace awtest

#endif
