// The host's window: the open-file message and the message box.
#pragma once

#include <cstdint>

#include "awreader.h"

namespace aw {

// Both do nothing when services or its host window is null.
void sendOpenFileMessage(HostServices *services, const char *path);
void showMessageBox(HostServices *services, const char *text, const char *caption, uint32_t type);

} // namespace aw
