#include "registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace awhost {

namespace {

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

int32_t Registry::requestEntry(void *hostHandle, int32_t code, void *payload) {
    try {
        return static_cast<Registry *>(hostHandle)->request(code, payload);
    } catch (...) {
        return 0; // nothing may be thrown through the module
    }
}

int32_t Registry::request(int32_t code, void *payload) {
    RequestEntry entry{code, {}, 0, readsSoFar()};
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

int32_t Registry::registerFont(const FontDescription &font, std::string &detail) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(&font);
    const void *nul = std::memchr(font.name, 0, sizeof font.name);
    size_t length = nul == nullptr ? sizeof font.name : static_cast<size_t>(static_cast<const char *>(nul) - font.name);
    std::string name(font.name, length);
    if (nul == nullptr) {
        errors_.push_back("font name without NUL: " + name);
    }
    if (int at = firstNonZero(bytes, sizeof font.reserved); at >= 0) {
        errors_.push_back("font payload byte " + std::to_string(at) + " is not 0 (font " + name + ")");
    }
    if (length + 1 < sizeof font.name) {
        const auto *rest = reinterpret_cast<const uint8_t *>(font.name) + length + 1;
        if (int at = firstNonZero(rest, sizeof font.name - length - 1); at >= 0) {
            errors_.push_back("font payload byte " + std::to_string(28 + length + 1 + static_cast<size_t>(at)) +
                              " after the name is not 0 (font " + name + ")");
        }
    }
    detail = name;
    if (refuseAllFonts_ || refusedFonts_.count(name) != 0) {
        detail += " refused";
        return 0;
    }
    auto it = std::find(fonts_.begin(), fonts_.end(), name);
    int32_t handle = static_cast<int32_t>(it - fonts_.begin());
    if (it == fonts_.end()) {
        fonts_.push_back(name);
    }
    detail += " -> " + std::to_string(handle);
    return handle + 1;
}

int32_t Registry::registerShading(const ShadingDescription &shading, std::string &detail) {
    int32_t handle = kShadingHandleBase + static_cast<int32_t>(shadings_.size());
    shadings_.push_back(shading);
    detail = "pattern " + std::to_string(shading.pattern) + " density " + std::to_string(shading.density) + " fg " +
             hex(shading.foreground) + " bg " + hex(shading.background) + " -> " + std::to_string(handle);
    return handle;
}

int32_t Registry::registerBorder(const BorderDescription &border, std::string &detail) {
    int32_t handle = kBorderHandleBase + static_cast<int32_t>(borders_.size());
    borders_.push_back(border);
    auto side = [](const BorderSide &s) { return hex(s.colour) + "/" + std::to_string(s.lineStyle); };
    detail = "left " + side(border.left) + " top " + side(border.top) + " right " + side(border.right) + " bottom " +
             side(border.bottom) + " -> " + std::to_string(handle);
    return handle;
}

void Registry::keepSubStream(const GraphicsSubStream &object, std::string &detail) {
    if (subStreamRequests_ == 0) {
        readsBeforeSubStream_ = readsSoFar();
    }
    ++subStreamRequests_;
    subStreamTemplate_ = object;
    detail = "sub-stream template " + std::to_string(object.constant0) + "," + std::to_string(object.constant1) + "," +
             std::to_string(object.constant2);
}

std::optional<std::string> Registry::fontName(int32_t handle) const {
    if (handle < 0 || static_cast<size_t>(handle) >= fonts_.size()) {
        return std::nullopt;
    }
    return fonts_[static_cast<size_t>(handle)];
}

const ShadingDescription *Registry::shading(int32_t handle) const {
    int64_t index = static_cast<int64_t>(handle) - kShadingHandleBase;
    if (index < 0 || static_cast<size_t>(index) >= shadings_.size()) {
        return nullptr;
    }
    return &shadings_[static_cast<size_t>(index)];
}

const BorderDescription *Registry::border(int32_t handle) const {
    int64_t index = static_cast<int64_t>(handle) - kBorderHandleBase;
    if (index < 0 || static_cast<size_t>(index) >= borders_.size()) {
        return nullptr;
    }
    return &borders_[static_cast<size_t>(index)];
}

std::optional<GraphicsSubStream> Registry::makeSubStream(const char *name, ReaderContext *context) const {
    if (!subStreamTemplate_) {
        return std::nullopt;
    }
    GraphicsSubStream object = *subStreamTemplate_;
    object.name = name;
    object.context = context;
    return object;
}

void Registry::clear() {
    fonts_.clear();
    shadings_.clear();
    borders_.clear();
    subStreamRequests_ = 0;
    subStreamTemplate_.reset();
    readsBeforeSubStream_.reset();
    linkColourRequests_ = 0;
    log_.clear();
    errors_.clear();
}

} // namespace awhost
