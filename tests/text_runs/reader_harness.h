// A small stand-in for the filter host, enough to drive the reader's body
// directly: an allocator that keeps count, an input stream over a string
// (with short reads and an injectable read failure), a font registry that
// answers host request 1, and a decoder that turns the output bytes into
// readable record names.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/lifecycle.h"
#include "awreader.h"
#include "core/context.h"
#include "core/host_calls.h"
#include "core/output.h"
#include "scanner/tags.h"
#include "scanner/window.h"

namespace harness {

// ---- Allocator -------------------------------------------------------------
struct Allocator {
    // Blocks now held, with their sizes. The Reader's destructor expects this to be empty, so a
    // block that is never released fails the test.
    std::map<void *, uint32_t> live;
    // Refused requests are listed too.
    std::vector<uint32_t> reallocations; // new sizes asked for
    // Any value but 0 refuses, until a test sets it back.
    int32_t refuseReallocations = 0;     // 1: every reallocation fails
};

inline void *allocate(void *context, uint32_t size) {
    auto *a = static_cast<Allocator *>(context);
    // Blocks start out zeroed. A request for 0 bytes takes one, so that it still has an address of
    // its own to serve as the key.
    void *block = std::calloc(1, size == 0 ? 1 : size);
    a->live[block] = size;
    return block;
}

inline void release(void *context, void *block) {
    auto *a = static_cast<Allocator *>(context);
    // The count is 0 for a pointer that was never handed out or was already released, and that
    // fails the test.
    EXPECT_EQ(a->live.erase(block), 1u) << "release of a block that is not held";
    std::free(block);
}

inline void *reallocate(void *context, void *block, uint32_t size) {
    auto *a = static_cast<Allocator *>(context);
    a->reallocations.push_back(size);
    // A refusal leaves the old block allocated and still listed, as a failing realloc does, so the
    // caller must go on to release it.
    if (a->refuseReallocations != 0) {
        return nullptr;
    }
    void *moved = std::realloc(block, size == 0 ? 1 : size);
    if (moved != nullptr) {
        // Erase before insert: when the block grows in place both addresses are equal, and the
        // other order would drop the entry just made.
        a->live.erase(block);
        a->live[moved] = size;
    }
    return moved;
}

// ---- Input stream -----------------------------------------------------------
// InputStream must come first: the reader calls through its slots.
struct Stream {
    // The slot functions cast the InputStream pointer straight back to Stream, which works only
    // while both have the same address.
    InputStream base{};
    std::string data;
    int32_t pos = 0;
    int32_t chunk = INT32_MAX; // most bytes one read delivers
    int32_t failAt = -1;       // a read that starts at or after this offset fails
    // Successful seeks only. Tests use it to tell whether the reader had to go back in the stream.
    int32_t seeks = 0;
    // The default -2 reports the real position, while -1 imitates a tell that fails.
    int32_t fakeTell = -2; // when -1 or more, what tell reports
};

inline int32_t streamRead(InputStream *s, void *buffer, int32_t count) {
    auto *st = reinterpret_cast<Stream *>(s);
    // A failure returns -1, distinct from the 0 at the end of the data. A negative failAt turns
    // this off.
    if (st->failAt >= 0 && st->pos >= st->failAt) {
        return -1;
    }
    // The count is cut in turn to the chunk, to the data left and to the failure point. It is kept
    // in 64 bits so that the remainder can be computed from the string's size before it is
    // narrowed.
    int64_t n = count;
    n = std::min<int64_t>(n, st->chunk);
    n = std::min<int64_t>(n, static_cast<int64_t>(st->data.size()) - st->pos);
    if (st->failAt >= 0) {
        // A read that would cross the failure point delivers the bytes before it: with failAt 100,
        // position 90 and count 50 it gives 10 bytes, and the next read fails.
        n = std::min<int64_t>(n, st->failAt - st->pos);
    }
    if (n <= 0) {
        return 0;
    }
    std::memcpy(buffer, st->data.data() + st->pos, static_cast<size_t>(n));
    st->pos += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

inline int32_t streamSeek(InputStream *s, int32_t offset, int32_t origin) {
    auto *st = reinterpret_cast<Stream *>(s);
    // Only absolute seeks are supported. The offset just past the last byte is allowed, and a
    // refused seek changes neither the position nor the count.
    if (origin != 0 || offset < 0 || offset > static_cast<int32_t>(st->data.size())) {
        return -1;
    }
    st->pos = offset;
    st->seeks += 1;
    return 0;
}

inline int32_t streamTell(InputStream *s) {
    auto *st = reinterpret_cast<Stream *>(s);
    return st->fakeTell >= -1 ? st->fakeTell : st->pos;
}

// ---- Host requests ------------------------------------------------------------
// Fonts get handles in the order their names are first seen, from 0.
struct Host {
    // Every font request in order, repeated and refused ones included.
    std::vector<std::string> fontRequests;
    std::map<std::string, int32_t> handles;
    // Names a test wants turned down; they get no handle.
    std::set<std::string> refused;
};

inline int32_t hostRequest(void *handle, int32_t code, void *payload) {
    auto *host = static_cast<Host *>(handle);
    // Other requests are simply answered with 1.
    if (code != AW_REQUEST_FONT) {
        return 1;
    }
    const auto *font = static_cast<const FontDescription *>(payload);
    // The reserved bytes must arrive as zero, which catches a description that was only partly
    // filled in.
    for (size_t i = 0; i < sizeof font->reserved; ++i) {
        EXPECT_EQ(font->reserved[i], 0) << "font description byte " << i;
    }
    EXPECT_EQ(font->name[sizeof font->name - 1], 0) << "font name not terminated within its field";
    // The bounded length keeps the copy inside the field even when the terminator check above has
    // failed.
    std::string name(font->name, strnlen(font->name, sizeof font->name));
    host->fontRequests.push_back(name);
    if (host->refused.count(name) != 0) {
        return 0;
    }
    auto it = host->handles.find(name);
    if (it == host->handles.end()) {
        // The size is taken before the insertion, so the first name gets 0, the second 1, and a
        // name seen before keeps its handle.
        it = host->handles.emplace(name, static_cast<int32_t>(host->handles.size())).first;
    }
    // The answer is the handle plus one, which keeps handle 0 apart from the refusal value 0.
    return it->second + 1;
}

// ---- Output records ------------------------------------------------------------
inline uint32_t u32At(const uint8_t *p) {
    // Put together byte by byte, so a value may start at any address and the machine's byte order
    // does not matter: 01 80 00 00 gives 8001 in hexadecimal. Each byte is widened before its
    // shift to keep the top one out of the sign bit of an int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t i32At(const uint8_t *p) { return static_cast<int32_t>(u32At(p)); }

// A negative value is printed sign-extended to 64 bits, so -1 appears as sixteen f digits.
inline std::string hex(int64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(v));
    return b;
}

inline std::string quoted(const void *text, size_t n) {
    const auto *p = static_cast<const uint8_t *>(text);
    std::string s = "\"";
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = p[i];
        // Quotes and backslashes are written as codes as well, so \x22 can only mean a quote byte
        // and two different texts never look alike.
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
            s += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            s += b;
        }
    }
    return s + "\"";
}

