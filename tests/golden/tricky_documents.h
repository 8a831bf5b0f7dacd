// Hand-made documents for the golden records: the places where a faster
// reader could part from the plain one.  Paragraph tags at every distance
// from the end of the input window, tags that run over several lines or
// hold an odd quote, "<para" and "<P" in one stretch, a continuation line
// of a string that looks like a paragraph tag, strings whose escapes and
// carets fall on every byte of an eight-byte word, and the same with
// carriage returns before the line feeds.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace awgolden {

// (name, document) pairs; the same bytes on every run.
std::vector<std::pair<std::string, std::string>> trickyDocuments();

} // namespace awgolden
