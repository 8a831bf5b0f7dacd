#include "scanner/attributes.h"

#include <cstring>

#include "scanner/value_reader.h"
#include "scanner/window.h"

namespace aw {

namespace {

// The one reading of a number.  at(i) is the text's character i, or NUL
// past its end: NUL is neither blank, sign nor digit, so a NUL-terminated
// text needs no length.
template <typename At> ParsedInteger parseWith(At at, IntegerSyntax syntax) {
    ParsedInteger n;
    size_t p = 0;
    if (syntax.leadingBlanks) {
        while (at(p) == ' ' || at(p) == '\t') {
            ++p;
        }
    }
    bool negative = false;
    if (at(p) == '-' || (syntax.plusSign && at(p) == '+')) {
        negative = at(p) == '-';
        ++p;
    }
    n.digitsAt = p;
    // In 64 bits: exact for the ten digits an int32 can have, and congruent
    // modulo 2^32 (all that is kept) however many more follow.
    uint64_t value = 0;
    size_t significant = 0; // digits from the first that is not 0
    for (; at(p) >= '0' && at(p) <= '9'; ++p) {
        auto digit = static_cast<uint64_t>(at(p) - '0');
        value = value * 10u + digit;
        significant += significant != 0 || digit != 0 ? 1 : 0;
    }
    n.end = p;
    n.exceedsInt32 = significant > 10 || value > static_cast<uint64_t>(INT32_MAX);
    auto low = static_cast<uint32_t>(value);
    n.value = static_cast<int32_t>(negative ? 0u - low : low);
    return n;
}

} // namespace

ParsedInteger parseInteger(std::string_view text, IntegerSyntax syntax) {
    return parseWith([text](size_t i) { return i < text.size() ? text[i] : '\0'; }, syntax);
}

ParsedInteger parseInteger(const char *text, IntegerSyntax syntax) {
    return parseWith([text](size_t i) { return text[i]; }, syntax);
}

void copyField(std::span<char> field, std::string_view text) {
    if (field.empty()) {
        return;
    }
    size_t n = text.size() < field.size() - 1 ? text.size() : field.size() - 1;
    std::memcpy(field.data(), text.data(), n);
    std::memset(field.data() + n, 0, field.size() - n);
}

int32_t afterValue(const ReaderContext *ctx) {
    int32_t at = ctx->readPos;
    if (at >= 0 && at < ctx->dataEnd && ctx->inputWindow[at] == '>') {
        return at;
    }
    return at + 1;
}

namespace {

// The value reader keeps a ">" inside a value when asked to, so it does not
// stop at the ">" that ends the tag.  This finds that ">" when the value
// starting at readPos runs into it: outside double quotes and followed,
// after any blanks and tabs, by a line end or by the end of the input.  It
// follows the value reader's rules for quotes and escapes, and may refill
// (readPos and valuePos move with the data).  kNoPosition when the value
// ends at a blank first, or the window cannot hold it.
int32_t tagEndInValue(ReaderContext *ctx) {
    int32_t s = ctx->readPos;

    // 1 when the byte at s + ahead is in the window, 0 when the input ended
    // first, -1 when the value fills the window.
    auto have = [ctx, &s](int32_t ahead) -> int32_t {
        while (s + ahead >= ctx->dataEnd) {
            if (ctx->dataEnd - ctx->readPos >= kInputWindowSize) {
                return -1;
            }
            if (refillMoving(ctx, s) == RefillResult::Failed) {
                return 0;
            }
        }
        return 1;
    };

    bool quoted = false;
    bool collected = false;
    for (;;) {
        if (have(0) != 1) {
            return kNoPosition;
        }
        char c = ctx->inputWindow[s];
        if (c == ' ' && !quoted) {
            return kNoPosition;
        }
        if (c == '\\') {
            if (have(1) != 1) {
                return kNoPosition;
            }
            char d = ctx->inputWindow[s + 1];
            if (d == '\n') {
                s += 3;
            } else if (d == '\r') {
                if (have(2) != 1) {
                    return kNoPosition;
                }
                s += ctx->inputWindow[s + 2] == '\n' ? 4 : 3;
            } else if (d == '"') {
                collected = true;
                s += 2;
            } else {
                s += 1;
            }
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '>') {
            if (!collected) {
                return kNoPosition; // the reader ends an empty value here itself
            }
            if (!quoted) {
                // Blanks and tabs may stand between the tag's end and the
                // line end.
                int32_t k = 1;
                int32_t next = have(k);
                while (next == 1 && (ctx->inputWindow[s + k] == ' ' || ctx->inputWindow[s + k] == '\t')) {
                    next = have(++k);
                }
                if (next == 0 || (next == 1 && (ctx->inputWindow[s + k] == '\n' || ctx->inputWindow[s + k] == '\r'))) {
                    return s;
                }
            }
        }
        collected = true;
        ++s;
    }
}

// Reads the value at readPos keeping a ">" inside it.  A value that runs
// into the tag's end stops at its ">": for the read, that byte stands in as
// the terminator, and the reader leaves readPos on it.
ReadResult readValueKeepingGreater(ReaderContext *ctx, char *text) {
    int32_t tagEnd = tagEndInValue(ctx);
    ctx->valuePos = ctx->readPos;
    if (tagEnd == kNoPosition) {
        return readValue(ctx, text, ' ', true);
    }
    // Everything up to tagEnd is in the window, so the reader does not
    // refill and tagEnd stays where it is.
    ctx->inputWindow[tagEnd] = ' ';
    ReadResult result = readValue(ctx, text, ' ', true);
    ctx->inputWindow[tagEnd] = '>';
    return result;
}

} // namespace

AttributeReader::AttributeReader(ReaderContext *ctx, int32_t from, const KeywordTable &table, AttributeOptions options)
    : ctx_(ctx), table_(table), options_(options), pos_(from) {
    attribute_.text = text_;
}

const Attribute *AttributeReader::next() {
    if (end_ != AttributeEnd::Reading) {
        return nullptr;
    }
    if (delivered_) {
        if (attribute_.last) {
            end_ = attribute_.cutByInput ? AttributeEnd::InputEndedInValue : AttributeEnd::TagEnd;
            pos_ = attribute_.cutByInput ? kNoPosition : ctx_->readPos;
            return nullptr;
        }
        pos_ = resume_ != kNoPosition ? resume_ : afterValue(ctx_);
        resume_ = kNoPosition;
    }
    pos_ = passBlanks(ctx_, pos_);
    if (pos_ == kNoPosition) {
        end_ = AttributeEnd::InputEnded;
        return nullptr;
    }
    char c = ctx_->inputWindow[pos_];
    if (c == '>' || (options_.lineEndsTag && c == '\n')) {
        end_ = AttributeEnd::TagEnd;
        return nullptr;
    }

    ctx_->readPos = pos_;
    ctx_->valuePos = pos_;
    text_[0] = 0; // the value reader leaves an empty value as it was
    ReadResult read =
        options_.greaterInValue ? readValueKeepingGreater(ctx_, text_) : readValue(ctx_, text_, ' ', false);
    attribute_.cutByInput = read != ReadResult::Ok;
    if (attribute_.cutByInput && !options_.deliverCutValue) {
        end_ = AttributeEnd::InputEndedInValue;
        pos_ = kNoPosition;
        return nullptr;
    }
    bool lineCut = false;
    if (options_.lineEndsTag) {
        if (char *lf = std::strchr(text_, '\n'); lf != nullptr) {
            *lf = 0;
            lineCut = true;
        }
    }
    attribute_.last = attribute_.cutByInput || lineCut;
    clearAttributeParts(attribute_.parts);
    splitAttribute(text_, &attribute_.parts);
    attribute_.code = lookupCode(table_, attribute_.parts.name);
    delivered_ = true;
    return &attribute_;
}

} // namespace aw
