// docgen.h - awdocgen, a generator of Applix Words 4.x documents for testing
// and measuring the reader.
//
// A document is built from a seed alone: the same options give the same
// bytes on every platform and with every standard library, because all
// choices come from our own small random generator and integer arithmetic.
// Generation is linear in the target size and streams its output, so the
// largest documents never have to sit in memory.
//
//   awdocgen::DocgenOptions options;
//   options.shape = awdocgen::Shape::Tables;
//   options.targetBytes = 1 << 20;
//   options.seed = 7;
//   std::string document = awdocgen::generateDocument(options);
#ifndef AWDOCGEN_DOCGEN_H
#define AWDOCGEN_DOCGEN_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace awdocgen {

// What a document is mostly made of.
enum class Shape {
    Prose,           // styles, character formatting, colours, tabs, many paragraphs
    ShortParagraphs, // a great many paragraphs of a few words, some empty
    LongRuns,        // paragraphs of one text run of 5 to 50 KB, wrapped on many lines
    Tables,          // tables with cell widths, margins, borders and shading
    Fields,          // dates, page numbers, hyperlinks and fields shown as text
    Footnotes,       // paragraphs with footnote references, bodies after the flow
    Sections,        // many sections: headers and footers, columns, landscape
    Objects,         // embedded graphics objects and pictures named after files
    Mixed,           // all of the above in one document
};

// Every shape, in the order of the enumeration.
std::span<const Shape> allShapes();
// The shape's name as the command line writes it ("prose", "short-paragraphs"...).
std::string_view shapeName(Shape shape);
// The shape of a name written as shapeName gives it; nothing for another name.
std::optional<Shape> parseShape(std::string_view name);

// The sizes we accept.  Documents are designed for 100 KB to 200 MB; smaller
// targets down to the minimum still give valid documents (handy as fuzzing
// seeds), only less of each shape fits in them.
inline constexpr std::uint64_t kMinTargetBytes = 4 * 1024;
inline constexpr std::uint64_t kMaxTargetBytes = 200ull * 1024 * 1024;
// Line widths accepted for wrapped text.
inline constexpr int kMinLineWidth = 40;
inline constexpr int kMaxLineWidth = 880;
// No line of a generated document is longer than this (line feed excluded).
// Long-run paragraphs are wrapped at kLongRunLineWidth; every other line
// stays within kShortLineLimit.
inline constexpr int kMaxLineBytes = 896;
inline constexpr int kLongRunLineWidth = 880;
inline constexpr int kShortLineLimit = 300;

struct DocgenOptions {
    std::uint64_t targetBytes = 1024 * 1024; // the document comes out within about 1% of this
    std::uint64_t seed = 1;
    Shape shape = Shape::Mixed;
    int lineWidth = 80;      // text strings are wrapped so that their lines stay this short
    bool colourTable = true; // define the colours in the header; otherwise use built-in names only
};

// Empty when the options can be used; otherwise a sentence saying what is wrong.
std::string checkOptions(const DocgenOptions &options);

// The whole document as one string.  Options that checkOptions refuses are
// brought into range first (sizes and widths clamped).
std::string generateDocument(const DocgenOptions &options);

// The same bytes, written as they are made.  The FILE* form returns false when
// a write failed; the stream form leaves the stream's state to tell.
bool writeDocument(const DocgenOptions &options, std::FILE *file);
void writeDocument(const DocgenOptions &options, std::ostream &stream);

// A size written as digits with an optional suffix K, M or G (powers of 1024,
// either case): "150000", "100K", "10M".  Nothing when the text is not such a size.
std::optional<std::uint64_t> parseSize(std::string_view text);

// The markup of a text string: the characters of text (bytes, Latin-1 above
// 0x7F) written as they stand inside the double quotes of a text tag, without
// line wrapping.  A double quote and a backslash get a backslash before them,
// "^" is doubled, a tab becomes ^aj, a line feed the paragraph end \n, and
// bytes from 0x80, the controls 0x10 to 0x1F and 0x7F, and "<" and ">" become
// "^" and two letters a to p, the high hex digit first (so that no string
// holds a raw angle bracket).  Other control bytes cannot be written and are
// left out.
std::string encodeText(std::string_view text);

// Appends a whole text tag line, keyword ("T" or "text"), string and attributes
// (may be empty), to out.  The string is wrapped so that no line exceeds width
// bytes: each line but the last ends with a backslash and the next begins with
// one blank that the reader drops.  An escape or caret form is never split.
void appendTextTag(std::string &out, std::string_view keyword, std::string_view text, std::string_view attributes,
                   int width);

// The same text tag written piece by piece, for strings too long to hold
// at once: the pieces given to add, joined, come out as appendTextTag
// writes their whole.  Every call appends to out; the caller may take the
// bytes out of it (and clear it) between calls.
class TextTagWriter {
public:
    // Appends the tag's start: "<", the keyword, a blank and the opening quote.
    TextTagWriter(std::string &out, std::string_view keyword, int width);
    void add(std::string_view text);
    // The closing quote, the attributes (may be empty) and ">" with the line feed.
    void finish(std::string_view attributes);

private:
    std::string &out_;
    std::size_t limit_;
    // Bytes on the current line so far.  A continuation line starts with
    // the blank that the reader drops after a backslash and line feed.
    std::size_t lineLength_;
    std::string unit_;
};

} // namespace awdocgen

#endif
