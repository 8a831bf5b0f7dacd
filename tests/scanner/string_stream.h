// An input stream over a std::string for the scanner's tests, and a reader
// context that owns nothing but the window: enough to drive the scanner.
//
// The stream can hand out at most `maxPerRead` bytes per read, fail every
// read from `failAt` on, refuse tell and seek, and counts its reads so that a
// test can stop a scan that would never end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "core/context.h"
#include "scanner/window.h"

namespace awtest {

struct StringStream {
    InputStream base{}; // first, so the callbacks can find the rest
    std::string data;
    int32_t pos = 0;
    int32_t maxPerRead = INT32_MAX;
    int32_t failAt = -1; // reads at or after this offset fail; -1: never
    bool tellFails = false;
    bool seekFails = false;
    int64_t reads = 0;           // read calls so far
    int64_t readBudget = 200000; // beyond this every read reports the end
    bool budgetExceeded = false;

    explicit StringStream(std::string text = {}, int32_t perRead = INT32_MAX)
        : data(std::move(text)), maxPerRead(perRead) {
        base.read = &StringStream::read;
        base.seek = &StringStream::seek;
        base.tell = &StringStream::tell;
    }
    StringStream(const StringStream &) = delete;
    StringStream &operator=(const StringStream &) = delete;

    static StringStream &of(InputStream *stream) { return *reinterpret_cast<StringStream *>(stream); }

    static int32_t read(InputStream *stream, void *buffer, int32_t count) {
        StringStream &s = of(stream);
        if (++s.reads > s.readBudget) {
            s.budgetExceeded = true;
            return 0;
        }
        if (s.failAt >= 0 && s.pos >= s.failAt) {
            return -1;
        }
        int64_t n = count;
        n = std::min<int64_t>(n, s.maxPerRead);
        n = std::min<int64_t>(n, static_cast<int64_t>(s.data.size()) - s.pos);
        if (s.failAt >= 0) {
            n = std::min<int64_t>(n, s.failAt - s.pos);
        }
        if (n <= 0) {
            return 0;
        }
        std::memcpy(buffer, s.data.data() + s.pos, static_cast<size_t>(n));
        s.pos += static_cast<int32_t>(n);
        return static_cast<int32_t>(n);
    }

    static int32_t seek(InputStream *stream, int32_t offset, int32_t origin) {
        StringStream &s = of(stream);
        if (s.seekFails || origin != 0 || offset < 0 || offset > static_cast<int32_t>(s.data.size())) {
            return -1;
        }
        s.pos = offset;
        return 0;
    }

    static int32_t tell(InputStream *stream) {
        StringStream &s = of(stream);
        return s.tellFails ? -1 : s.pos;
    }
};

// The read sizes every table of scanner cases runs with: whole reads, then
// streams that hand out one and three bytes per read.
inline constexpr int32_t kWholeReads = INT32_MAX;
inline constexpr int32_t kReadSizes[] = {kWholeReads, 1, 3};

inline std::string readSizeName(int32_t size) { return size == kWholeReads ? "Whole" : "By" + std::to_string(size); }

// A zero-filled context reading from `stream`, window empty, running.
struct ScanContext {
    ReaderContext *ctx;

    explicit ScanContext(StringStream &stream)
        : ctx(static_cast<ReaderContext *>(std::calloc(1, sizeof(ReaderContext)))) {
        ctx->inputStream = &stream.base;
        ctx->hostHandle = kSentinel; // the field right behind the window
        ctx->reading.parseState = aw::kRunning;
        aw::resetInputWindow(ctx);
    }

    // Nothing was written behind the window and the positions lie in it.
    bool intact() const {
        return ctx->hostHandle == kSentinel && ctx->inputStream != nullptr && 0 <= ctx->readPos &&
               ctx->readPos <= ctx->dataEnd && ctx->dataEnd <= aw::kInputWindowSize && 0 <= ctx->valuePos &&
               ctx->valuePos <= aw::kInputWindowSize;
    }

    static inline void *const kSentinel = reinterpret_cast<void *>(static_cast<uintptr_t>(0x5eed5eed));
    ~ScanContext() { std::free(ctx); }
    ScanContext(const ScanContext &) = delete;
    ScanContext &operator=(const ScanContext &) = delete;

    ReaderContext *operator->() const { return ctx; }
    operator ReaderContext *() const { return ctx; }
};

// The window's data from readPos (or from `from`) to dataEnd.
inline std::string pending(const ReaderContext *ctx, int32_t from = -1) {
    int32_t start = from < 0 ? ctx->readPos : from;
    if (start >= ctx->dataEnd) {
        return {};
    }
    return std::string(ctx->inputWindow + start, static_cast<size_t>(ctx->dataEnd - start));
}

// Document offset of window position p while the stream has not been moved
// since the last read into the window.
inline int32_t offsetOf(const ReaderContext *ctx, const StringStream &stream, int32_t p) {
    return aw::streamOffsetOf(ctx, p, stream.pos);
}

} // namespace awtest
