#include "scanner/window.h"

#include <cstring>
#include <span>

#include "core/host_calls.h"
#include "scanner/byte_scan.h"

namespace aw {

namespace {

// Moves the unconsumed data (readPos to dataEnd) to the window start.
// Returns how far readPos moved.
int32_t compact(ReaderContext *ctx) {
    int32_t shift = ctx->readPos;
    if (shift <= 0) {
        return 0;
    }
    int32_t kept = ctx->dataEnd - ctx->readPos;
    if (kept < 0) {
        kept = 0;
    }
    int32_t value = ctx->valuePos - ctx->readPos;
    if (value < 0) {
        value = 0;
    }
    if (kept > 0) {
        std::memmove(ctx->inputWindow, ctx->inputWindow + ctx->readPos, static_cast<size_t>(kept));
    }
    ctx->readPos = 0;
    ctx->dataEnd = kept;
    ctx->valuePos = value > kInputWindowSize ? kInputWindowSize : value;
    return shift;
}

int32_t readOneByte(ReaderContext *ctx) { return streamRead(ctx, ctx->inputWindow + ctx->dataEnd, 1); }

// Reads into the window at `at` until the window is full or the stream has
// nothing more to give: a stream may hand out fewer bytes per read than were
// asked for, and a chunk must hold what a single read of a whole chunk would
// have given.  Returns the bytes read, or the stream's 0 or -1 when the first
// read gave nothing; sets parseState then.  An end or failure after some
// bytes shows with the next chunk.
int32_t readWholeChunk(ReaderContext *ctx, int32_t at) {
    int32_t total = 0;
    while (at + total < kInputWindowSize) {
        int32_t got = streamRead(ctx, ctx->inputWindow + at + total, kInputWindowSize - at - total);
        if (got <= 0) {
            if (total > 0) {
                break;
            }
            ctx->reading.parseState = got < 0 ? kReadFailed : kEndOfInput;
            return got < 0 ? -1 : 0;
        }
        total += got;
    }
    return total;
}

// Completes the last line one byte at a time, up to the window's end: a
// line longer than that is cut, and its rest comes with the next refill.
// (The stream was there for the read before, so it is called directly.)
void completeLineByBytes(ReaderContext *ctx) {
    InputStream *stream = ctx->inputStream;
    while (ctx->dataEnd < kInputWindowSize) {
        char *at = ctx->inputWindow + ctx->dataEnd;
        if (stream->read(stream, at, 1) != 1) {
            break; // the next refill's bulk read reports the end or the failure
        }
        ctx->dataEnd += 1;
        if (*at == '\n') {
            break;
        }
    }
}

} // namespace

void resetInputWindow(ReaderContext *ctx) {
    ctx->inputWindowMoves += 1;
    ctx->readPos = 0;
    ctx->dataEnd = 0;
    ctx->valuePos = 0;
    ctx->inputWindowLimit = kBulkReadLimit;
}

RefillResult refillInputWindow(ReaderContext *ctx) {
    ctx->inputWindowMoves += 1;
    compact(ctx);

    // The data kept from readPos fills the whole window: a line or value that
    // cannot fit.  Reading stops here as a failure rather than going round
    // for ever; the scans that can do without the kept bytes (skipping a
    // line, reading past an over-long value, an unknown keyword) make room
    // themselves before they get here.
    if (ctx->dataEnd >= kInputWindowSize) {
        ctx->reading.parseState = kReadFailed;
        return RefillResult::Failed;
    }

    int32_t limit = ctx->inputWindowLimit < kInputWindowSize ? ctx->inputWindowLimit : kInputWindowSize;
    int32_t room = limit - ctx->dataEnd;
    if (room > 0) {
        int32_t got = streamRead(ctx, ctx->inputWindow + ctx->dataEnd, room);
        if (got == 0) {
            ctx->reading.parseState = kEndOfInput;
            return RefillResult::Failed;
        }
        if (got < 0) {
            ctx->reading.parseState = kReadFailed;
            return RefillResult::Failed;
        }
        ctx->dataEnd += got;
    } else {
        // No room for a bulk read: the first byte of the line completion
        // stands in for it and reports the end or a failure.
        int32_t got = readOneByte(ctx);
        if (got == 0) {
            ctx->reading.parseState = kEndOfInput;
            return RefillResult::Failed;
        }
        if (got < 0) {
            ctx->reading.parseState = kReadFailed;
            return RefillResult::Failed;
        }
        ctx->dataEnd += 1;
        if (ctx->inputWindow[ctx->dataEnd - 1] == '\n') {
            return RefillResult::Ok;
        }
    }

    completeLineByBytes(ctx);
    return RefillResult::Ok;
}

RefillResult refillReadingAhead(ReaderContext *ctx, InputWindowReadAhead &ahead) {
    // Only where the bulk read has room after the data kept from readPos,
    // and with a stream that can go back.
    int32_t limit = ctx->inputWindowLimit < kInputWindowSize ? ctx->inputWindowLimit : kInputWindowSize;
    bool canSeek =
        ctx->inputStream != nullptr && ctx->inputStream->seek != nullptr && ctx->inputStream->tell != nullptr;
    if (ctx->readPos < 0 || ctx->readPos > ctx->dataEnd || ctx->dataEnd - ctx->readPos >= limit || !canSeek) {
        ahead.streamAt = -1;
        return refillInputWindow(ctx);
    }
    if (ahead.streamAt < 0) {
        ahead.streamAt = streamTell(ctx);
        if (ahead.streamAt < 0) {
            return refillInputWindow(ctx); // the line is completed byte by byte
        }
    }
    // The compaction (nothing is kept) and the bulk read of refillInputWindow.
    ctx->inputWindowMoves += 1;
    compact(ctx);
    int32_t room = limit - ctx->dataEnd;
    int32_t got = streamRead(ctx, ctx->inputWindow + ctx->dataEnd, room);
    if (got <= 0) {
        ctx->reading.parseState = got == 0 ? kEndOfInput : kReadFailed;
        return RefillResult::Failed;
    }
    ctx->dataEnd += got;
    ahead.streamAt += got;

    // The line completion: read on to the first line feed or the window's
    // end, then go back to just after the line feed.
    int32_t lineEnd = kNoPosition;
    int32_t filled = ctx->dataEnd;
    while (lineEnd == kNoPosition && filled < kInputWindowSize) {
        int32_t more = streamRead(ctx, ctx->inputWindow + filled, kInputWindowSize - filled);
        if (more < 0) {
            // Byte by byte from where the data ends, as refillInputWindow reads:
            // the byte that failed may lie beyond the line.
            ctx->dataEnd = filled;
            ahead.streamAt = -1;
            completeLineByBytes(ctx);
            return RefillResult::Ok;
        }
        if (more == 0) {
            break; // the end of the input: the line stays as it is
        }
        const void *lf = std::memchr(ctx->inputWindow + filled, '\n', static_cast<size_t>(more));
        if (lf != nullptr) {
            lineEnd = static_cast<int32_t>(static_cast<const char *>(lf) - ctx->inputWindow) + 1;
        }
        filled += more;
        ahead.streamAt += more;
    }
    ctx->dataEnd = lineEnd == kNoPosition ? filled : lineEnd;
    int32_t beyond = filled - ctx->dataEnd;
    if (beyond > 0) {
        ahead.streamAt -= beyond;
        if (streamSeek(ctx, ahead.streamAt) == -1) {
            ahead.streamAt = -1;
            ctx->reading.parseState = kReadFailed;
            return RefillResult::Failed;
        }
    }
    return RefillResult::Ok;
}

int32_t skipLine(ReaderContext *ctx, int32_t p) {
    if (p < 0) {
        p = 0;
    }
    for (;;) {
        if (p >= ctx->dataEnd) {
            // A line that fills the whole window: what was scanned of it is
            // not needed, so give it up to make room.
            if (ctx->dataEnd - ctx->readPos >= kInputWindowSize) {
                ctx->readPos = ctx->dataEnd;
            }
            if (refillMoving(ctx, p) == RefillResult::Failed) {
                return kNoPosition;
            }
            if (p < 0) {
                p = 0;
            }
            continue;
        }
        const void *lf = std::memchr(ctx->inputWindow + p, '\n', static_cast<size_t>(ctx->dataEnd - p));
        if (lf != nullptr) {
            return static_cast<int32_t>(static_cast<const char *>(lf) - ctx->inputWindow) + 1;
        }
        p = ctx->dataEnd;
    }
}

bool skipToTagLine(ReaderContext *ctx) {
    bool skipped = false;
    for (;;) {
        if (ctx->reading.parseState != kRunning) {
            return false;
        }
        if (ctx->readPos >= ctx->dataEnd) {
            if (refillInputWindow(ctx) == RefillResult::Failed) {
                break;
            }
            ctx->readPos = 0;
        }
        if (ctx->inputWindow[ctx->readPos] == '<') {
            break;
        }
        int32_t next = skipLine(ctx, ctx->readPos);
        if (next == kNoPosition) {
            skipped = false;
        } else {
            ctx->readPos = next;
            skipped = true;
        }
    }
    return ctx->reading.parseState == kRunning && skipped;
}

int32_t passBlanks(ReaderContext *ctx, int32_t p) {
    for (;;) {
        if (p >= ctx->dataEnd) {
            ctx->readPos = ctx->dataEnd;
            if (refillInputWindow(ctx) == RefillResult::Failed) {
                return kNoPosition;
            }
            p = 0;
            continue;
        }
        if (ctx->inputWindow[p] != ' ') {
            return p;
        }
        ++p;
    }
}

int32_t readChunk(ReaderContext *ctx) {
    ctx->inputWindowMoves += 1;
    int32_t got = readWholeChunk(ctx, 0);
    // Only the bytes that the read left alone are cleared: a chunk is read
    // for every table row and most fill the window.
    int32_t filled = got > 0 ? got : 0;
    std::memset(ctx->inputWindow + filled, 0, sizeof ctx->inputWindow - static_cast<size_t>(filled));
    return got;
}

int32_t readChunkAndPosition(ReaderContext *ctx) {
    int32_t got = readChunk(ctx);
    if (got > 0) {
        ctx->readPos = 0;
        ctx->valuePos = 0;
        ctx->dataEnd = got;
    }
    return got;
}

int32_t readNextChunkKeeping(ReaderContext *ctx, int32_t keep) {
    int32_t end = ctx->dataEnd < 0 ? 0 : (ctx->dataEnd > kInputWindowSize ? kInputWindowSize : ctx->dataEnd);
    keep = keep < 0 ? 0 : (keep > end ? end : keep);
    if (keep >= kInputWindowSize) {
        keep = kInputWindowSize - 1; // always room to read on
    }
    int32_t got = shiftAndTopUp(ctx, end - keep);
    if (got <= 0) {
        ctx->reading.parseState = got < 0 ? kReadFailed : kEndOfInput;
    }
    return got;
}

int32_t shiftAndTopUp(ReaderContext *ctx, int32_t from) {
    ctx->inputWindowMoves += 1;
    int32_t end = ctx->dataEnd < 0 ? 0 : (ctx->dataEnd > kInputWindowSize ? kInputWindowSize : ctx->dataEnd);
    from = from < 0 ? 0 : (from > end ? end : from);
    int32_t kept = end - from;
    if (kept > 0 && from > 0) {
        std::memmove(ctx->inputWindow, ctx->inputWindow + from, static_cast<size_t>(kept));
    }
    ctx->readPos = 0;
    ctx->valuePos = 0;
    ctx->dataEnd = kept;

    int32_t total = 0;
    int32_t last = 0;
    while (ctx->dataEnd < kInputWindowSize) {
        last = streamRead(ctx, ctx->inputWindow + ctx->dataEnd, kInputWindowSize - ctx->dataEnd);
        if (last <= 0) {
            break;
        }
        ctx->dataEnd += last;
        total += last;
    }
    return total > 0 ? total : last;
}

namespace {

// A marker searched for over long stretches of the document: the
// Boyer-Moore-Horspool search, which compares the byte under the marker's
// last character and skips by as much as that byte allows, so it looks at
// a fraction of the bytes it passes.
struct MarkerSearch {
    std::string_view text;
    uint8_t skip[256];

