// A small stand-in for the filter host, for tests that open documents
// through awInitDoc: an allocator that tracks its blocks and can refuse the
// n-th request, a request callback that records what it is asked and
// answers fonts with handles, and an input stream over a string that can
// deliver short reads and fail its n-th tell or seek.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "awreader.h"
#include "core/context.h"

namespace testhost {

struct Allocator {
    int calls = 0;  // allocate and reallocate requests so far
    int failAt = 0; // refuse this request (1 = the first); 0 never
    std::map<void *, size_t> live;

    bool refuse() { return ++calls == failAt; }

    // Fresh bytes are not zero: the module must not rely on them.
    static void scribble(void *p, size_t from, size_t to) {
        if (to > from) {
            std::memset(static_cast<char *>(p) + from, 0xA5, to - from);
        }
    }

    static void *allocate(void *context, uint32_t size) {
        auto *self = static_cast<Allocator *>(context);
        if (self->refuse()) {
            return nullptr;
        }
        void *p = std::malloc(size == 0 ? 1 : size);
        scribble(p, 0, size);
        self->live[p] = size;
        return p;
    }

    static void release(void *context, void *block) {
        auto *self = static_cast<Allocator *>(context);
        EXPECT_EQ(self->live.erase(block), 1u) << "release of a block that is not live";
        std::free(block);
    }

    static void *reallocate(void *context, void *block, uint32_t newSize) {
        auto *self = static_cast<Allocator *>(context);
        if (self->refuse()) {
            return nullptr;
        }
        auto it = self->live.find(block);
        EXPECT_NE(it, self->live.end()) << "reallocate of a block that is not live";
        size_t oldSize = it == self->live.end() ? 0 : it->second;
        void *p = std::realloc(block, newSize == 0 ? 1 : newSize);
        if (it != self->live.end()) {
            self->live.erase(it);
        }
        scribble(p, oldSize, newSize);
        self->live[p] = newSize;
        return p;
    }
};

struct Stream {
    InputStream base{}; // first, so that the callbacks find the rest
    std::string data;
    size_t pos = 0;
    int32_t chunk = 0; // most bytes one read delivers; 0: as many as asked
    int reads = 0;
    int tells = 0;
    int failTellAt = 0; // this tell (1 = the first) reports -1
    int seeks = 0;
    int failSeekAt = 0;
    std::vector<std::string> *events = nullptr;

    static Stream *of(InputStream *s) { return reinterpret_cast<Stream *>(s); }

    static int32_t read(InputStream *s, void *buffer, int32_t count) {
        Stream *self = of(s);
        self->reads += 1;
        if (self->events != nullptr && self->events->size() < 64) {
            self->events->push_back("read");
        }
        if (count <= 0 || self->pos >= self->data.size()) {
            return 0;
        }
        size_t n = static_cast<size_t>(count);
        if (self->chunk > 0 && n > static_cast<size_t>(self->chunk)) {
            n = static_cast<size_t>(self->chunk);
        }
        n = std::min(n, self->data.size() - self->pos);
        std::memcpy(buffer, self->data.data() + self->pos, n);
        self->pos += n;
        return static_cast<int32_t>(n);
    }

    static int32_t seek(InputStream *s, int32_t offset, int32_t origin) {
        Stream *self = of(s);
        EXPECT_EQ(origin, 0);
        if (++self->seeks == self->failSeekAt || offset < 0) {
            return -1;
        }
        self->pos = static_cast<size_t>(offset);
        return 0;
    }

    static int32_t tell(InputStream *s) {
        Stream *self = of(s);
        if (++self->tells == self->failTellAt) {
            return -1;
        }
        return static_cast<int32_t>(self->pos);
    }
};

struct Host {
    HostServices services{};
    Allocator allocator;
    Stream stream;
    std::vector<std::string> events; // requests and reads, in order (the first 64)
    std::vector<int32_t> requests;   // request codes, in order
    GraphicsSubStream subStreamTemplate{};
    int32_t nextFontHandle = 1;