// One name per record, such as T"abc", Attr(8001), Font(0,12), ParEnd.
// A run of Filler bytes is one entry Filler*n.  Malformed data fails the test.
inline std::vector<std::string> decode(const uint8_t *data, size_t size) {
    // Apart from fillers, a record is an opcode byte, a four-byte length with the low byte first,
    // and the payload. The length counts the five header bytes too.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < size) {
        uint8_t op = data[i];
        // A filler is a single byte without a length, so it has to be handled before the header is
        // read.
        if (op == AW_RECORD_FILLER) {
            size_t n = 0;
            while (i < size && data[i] == AW_RECORD_FILLER) {
                ++i;
                ++n;
            }
            out.push_back("Filler*" + std::to_string(n));
            continue;
        }
        if (size - i < 5) {
            ADD_FAILURE() << "record cut short at " << i;
            break;
        }
        uint32_t length = u32At(data + i + 1);
        // A length below 5 would make the payload size wrap around, and one beyond the remaining
        // bytes would read outside the data. Records decoded before this point are still returned.
        if (length < 5 || length > size - i) {
            ADD_FAILURE() << "bad record length " << length << " at " << i;
            break;
        }
        const uint8_t *p = data + i + 5;
        uint32_t payload = length - 5;
        // On a mismatch the test fails and the record's name stays empty, but decoding goes on,
        // since the length still leads to the next record.
        auto expect = [&](uint32_t wanted) {
            if (payload != wanted) {
                ADD_FAILURE() << "opcode " << int(op) << " with payload " << payload << " at " << i;
            }
            return payload == wanted;
        };
        std::string r;
        switch (op) {
        case AW_RECORD_TEXT_RUN:
            // The payload begins with its own character count, which must agree with the record
            // length. For the text x the length is 10, the payload 5 and the count 1.
            if (payload < 4 || u32At(p) != payload - 4) {
                ADD_FAILURE() << "text run count disagrees with its length at " << i;
                return out;
            }
            r = "T" + quoted(p + 4, payload - 4);
            break;
        case AW_RECORD_PARAGRAPH_INDENTS:
            if (expect(13)) {
                r = "Indents(" + std::to_string(i32At(p)) + "," + std::to_string(i32At(p + 4)) + "," +
                    std::to_string(i32At(p + 8)) + "," + std::to_string(p[12]) + ")";
            }
            break;
        case AW_RECORD_TAB_STOPS: r = "TabStops(" + std::to_string(u32At(p)) + ")"; break;
        case AW_RECORD_TAB:
            if (expect(1)) {
                r = "Tab(" + std::to_string(p[0]) + ")";
            }
            break;
        case AW_RECORD_CHAR_ATTRIBUTE:
            if (expect(4)) {
                r = "Attr(" + hex(i32At(p)) + ")";
            }
            break;
        case AW_RECORD_PARAGRAPH_SPACING:
            if (expect(8)) {
                r = "Spacing(" + std::to_string(i32At(p)) + "," + std::to_string(i32At(p + 4)) + ")";
            }
            break;
        // One opcode serves two uses, told apart by the payload's size.
        case AW_RECORD_TABLE_ROW: r = payload == 4 ? "TableEnd" : "Row(" + std::to_string(u32At(p)) + ")"; break;
        case AW_RECORD_COLUMNS:
            // Nine bytes describe columns, with a single byte between two four-byte values; four
            // bytes are a column change.
            if (payload == 9) {
                r = "Columns(" + std::to_string(i32At(p)) + "," + std::to_string(p[4]) + "," +
                    std::to_string(i32At(p + 5)) + ")";
            } else if (expect(4)) {
                r = "ColumnChange(" + std::to_string(i32At(p)) + ")";
            }
            break;
        case AW_RECORD_CELL_END: r = "CellEnd"; break;
        case AW_RECORD_FIELD:
            if (expect(2)) {
                r = "Field(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + ")";
            }
            break;
        case AW_RECORD_PAGE_BREAK: r = "PageBreak"; break;
        case AW_RECORD_PARAGRAPH_END:
            if (expect(0)) {
                r = "ParEnd";
            }
            break;
        case AW_RECORD_FONT:
            if (expect(8)) {
                r = "Font(" + std::to_string(i32At(p)) + "," + std::to_string(i32At(p + 4)) + ")";
            }
            break;
        case AW_RECORD_HEADER_FOOTER:
            if (expect(33)) {
                // Only the first byte and the last two values go into the name; the 24 bytes
                // between them are not compared by tests that look at names.
                r = "HeaderFooter(" + std::to_string(p[0]) + "," + std::to_string(i32At(p + 25)) + "," +
                    std::to_string(i32At(p + 29)) + ")";
            }
            break;
        // A payload of one byte ends a link; otherwise the number follows the first byte.
        case AW_RECORD_HYPERLINK: r = payload == 1 ? "LinkEnd" : "Link(" + std::to_string(i32At(p + 1)) + ")"; break;
        case AW_RECORD_LINE_SPACING: r = "LineSpacing(" + std::to_string(p[0]) + ")"; break;
        case AW_RECORD_TEXT_COLOUR:
            // The short form is valid only with the value 2. The long form has a leading byte
            // before the colour, so ff 00 00 00 after it prints as Colour(ff).
            if (payload == 1) {
                r = p[0] == 2 ? "DefaultColour" : "BadColour";
            } else if (expect(5)) {
                r = "Colour(" + hex(u32At(p + 1)) + ")";
            }
            break;
        case AW_RECORD_PICTURE: r = "Picture"; break;
        case AW_RECORD_SHADING:
            if (expect(5)) {
                r = "Shading(" + std::to_string(p[0]) + "," + std::to_string(i32At(p + 1)) + ")";
            }
            break;
        case AW_RECORD_BORDER:
            if (expect(5)) {
                r = "Border(" + std::to_string(p[0]) + "," + std::to_string(i32At(p + 1)) + ")";
            }
            break;
        case AW_RECORD_CHARACTER_SET:
            if (expect(4)) {
                r = "CharSet(" + std::to_string(i32At(p)) + ")";
            }
            break;
        // Decoding stops at an opcode outside this list, and the records found so far are
        // returned.
        default: ADD_FAILURE() << "opcode " << int(op) << " is never written (at " << i << ")"; return out;
        }
        out.push_back(r);
        i += length;
    }
    return out;
}

