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

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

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

    // A member's name: our own, plain ASCII that needs no escaping.  A
    // literal's length is known here, so it is copied without a call.
    template <size_t N> void key(const char (&plain)[N]) {
        static_assert(N >= 1);
        char *at = start(N + 2);
        *at++ = '"';
        std::memcpy(at, plain, N - 1);
        at += N - 1;
        *at++ = '"';
        *at++ = ':';
        out_.keep(at);
        comma_ = false;
    }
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
        if constexpr (std::is_signed_v<T>) {
            if (value < 0) {
                *at++ = '-';
                // From unsigned, so that the most negative value has its digits.
                finish(digits(at, uint64_t{0} - static_cast<uint64_t>(value)));
                return;
            }
        }
        finish(digits(at, static_cast<uint64_t>(value)));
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
    template <size_t N, std::integral T> void field(const char (&name)[N], T value) {
        key(name);
        if constexpr (std::same_as<T, bool>) {
            boolean(value);
        } else {
            number(value);
        }
    }
    template <size_t N> void stringField(const char (&name)[N], std::string_view utf8) {
        key(name);
        utf8String(utf8);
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

    // The same for text kept at the start of kPaddedText bytes, which are
    // copied whole: a copy of a size known here takes no call.
    static constexpr size_t kPaddedText = 64;
    void paddedTextBeforeValue(const char *padded, size_t size) {
        char *at = start(kPaddedText);
        std::memcpy(at, padded, kPaddedText);
        out_.keep(at + size);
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

    // The decimal digits of value at at, the end returned: the number of
    // digits first, from the bit width, then two digits at a time from the
    // last, where std::to_chars took a pass to count them and a call.
    static char *digits(char *at, uint64_t value) {
        static constexpr uint64_t kPowers[] = {1,
                                               10,
                                               100,
                                               1000,
                                               10000,
                                               100000,
                                               1000000,
                                               10000000,
                                               100000000,
                                               1000000000,
                                               10000000000,
                                               100000000000,
                                               1000000000000,
                                               10000000000000,
                                               100000000000000,
                                               1000000000000000,
                                               10000000000000000,
                                               100000000000000000,
                                               1000000000000000000,
                                               10000000000000000000u};
        static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        // floor(log10) from floor(log2): 1233 / 4096 is just above log10(2).
        auto guess = static_cast<size_t>((std::bit_width(value | 1) * 1233) >> 12);
        size_t count = guess + ((value | 1) >= kPowers[guess] ? 1 : 0); // 0 has a digit too
        char *end = at + count;
        char *p = end;
        while (value >= 100) {
            size_t pair = static_cast<size_t>(value % 100) * 2;
            value /= 100;
            p -= 2;
            std::memcpy(p, kPairs + pair, 2);
        }
        if (value >= 10) {
            std::memcpy(p - 2, kPairs + value * 2, 2);
        } else {
            p[-1] = static_cast<char>('0' + value);
        }
        return end;
    }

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
