#include "scanner/tags.h"

#include <cstring>

#include "scanner/window.h"

namespace aw {

constexpr std::string_view kTagKeywords[kTagCount] = {
    "##",
    "*BEGIN",
    "*START",
    "Applix",
    "asc",
    "Globals",
    "start_styles",
    "style",
    "series",
    "staq_glossary",
    "S_G",
    "end_glossary",
    "E_G",
    "text",
    "T",
    "para",
    "P",
    "start_field",
    "S_F",
    "field_value",
    "FV",
    "end_field",
    "E_F",
    "color",
    "end_styles",
    "start_flow",
    "WP400",
    "section",
    "end_flow",
    "start_vars",
    "V",
    "end_vars",
    "end_documents",
    "*END",
    "page_break",
    "column_break",
    "start_hdrftr",
    "end_hdrftr",
    "start_eval_value",
    "end_eval_value",
    "picture",
    "start_footnote",
    "end_footnote",
    "RS",
    "CE",
};

namespace {

// Every tag line is looked up, so the keywords are grouped by their first
// character and length: a lookup compares with at most a few of them.
// (The keywords differ from each other, so the row found is the one row.)
constexpr int32_t kBuckets = 64;
constexpr int32_t kBucketRows = 4;

constexpr int32_t bucketOf(char first, size_t length) {
    return static_cast<int32_t>((static_cast<uint8_t>(first) + 7 * length) % kBuckets);
}

struct KeywordBuckets {
    int8_t rows[kBuckets][kBucketRows];
};

constexpr KeywordBuckets kKeywordBuckets = [] {
    KeywordBuckets b{};
    for (auto &bucket : b.rows) {
        for (auto &row : bucket) {
            row = -1;
        }
    }
    for (int32_t i = 0; i < kTagCount; ++i) {
        auto &bucket = b.rows[bucketOf(kTagKeywords[i][0], kTagKeywords[i].size())];
        int32_t k = 0;
        while (bucket[k] != -1) {
            ++k; // runs past the bucket (and fails to compile) if one overflows
        }
        bucket[k] = static_cast<int8_t>(i);
    }
    return b;
}();

// A tag's keyword ends at a blank, the tag's end or the line's end.
inline bool endsTagKeyword(char c) { return c == ' ' || c == '>' || c == '\n'; }

} // namespace

int32_t matchKeyword(std::string_view keyword) {
    if (keyword.empty()) {
        return kTagNone;
    }
    // Keywords are short (most tag lines are "T" or "P"): compared in line.
    for (int8_t row : kKeywordBuckets.rows[bucketOf(keyword[0], keyword.size())]) {
        if (row < 0) {
            continue;
        }
        std::string_view candidate = kTagKeywords[row];
        if (candidate.size() != keyword.size()) {
            continue;
        }
        size_t i = 0;
        while (i < keyword.size() && candidate[i] == keyword[i]) {
            ++i;
        }
        if (i == keyword.size()) {
            return row;
        }
    }
    return kTagNone;
}

int32_t compactInputWindow(ReaderContext *ctx) {
    ctx->inputWindowMoves += 1;
    if (ctx->readPos <= 0) {
        return 0;
    }
    int32_t kept = ctx->dataEnd - ctx->readPos;
    if (kept < 0) {
        kept = 0;
    }
    int32_t value = ctx->valuePos - ctx->readPos;
    if (kept > 0) {
        std::memmove(ctx->inputWindow, ctx->inputWindow + ctx->readPos, static_cast<size_t>(kept));
    }
    ctx->readPos = 0;
    ctx->dataEnd = kept;
    ctx->valuePos = value < 0 ? 0 : value;
    return 0;
}

int32_t matchTag(ReaderContext *ctx, int32_t *outPos) {
    // Blanks before the tag; a refill resumes the scan at readPos.
    int32_t p = ctx->readPos < 0 ? 0 : ctx->readPos;
    for (;;) {
        if (p >= ctx->dataEnd) {
            // Blanks that fill the whole window: they are not needed, so
            // give them up to make room.
            if (ctx->dataEnd - ctx->readPos >= kInputWindowSize) {
                ctx->readPos = p;
            }
            if (refillMoving(ctx, p) == RefillResult::Failed) {
                *outPos = ctx->dataEnd;
                return kTagNone;
            }
            p = p < 0 ? 0 : p;
            continue;
        }
        if (ctx->inputWindow[p] != ' ') {
            break;
        }
        ++p;
    }

    char first = ctx->inputWindow[p];
    if (first != '<' && first != '*') {
        *outPos = p;
        return kTagNone;
    }

    // The keyword starts after the "<"; a refill of the keyword scan moves
    // the data, and the scan's position with it.
    ctx->valuePos = first == '<' ? p + 1 : p;

    // Nearly every line of a body is a "T" or "P" tag: a keyword of that one
    // letter, its end in the window, is decided without the keyword scan.
    if (first == '<' && p + 2 < ctx->dataEnd && endsTagKeyword(ctx->inputWindow[p + 2])) {
        const char letter = ctx->inputWindow[p + 1];
        if (letter == 'T' || letter == 'P') {
            *outPos = p + 2;
            return letter == 'T' ? kTagT : kTagP;
        }
    }

    int32_t q = ctx->valuePos;
    for (;;) {
        if (q >= ctx->dataEnd) {
            if (ctx->dataEnd - ctx->readPos >= kInputWindowSize) {
                int32_t tagStart = first == '<' ? ctx->valuePos - 1 : ctx->valuePos;
                if (ctx->readPos < tagStart) {
                    // The blanks before the tag are not needed: make room there.
                    ctx->readPos = tagStart;
                    compactInputWindow(ctx);
                    q -= tagStart;
                    continue;
                }
                // A "keyword" as long as the window is no keyword of ours.
                *outPos = q;
                return kTagNone;
            }
            if (refillMoving(ctx, q) == RefillResult::Failed) {
                *outPos = ctx->dataEnd;
                return kTagComment; // the input ended inside the keyword
            }
            continue;
        }
        if (endsTagKeyword(ctx->inputWindow[q])) {
            break;
        }
        ++q;
    }
    *outPos = q;
    return matchKeyword(std::string_view(ctx->inputWindow + ctx->valuePos, static_cast<size_t>(q - ctx->valuePos)));
}

} // namespace aw