// The text of every TextRun, joined.
inline std::string joinedText(const std::vector<std::string> &records) {
    std::string text;
    for (const std::string &r : records) {
        // The quote in second place keeps out Tab, TabStops and TableEnd, which also start with T.
        // For T"abc" the middle three characters are taken; an empty run adds nothing, and escaped
        // bytes stay in their \x form.
        if (r.size() >= 3 && r[0] == 'T' && r[1] == '"') {
            text += r.substr(2, r.size() - 3);
        }
    }
    return text;
}

// ---- A context with a document behind it ---------------------------------------
inline constexpr size_t kGuard = 64;
// Fills the whole buffer before each call; behind the call's limit it must still be there
// afterwards.
inline constexpr uint8_t kGuardByte = 0xA5;

// Owns everything the context points to: allocator, services, stream and host. They are members,
// so they outlive the destructor's body, in which the context is freed.
struct Reader {
    Allocator allocator;
    HostServices services{};
    Stream stream;
    Host host;
    ReaderContext *ctx = nullptr;
    std::vector<uint8_t> buffer;

    explicit Reader(std::string document, int32_t chunk = INT32_MAX) {
        // The callbacks are filled in first because the context is created with them below.
        services.allocatorContext = &allocator;
        services.allocate = allocate;
        services.release = release;
        services.reallocate = reallocate;
        stream.base.read = streamRead;
        stream.base.seek = streamSeek;
        stream.base.tell = streamTell;
        stream.data = std::move(document);
        stream.chunk = chunk;
        int32_t flag = 0;
        ctx = awAllocateContext(&host, hostRequest, &flag, &services, 0);
        // The document is attached before the window is reset and the context initialised, so both
        // steps work on a context that has its input.
        ctx->inputStream = &stream.base;
        ctx->documentSize = static_cast<int32_t>(stream.data.size());
        aw::resetInputWindow(ctx);
        EXPECT_EQ(aw::initialiseContext(ctx), 1);
        // The extra bytes behind the limit let an overrun be detected without writing outside the
        // vector.
        buffer.assign(AW_MAX_FILL_BYTES + kGuard, kGuardByte);
        aw::beginOutput(ctx, buffer.data());
    }

