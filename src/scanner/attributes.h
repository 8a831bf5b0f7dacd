// What every tag with attributes shares: the walk over its attributes
// (blanks, a value, the tag's end), the one way the markup's integers are
// read, and the one way a text is kept in a fixed-size field.
//
// The tags differ in a few points only, and those are the options of the
// walk; what an attribute means stays with the tag that has it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "core/context.h"
#include "scanner/keywords.h"

namespace aw {

// ---- Integers ----------------------------------------------------------------

// The few ways a number is written where one is read.
struct IntegerSyntax {
    bool leadingBlanks = false; // blanks and tabs before the sign are passed over
    bool plusSign = true;       // a "+" may stand before the digits ("-" always may)
};

struct ParsedInteger {
    // The digits' value with its sign.  The markup's numbers wrap at 32 bits,
    // as the documents' own writer computed them: a number too large for an
    // int32 is kept modulo 2^32 rather than clamped.
    int32_t value = 0;
    size_t digitsAt = 0;       // where the digits begin, after blanks and sign
    size_t end = 0;            // one past the last digit; digitsAt when there is none
    bool exceedsInt32 = false; // the digits alone are more than INT32_MAX

    bool hasDigits() const { return end > digitsAt; }
};

// Reads the integer at the start of text, as far as it has digits.  The
// second form reads a NUL-terminated text without measuring it first.
ParsedInteger parseInteger(std::string_view text, IntegerSyntax syntax = {});
ParsedInteger parseInteger(const char *text, IntegerSyntax syntax = {});

// ---- Fixed-size fields -------------------------------------------------------

// Keeps text in a NUL-terminated field: cut to the field's room (one byte
// stays for the NUL), the rest of the field zero, so that a field compares
// and copies the same whatever it held before.
void copyField(std::span<char> field, std::string_view text);

template <size_t N> void copyField(char (&field)[N], std::string_view text) {
    static_assert(N > 0);
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memset(field, 0, N); // a size known here: a few stores
    std::memcpy(field, text.data(), n);
}

// The text a NUL-terminated field holds; a full field has no NUL, and
// nothing past the field is read either way.
template <size_t N> std::string_view fieldText(const char (&field)[N]) { return {field, strnlen(field, N)}; }

// Whether the field holds `text` as copyField would keep it, cut to the
// field's room: compared where it stands, without making that copy.
template <size_t N> bool holdsCut(const char (&field)[N], const char *text) {
    size_t n = strnlen(text, N - 1);
    return field[n] == 0 && std::memcmp(field, text, n) == 0;
}

// ---- The attributes of a tag ---------------------------------------------------

// Where the next attribute may start after the value reader stopped at
// readPos: one past the character that ended the value, but the ">" itself
// when the value ended at the tag's end (an attribute ending in a digit
// right before ">" must not take the next line with it).
int32_t afterValue(const ReaderContext *ctx);

struct AttributeOptions {
    // A line feed ends the tag as its ">" does, between attributes and inside
    // a value: the value is cut there and is the tag's last.  For the tags
    // whose ">" a writer may leave out (cells, pictures, fields).
    bool lineEndsTag = false;
    // A value that the end of the input cut short is still delivered, as
    // the tag's last.  Off where a half-read number would be applied as if
    // it were whole (cells, pictures).
    bool deliverCutValue = true;
    // A ">" inside a value belongs to it; only one that ends the line (after
    // blanks and tabs) ends the tag.  For paragraph tags, whose tab leader
    // texts may hold one.
    bool greaterInValue = false;
};

enum class AttributeEnd : uint8_t {
    Reading,           // not at the end yet
    TagEnd,            // on the tag's ">", or at the line end that ends it
    InputEnded,        // the input ended between attributes
    InputEndedInValue, // the input ended inside a value
};

struct Attribute {
    const char *text;     // the value, escapes undone, NUL-terminated; empty when longer than 255
    AttributeParts parts; // the value taken apart
    int32_t code;         // its code in the reader's keyword table, -1 when not there
    bool cutByInput;      // the input ended inside it
    bool last;            // the input or the line end cut it: no attribute follows
};

// Walks a tag's attributes from a window position on:
//
//     AttributeReader r(ctx, from, kCellKeywords, {.lineEndsTag = true});
//     while (const Attribute *a = r.next()) { ... }
//     switch (r.end()) { ... }
//
// Blanks between attributes are passed over, each value is read with the
// blank as its terminator and taken apart.  Between two next() calls the
// caller may read on from readPos (a quoted name that follows an
// attribute): the next attribute is looked for after where readPos then
// stands, or from resumeAt's position.  The delivered attribute lives until
// the next call.
class AttributeReader {
public:
    AttributeReader(ReaderContext *ctx, int32_t from, const KeywordTable &table, AttributeOptions options = {});

    // The next attribute, or null once the tag has ended (end() says how).
    const Attribute *next();

    // The next attribute is looked for from window position p on.
    void resumeAt(int32_t p) { resume_ = p; }

    AttributeEnd end() const { return end_; }

    // Where the walk stopped: on the tag's ">" or line feed, or where the
    // value reader stopped in a value cut at the line end; kNoPosition when
    // the input ended between attributes.
    int32_t position() const { return pos_; }

private:
    ReaderContext *ctx_;
    const KeywordTable &table_;
    AttributeOptions options_;
    int32_t pos_;
    int32_t resume_ = kNoPosition;
    bool delivered_ = false;
    AttributeEnd end_ = AttributeEnd::Reading;
    char text_[kValueCapacity];
    Attribute attribute_;
};

} // namespace aw
