// awreadall FILE: the reader alone, reading a document from its file the
// way a host does: the main flow and its footnotes, then every header and
// footer block that a HeaderFooter record names and every embedded graphic
// that a Picture record names.  It prints what it read and exits with 0
// when all of it was read, 1 when anything failed.
//
// The growth scenario (bench/growth) runs it under awmeasure for the
// reader's own time and memory.  Its host keeps nothing per request and
// looks at records only for their opcode, so that what grows is the
// reader's: every font gets handle 0 (the reader does not depend on the
// handles' values, and a table of 800 000 font names would be the host's
// cost), shadings and borders handles counted up.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "awreader.h"
#include "file_stream.h"

namespace {

class Host {
public:
    Host() {
        services_.allocatorContext = this;
        services_.allocate = [](void *self, uint32_t size) { return static_cast<Host *>(self)->grant(nullptr, size); };
        services_.release = [](void *self, void *block) { static_cast<Host *>(self)->release(block); };
        services_.reallocate = [](void *self, void *block, uint32_t size) {
            return static_cast<Host *>(self)->grant(block, size);
        };
    }
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    HostServices *services() { return &services_; }
    static int32_t request(void *handle, int32_t code, void *payload) {
        return static_cast<Host *>(handle)->answer(code, payload);
    }
    const std::optional<GraphicsSubStream> &subStream() const { return subStream_; }
    uint64_t fontRequests() const { return fontRequests_; }
    // The most the reader held through the allocator at any one time: what
    // the README's bytes per link, footnote and graphic are measured by.
    uint64_t peakBytes() const { return peak_; }

private:
    // Each block carries its size in front of it, so that what the reader
    // holds is counted exactly and not as the C library rounds it.
    static constexpr size_t kPrefix = alignof(std::max_align_t);

    void *grant(void *block, uint32_t size) {
        uint64_t old = 0;
        char *start = nullptr;
        if (block != nullptr) {
            start = static_cast<char *>(block) - kPrefix;
            std::memcpy(&old, start, sizeof old);
        }
        auto *grown = static_cast<char *>(std::realloc(start, kPrefix + (size == 0 ? 1 : size)));
        if (grown == nullptr)
            return nullptr;
        const uint64_t now = size;
        std::memcpy(grown, &now, sizeof now);
        live_ += now - old;
        peak_ = live_ > peak_ ? live_ : peak_;
        return grown + kPrefix;
    }
    void release(void *block) {
        if (block == nullptr)
            return;
        char *start = static_cast<char *>(block) - kPrefix;
        uint64_t size = 0;
        std::memcpy(&size, start, sizeof size);
        live_ -= size;
        std::free(start);
    }

    int32_t answer(int32_t code, void *payload) {
        if (payload == nullptr)
            return 0;
        switch (code) {
        case AW_REQUEST_FONT: ++fontRequests_; return 1;
        case AW_REQUEST_SHADING: return 1000 + shadings_++;
        case AW_REQUEST_BORDER: return 2000 + borders_++;
        case AW_REQUEST_SUBSTREAM: subStream_ = *static_cast<const GraphicsSubStream *>(payload); return 0;
        default: return 0;
        }
    }

    HostServices services_{};
    uint64_t fontRequests_ = 0;
    uint64_t live_ = 0;
    uint64_t peak_ = 0;
    int32_t shadings_ = 0;
    int32_t borders_ = 0;
    std::optional<GraphicsSubStream> subStream_;
};

// What the records of the main flow announce, each once, in the order met.
struct Announced {
    struct Block {
        int32_t number;
        int32_t kind; // 0 header, 1 footer
    };
    std::vector<Block> blocks;
    std::vector<bool> seen;
    std::vector<std::string> graphics;

