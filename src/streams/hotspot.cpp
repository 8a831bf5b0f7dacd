#include "streams/hotspot.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/file_access.h"
#include "core/host_calls.h"
#include "core/host_window.h"

namespace aw {

namespace {

inline constexpr std::string_view kMissingFileText = "Unable to retrieve the file: ";
inline constexpr const char *kMissingFileCaption = "INFORMATION";
inline constexpr int32_t kMessageTextSize = 500;
inline constexpr uint32_t kOkButtonNoIcon = 0;

void reportMissingFile(ReaderContext *ctx, const char *path) {
    // The user is shown the whole path: a long one gets a text of its own
    // size.  Only when that memory is refused is the path cut to fit the
    // usual text, which always ends within it.
    char usual[kMessageTextSize] = {};
    size_t length = std::strlen(path);
    size_t needed = kMissingFileText.size() + length + 1;
    char *text = usual;
    size_t capacity = sizeof usual;
    if (needed > capacity && needed <= UINT32_MAX) {
        if (auto *memory = static_cast<char *>(allocateMemory(ctx, static_cast<uint32_t>(needed)))) {
            text = memory;
            capacity = needed;
        }
    }
    std::memcpy(text, kMissingFileText.data(), kMissingFileText.size());
    size_t room = capacity - 1 - kMissingFileText.size();
    size_t kept = length < room ? length : room;
    std::memcpy(text + kMissingFileText.size(), path, kept);
    text[kMissingFileText.size() + kept] = 0;
    showMessageBox(ctx->hostServices, text, kMissingFileCaption, kOkButtonNoIcon);
    if (text != usual) {
        releaseMemory(ctx, text);
    }
}

} // namespace

bool linkFileToOpen(ReaderContext *ctx, const char *path) {
    if (!pathExists(path)) {
        reportMissingFile(ctx, path);
        return false;
    }
    return !pathNamesFolder(path);
}

int32_t activateHotspot(ReaderContext *ctx, int32_t linkNumber) {
    if (ctx->links == nullptr || linkNumber < 1 || linkNumber > ctx->linkCount) {
        return AW_OK;
    }
    const HyperlinkEntry &link = ctx->links[linkNumber - 1];
    HostServices *services = ctx->hostServices;
    if (link.jumpTarget != nullptr && services != nullptr && services->jump != nullptr) {
        services->jump(services, link.jumpTarget);
    }
    // The host window is handed the path the document gives, whole, however
    // long: a copy cut to a fixed size would name another file.
    if (link.fileTarget != nullptr && linkFileToOpen(ctx, link.fileTarget)) {
        sendOpenFileMessage(services, link.fileTarget);
    }
    return AW_OK;
}

} // namespace aw