    void prepare(std::string_view marker) {
        text = marker;
        size_t n = marker.size();
        std::memset(skip, static_cast<int>(n), sizeof skip);
        for (size_t k = 0; k + 1 < n; ++k) {
            skip[static_cast<uint8_t>(marker[k])] = static_cast<uint8_t>(n - 1 - k);
        }
    }

    // The first occurrence in the window's data from `from` on, or kNoPosition.
    int32_t find(const ReaderContext *ctx, int32_t from) const {
        int32_t end = ctx->dataEnd > kInputWindowSize ? kInputWindowSize : ctx->dataEnd;
        int32_t n = static_cast<int32_t>(text.size());
        if (from < 0) {
            from = 0;
        }
        if (n == 1) {
            return findInInputWindow(ctx, from, text);
        }
        const char *w = ctx->inputWindow;
        const char last = text[static_cast<size_t>(n - 1)];
        for (int32_t i = from; i + n <= end;) {
            char c = w[i + n - 1];
            if (c == last && std::memcmp(w + i, text.data(), static_cast<size_t>(n - 1)) == 0) {
                return i;
            }
            i += skip[static_cast<uint8_t>(c)];
        }
        return kNoPosition;
    }
};

constexpr size_t kMostMarkers = 4;
constexpr size_t kLongestMarker = 255;

// Markers that are tags all begin with "<", which text hardly holds (it
// writes angle brackets as caret pairs): each "<" found is tried against
// every marker, the first of them winning where two match.
MarkerMatch findTagMarker(const ReaderContext *ctx, int32_t from, std::span<const std::string_view> markers) {
    int32_t end = ctx->dataEnd > kInputWindowSize ? kInputWindowSize : ctx->dataEnd;
    const char *w = ctx->inputWindow;
    // Most lines begin with a tag, so a "<" alone is no news: the search
    // looks for "<" together with a byte that follows it in some marker.
    char seconds[kMostMarkers];
    int32_t secondCount = 0;
    bool byPairs = markers.size() <= kMostMarkers;
    for (std::string_view m : markers) {
        byPairs = byPairs && m.size() > 1;
        if (byPairs) {
            seconds[secondCount++] = m[1];
        }
    }
    for (int32_t p = from < 0 ? 0 : from; p < end;) {
        int32_t at;
        if (byPairs) {
            at = findBytePair(w, p, end, '<', seconds, secondCount);
            if (at >= end) {
                break;
            }
        } else {
            const void *hit = std::memchr(w + p, '<', static_cast<size_t>(end - p));
            if (hit == nullptr) {
                break;
            }
            at = static_cast<int32_t>(static_cast<const char *>(hit) - w);
        }
        for (size_t i = 0; i < markers.size(); ++i) {
            std::string_view m = markers[i];
            // Most tags differ from a marker in the byte after the "<".
            if (m.size() > 1 && at + 1 < end && w[at + 1] != m[1]) {
                continue;
            }
            if (static_cast<int32_t>(m.size()) <= end - at && std::memcmp(w + at, m.data(), m.size()) == 0) {
                return MarkerMatch{at, static_cast<int32_t>(i)};
            }
        }
        p = at + 1;
    }
    return MarkerMatch{kNoPosition, -1};
}

} // namespace

MarkerMatch findAhead(ReaderContext *ctx, int32_t from, std::span<const std::string_view> markers) {
    int32_t keep = 0;
    bool searchable = markers.size() <= kMostMarkers;
    for (std::string_view marker : markers) {
        keep = static_cast<int32_t>(marker.size()) - 1 > keep ? static_cast<int32_t>(marker.size()) - 1 : keep;
        searchable = searchable && !marker.empty() && marker.size() <= kLongestMarker;
    }
    bool tags = !markers.empty();
    for (std::string_view marker : markers) {
        tags = tags && !marker.empty() && marker[0] == '<';
    }
    MarkerSearch searches[kMostMarkers];
    if (searchable && !tags) {
        for (size_t i = 0; i < markers.size(); ++i) {
            searches[i].prepare(markers[i]);
        }
    }
    for (;;) {
        MarkerMatch best = tags ? findTagMarker(ctx, from, markers) : MarkerMatch{kNoPosition, -1};
        for (size_t i = 0; !tags && i < markers.size(); ++i) {
            int32_t at = searchable ? searches[i].find(ctx, from) : findInInputWindow(ctx, from, markers[i]);
            if (at != kNoPosition && (best.pos == kNoPosition || at < best.pos)) {
                best = MarkerMatch{at, static_cast<int32_t>(i)};
            }
        }
        if (best.pos != kNoPosition) {
            return best;
        }
        int32_t cut = ctx->dataEnd - keep;
        cut = cut > from ? cut : from;
        int32_t got = shiftAndTopUp(ctx, cut);
        if (got <= 0) {
            ctx->reading.parseState = got < 0 ? kReadFailed : kEndOfInput;
            return MarkerMatch{kNoPosition, -1};
        }
        from = 0;
    }
}

void saveInputWindow(ReaderContext *ctx) {
    std::memcpy(ctx->savedInputWindow.bytes, ctx->inputWindow, sizeof ctx->inputWindow);
    ctx->savedInputWindow.readPos = ctx->readPos;
    ctx->savedInputWindow.dataEnd = ctx->dataEnd;
    ctx->savedInputWindow.valuePos = ctx->valuePos;
}

void restoreInputWindow(ReaderContext *ctx) {
    ctx->inputWindowMoves += 1;
    std::memcpy(ctx->inputWindow, ctx->savedInputWindow.bytes, sizeof ctx->inputWindow);
    ctx->readPos = ctx->savedInputWindow.readPos;
    ctx->dataEnd = ctx->savedInputWindow.dataEnd;
    ctx->valuePos = ctx->savedInputWindow.valuePos;
}

bool beginLookAhead(ReaderContext *ctx) {
    saveInputWindow(ctx);
    int32_t at = streamTell(ctx);
    if (at == -1) {
        return false;
    }
    ctx->lookAheadPos = at;
    return true;
}

bool lookAheadFrom(ReaderContext *ctx, int32_t p) {
    // lookAheadPos is the stream's offset at the saved window's dataEnd.
    int32_t offset = ctx->lookAheadPos - (ctx->savedInputWindow.dataEnd - p);
    if (streamSeek(ctx, offset) == -1) {
        return false;
    }
    readChunkAndPosition(ctx);
    return true;
}

bool endLookAhead(ReaderContext *ctx) {
    restoreInputWindow(ctx);
    return streamSeek(ctx, ctx->lookAheadPos) != -1;
}

int32_t findInInputWindow(const ReaderContext *ctx, int32_t from, std::string_view text) {
    int32_t end = ctx->dataEnd > kInputWindowSize ? kInputWindowSize : ctx->dataEnd;
    if (from < 0) {
        from = 0;
    }
    if (from >= end || text.empty()) {
        return kNoPosition;
    }
    // The first byte by memchr, the rest compared where it is found.
    const char *w = ctx->inputWindow;
    const int32_t n = static_cast<int32_t>(text.size());
    const char first = text[0];
    for (int32_t p = from; p + n <= end;) {
        const void *hit = std::memchr(w + p, first, static_cast<size_t>(end - p - n + 1));
        if (hit == nullptr) {
            return kNoPosition;
        }
        int32_t at = static_cast<int32_t>(static_cast<const char *>(hit) - w);
        // Most texts looked for are one or two bytes long: those compare
        // in line.
        if (n == 1 || (w[at + 1] == text[1] &&
                       (n == 2 || std::memcmp(w + at + 2, text.data() + 2, static_cast<size_t>(n - 2)) == 0))) {
            return at;
        }
        p = at + 1;
    }
    return kNoPosition;
}

} // namespace aw