    void block(int32_t number, int32_t kind) {
        if (number < 0)
            return;
        const auto index = static_cast<size_t>(number);
        if (index >= seen.size())
            seen.resize(index + 1);
        if (!seen[index]) {
            seen[index] = true;
            blocks.push_back({number, kind});
        }
    }
};

int32_t i32At(const uint8_t *p) {
    uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return static_cast<int32_t>(v);
}

// Walks the records of a stream; a record may be cut by the end of a fill
// call, so the bytes of one that is not complete wait for the next call.
class RecordWalker {
public:
    // false: a record whose length cannot be right.
    template <typename Visit> bool take(const uint8_t *bytes, size_t size, Visit &&visit) {
        pending_.insert(pending_.end(), bytes, bytes + size);
        size_t at = 0;
        while (at < pending_.size()) {
            const uint8_t opcode = pending_[at];
            if (opcode == AW_RECORD_FILLER) {
                ++at;
                continue;
            }
            if (pending_.size() - at < 5)
                break;
            const auto length = static_cast<uint32_t>(i32At(&pending_[at + 1]));
            if (length < 5)
                return false;
            if (pending_.size() - at < length)
                break;
            visit(opcode, &pending_[at], length);
            at += length;
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }
    bool ended() const { return pending_.empty(); }

private:
    std::vector<uint8_t> pending_;
};

struct Totals {
    uint64_t fillCalls = 0;
    uint64_t recordBytes = 0;
    uint64_t blockBytes = 0;
    uint64_t graphicBytes = 0;
};

// A call limit as awconvert's: a fill call writes at least 3072 bytes until
// the flow ends, and no construct makes the output many times the markup.
int64_t fillCallLimit(int64_t documentSize) { return 256 + documentSize / 64; }

bool readMain(ReaderContext *context, int64_t documentSize, Announced &announced, Totals &totals) {
    std::vector<uint8_t> buffer(AW_MAX_FILL_BYTES);
    RecordWalker walker;
    auto visit = [&](uint8_t opcode, const uint8_t *record, uint32_t length) {
        if (opcode == AW_RECORD_HEADER_FOOTER && length >= AW_LENGTH_HEADER_FOOTER) {
            announced.block(i32At(record + 30), 0);
            announced.block(i32At(record + 34), 1);
        } else if (opcode == AW_RECORD_PICTURE) {
            const auto *name = reinterpret_cast<const char *>(record + 5);
            const size_t nameLength = strnlen(name, length - 5);
            if (5 + nameLength + 1 + 12 <= length && i32At(record + 5 + nameLength + 1 + 8) == 2)
                announced.graphics.emplace_back(name, nameLength);
        }
    };
    for (int64_t call = 0; call < fillCallLimit(documentSize); ++call) {
        int32_t size = 0;
        int32_t percent = 0;
        const int32_t result = awFillBuffer(context, buffer.data(), &size, &percent, nullptr);
        ++totals.fillCalls;
        if (result != AW_OK || size < 0 || size > AW_MAX_FILL_BYTES) {
            std::fprintf(stderr, "awreadall: fill call %llu of the main flow failed (result %d)\n",
                         static_cast<unsigned long long>(totals.fillCalls), result);
            return false;
        }
        if (size == 0)
            return walker.ended();
        totals.recordBytes += static_cast<uint64_t>(size);
        if (!walker.take(buffer.data(), static_cast<size_t>(size), visit)) {
            std::fprintf(stderr, "awreadall: a malformed record in the main flow\n");
            return false;
        }
    }
    std::fprintf(stderr, "awreadall: the main flow did not end within %lld fill calls\n",
                 static_cast<long long>(fillCallLimit(documentSize)));
    return false;
}

// awOpenStream, fill until a call reports 100 percent, awCloseStream.
bool readBlock(ReaderContext *context, int64_t documentSize, Announced::Block block, Totals &totals) {
    if (awOpenStream(context, block.kind, block.number) != AW_OK) {
        awCloseStream(context, block.kind);
        std::fprintf(stderr, "awreadall: header/footer block %d could not be opened\n", block.number);
        return false;
    }
    std::vector<uint8_t> buffer(AW_MAX_FILL_BYTES);
    bool ended = false;
    for (int64_t call = 0; call < fillCallLimit(documentSize) && !ended; ++call) {
        int32_t size = 0;
        int32_t percent = 0;
        const int32_t result = awFillBuffer(context, buffer.data(), &size, &percent, nullptr);
        if (result != AW_OK || size < 0 || size > AW_MAX_FILL_BYTES)
            break;
        totals.blockBytes += static_cast<uint64_t>(size);
        ended = percent == 100 || size == 0;
    }
    const bool closed = awCloseStream(context, block.kind) == AW_OK;
    if (!ended || !closed)
        std::fprintf(stderr, "awreadall: header/footer block %d could not be read to its end\n", block.number);
    return ended && closed;
}

bool readGraphic(const Host &host, ReaderContext *context, int64_t documentSize, const std::string &name,
                 Totals &totals) {
    if (!host.subStream())
        return false;
    GraphicsSubStream object = *host.subStream();
    object.name = name.c_str();
    object.context = context;
    if (object.open == nullptr || object.read == nullptr || object.close == nullptr || object.open(&object) != 1) {
        std::fprintf(stderr, "awreadall: embedded graphic %s could not be opened\n", name.c_str());
        return false;
    }
    std::vector<char> buffer(64 * 1024);
    uint64_t read = 0;
    int32_t got = 0;
    while (static_cast<int64_t>(read) <= documentSize &&
           (got = object.read(&object, buffer.data(), static_cast<int32_t>(buffer.size()))) > 0) {
        read += static_cast<uint64_t>(got);
    }
    object.close(&object);
    totals.graphicBytes += read;
    if (got != 0)
        std::fprintf(stderr, "awreadall: embedded graphic %s could not be read to its end\n", name.c_str());
    return got == 0;
}

int readAll(const char *path) {
    awhost::FileStream file;
    if (!file.open(path)) {
        std::fprintf(stderr, "awreadall: %s: %s\n", path, file.error().c_str());
        return 1;
    }
    Host host;
    int32_t flag = 0;
    ReaderContext *context = awAllocateContext(&host, Host::request, &flag, host.services(), 0);
    if (context == nullptr) {
        std::fprintf(stderr, "awreadall: no reader context\n");
        return 1;
    }
    Totals totals;
    Announced announced;
    bool ok = awInitDoc(context, nullptr, file.size(), file.stream()) == AW_OK;
    if (!ok)
        std::fprintf(stderr, "awreadall: %s did not open\n", path);
    ok = ok && readMain(context, file.size(), announced, totals);
    for (size_t i = 0; ok && i < announced.blocks.size(); ++i)
        ok = readBlock(context, file.size(), announced.blocks[i], totals);
    for (size_t i = 0; ok && i < announced.graphics.size(); ++i)
        ok = readGraphic(host, context, file.size(), announced.graphics[i], totals);
    awFreeContext(context);
    std::printf(
        "%s: %llu fill calls, %llu record bytes; %zu header/footer blocks, %llu bytes; %zu graphics, %llu "
        "bytes; %llu font requests; the reader's peak %llu bytes%s\n",
        path, static_cast<unsigned long long>(totals.fillCalls), static_cast<unsigned long long>(totals.recordBytes),
        announced.blocks.size(), static_cast<unsigned long long>(totals.blockBytes), announced.graphics.size(),
        static_cast<unsigned long long>(totals.graphicBytes), static_cast<unsigned long long>(host.fontRequests()),
        static_cast<unsigned long long>(host.peakBytes()), ok ? "" : " (failed)");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: awreadall FILE\n"
                   "Reads the document through every stream the way a host does and tells what it read.\n",
                   argc == 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
        return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    return readAll(argv[1]);
}
