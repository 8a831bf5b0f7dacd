// The product's registry with a record of what it is asked: every request
// logged in order, the payloads that break their layout noted, the fonts
// to refuse, and when the sub-stream template came.
//
// The handles are those of the product's Registry (registry.h), which
// answers every request this one does not refuse.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "awreader.h"
#include "registry.h"

namespace awhost {

struct RequestEntry {
    int32_t code;
    std::string detail; // font name, shading or border in short, ...
    int32_t answer;
    uint64_t readsBefore; // stream reads made before this request (see watchReads)
};

class RecordingRegistry {
public:
    static constexpr int32_t kShadingHandleBase = Registry::kShadingHandleBase;
    static constexpr int32_t kBorderHandleBase = Registry::kBorderHandleBase;

    RecordingRegistry() = default;
    RecordingRegistry(const RecordingRegistry &) = delete;
    RecordingRegistry &operator=(const RecordingRegistry &) = delete;

    // The registry that answers.
    Registry &answers() { return answers_; }

    // What awAllocateContext takes as its first two arguments.
    void *handle() { return this; }
    static HostRequest callback() { return requestEntry; }

    // Counts stream reads for readsBefore (the Session connects its stream).
    void watchReads(std::function<uint64_t()> readCount) { readCount_ = std::move(readCount); }

    // Fonts to refuse (answer 0).
    void refuseFont(const std::string &name) { refusedFonts_.insert(name); }
    void refuseAllFonts(bool refuse = true) { refuseAllFonts_ = refuse; }

    const std::vector<std::string> &fonts() const { return answers_.fonts(); }
    // The name of a font handle as the module reports it in a Font record.
    std::optional<std::string> fontName(int32_t handle) const;
    // Every shading and border asked for, in order (their handles are
    // kShadingHandleBase and kBorderHandleBase plus the index).
    const std::vector<ShadingDescription> &shadings() const { return shadings_; }
    const std::vector<BorderDescription> &borders() const { return borders_; }
    const ShadingDescription *shading(int32_t handle) const { return answers_.shading(handle); }
    const BorderDescription *border(int32_t handle) const { return answers_.border(handle); }

    // Request 2: how many came, the last template, and the stream reads
    // made before the first one.
    int subStreamRequests() const { return subStreamRequests_; }
    const std::optional<GraphicsSubStream> &subStreamTemplate() const { return answers_.subStreamTemplate(); }
    std::optional<uint64_t> readsBeforeFirstSubStream() const { return readsBeforeSubStream_; }
    // A live sub-stream object: the template with the object's name and the
    // context filled in (the name must outlive the object's use).
    std::optional<GraphicsSubStream> makeSubStream(const char *name, ReaderContext *context) const;

    // Request 5.
    int linkColourRequests() const { return linkColourRequests_; }

    const std::vector<RequestEntry> &log() const { return log_; }
    // Requests whose payload broke its rules (null, bytes that must be 0,
    // a font name without NUL), and requests of unknown codes.
    const std::vector<std::string> &errors() const { return errors_; }

    // Forgets everything but the refusals.
    void clear();

    // The request itself, also callable directly.
    int32_t request(int32_t code, void *payload);

private:
    static int32_t requestEntry(void *hostHandle, int32_t code, void *payload);

    int32_t registerFont(const FontDescription &font, std::string &detail);
    int32_t registerShading(const ShadingDescription &shading, std::string &detail);
    int32_t registerBorder(const BorderDescription &border, std::string &detail);
    void keepSubStream(const GraphicsSubStream &object, std::string &detail);
    uint64_t readsSoFar() const { return readCount_ ? readCount_() : 0; }

    Registry answers_;
    std::function<uint64_t()> readCount_;
    std::set<std::string> refusedFonts_;
    bool refuseAllFonts_ = false;
    std::vector<ShadingDescription> shadings_;
    std::vector<BorderDescription> borders_;
    int subStreamRequests_ = 0;
    std::optional<uint64_t> readsBeforeSubStream_;
    int linkColourRequests_ = 0;
    std::vector<RequestEntry> log_;
    std::vector<std::string> errors_;
};

} // namespace awhost
