#include "registry.h"

#include <cstring>
#include <string_view>

namespace awhost {

namespace {

// A description's words, as the key it is kept under.
template <typename Description> DescriptionKey<Description> wordsOf(const Description &description) {
    static_assert(sizeof(Description) % sizeof(uint32_t) == 0);
    DescriptionKey<Description> words;
    std::memcpy(words.data(), &description, sizeof(Description));
    return words;
}

// The index of the description, kept once.  (try_emplace makes nothing
// unless the key is new: the same few descriptions come again and again.)
template <typename Description> uint32_t keep(const Description &description, std::vector<Description> &kept,
                                              std::map<DescriptionKey<Description>, uint32_t> &index) {
    auto [at, fresh] = index.try_emplace(wordsOf(description), static_cast<uint32_t>(kept.size()));
    if (fresh) {
        kept.push_back(description);
    }
    return at->second;
}

template <typename Description>
const Description *lookUp(int32_t handle, int32_t base, const IndexList &of, const std::vector<Description> &kept) {
    int64_t request = static_cast<int64_t>(handle) - base;
    if (request < 0 || static_cast<size_t>(request) >= of.size()) {
        return nullptr;
    }
    return &kept[of[static_cast<size_t>(request)]];
}

} // namespace

void IndexList::push_back(uint32_t index) {
    if (wide_.empty() && index <= UINT8_MAX) {
        narrow_.push_back(static_cast<uint8_t>(index));
        return;
    }
    if (wide_.empty()) {
        wide_.assign(narrow_.begin(), narrow_.end());
        narrow_.clear();
        narrow_.shrink_to_fit();
    }
    wide_.push_back(index);
}

int32_t Registry::requestEntry(void *hostHandle, int32_t code, void *payload) {
    try {
        return static_cast<Registry *>(hostHandle)->request(code, payload);
    } catch (...) {
        return 0; // nothing may be thrown through the reader
    }
}

int32_t Registry::request(int32_t code, const void *payload) {
    if (payload == nullptr) {
        return 0;
    }
    switch (code) {
    case AW_REQUEST_FONT: return registerFont(*static_cast<const FontDescription *>(payload));
    case AW_REQUEST_SHADING: return registerShading(*static_cast<const ShadingDescription *>(payload));
    case AW_REQUEST_BORDER: return registerBorder(*static_cast<const BorderDescription *>(payload));
    case AW_REQUEST_SUBSTREAM: subStreamTemplate_ = *static_cast<const GraphicsSubStream *>(payload); return 0;
    default: return 0;
    }
}

int32_t Registry::registerFont(const FontDescription &font) {
    const void *nul = std::memchr(font.name, 0, sizeof font.name);
    size_t length = nul == nullptr ? sizeof font.name : static_cast<size_t>(static_cast<const char *>(nul) - font.name);
    std::string_view name(font.name, length);
    // A document has a few fonts and asks for them again at every change.
    if (auto known = fontHandles_.find(name); known != fontHandles_.end()) {
        return known->second + 1;
    }
    auto handle = static_cast<int32_t>(fonts_.size());
    fontHandles_.emplace(std::string(name), handle);
    fonts_.emplace_back(name);
    return handle + 1;
}

int32_t Registry::registerShading(const ShadingDescription &shading) {
    int32_t handle = kShadingHandleBase + static_cast<int32_t>(shadingOf_.size());
    shadingOf_.push_back(keep(shading, shadings_, shadingIndex_));
    return handle;
}

int32_t Registry::registerBorder(const BorderDescription &border) {
    int32_t handle = kBorderHandleBase + static_cast<int32_t>(borderOf_.size());
    borderOf_.push_back(keep(border, borders_, borderIndex_));
    return handle;
}

const std::string *Registry::fontName(int32_t handle) const {
    if (handle < 0 || static_cast<size_t>(handle) >= fonts_.size()) {
        return nullptr;
    }
    return &fonts_[static_cast<size_t>(handle)];
}

const ShadingDescription *Registry::shading(int32_t handle) const {
    return lookUp(handle, kShadingHandleBase, shadingOf_, shadings_);
}

const BorderDescription *Registry::border(int32_t handle) const {
    return lookUp(handle, kBorderHandleBase, borderOf_, borders_);
}

void Registry::clear() {
    fonts_.clear();
    fontHandles_.clear();
    shadings_.clear();
    shadingIndex_.clear();
    shadingOf_ = IndexList();
    borders_.clear();
    borderIndex_.clear();
    borderOf_ = IndexList();
    subStreamTemplate_.reset();
}

} // namespace awhost