    ~Reader() {
        // The context must go first, as its own blocks are among those counted in the check that
        // follows.
        awFreeContext(ctx);
        EXPECT_TRUE(allocator.live.empty()) << allocator.live.size() << " blocks not released";
    }

    // A copy would share the context, whose pointers lead into the original, and both destructors
    // would free it.
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Starts a new call's output, as a fill call does.
    void newCall() {
        // Refilling the guard keeps an overrun in one call from being reported again in the next.
        std::fill(buffer.begin(), buffer.end(), kGuardByte);
        aw::beginOutput(ctx, buffer.data());
        // The used count is kept apart from the write position and is set back on its own.
        ctx->outUsed = 0;
    }

    size_t written() const { return static_cast<size_t>(ctx->outPos - ctx->outStart); }

    std::vector<std::string> records() const {
        // Checked whenever records are read, so each test that looks at its output also tests the
        // limit.
        checkGuard();
        return decode(buffer.data(), written());
    }

    void checkGuard() const {
        for (size_t i = AW_MAX_FILL_BYTES; i < buffer.size(); ++i) {
            if (buffer[i] != kGuardByte) {
                ADD_FAILURE() << "written beyond the call's limit at " << i;
                // One report is enough; a long overrun would otherwise fail once per byte.
                return;
            }
        }
    }

    // Reads up to the next tag and leaves readPos just past its keyword, as
    // the body loop does before a case.  Returns the tag.
    int32_t matchNextTag() {
        int32_t end = 0;
        int32_t tag = aw::matchTag(ctx, &end);
        // The translation functions start reading behind the keyword, so the position must be
        // moved before one is called.
        ctx->readPos = end;
        return tag;
    }

    // A current style without border or shading, as a paragraph tag leaves it.
    aw::StyleRecord &giveCurrentStyle() {
        // Created once; later calls return the same record with whatever a test has changed in it.
        if (ctx->currentStyle == nullptr) {
            // Taken from the reader's own memory functions because the context holds the pointer,
            // and every block must be back once the context is freed.
            ctx->currentStyle = static_cast<aw::StyleRecord *>(aw::allocateMemory(ctx, sizeof(aw::StyleRecord)));
            std::memset(static_cast<void *>(ctx->currentStyle), 0, sizeof(aw::StyleRecord));
            // Zeroing alone is not enough here: -1 is what stands for no border and no shading.
            ctx->currentStyle->borderHandle = -1;
            ctx->currentStyle->shadingHandle = -1;
        }
        return *ctx->currentStyle;
    }
};

} // namespace harness
