// JSON text written straight into a buffer as it is made, for the JSON
// Lines output: a record's line costs a few appends, where building a JSON
// tree per record, dumping and freeing it cost some thirty times the
// reader's own time.
//
// The text is the compact form (no spaces), strings with only the escapes
// JSON requires: quote, backslash, \b \f \n \r \t, the other control
// characters as \u00xx; everything else, "/" and non-ASCII included, as it
// stands.  This is what nlohmann-json's dump() writes, so the output did
// not change when the converter stopped using it.
//
// JSON holds only Unicode text.  The document's own bytes are decoded from
// its 8-bit encoding and are always text; a string said to be UTF-8 (a
// file name, a path) may not be, and each of its bytes that does not
// belong to a valid UTF-8 sequence is written as U+FFFD and counted.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "encoding.h"
#include "text_buffer.h"

namespace awconvert {

class JsonWriter {
public:
    explicit JsonWriter(TextBuffer &out) : out_(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // A member's name: our own, plain ASCII that needs no escaping.
    void key(std::string_view plain) {
        char *at = start(plain.size() + 3);
        *at++ = '"';
        at = copy(at, plain);
        *at++ = '"';
        *at++ = ':';
        out_.keep(at);
        comma_ = false;
    }

    template <std::integral T>
    requires(!std::same_as<T, bool>) void number(T value) {
        char *at = start(kLongestNumber);
        at = std::to_chars(at, at + kLongestNumber, value).ptr;
        finish(at);
    }
    void boolean(bool value) { token(value ? "true" : "false"); }
    void null() { token("null"); }

    // The document's bytes, decoded from its encoding.
    void documentString(std::string_view bytes, Encoding encoding);
    // Text that should be UTF-8; invalid bytes become U+FFFD (see
    // replacements()).
    void utf8String(std::string_view utf8);
    // utf8String, or null for an empty string.
    void utf8StringOrNull(std::string_view utf8) {
        if (utf8.empty()) {
            null();
        } else {
            utf8String(utf8);
        }
    }

    // A member at once, for the common case.
    template <std::integral T> void field(std::string_view name, T value) {
        key(name);
        if constexpr (std::same_as<T, bool>) {
            boolean(value);
        } else {
            number(value);
        }
    }
    void stringField(std::string_view name, std::string_view utf8) {
        key(name);
        utf8String(utf8);
    }

    // JSON text made beforehand (by a writer of its own) that ends with a
    // member's name: the member's value comes next.
    void textBeforeValue(std::string_view json) {
        out_.keep(copy(start(json.size()), json));
        comma_ = false;
    }

    // The caller wrote a value into the output itself, past this writer
    // (a long array kept elsewhere): what follows is separated from it.
    void valueWrittenElsewhere() { comma_ = true; }

    // Ends a JSON Lines line: the next value begins a new one.
    void endLine() {
        out_.push_back('\n');
        comma_ = false;
    }

    // How many bytes utf8String replaced by U+FFFD so far.
    size_t replacements() const { return replacements_; }

private:
    static constexpr size_t kLongestNumber = 24; // "-9223372036854775808" and some

    static char *copy(char *at, std::string_view bytes) {
        if (!bytes.empty()) {
            std::memcpy(at, bytes.data(), bytes.size());
        }
        return at + bytes.size();
    }

    // Room for a value or member of up to n bytes, after the comma that
    // comes before any but the first of its container.
    char *start(size_t n) {
        char *at = out_.room(n + 1);
        *at = ',';
        return at + (comma_ ? 1 : 0);
    }
    // The value written ends before at.
    void finish(char *at) {
        out_.keep(at);
        comma_ = true;
    }
    void open(char bracket) {
        char *at = start(1);
        *at++ = bracket;
        out_.keep(at);
        comma_ = false;
    }
    void close(char bracket) {
        out_.push_back(bracket);
        comma_ = true;
    }
    void token(std::string_view text) { finish(copy(start(text.size()), text)); }

    TextBuffer &out_;
    bool comma_ = false; // a value was written in the container open now
    size_t replacements_ = 0;
};

} // namespace awconvert
