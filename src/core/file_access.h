// The file test behind hyperlink activation.
#pragma once

namespace aw {

// True when the path names something that exists.
bool pathExists(const char *path);

// True when the path ends with a folder separator ("\\" or "/").
bool pathNamesFolder(const char *path);

} // namespace aw
