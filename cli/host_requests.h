// awconvert's answers to the reader's host requests: fonts registered by
// name, borders and shadings by the handle each request gets, the
// embedded-graphics template kept.
//
// The handles are those of the host kit's registry, so that a document's
// records read the same with either: a font's handle is its index among the
// fonts (the answer is handle + 1, the same name gets the same handle), a
// shading's kShadingHandleBase and a border's kBorderHandleBase plus the
// number of the request.  The reader asks for a border or shading again
// for every paragraph and table cell that has one, so the requests are
// many and their descriptions few: each description is kept once, and per
// request only its index in that list, in a byte while there are few.
// Nothing is logged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "awreader.h"
#include "document_lookups.h"

namespace awconvert {

// Small numbers, one per request, in the narrowest width that holds them all.
class IndexList {
public:
    void push_back(uint32_t index);
    uint32_t operator[](size_t i) const { return wide_.empty() ? narrow_[i] : wide_[i]; }
    size_t size() const { return wide_.empty() ? narrow_.size() : wide_.size(); }

private:
    std::vector<uint8_t> narrow_;
    std::vector<uint32_t> wide_;
};

// A border's or shading's description as the words it is made of.
template <typename Description> using DescriptionKey = std::array<uint32_t, sizeof(Description) / sizeof(uint32_t)>;

class HostRequests {
public:
    static constexpr int32_t kShadingHandleBase = DocumentLookups::kShadingHandleBase;
    static constexpr int32_t kBorderHandleBase = DocumentLookups::kBorderHandleBase;

    HostRequests() = default;
    HostRequests(const HostRequests &) = delete;
    HostRequests &operator=(const HostRequests &) = delete;

    // What awAllocateContext takes as its first two arguments.
    void *handle() { return this; }
    static HostRequest callback() { return requestEntry; }

    const std::vector<std::string> &fonts() const { return fonts_; }
    const std::string *fontName(int32_t handle) const;
    const ShadingDescription *shading(int32_t handle) const;
    const BorderDescription *border(int32_t handle) const;
    // Handles handed out so far: kShadingHandleBase + 0 .. shadingCount() - 1, and so on.
    size_t shadingCount() const { return shadingOf_.size(); }
    size_t borderCount() const { return borderOf_.size(); }

    // A live sub-stream object for an embedded graphic: the template with
    // the graphic's name and the context (the name must outlive its use).
    std::optional<GraphicsSubStream> makeSubStream(const char *name, ReaderContext *context) const;

    int32_t request(int32_t code, void *payload);

private:
    static int32_t requestEntry(void *hostHandle, int32_t code, void *payload);

    int32_t registerFont(const FontDescription &font);
    int32_t registerShading(const ShadingDescription &shading);
    int32_t registerBorder(const BorderDescription &border);

    std::vector<std::string> fonts_;
    std::map<std::string, int32_t, std::less<>> fontHandles_;
    std::vector<ShadingDescription> shadings_; // each different one once
    std::map<DescriptionKey<ShadingDescription>, uint32_t> shadingIndex_;
    IndexList shadingOf_; // per request: its description
    std::vector<BorderDescription> borders_;
    std::map<DescriptionKey<BorderDescription>, uint32_t> borderIndex_;
    IndexList borderOf_;
    std::optional<GraphicsSubStream> subStreamTemplate_;
};

} // namespace awconvert
