// A reader context set up by hand for driving body handlers directly: a
// counting allocator, a host that answers shading and border requests with
// handles and keeps the descriptions, an input stream over a string that
// can deliver short reads and fail its tell or seek, and a decoder for the
// records written into the output buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/lifecycle.h"
#include "awreader.h"
#include "core/context.h"
#include "core/output.h"
#include "header/styles.h"
#include "scanner/tags.h"
#include "scanner/window.h"

namespace awtest {

// ---- The host -------------------------------------------------------------
struct TestHost {
    HostServices services{};
    // Goes up with a successful allocate and down with the release of a non-null block; the
    // fixture's destructor expects it to be back at 0.
    int32_t liveBlocks = 0;
    std::vector<ShadingDescription> shadings; // request 10, handle 100 + index
    std::vector<BorderDescription> borders;   // request 11, handle 200 + index

    static constexpr int32_t kFirstShading = 100;
    static constexpr int32_t kFirstBorder = 200;

    TestHost() {
        // The callbacks get this address back as self, so a TestHost must stay where it was
        // constructed.
        services.allocatorContext = this;
        // Blocks come zeroed from calloc. A failed allocation returns null and is not counted.
        services.allocate = [](void *self, uint32_t size) -> void * {
            void *block = std::calloc(1, size);
            if (block != nullptr) {
                static_cast<TestHost *>(self)->liveBlocks += 1;
            }
            return block;
        };
        services.release = [](void *self, void *block) {
            if (block != nullptr) {
                static_cast<TestHost *>(self)->liveBlocks -= 1;
            }
            std::free(block);
        };
        // Resizing a block leaves the count alone: one block goes in and one comes out, even if it
        // moves.
        services.reallocate = [](void *, void *block, uint32_t size) -> void * { return std::realloc(block, size); };
    }

    // Static, so that its address can serve as the context's hostRequest; handle is the TestHost
    // the fixture stored in hostHandle. Descriptions are copied, so tests can inspect them after
    // the payload is gone. Equal descriptions still get new handles: two shadings yield 100 and
    // 101. Up to 100 shadings stay below the first border handle, 200.
    static int32_t request(void *handle, int32_t code, void *payload) {
        auto *host = static_cast<TestHost *>(handle);
        if (code == AW_REQUEST_SHADING) {
            host->shadings.push_back(*static_cast<ShadingDescription *>(payload));
            return kFirstShading + static_cast<int32_t>(host->shadings.size()) - 1;
        }
        if (code == AW_REQUEST_BORDER) {
            host->borders.push_back(*static_cast<BorderDescription *>(payload));
            return kFirstBorder + static_cast<int32_t>(host->borders.size()) - 1;
        }
        // Any other request is answered with 1 and leaves no trace.
        return 1;
    }
};

// ---- The input stream -------------------------------------------------------
// chunk 0 delivers what is asked for; chunk n at most n bytes per read.
// failTellAt / failSeekAt: the call number (from 1) that fails, 0 for none.
struct StringStream {
    InputStream stream{};
    std::string data;
    // Offset of the next byte to deliver. It must not exceed data.size(), because read subtracts
    // it from the size without a check; seek and load keep to this.
    size_t pos = 0;
    int32_t chunk = 0;
    // Both counters run from construction and include failed calls. To fail the next tell, a test
    // sets failTellAt to tellCalls + 1.
    int32_t tellCalls = 0;
    int32_t seekCalls = 0;
    int32_t failTellAt = 0;
    int32_t failSeekAt = 0;

