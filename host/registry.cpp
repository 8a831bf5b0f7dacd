/*
 * Answers the reader's requests and later turns the handles it gave out back into descriptions. A
 * request comes in through requestEntry, is sorted by its code in request, and ends in one of the
 * register functions or in the stored template. Fonts go through a hash table of handles that
 * reads the names from fonts_, so table and list must grow and be cleared together. Borders and
 * shadings take two steps: the handle picks a request, and the request's entry picks the shared
 * description.
 */
#include "registry.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace awhost {

namespace {

// A description's words, as the key it is kept under.
template <typename Description> DescriptionKey<Description> wordsOf(const Description &description) {
    // The key must cover the whole description: a remainder would make the array shorter than the
    // memcpy below.
    static_assert(sizeof(Description) % sizeof(uint32_t) == 0);
    DescriptionKey<Description> words;
    std::memcpy(words.data(), &description, sizeof(Description));
    return words;
}

// The index of the description, kept once.  (try_emplace makes nothing
// unless the key is new: the same few descriptions come again and again.)
template <typename Description> uint32_t keep(const Description &description, std::vector<Description> &kept,
                                              std::map<DescriptionKey<Description>, uint32_t> &index) {
    // The size before the push_back is the position the new description will take.
    auto [at, fresh] = index.try_emplace(wordsOf(description), static_cast<uint32_t>(kept.size()));
    if (fresh) {
        kept.push_back(description);
    }
    return at->second;
}

// Null for a handle outside the requests made so far. With base 2000, handle 2003 is request 3; if
// of[3] is 0, the answer is kept[0]. The pointer goes into the vector, so a later registration
// that makes it grow leaves the pointer dangling.
template <typename Description>
const Description *lookUp(int32_t handle, int32_t base, const IndexList &of, const std::vector<Description> &kept) {
    // Subtracted in 64 bits, as a handle near INT32_MIN would overflow in 32.
    int64_t request = static_cast<int64_t>(handle) - base;
    if (request < 0 || static_cast<size_t>(request) >= of.size()) {
        return nullptr;
    }
    return &kept[of[static_cast<size_t>(request)]];
}

} // namespace

// Indexes stay in bytes up to 255. The first 256 moves them all to wide_, and from then on even
// small ones go there, since a non-empty wide_ is what tells the readers which list holds the
// data.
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
    // The search is bounded by the array, so a name that fills it without a NUL is taken whole.
    const void *nul = std::memchr(font.name, 0, sizeof font.name);
    size_t length = nul == nullptr ? sizeof font.name : static_cast<size_t>(static_cast<const char *>(nul) - font.name);
    std::string_view name(font.name, length);
    // A document has a few fonts and asks for them again at every change.
    if (int32_t known = fontHandles_.find(name, fonts_); known >= 0) {
        return known + 1;
    }
    auto handle = static_cast<int32_t>(fonts_.size());
    fonts_.emplace_back(name);
    fontHandles_.add(fonts_);
    return handle + 1;
}

// The slot that holds name's handle, or the free one where it would go.
size_t NameIndex::slotOf(std::string_view name, const std::vector<std::string> &names) const {
    size_t mask = slots_.size() - 1;
    for (size_t slot = std::hash<std::string_view>{}(name)&mask;; slot = (slot + 1) & mask) {
        int32_t handle = slots_[slot];
        if (handle < 0 || names[static_cast<size_t>(handle)] == name) {
            return slot;
        }
    }
}

int32_t NameIndex::find(std::string_view name, const std::vector<std::string> &names) const {
    return slots_.empty() ? -1 : slots_[slotOf(name, names)];
}

void NameIndex::add(const std::vector<std::string> &names) {
    // 16 slots serve up to 8 names; the ninth (18 > 16) doubles them to 32. The first name finds
    // no slots and gets 16.
    if (2 * names.size() > slots_.size()) {
        // Grown, every handle is placed again.
        slots_.assign(std::max<size_t>(16, 2 * slots_.size()), -1);
        // Stops short of the last name, which is placed below whether or not the table grew.
        for (size_t handle = 0; handle + 1 < names.size(); ++handle) {
            slots_[slotOf(names[handle], names)] = static_cast<int32_t>(handle);
        }
    }
    slots_[slotOf(names.back(), names)] = static_cast<int32_t>(names.size() - 1);
}

int32_t Registry::registerShading(const ShadingDescription &shading) {
    // The handle is numbered before the push, so the first request gets 1000. Equal descriptions
    // still get separate handles that share one entry in shadings_.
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

// Numbering starts again, so old handles may come to mean other entries. The maps must go with
// their lists, or keep would return positions that no longer exist.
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
