// The exported operations.  Nothing else of the module is visible, and no
// C++ exception can leave it: the module is built without them.
#include <cstring>

#include "api/document_open.h"
#include "api/fill_buffer.h"
#include "api/lifecycle.h"
#include "awreader.h"
#include "core/context.h"
#include "core/host_calls.h"
#include "streams/hotspot.h"
#include "streams/secondary_stream.h"

extern "C" {

// The caller owns the table's storage and a null table is ignored; the entries are plain function
// pointers, so no context is needed to ask for them.
AW_API void awGetReaderInterface(ReaderInterface *table) {
    if (table == nullptr) {
        return;
    }
    table->allocateContext = awAllocateContext;
    table->freeContext = awFreeContext;
    table->initDoc = awInitDoc;
    table->fillBuffer = awFillBuffer;
    table->hotspotHit = awHotspotHit;
    table->openStream = awOpenStream;
    table->closeStream = awCloseStream;
    table->charSet = awCharSet;
}

AW_API ReaderContext *awAllocateContext(void *hostHandle, HostRequest request, int32_t *flag, HostServices *services,
                                        uint32_t openFlags) {
    // Allocated straight from services, as there is no context yet to take them from.
    auto *ctx = static_cast<ReaderContext *>(aw::allocateMemory(services, sizeof(ReaderContext)));
    if (ctx != nullptr) {
        // Zeroing makes pointers such as links start as null, which releaseContextMemory tests
        // when a context is freed without ever being opened.
        std::memset(static_cast<void *>(ctx), 0, sizeof(ReaderContext));
        ctx->hostHandle = hostHandle;
        ctx->hostRequest = request;
        ctx->hostServices = services;
        ctx->openFlags = openFlags;
    }
    // The flag is set even when the allocation failed, so the null return is what tells the host
    // of a failure.
    if (flag != nullptr) {
        *flag = 1;
    }
    return ctx;
}

AW_API int32_t awFreeContext(ReaderContext *context) {
    if (context == nullptr) {
        return AW_OK;
    }
    // The order matters: the members are reached through the context, so its own block goes last,
    // released through the hostServices it still holds.
    aw::releaseContextMemory(context);
    aw::releaseMemory(context->hostServices, context);
    return AW_OK;
}

AW_API int32_t awInitDoc(ReaderContext *context, void * /*ignored*/, int32_t documentSize, InputStream *stream) {
    if (context == nullptr || context->documentState != aw::kNotOpened) {
        return AW_FAILED; // one open per context
    }
    int32_t result = aw::openDocument(context, documentSize, stream);
    // A failed open also leaves kNotOpened, so the same context cannot be tried again;
    // awFillBuffer refuses it from then on.
    context->documentState = result == AW_OK ? aw::kOpened : aw::kOpenFailed;
    return result;
}

AW_API int32_t awFillBuffer(ReaderContext *context, uint8_t *buffer, int32_t *size, int32_t *percent,
                            void * /*ignored*/) {
    // size is needed on the way in as well as out: fillBuffer copies it to outUsed and finally
    // stores the number of bytes written in it.
    if (context == nullptr || buffer == nullptr || size == nullptr || percent == nullptr) {
        return AW_FAILED;
    }
    // After a failed open the host gets 0 bytes, and percent keeps the value it had.
    if (context->documentState == aw::kOpenFailed) {
        *size = 0;
        return AW_FAILED;
    }
    return aw::fillBuffer(context, buffer, size, percent);
}

AW_API int32_t awOpenStream(ReaderContext *context, int32_t kind, int32_t number) {
    if (context == nullptr) {
        return AW_FAILED;
    }
    return aw::openSecondaryStream(context, kind, number);
}

AW_API int32_t awCloseStream(ReaderContext *context, int32_t kind) {
    if (context == nullptr) {
        return AW_FAILED;
    }
    return aw::closeSecondaryStream(context, kind);
}

AW_API int32_t awHotspotHit(ReaderContext *context, int32_t linkNumber, void * /*unused*/) {
    // A hit without a context counts as AW_OK, whereas the stream calls above answer AW_FAILED.
    if (context == nullptr) {
        return AW_OK;
    }
    return aw::activateHotspot(context, linkNumber);
}

// The answer is a constant and both arguments are ignored, so it can be asked before a context
// exists.
AW_API int32_t awCharSet(void * /*first*/, void * /*second*/) { return AW_CHARACTER_SET; }

} // extern "C"
