/*
 * Answers the reader's requests through an inner registry while noting what was asked. The static
 * callback turns the handle back into the object and calls request, which sends each code to a
 * helper; the helper writes a short detail text and, for fonts, shadings and borders, returns the
 * answer. Each request handled to its end is added to the log, and broken payloads or unknown
 * codes also add a line to the errors. Handles and the sub-stream template live in the inner
 * registry; the copies, counts and refusals are kept here.
 */
#include "recording_registry.h"

#include <cstdio>
#include <cstring>

namespace awhost {

namespace {

// Pads to at least six digits: 255 gives 0x0000ff. The longest result is ten characters, which
// fits the buffer.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06x", value);
    return text;
}

// The first byte of [p, p + n) that is not zero, or -1.
int firstNonZero(const uint8_t *p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

// hostHandle must be the pointer that handle() returned, since it is cast back without a check.
int32_t RecordingRegistry::requestEntry(void *hostHandle, int32_t code, void *payload) {
    try {
        return static_cast<RecordingRegistry *>(hostHandle)->request(code, payload);
    } catch (...) {
        return 0; // nothing may be thrown through the module
    }
}

int32_t RecordingRegistry::request(int32_t code, void *payload) {
    // The read count is taken before the request is handled. The answer starts at 0 and stays so
    // for a missing payload, a sub-stream template, link colours and unknown codes.
    RequestEntry entry{code, {}, 0, readsSoFar()};
    // These four payloads are dereferenced below, so a null one is noted as an error and goes no
    // further. The other codes accept null.
    bool needsPayload = code == AW_REQUEST_FONT || code == AW_REQUEST_SHADING || code == AW_REQUEST_BORDER ||
                        code == AW_REQUEST_SUBSTREAM;
    if (needsPayload && payload == nullptr) {
        entry.detail = "no payload";
        errors_.push_back("request " + std::to_string(code) + " without a payload");
    } else {
        switch (code) {
        case AW_REQUEST_FONT:
            entry.answer = registerFont(*static_cast<const FontDescription *>(payload), entry.detail);
            break;
        case AW_REQUEST_SHADING:
            entry.answer = registerShading(*static_cast<const ShadingDescription *>(payload), entry.detail);
            break;
        case AW_REQUEST_BORDER:
            entry.answer = registerBorder(*static_cast<const BorderDescription *>(payload), entry.detail);
            break;
        case AW_REQUEST_SUBSTREAM: keepSubStream(*static_cast<const GraphicsSubStream *>(payload), entry.detail); break;
        case AW_REQUEST_LINK_COLOURS:
            ++linkColourRequests_;
            entry.detail = payload == nullptr ? "link colours" : "link colours (payload not null)";
            break;
        default:
            entry.detail = "unknown request";
            errors_.push_back("unknown request code " + std::to_string(code));
            break;
        }
    }
    log_.push_back(entry);
    return entry.answer;
}

int32_t RecordingRegistry::registerFont(const FontDescription &font, std::string &detail) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(&font);
    // The search is bounded by the array, so a name without a NUL is taken at full array length
    // and noted as an error.
    const void *nul = std::memchr(font.name, 0, sizeof font.name);
    size_t length = nul == nullptr ? sizeof font.name : static_cast<size_t>(static_cast<const char *>(nul) - font.name);
    std::string name(font.name, length);
    if (nul == nullptr) {
        errors_.push_back("font name without NUL: " + name);
    }
    if (int at = firstNonZero(bytes, sizeof font.reserved); at >= 0) {
        errors_.push_back("font payload byte " + std::to_string(at) + " is not 0 (font " + name + ")");
    }
    // False when the NUL is the last byte or absent, as no bytes follow the name then.
    if (length + 1 < sizeof font.name) {
        const auto *rest = reinterpret_cast<const uint8_t *>(font.name) + length + 1;
        if (int at = firstNonZero(rest, sizeof font.name - length - 1); at >= 0) {
            // For the name "Arial" (length 5) with the first stray byte at index 2 of the rest,
            // the number reported is 28 + 5 + 1 + 2 = 36.
            errors_.push_back("font payload byte " + std::to_string(28 + length + 1 + static_cast<size_t>(at)) +
                              " after the name is not 0 (font " + name + ")");
        }
    }
    detail = name;
    // Checked after the layout, so a refused font still has its payload errors noted. It never
    // reaches answers_ and so gets no handle.
    if (refuseAllFonts_ || refusedFonts_.count(name) != 0) {
        detail += " refused";
        return 0;
    }
    int32_t answer = answers_.request(AW_REQUEST_FONT, &font);
    // The log shows the answer less one: an answer of 1 is logged as "-> 0". Since 0 means
    // refused, the two cannot be confused.
    detail += " -> " + std::to_string(answer - 1);
    return answer;
}

int32_t RecordingRegistry::registerShading(const ShadingDescription &shading, std::string &detail) {
    int32_t handle = answers_.request(AW_REQUEST_SHADING, &shading);
    // One copy is kept per request, in the order asked, apart from what answers_ stores.
    shadings_.push_back(shading);
    detail = "pattern " + std::to_string(shading.pattern) + " density " + std::to_string(shading.density) + " fg " +
             hex(shading.foreground) + " bg " + hex(shading.background) + " -> " + std::to_string(handle);
    return handle;
}

int32_t RecordingRegistry::registerBorder(const BorderDescription &border, std::string &detail) {
    int32_t handle = answers_.request(AW_REQUEST_BORDER, &border);
    borders_.push_back(border);
    // A side reads as colour/line style, for example 0x0000ff/1.
    auto side = [](const BorderSide &s) { return hex(s.colour) + "/" + std::to_string(s.lineStyle); };
    detail = "left " + side(border.left) + " top " + side(border.top) + " right " + side(border.right) + " bottom " +
             side(border.bottom) + " -> " + std::to_string(handle);
    return handle;
}

void RecordingRegistry::keepSubStream(const GraphicsSubStream &object, std::string &detail) {
    // Tested before the count goes up, so later templates leave the first one's read count alone.
    // Without a watcher the count is 0.
    if (subStreamRequests_ == 0) {
        readsBeforeSubStream_ = readsSoFar();
    }
    ++subStreamRequests_;
    // Passed on because subStreamTemplate() and makeSubStream read the template from answers_.
    answers_.request(AW_REQUEST_SUBSTREAM, &object);
    detail = "sub-stream template " + std::to_string(object.constant0) + "," + std::to_string(object.constant1) + "," +
             std::to_string(object.constant2);
}

std::optional<std::string> RecordingRegistry::fontName(int32_t handle) const {
    const std::string *name = answers_.fontName(handle);
    return name == nullptr ? std::nullopt : std::optional<std::string>(*name);
}

std::optional<GraphicsSubStream> RecordingRegistry::makeSubStream(const char *name, ReaderContext *context) const {
    if (!subStreamTemplate()) {
        return std::nullopt;
    }
    // Name and context are set on a copy, so one template can serve several graphics.
    GraphicsSubStream object = *subStreamTemplate();
    object.name = name;
    object.context = context;
    return object;
}

// The read counter set by watchReads stays connected as well. Resetting readsBeforeSubStream_ with
// the request count lets the next template count as the first again.
void RecordingRegistry::clear() {
    answers_.clear();
    shadings_.clear();
    borders_.clear();
    subStreamRequests_ = 0;
    readsBeforeSubStream_.reset();
    linkColourRequests_ = 0;
    log_.clear();
    errors_.clear();
}

} // namespace awhost