    explicit Host(std::string document, int32_t chunk = 0) {
        services.allocatorContext = &allocator;
        services.allocate = Allocator::allocate;
        services.release = Allocator::release;
        services.reallocate = Allocator::reallocate;
        stream.base.read = Stream::read;
        stream.base.seek = Stream::seek;
        stream.base.tell = Stream::tell;
        stream.data = std::move(document);
        stream.chunk = chunk;
        stream.events = &events;
    }
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    static int32_t request(void *handle, int32_t code, void *payload) {
        auto *self = static_cast<Host *>(handle);
        self->requests.push_back(code);
        if (self->events.size() < 64) {
            self->events.push_back("request " + std::to_string(code));
        }
        if (code == AW_REQUEST_SUBSTREAM && payload != nullptr) {
            std::memcpy(&self->subStreamTemplate, payload, sizeof self->subStreamTemplate);
        }
        if (code == AW_REQUEST_FONT) {
            return ++self->nextFontHandle; // handle + 1
        }
        return 0;
    }

    bool requested(int32_t code) const {
        for (int32_t c : requests) {
            if (c == code) {
                return true;
            }
        }
        return false;
    }
};

// A context on a Host, opened with awInitDoc.  Freeing it must give every
// block back.
struct Session {
    Host host;
    ReaderContext *ctx = nullptr;
    int32_t result = -1;

    explicit Session(std::string document, int32_t chunk = 0) : host(std::move(document), chunk) {}
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    int32_t open(uint32_t openFlags = 0) {
        int32_t flag = 0;
        ctx = awAllocateContext(&host, Host::request, &flag, &host.services, openFlags);
        EXPECT_EQ(flag, 1);
        if (ctx == nullptr) {
            return result = -1;
        }
        result = awInitDoc(ctx, nullptr, static_cast<int32_t>(host.stream.data.size()), &host.stream.base);
        return result;
    }

    // The window's text from readPos on.
    std::string_view atReadPos() const {
        return std::string_view(ctx->inputWindow + ctx->readPos, static_cast<size_t>(ctx->dataEnd - ctx->readPos));
    }

    void close() {
        if (ctx != nullptr) {
            awFreeContext(ctx);
            ctx = nullptr;
        }
        EXPECT_TRUE(host.allocator.live.empty()) << host.allocator.live.size() << " blocks not released";
    }

    ~Session() { close(); }
};

// ---- Documents ----------------------------------------------------------------
inline constexpr std::string_view kStartLine = "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n";

// A document whose flow holds `flow`, followed after its end by `after`
// (header/footer and object blocks).
inline std::string document(std::string_view flow, std::string_view after = "") {
    std::string doc(kStartLine);
    doc += "<start_flow>\n<WP400>\n";
    doc += flow;
    doc += "<end_flow>\n";
    doc += after;
    return doc;
}

// A section tag.  The character right after the keyword's blank is passed
// over unread, hence the second blank.
inline std::string section(std::string_view attributes) { return "<section  " + std::string(attributes) + ">\n"; }

// A header/footer block holding one text tag.
inline std::string hdrftrBlock(std::string_view name, std::string_view text) {
    return "<start_hdrftr \"" + std::string(name) + "\">\n<T \"" + std::string(text) + "\">\n<end_hdrftr>\n";
}

// Appends text lines until doc has exactly `size` bytes (at least 7 more).
inline void padTo(std::string &doc, size_t size) {
    while (size - doc.size() > 120) {
        doc += "<T \"" + std::string(100, 'y') + "\">\n";
    }
    size_t n = size - doc.size();
    EXPECT_GE(n, 7u);
    doc += "<T \"" + std::string(n - 7, 'z') + "\">\n";
}

// ---- Output -------------------------------------------------------------------
inline int32_t readI32(const uint8_t *p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

struct HeaderFooterRecord {
    int32_t mode;
    int32_t geometry[6]; // width, height, left, top, right, bottom
    int32_t header;
    int32_t footer;
};

// Decodes the HeaderFooter record at p (38 bytes).
inline HeaderFooterRecord decodeHeaderFooter(const uint8_t *p) {
    EXPECT_EQ(p[0], AW_RECORD_HEADER_FOOTER);
    EXPECT_EQ(readI32(p + 1), AW_LENGTH_HEADER_FOOTER);
    HeaderFooterRecord r{};
    r.mode = p[5];
    for (int i = 0; i < 6; ++i) {
        r.geometry[i] = readI32(p + 6 + 4 * i);
    }
    r.header = readI32(p + 30);
    r.footer = readI32(p + 34);
    return r;
}

} // namespace testhost
