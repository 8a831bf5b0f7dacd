/*
 * Ties a context to its input stream, puts the graphics substream request to the host, resets the
 * input window and the reading state, and ends with the header pass, whose result becomes the
 * result of the open.
 */
#include "api/document_open.h"

#include "api/lifecycle.h"
#include "core/host_calls.h"
#include "header/header_pass.h"
#include "scanner/window.h"
#include "streams/graphics_substream.h"

namespace aw {

namespace {

inline constexpr uint32_t kLinkColourFlags = AW_OPEN_LINK_COLOUR | AW_OPEN_LINK_COLOUR_ALT;
inline constexpr uint32_t kLinkColour = 0x990000;

} // namespace

int32_t openDocument(ReaderContext *ctx, int32_t documentSize, InputStream *stream) {
    ctx->inputStream = stream;
    ctx->documentSize = documentSize;

    GraphicsSubStream subStreamTemplate;
    buildSubStreamTemplate(&subStreamTemplate);
    hostRequest(ctx, AW_REQUEST_SUBSTREAM, &subStreamTemplate);

    resetInputWindow(ctx);

    // Either flag is enough. The colour and style are stored first, so the context already holds
    // them when the host gets the request.
    if ((ctx->openFlags & kLinkColourFlags) != 0) {
        ctx->hyperlinkColour = kLinkColour;
        ctx->hyperlinkStyle = 0;
        hostRequest(ctx, AW_REQUEST_LINK_COLOURS, nullptr);
    }

    // A 0 here means the text scratch could not be allocated; the header is then left unread.
    if (initialiseContext(ctx) == 0) {
        return AW_FAILED;
    }

    return readHeader(ctx);
}

} // namespace aw
