#include "output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace awconvert {

namespace {

mode_t creationMask = 022;

std::string systemError(const std::string &what) { return what + ": " + std::strerror(errno); }

} // namespace

void rememberCreationMask() {
    creationMask = ::umask(0);
    ::umask(creationMask);
}

bool writeAll(int fd, std::string_view content) {
    const char *p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::string writeFileAtomically(const std::string &path, std::string_view content) {
    std::filesystem::path target(path);
    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return systemError("cannot create a temporary file in " + directory.string());
    }
    std::string temporary(name.data());
    auto fail = [&](const std::string &reason) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return reason;
    };
    if (!writeAll(fd, content)) {
        return fail(systemError("cannot write " + temporary));
    }
    if (::fchmod(fd, 0666 & ~creationMask) != 0) {
        return fail(systemError("cannot set the permissions of " + temporary));
    }
    if (::close(fd) != 0) {
        ::unlink(temporary.c_str());
        return systemError("cannot write " + temporary);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string reason = systemError("cannot rename " + temporary + " to " + path);
        ::unlink(temporary.c_str());
        return reason;
    }
    return {};
}

} // namespace awconvert
