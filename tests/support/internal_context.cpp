/*
 * Builds a reader context by hand, so that a test can call single operations of the reader on a
 * short document. The constructor connects the recording services and the memory stream, allocates
 * and initialises the context and starts an output buffer. A test then moves readPos with nextTag
 * or advanceTo, runs an operation and reads back what lies between outStart and outPos. If
 * allocation fails, ctx stays null and the other methods except releaseAll must not be called.
 */
#include "internal_context.h"

#include <cstring>

#include "api/lifecycle.h"
#include "awreader.h"
#include "core/host_calls.h"
#include "core/output.h"
#include "read_document.h"
#include "scanner/tags.h"
#include "scanner/window.h"

namespace awtest {

// The services take pointers to allocator, window and jumps, so those members must stay declared
// before services.
InternalContext::InternalContext(std::string_view document, int32_t maxBytesPerRead)
    : services(std::make_unique<awhost::Services>(allocator.slots(), &window, &jumps)),
      stream(std::make_unique<awhost::TestStream>(document)), buffer_(AW_MAX_FILL_BYTES + 4096, 0) {
    if (maxBytesPerRead > 0) {
        stream->setMaxBytesPerRead(maxBytesPerRead);
    }
    int32_t flag = 0;
    ctx = awAllocateContext(registry.handle(), awhost::RecordingRegistry::callback(), &flag, services->get(), 0);
    if (ctx == nullptr) {
        return;
    }
    ctx->inputStream = stream->stream();
    ctx->documentSize = static_cast<int32_t>(document.size());
    aw::resetInputWindow(ctx);
    aw::initialiseContext(ctx);
    ctx->documentState = aw::kOpened;
    resetOutput();
}

InternalContext::~InternalContext() {
    if (ctx != nullptr) {
        awFreeContext(ctx);
    }
}

int32_t InternalContext::nextTag() {
    int32_t keywordEnd = 0;
    int32_t tag = aw::matchTag(ctx, &keywordEnd);
    if (tag != aw::kTagNone) {
        ctx->readPos = keywordEnd;
    }
    return tag;
}

bool InternalContext::advanceTo(int32_t tag) {
    while (ctx->reading.parseState == aw::kRunning) {
        int32_t found = nextTag();
        if (found == tag) {
            return true;
        }
        // Without a match readPos still stands on the '<'. Stepping over it makes the skip look
        // for a later tag line.
        if (found == aw::kTagNone && ctx->readPos < ctx->dataEnd && ctx->inputWindow[ctx->readPos] == '<') {
            ctx->readPos += 1;
        }
        aw::skipToTagLine(ctx);
    }
    return false;
}

void InternalContext::resetOutput() {
    std::fill(buffer_.begin(), buffer_.end(), 0xEE);
    aw::beginOutput(ctx, buffer_.data());
    ctx->outUsed = 0;
    ctx->outMark = nullptr;
}

std::vector<uint8_t> InternalContext::output() const { return std::vector<uint8_t>(ctx->outStart, ctx->outPos); }

awhost::Decoded InternalContext::decodedOutput() const {
    std::vector<uint8_t> bytes = output();
    return awhost::decodeRecords(bytes);
}

std::vector<std::string> InternalContext::outputLines() const { return recordLines(decodedOutput().records); }

bool InternalContext::releaseAll() {
    if (ctx != nullptr) {
        awFreeContext(ctx);
        // Keeps the destructor from freeing the context a second time.
        ctx = nullptr;
    }
    return allocator.liveBlocks() == 0;
}

} // namespace awtest
