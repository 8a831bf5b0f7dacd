#include "scanner/value_reader.h"

#include <cstring>

#include "scanner/byte_scan.h"
#include "scanner/window.h"

namespace aw {

namespace {

// The reader's positions, which move with the window when a refill
// compacts it.
struct ValueScan {
    int32_t start;  // the value's first collected character
    int32_t out;    // where the next collected character goes
    int32_t scan;   // the next markup character to look at
    bool collected; // something was collected (also before a restart, below)
    bool tooLong;   // the value outgrew the window: read past it, deliver nothing

    void shift(int32_t by) {
        start = start - by < 0 ? 0 : start - by;
        out = out - by < start ? start : out - by;
        scan = scan - by < 0 ? 0 : scan - by;
    }
};

// Refills and moves the reader's positions with the compaction, which
// happens also when nothing more could be read.
bool refillKeeping(ReaderContext *ctx, ValueScan &v) {
    int32_t before = ctx->readPos;
    RefillResult result = refillInputWindow(ctx);
    v.shift(before - ctx->readPos);
    return result == RefillResult::Ok;
}

// Makes sure the markup character at scan + ahead is in the window,
// refilling when it is not.  False when the input ended first.
bool refillAhead(ReaderContext *ctx, ValueScan &v, int32_t ahead) {
    while (v.scan + ahead >= ctx->dataEnd) {
        if (ctx->dataEnd - ctx->readPos >= kInputWindowSize) {
            if (ctx->readPos < v.start) {
                // What lies before the value is not needed: make room there.
                ctx->readPos = v.start;
            } else {
                // The value itself fills the window: it is too long to
                // deliver in any case, so give up what was collected and
                // read on to its end.
                v.tooLong = true;
                ctx->readPos = v.scan < ctx->dataEnd ? v.scan : ctx->dataEnd;
                v.start = v.out = ctx->readPos;
            }
        }
        if (!refillKeeping(ctx, v)) {
            return false;
        }
    }
    return true;
}

// The character is usually in the window already: that test comes first.
inline bool haveAhead(ReaderContext *ctx, ValueScan &v, int32_t ahead) {
    return v.scan + ahead < ctx->dataEnd || refillAhead(ctx, v, ahead);
}

// Whether the window's data from `from` on holds the terminator, a ">" or
// a NUL.  One pass for the three: the first of them usually follows soon,
// and a value without its end in the window is passed over once, not three
// times.
bool holdsEnd(const ReaderContext *ctx, int32_t from, char terminator) {
    from = from < 0 ? 0 : from;
    return findFirstOfThree(ctx->inputWindow, from, ctx->dataEnd, terminator, '>', 0) < ctx->dataEnd;
}

// Where a value's reading begins: at valuePos, with readPos no later, so
// that a refill keeps the value's start.  When the value's end is not in
// the window it refills first, so that the value moves towards the window
// start (a window already full from readPos has no room; the scan makes
// room as it goes).  False when that refill found the input at its end.
bool beginValue(ReaderContext *ctx, ValueScan &v, char terminator) {
    if (ctx->valuePos < 0) {
        ctx->valuePos = 0;
    }
    if (ctx->readPos > ctx->valuePos) {
        ctx->readPos = ctx->valuePos;
    }
    if (!holdsEnd(ctx, ctx->valuePos, terminator) && ctx->dataEnd - ctx->readPos < kInputWindowSize) {
        if (refillInputWindow(ctx) == RefillResult::Failed) {
            return false;
        }
    }
    v = ValueScan{ctx->valuePos, ctx->valuePos, ctx->valuePos, false, false};
    return true;
}

// Collects a stretch of ordinary bytes in one go: every byte but the
// terminator and those that end a value, escape or quote (">", backslash,
// double quote) is collected as it stands.  In place until an escape has
// been undone; after one, the stretch moves down to where the collected
// value ends.  False when the byte at scan is not ordinary.
inline bool collectPlainStretch(ReaderContext *ctx, ValueScan &v, char terminator) {
    char *w = ctx->inputWindow;
    int32_t scan = findFirstOfFour(w, v.scan, ctx->dataEnd, terminator, '>', '\\', '"');
    if (scan == v.scan) {
        return false;
    }
    int32_t n = scan - v.scan;
    if (v.out != v.scan) {
        std::memmove(w + v.out, w + v.scan, static_cast<size_t>(n));
    }
    v.collected = true;
    v.scan = scan;
    v.out += n;
    return true;
}

// Passes the backslash at scan and what it escapes: a continuation line
// drops the line end and its first character, an escaped quote is
// collected as a quote, any other character is then read as it stands.
// False when the input ended inside the escape.
bool passEscape(ReaderContext *ctx, ValueScan &v) {
    if (!haveAhead(ctx, v, 1)) {
        return false;
    }
    char d = ctx->inputWindow[v.scan + 1];
    if (d == '\n') {
        v.scan += 3;
    } else if (d == '\r') {
        if (!haveAhead(ctx, v, 2)) {
            return false;
        }
        v.scan += ctx->inputWindow[v.scan + 2] == '\n' ? 4 : 3;
    } else if (d == '"') {
        ctx->inputWindow[v.out++] = '"';
        v.collected = true;
        v.scan += 2;
    } else {
        v.scan += 1;
    }
    return true;
}

// The positions after a value read to its end.  A quoted value directly
// before the tag's end loses its closing quote, and the positions stand on
// that quote.  A bare word there keeps its last letter: `<T "x" bold>` is
// bold.
void settleValueEnd(ReaderContext *ctx, ValueScan &v, bool endedAtGreater) {
    if (endedAtGreater && v.collected && v.scan > 0 && ctx->inputWindow[v.scan - 1] == '"') {
        if (v.out > v.start) {
            v.out -= 1;
        }
        v.scan -= 1;
    }
    ctx->readPos = v.scan;
    ctx->valuePos = v.scan;
}

// Hands the collected value over, NUL-terminated, when it fits.
void deliverValue(const ReaderContext *ctx, const ValueScan &v, char *destination) {
    int32_t length = v.out - v.start;
    if (length > 0 && !v.tooLong && destination != nullptr && length < kValueCapacity) {
        std::memcpy(destination, ctx->inputWindow + v.start, static_cast<size_t>(length));
        destination[length] = 0;
    }
}

} // namespace

ReadResult readValue(ReaderContext *ctx, char *destination, char terminator, bool keepGreater) {
    ValueScan v{};
    if (!beginValue(ctx, v, terminator)) {
        return ReadResult::EndOfInput;
    }
    bool quoted = false;
    bool endedAtGreater = false;
    for (;;) {
        if (!haveAhead(ctx, v, 0)) {
            deliverValue(ctx, v, destination);
            return ReadResult::EndOfInput;
        }
        if (collectPlainStretch(ctx, v, terminator)) {
            continue;
        }
        char c = ctx->inputWindow[v.scan];
        if (c == terminator && !quoted) {
            break;
        }
        if (c == '>' && (!keepGreater || !v.collected)) {
            endedAtGreater = true;
            break;
        }
        if (c == '\\') {
            if (!passEscape(ctx, v)) {
                deliverValue(ctx, v, destination);
                return ReadResult::EndOfInput;
            }
            continue;
        }
        if (c == '"' && terminator != '"') {
            quoted = !quoted;
        }
        ctx->inputWindow[v.out++] = c;
        v.collected = true;
        v.scan += 1;
    }
    settleValueEnd(ctx, v, endedAtGreater);
    deliverValue(ctx, v, destination);
    return ReadResult::Ok;
}

} // namespace aw
