// Output files appear whole or not at all: the content goes into a hidden
// temporary file in the target's directory, which is renamed over the
// target once everything is written, and removed when anything fails.
#pragma once

#include <string>
#include <string_view>

namespace awconvert {

// Reads the process's file-creation mask; call once before threads start,
// so that finished files get the permissions the user expects.
void rememberCreationMask();

// Blocks the interrupting signals (SIGINT, SIGTERM, SIGHUP) and leaves them
// to a thread that removes the temporary files still being written before
// the process ends as the signal asks.  Call before other threads start.
void removeTemporariesOnInterrupt();

// Empty on success, otherwise a one-line reason.
std::string writeFileAtomically(const std::string &path, std::string_view content);

// Writes everything to a file descriptor (standard output); false on failure.
bool writeAll(int fd, std::string_view content);

} // namespace awconvert
