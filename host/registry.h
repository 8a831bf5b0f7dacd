// The host's answers to the reader's requests: fonts registered by name,
// borders and shadings by the handle each request gets, the
// embedded-graphics template kept.
//
// Handles: a font's handle is its index among the fonts (the answer is
// handle + 1, as the reader expects; the same name gets the same handle).
// A shading's handle is kShadingHandleBase and a border's
// kBorderHandleBase plus the number of the request, so that a handle that
// lands in the wrong kind of record is recognised.  The reader asks for a
// border or shading again for every paragraph and table cell that has one,
// so the requests are many and their descriptions few: each description
// is kept once, and per request only its index in that list, in a byte
// while there are few.  Nothing is logged (the testing kit's
// RecordingRegistry logs every request).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "awreader.h"

namespace awhost {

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

// The handles of names kept elsewhere, found by name: an open-addressing
// table of handles, so that each name is kept once (a document may name
// hundreds of thousands of fonts).
class NameIndex {
public:
    // The handle of name among names, or -1.
    int32_t find(std::string_view name, const std::vector<std::string> &names) const;
    // Adds the handle of names.back(), a name not yet there.
    void add(const std::vector<std::string> &names);
    void clear() { slots_.clear(); }

private:
    size_t slotOf(std::string_view name, const std::vector<std::string> &names) const;
    std::vector<int32_t> slots_; // -1: free; the size a power of two, at most half used
};

// A border's or shading's description as the words it is made of.
template <typename Description> using DescriptionKey = std::array<uint32_t, sizeof(Description) / sizeof(uint32_t)>;

class Registry {
public:
    static constexpr int32_t kShadingHandleBase = 1000;
    static constexpr int32_t kBorderHandleBase = 2000;

    Registry() = default;
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // What awAllocateContext takes as its first two arguments.
    void *handle() { return this; }
    static HostRequest callback() { return requestEntry; }

    const std::vector<std::string> &fonts() const { return fonts_; }
    // The name of a font handle as a Font record gives it; null when the
    // handle is no font's.
    const std::string *fontName(int32_t handle) const;
    const ShadingDescription *shading(int32_t handle) const;
    const BorderDescription *border(int32_t handle) const;
    // Handles handed out so far: kShadingHandleBase + 0 .. shadingCount() - 1, and so on.
    size_t shadingCount() const { return shadingOf_.size(); }
    size_t borderCount() const { return borderOf_.size(); }

    // The sub-stream template of request 2, when it came.
    const std::optional<GraphicsSubStream> &subStreamTemplate() const { return subStreamTemplate_; }

    // The request itself, also callable directly: the answer the reader gets.
    int32_t request(int32_t code, const void *payload);

    // Forgets everything.
    void clear();

private:
    static int32_t requestEntry(void *hostHandle, int32_t code, void *payload);

    int32_t registerFont(const FontDescription &font);
    int32_t registerShading(const ShadingDescription &shading);
    int32_t registerBorder(const BorderDescription &border);

    std::vector<std::string> fonts_;
    NameIndex fontHandles_;
    std::vector<ShadingDescription> shadings_; // each different one once
    std::map<DescriptionKey<ShadingDescription>, uint32_t> shadingIndex_;
    IndexList shadingOf_; // per request: its description
    std::vector<BorderDescription> borders_;
    std::map<DescriptionKey<BorderDescription>, uint32_t> borderIndex_;
    IndexList borderOf_;
    std::optional<GraphicsSubStream> subStreamTemplate_;
};

} // namespace awhost
