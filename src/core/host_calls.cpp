/*
 * Guards the calls into the host's function tables, so that a missing table or entry becomes a
 * plain failure value instead of a call through null. The context overloads take the services from
 * ctx and forward to the ones above them. Callers see null for refused memory and -1 for a failed
 * stream call.
 */
#include "core/host_calls.h"

namespace aw {

void *allocateMemory(HostServices *services, uint32_t size) {
    if (services == nullptr || services->allocate == nullptr) {
        return nullptr;
    }
    return services->allocate(services->allocatorContext, size);
}

void releaseMemory(HostServices *services, void *memory) {
    if (services != nullptr && services->release != nullptr && memory != nullptr) {
        services->release(services->allocatorContext, memory);
    }
}

// Null stands for a missing entry as well as for the host's refusal; growArray replaces its
// pointer only after a non-null answer.
void *reallocateMemory(HostServices *services, void *memory, uint32_t newSize) {
    if (services == nullptr || services->reallocate == nullptr) {
        return nullptr;
    }
    return services->reallocate(services->allocatorContext, memory, newSize);
}

void *allocateMemory(ReaderContext *ctx, uint32_t size) { return allocateMemory(ctx->hostServices, size); }

void releaseMemory(ReaderContext *ctx, void *memory) { releaseMemory(ctx->hostServices, memory); }

void *reallocateMemory(ReaderContext *ctx, void *memory, uint32_t newSize) {
    return reallocateMemory(ctx->hostServices, memory, newSize);
}

int32_t hostRequest(ReaderContext *ctx, int32_t code, void *payload) {
    if (ctx->hostRequest == nullptr) {
        return 0;
    }
    return ctx->hostRequest(ctx->hostHandle, code, payload);
}

int32_t streamRead(ReaderContext *ctx, void *buffer, int32_t count) {
    InputStream *stream = ctx->inputStream;
    if (stream == nullptr || stream->read == nullptr) {
        return -1;
    }
    // A request for no bytes gives 0 without calling the stream, the same answer as the end of
    // input.
    if (count <= 0) {
        return 0;
    }
    int32_t got = stream->read(stream, buffer, count);
    // A stream that claims more than it was asked for is broken; never let
    // it move a position past the bytes that were really there.
    if (got > count) {
        return -1;
    }
    return got < 0 ? -1 : got;
}

int32_t streamSeek(ReaderContext *ctx, int32_t offset) {
    InputStream *stream = ctx->inputStream;
    if (stream == nullptr || stream->seek == nullptr || offset < 0) {
        return -1;
    }
    // Success is reported as 0, not as the offset reached; streamTell gives that.
    return stream->seek(stream, offset, 0) == -1 ? -1 : 0;
}

int32_t streamTell(ReaderContext *ctx) {
    InputStream *stream = ctx->inputStream;
    if (stream == nullptr || stream->tell == nullptr) {
        return -1;
    }
    int32_t at = stream->tell(stream);
    return at < 0 ? -1 : at;
}

} // namespace aw