    StringStream() {
        // The callbacks receive only the InputStream, and of() finds the StringStream again
        // through this slot. The object must therefore not move.
        stream.reserved0[0] = this;
        // Delivers the smallest of count, chunk and what is left. With 10 bytes, pos 5 and chunk
        // 3, successive large reads return 3, 2 and then 0, the end of the input.
        stream.read = [](InputStream *s, void *buffer, int32_t count) -> int32_t {
            StringStream *self = of(s);
            size_t left = self->data.size() - self->pos;
            size_t n = static_cast<size_t>(count);
            if (self->chunk > 0 && n > static_cast<size_t>(self->chunk)) {
                n = static_cast<size_t>(self->chunk);
            }
            if (n > left) {
                n = left;
            }
            std::memcpy(buffer, self->data.data() + self->pos, n);
            self->pos += n;
            return static_cast<int32_t>(n);
        };
        // The offset counts from the start of the data, and the origin argument is ignored.
        // Seeking to exactly data.size() succeeds; a failed seek leaves pos as it was.
        stream.seek = [](InputStream *s, int32_t offset, int32_t) -> int32_t {
            StringStream *self = of(s);
            self->seekCalls += 1;
            if (self->seekCalls == self->failSeekAt || offset < 0 || static_cast<size_t>(offset) > self->data.size()) {
                return -1;
            }
            self->pos = static_cast<size_t>(offset);
            return 0;
        };
        stream.tell = [](InputStream *s) -> int32_t {
            StringStream *self = of(s);
            self->tellCalls += 1;
            // A failTellAt of 0 never matches, since the count is already at least 1 here.
            return self->tellCalls == self->failTellAt ? -1 : static_cast<int32_t>(self->pos);
        };
    }
    static StringStream *of(InputStream *s) { return static_cast<StringStream *>(s->reserved0[0]); }
};

// ---- Records ------------------------------------------------------------------
struct Record {
    uint8_t opcode = 0;
    // Counts the whole record with its five-byte head, so the payload has length - 5 bytes. Filler
    // has length 1 and no payload.
    uint32_t length = 0;
    std::vector<uint8_t> payload;

    // Reads four bytes, lowest first, by starting at the highest: D0 02 00 00 becomes 0x2D0, which
    // is 720. at() throws when the payload is too short, so a truncated record fails the test
    // instead of reading past the end.
    int32_t i32(size_t at) const {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = (v << 8) | payload.at(at + static_cast<size_t>(i));
        }
        return static_cast<int32_t>(v);
    }
};

// Walks the half-open range from head to head. At the first malformed record it reports a test
// failure and returns the records read so far.
inline std::vector<Record> decodeRecords(const uint8_t *begin, const uint8_t *end) {
    std::vector<Record> records;
    const uint8_t *p = begin;
    while (p < end) {
        Record r;
        r.opcode = *p;
        // Checked before the head, because filler is one byte and may be the last one in the
        // buffer.
        if (r.opcode == AW_RECORD_FILLER) {
            r.length = 1;
            records.push_back(r);
            p += 1;
            continue;
        }
        if (end - p < 5) {
            ADD_FAILURE() << "record head cut off";
            break;
        }
        r.length = static_cast<uint32_t>(p[1]) | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]) << 16 |
                   static_cast<uint32_t>(p[4]) << 24;
        // A length below 5 could not cover its own head, and 0 would keep the loop in place. The
        // upper bound is compared with the bytes left, so no pointer is formed beyond the end.
        if (r.length < 5 || r.length > static_cast<uint32_t>(end - p)) {
            ADD_FAILURE() << "record length " << r.length << " does not fit";
            break;
        }
        r.payload.assign(p + 5, p + r.length);
        records.push_back(r);
        p += r.length;
    }
    return records;
}

// A compact text of a record sequence, one word per record.
inline std::string describeRecord(const Record &r) {
    auto join = [](const std::vector<int32_t> &values) {
        std::string s;
        for (size_t i = 0; i < values.size(); ++i) {
            s += (i == 0 ? "" : ",") + std::to_string(values[i]);
        }
        return s;
    };
    switch (r.opcode) {
    case AW_RECORD_TABLE_ROW: {
        int32_t n = r.i32(0);
        // A row without cells also has count 0 but goes on with margins, giving a payload of 25
        // bytes; the table end has the count alone.
        if (n == 0 && r.payload.size() == 4) {
            return "End";
        }
        std::vector<int32_t> widths;
        for (int32_t i = 0; i < n; ++i) {
            widths.push_back(r.i32(4 + 4 * static_cast<size_t>(i)));
        }
        // Offset of the margins behind the count and the widths: 12 for two cells. What follows
        // the margins is left out of the text.
        size_t m = 4 + 4 * static_cast<size_t>(n);
        return "Row(" + std::to_string(n) + ":" + join(widths) + ";" +
               join({r.i32(m), r.i32(m + 4), r.i32(m + 8), r.i32(m + 12)}) + ")";
    }
    case AW_RECORD_CELL_END: return "CE";
    // The leading byte and the handle, as in "S1(100)"; borders have the same layout.
    case AW_RECORD_SHADING: return "S" + std::to_string(r.payload.at(0)) + "(" + std::to_string(r.i32(1)) + ")";
    case AW_RECORD_BORDER: return "B" + std::to_string(r.payload.at(0)) + "(" + std::to_string(r.i32(1)) + ")";
    case AW_RECORD_TEXT_RUN: return "T:" + std::string(r.payload.begin() + 4, r.payload.end());
    case AW_RECORD_PICTURE: {
        // The name ends at its zero byte and the numbers follow directly. For "12" they are read
        // at offsets 3, 7 and 11.
        std::string name(reinterpret_cast<const char *>(r.payload.data()));
        size_t at = name.size() + 1;
        return "Pic(" + name + "," + join({r.i32(at), r.i32(at + 4), r.i32(at + 8)}) + ")";
    }
    case AW_RECORD_FILLER: return ".";
    default: return "op" + std::to_string(r.opcode);
    }
}

