#include "streams/hotspot.h"

#include <cstring>
#include <string_view>

#include "core/file_access.h"
#include "core/host_window.h"

namespace aw {

namespace {

inline constexpr std::string_view kMissingFileText = "Unable to retrieve the file: ";
inline constexpr const char *kMissingFileCaption = "INFORMATION";
inline constexpr int32_t kMessageTextSize = 500;
inline constexpr uint32_t kOkButtonNoIcon = 0;

void reportMissingFile(ReaderContext *ctx, const char *path) {
    // A path too long for the text is cut; the text always ends within it.
    char text[kMessageTextSize] = {};
    std::memcpy(text, kMissingFileText.data(), kMissingFileText.size());
    size_t room = sizeof text - 1 - kMissingFileText.size();
    size_t length = std::strlen(path);
    std::memcpy(text + kMissingFileText.size(), path, length < room ? length : room);
    showMessageBox(ctx->hostServices, text, kMissingFileCaption, kOkButtonNoIcon);
}

} // namespace

void resolveLinkFile(ReaderContext *ctx, const char *path, char *result) {
    result[0] = 0;
    if (!pathExists(path)) {
        reportMissingFile(ctx, path);
        return;
    }
    if (pathNamesFolder(path)) {
        return;
    }
    // A path that does not fit the result would name another file once cut:
    // nothing is opened then.
    size_t length = std::strlen(path);
    if (length < static_cast<size_t>(kResolvedPathSize) && pathExists(path)) {
        std::memcpy(result, path, length + 1);
    }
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
    if (link.fileTarget != nullptr) {
        char resolved[kResolvedPathSize] = {};
        resolveLinkFile(ctx, link.fileTarget, resolved);
        if (resolved[0] != 0) {
            sendOpenFileMessage(services, resolved);
        }
    }
    return AW_OK;
}

} // namespace aw
