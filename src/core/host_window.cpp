/*
 * Forwards to the host's window, testing each callback separately, so a window may offer just one.
 */
#include "core/host_window.h"

namespace aw {

void sendOpenFileMessage(HostServices *services, const char *path) {
    if (services != nullptr && services->window != nullptr && services->window->sendMessage != nullptr) {
        // The path travels as a pointer in an integer, uncopied here, so it must outlive this
        // call.
        services->window->sendMessage(services->window, AW_MESSAGE_OPEN_FILE, 1, reinterpret_cast<intptr_t>(path));
    }
}

void showMessageBox(HostServices *services, const char *text, const char *caption, uint32_t type) {
    if (services != nullptr && services->window != nullptr && services->window->messageBox != nullptr) {
        services->window->messageBox(services->window, text, caption, type);
    }
}

} // namespace aw
