// docgen_text.h - sentences and phrases for generated documents.  The text is
// plain bytes (Latin-1 above 0x7F); encodeText turns it into markup.  It never
// holds "<" or ">", so that no search of the reader for a tag ("<P", "<CE",
// "<section"...) can stop inside a string.
#ifndef AWDOCGEN_DOCGEN_TEXT_H
#define AWDOCGEN_DOCGEN_TEXT_H

#include <cstddef>
#include <string>

#include "docgen_random.h"

namespace awdocgen::detail {

// How often unusual words turn up, in percent of words.
struct Spice {
    int accented = 4; // words with Latin-1 letters
    int awkward = 1;  // words that need escapes
};

// A sentence of lo to hi words, capitalised, ending in a full stop (or ! or ?).
std::string sentence(Random &random, int lo, int hi, Spice spice = {});
// A few words without capital or full stop.
std::string phrase(Random &random, int lo, int hi, Spice spice = {});
// Sentences, separated by blanks, until the text is about length bytes long
// (never longer, never empty); with exact, padded with full stops to length.
std::string sentences(Random &random, std::size_t length, Spice spice = {}, bool exact = false);
// A title: a proper name or two to four capitalised words.
std::string title(Random &random);

} // namespace awdocgen::detail

#endif
