/*
 * Reads a document through the reader while counting the memory it requests. The LeanHost
 * constructor puts the object's own address and its static entry functions into the services
 * table, so each allocator callback finds its counters again through the context pointer.
 * readMainStream ties this together: it builds a host on the stack, creates a context on it, opens
 * the stream, fills the buffer in a loop, frees the context and then takes the host's peak. The
 * counts are plain integers without locking, so one host serves one thread at a time.
 */
#include "bench_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace awbench {

namespace {

// Every block carries its size in front of it, so that releases and
// reallocations can keep the live count.
constexpr size_t kHeader = 16;

// Valid only for a block handed out by allocateEntry or reallocateEntry, since it reads the bytes
// just before the block.
size_t &sizeOf(void *block) { return *reinterpret_cast<size_t *>(static_cast<uint8_t *>(block) - kHeader); }

} // namespace

LeanHost::LeanHost() {
    services_.allocatorContext = this;
    services_.allocate = allocateEntry;
    services_.release = releaseEntry;
    services_.reallocate = reallocateEntry;
}

// The peak moves only here, so a release never lowers it.
void LeanHost::grow(size_t added) {
    liveBytes_ += added;
    peakBytes_ = std::max(peakBytes_, liveBytes_);
}

void *LeanHost::allocateEntry(void *context, uint32_t size) {
    auto *host = static_cast<LeanHost *>(context);
    ++host->allocationCalls_;
    auto *raw = static_cast<uint8_t *>(std::malloc(kHeader + size));
    if (raw == nullptr) {
        return nullptr;
    }
    void *block = raw + kHeader;
    sizeOf(block) = size;
    host->grow(size);
    return block;
}

void LeanHost::releaseEntry(void *context, void *block) {
    if (block == nullptr) {
        return;
    }
    auto *host = static_cast<LeanHost *>(context);
    host->liveBytes_ -= sizeOf(block);
    std::free(static_cast<uint8_t *>(block) - kHeader);
}

void *LeanHost::reallocateEntry(void *context, void *block, uint32_t newSize) {
    // Delegating before the counter is touched keeps this case at one counted call.
    if (block == nullptr) {
        return allocateEntry(context, newSize);
    }
    auto *host = static_cast<LeanHost *>(context);
    ++host->allocationCalls_;
    // Read before realloc, which may free the old block along with its header.
    size_t oldSize = sizeOf(block);
    auto *raw = static_cast<uint8_t *>(std::realloc(static_cast<uint8_t *>(block) - kHeader, kHeader + newSize));
    // The old block is still valid and still counted as live.
    if (raw == nullptr) {
        return nullptr;
    }
    void *moved = raw + kHeader;
    sizeOf(moved) = newSize;
    // The old size comes off first: growing a lone 100-byte block to 150 records a peak of 150,
    // not 250.
    host->liveBytes_ -= oldSize;
    host->grow(newSize);
    return moved;
}

int32_t LeanHost::requestEntry(void *hostHandle, int32_t code, void *payload) {
    auto *host = static_cast<LeanHost *>(hostHandle);
    ++host->requests_;
    switch (code) {
    case AW_REQUEST_FONT: {
        if (payload == nullptr) {
            return 0;
        }
        const auto *font = static_cast<const FontDescription *>(payload);
        // The length is bounded because a name may fill its array without a terminator.
        std::string name(font->name, strnlen(font->name, sizeof font->name));
        auto it = std::find(host->fonts_.begin(), host->fonts_.end(), name);
        if (it == host->fonts_.end()) {
            host->fonts_.push_back(name);
            return static_cast<int32_t>(host->fonts_.size());
        }
        // Numbers start at 1 and repeat for a known name: A, B, A yields 1, 2, 1.
        return static_cast<int32_t>(it - host->fonts_.begin()) + 1;
    }
    case AW_REQUEST_SHADING: return 1000 + host->shadings_++;
    case AW_REQUEST_BORDER: return 2000 + host->borders_++;
    default: return 0;
    }
}

ReadSummary readMainStream(InputStream *stream, int32_t documentSize, std::vector<uint8_t> &buffer) {
    ReadSummary summary;
    if (buffer.size() < AW_MAX_FILL_BYTES) {
        buffer.resize(AW_MAX_FILL_BYTES);
    }
    // Must outlive the context, whose blocks are released through it.
    LeanHost host;
    int32_t flag = 0;
    ReaderContext *context = awAllocateContext(host.handle(), LeanHost::callback(), &flag, host.services(), 0);
    if (context == nullptr) {
        return summary;
    }
    summary.openResult = awInitDoc(context, nullptr, documentSize, stream);
    if (summary.openResult == AW_OK) {
        for (;;) {
            int32_t size = 0;
            int32_t percent = 0;
            summary.lastResult = awFillBuffer(context, buffer.data(), &size, &percent, nullptr);
            ++summary.fillCalls;
            if (size > 0) {
                // Counted before the result is checked, so bytes from a failing last call are
                // included.
                summary.recordBytes += static_cast<uint64_t>(size);
                summary.checksum += static_cast<uint64_t>(buffer[0]) + buffer[static_cast<size_t>(size) - 1];
            }
            if (summary.lastResult != AW_OK || size <= 0) {
                break;
            }
        }
    }
    awFreeContext(context);
    summary.peakHostBytes = host.peakBytes();
    return summary;
}

} // namespace awbench
