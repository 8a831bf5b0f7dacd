/*
 * Path tests that answer false for null or empty; the folder test looks only at the last
 * character.
 */
#include "core/file_access.h"

#include <cstring>
#include <unistd.h>

namespace aw {

bool pathExists(const char *path) { return path != nullptr && path[0] != 0 && access(path, F_OK) == 0; }

bool pathNamesFolder(const char *path) {
    size_t n = path == nullptr ? 0 : std::strlen(path);
    return n > 0 && (path[n - 1] == '\\' || path[n - 1] == '/');
}

} // namespace aw
