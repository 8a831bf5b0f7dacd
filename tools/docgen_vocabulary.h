// docgen_vocabulary.h - the words, fonts, colours and styles that generated
// documents are made of.
#ifndef AWDOCGEN_DOCGEN_VOCABULARY_H
#define AWDOCGEN_DOCGEN_VOCABULARY_H

#include <span>
#include <string_view>

namespace awdocgen::detail {

// Plain English words, lower case.
std::span<const std::string_view> commonWords();
// Words with letters above 0x7F (Latin-1 bytes), and a few with the
// characters that need escapes in a text string.
std::span<const std::string_view> accentedWords();
std::span<const std::string_view> awkwardWords();
// Proper names for headings, captions and people.
std::span<const std::string_view> properNames();

// Font names as text tags give them.  Font names never hold digits: the
// reader keeps only the letters and blanks of a "face" value.
std::span<const std::string_view> textFaces();

// A colour definition line: <color "name":cyan:magenta:yellow:black>.
struct ColourDefinition {
    std::string_view name;
    int cyan, magenta, yellow, black;
};

// The colours one document uses, by role.  When the document defines colours
// of its own, only those can be found, so every name here is defined.
struct Palette {
    std::span<const ColourDefinition> definitions; // empty: the built-in names
    std::span<const std::string_view> textColours;
    std::string_view border;
    std::string_view lightBorder;
    std::string_view shade;
    std::string_view paper;
    std::string_view highlight;
    std::string_view link;
};

const Palette &definedPalette();
const Palette &builtInPalette();

} // namespace awdocgen::detail

#endif