inline std::string describeRecords(const std::vector<Record> &records) {
    std::string s;
    for (const Record &r : records) {
        s += (s.empty() ? "" : " ") + describeRecord(r);
    }
    return s;
}

// ---- The context -----------------------------------------------------------------
class ReaderFixture {
public:
    TestHost host;
    StringStream input;
    // Allocated with calloc outside the host's services, so it does not count as a live block.
    ReaderContext *ctx = nullptr;
    // Keeps its size for the fixture's lifetime, because the context writes through pointers into
    // it.
    std::vector<uint8_t> output = std::vector<uint8_t>(aw::kOutputCapacity);

    ReaderFixture() {
        // The context is used as plain zeroed memory: no constructor or destructor runs for it, so
        // its members must not need one.
        ctx = static_cast<ReaderContext *>(std::calloc(1, sizeof(ReaderContext)));
        ctx->hostHandle = &host;
        ctx->hostServices = &host.services;
        ctx->hostRequest = &TestHost::request;
        ctx->inputStream = &input.stream;
        aw::resetInputWindow(ctx);
        EXPECT_EQ(aw::initialiseContext(ctx), 1);
        aw::beginOutput(ctx, output.data());
    }
    ~ReaderFixture() {
        // The order matters: the context's blocks are released while it and the host still exist,
        // then the context itself goes, and only then is the count meaningful.
        aw::releaseContextMemory(ctx);
        std::free(ctx);
        EXPECT_EQ(host.liveBlocks, 0) << "blocks left allocated";
    }
    // The context holds the addresses of host and input and writes into output, so a copy would
    // share or outlive them.
    ReaderFixture(const ReaderFixture &) = delete;
    ReaderFixture &operator=(const ReaderFixture &) = delete;

    // Replaces only the stream's side; the window, readPos and the call counters stay. Call it
    // before the first tag is matched.
    void load(const std::string &document, int32_t chunk) {
        input.data = document;
        input.pos = 0;
        input.chunk = chunk;
    }

    // Matches the tag at readPos and moves readPos past its keyword, as the
    // body loop does before it calls a handler.
    int32_t matchNextTag() {
        int32_t end = 0;
        int32_t tag = aw::matchTag(ctx, &end);
        // Without a match readPos stays put, and the caller must move on itself or it will meet
        // the same bytes again. For "<RS>" at the start, readPos becomes 3, before the ">".
        if (tag > 0) {
            ctx->readPos = end;
        }
        return tag;
    }

    // Decodes afresh from the start of the buffer on each call, up to what has been written so
    // far.
    std::vector<Record> records() const { return decodeRecords(output.data(), ctx->outPos); }
    std::string described() const { return describeRecords(records()); }

    // What is left to read: the window from readPos on, then the stream.
    std::string unread() const {
        // The stream's pos lies behind the bytes already in the window, so the two parts join
        // without overlap. If a look-ahead restored one but not the other, bytes would be missing
        // or repeated here.
        return std::string(ctx->inputWindow + ctx->readPos, static_cast<size_t>(ctx->dataEnd - ctx->readPos)) +
               input.data.substr(input.pos);
    }
};

} // namespace awtest
