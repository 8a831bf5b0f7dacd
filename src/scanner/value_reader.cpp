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

} // namespace

ReadResult readValue(ReaderContext *ctx, char *destination, char terminator, bool keepGreater) {
    if (ctx->valuePos < 0) {
        ctx->valuePos = 0;
    }
    // A refill keeps everything from readPos on: keep the value's start too.
    if (ctx->readPos > ctx->valuePos) {
        ctx->readPos = ctx->valuePos;
    }
    ValueScan v{ctx->valuePos, ctx->valuePos, ctx->valuePos, false, false};
    ReadResult result = ReadResult::Ok;

    // The value's end is not in the window: refill before reading, so that
    // the value moves towards the window start.  (A window already full from
    // readPos has no room; the scan below makes room as it goes.)
    if (!holdsEnd(ctx, ctx->valuePos, terminator) && ctx->dataEnd - ctx->readPos < kInputWindowSize) {
        if (refillInputWindow(ctx) == RefillResult::Failed) {
            return ReadResult::EndOfInput;
        }
        v = ValueScan{ctx->valuePos, ctx->valuePos, ctx->valuePos, false, false};
    }

    bool quoted = false;
    bool endedAtGreater = false;
    for (;;) {
        if (!haveAhead(ctx, v, 0)) {
            result = ReadResult::EndOfInput;
            break;
        }
        // A stretch of ordinary bytes is collected in one go: every byte but
        // the terminator and those that end a value, escape or quote (">",
        // backslash, double quote) is collected as it stands.
        {
            char *w = ctx->inputWindow;
            const int32_t end = ctx->dataEnd;
            int32_t scan = findFirstOfFour(w, v.scan, end, terminator, '>', '\\', '"');
            if (scan != v.scan) {
                // In place until an escape has been undone; after one, the
                // run moves down to where the collected value ends.
                int32_t n = scan - v.scan;
                if (v.out != v.scan) {
                    std::memmove(w + v.out, w + v.scan, static_cast<size_t>(n));
                }
                v.collected = true;
                v.scan = scan;
                v.out += n;
                continue;
            }
        }
        char c = ctx->inputWindow[v.scan];
        if (c == terminator && !quoted) {
            break;
        }
        if (c == '>' && !keepGreater) {
            endedAtGreater = true;
            break;
        }
        if (c == '\\') {
            if (!haveAhead(ctx, v, 1)) {
                result = ReadResult::EndOfInput;
                break;
            }
            char d = ctx->inputWindow[v.scan + 1];
            if (d == '\n') {
                v.scan += 3; // a continuation line drops its first character
                continue;
            }
            if (d == '\r') {
                if (!haveAhead(ctx, v, 2)) {
                    result = ReadResult::EndOfInput;
                    break;
                }
                v.scan += ctx->inputWindow[v.scan + 2] == '\n' ? 4 : 3;
                continue;
            }
            if (d == '"') {
                ctx->inputWindow[v.out++] = '"';
                v.collected = true;
                v.scan += 2;
                continue;
            }
            v.scan += 1; // the next character is read as it stands
            continue;
        }
        if (c == '"' && terminator != '"') {
            quoted = !quoted;
        } else if (c == '>' && !v.collected) {
            endedAtGreater = true;
            break;
        }
        ctx->inputWindow[v.out++] = c;
        v.collected = true;
        v.scan += 1;
    }

    if (result == ReadResult::Ok) {
        // A quoted value directly before the tag's end loses its closing
        // quote, and the positions stand on that quote.  A bare word there
        // keeps its last letter: `<T "x" bold>` is bold.
        if (endedAtGreater && v.collected && v.scan > 0) {
            char before = ctx->inputWindow[v.scan - 1];
            if (before == '"') {
                if (v.out > v.start) {
                    v.out -= 1;
                }
                v.scan -= 1;
            }
        }
        ctx->readPos = v.scan;
        ctx->valuePos = v.scan;
    }

    int32_t length = v.out - v.start;
    if (length > 0 && !v.tooLong && destination != nullptr && length < kValueCapacity) {
        std::memcpy(destination, ctx->inputWindow + v.start, static_cast<size_t>(length));
        destination[length] = 0;
    }
    return result;
}

} // namespace aw
