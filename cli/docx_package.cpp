/*
 * Tells fonts apart by how their names show, and recognises the image files that pictures name. A
 * lookup hashes a name, then probes a table of handles, asking the lookups for the name behind
 * each handle it meets. Those names must therefore stay unchanged while the table is in use.
 * Images are recognised by their leading bytes, and PNG and GIF also give their size from there.
 */
#include "docx_package.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace awconvert::docx {

namespace {

namespace fs = std::filesystem;

bool namesAnotherMachine(std::string_view name) { return name.starts_with("//") || name.starts_with("\\\\"); }

uint32_t bigEndian(const unsigned char *p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

} // namespace

bool FontsSeen::seen(int32_t handle, std::string_view name) {
    // Growing before the table is more than half full keeps an empty slot, which is what ends the
    // probe below. The first call finds no slots and gets 64; the thirty-third font doubles them
    // to 128.
    if (2 * (used_ + 1) > slots_.size()) {
        grow();
    }
    size_t mask = slots_.size() - 1;
    for (size_t at = hash(name) & mask;; at = (at + 1) & mask) {
        int32_t there = slots_[at];
        if (there < 0) {
            slots_[at] = handle;
            ++used_;
            return false;
        }
        if (there == handle || showAlike(nameOf(there), name)) {
            return true;
        }
    }
}

// Hashes characters, not bytes, to agree with showAlike: names that show alike must start probing
// at the same slot.
size_t FontsSeen::hash(std::string_view name) const {
    uint64_t h = 0xcbf29ce484222325u; // FNV-1a over the characters
    for (char c : name) {
        h = (h ^ codePoint(static_cast<unsigned char>(c), encoding_)) * 0x100000001b3u;
    }
    return static_cast<size_t>(h ^ (h >> 29));
}

bool FontsSeen::showAlike(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && codePoint(static_cast<unsigned char>(a[i]), encoding_) !=
                                codePoint(static_cast<unsigned char>(b[i]), encoding_)) {
            return false;
        }
    }
    return true;
}

std::string_view FontsSeen::nameOf(int32_t handle) const {
    const std::string *name = lookups_.fontName(handle);
    return name != nullptr ? std::string_view(*name) : std::string_view();
}

void FontsSeen::grow() {
    std::vector<int32_t> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), -1);
    size_t mask = slots_.size() - 1;
    for (int32_t handle : old) {
        if (handle < 0) {
            continue;
        }
        // Handles in the table already have distinct names, so rehashing needs only a free slot
        // and no comparison.
        size_t at = hash(nameOf(handle)) & mask;
        while (slots_[at] >= 0) {
            at = (at + 1) & mask;
        }
        slots_[at] = handle;
    }
}

std::optional<ImageFile> findImage(const std::string &utf8Name, const std::string &folder) {
    if (utf8Name.empty() || namesAnotherMachine(utf8Name)) {
        return std::nullopt;
    }
    std::string name = utf8Name;
    std::replace(name.begin(), name.end(), '\\', '/');
    fs::path path(name);
    if (path.is_relative() && !folder.empty()) {
        path = fs::path(folder) / path;
    }
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char *>(head.data()), head.size());
    auto got = static_cast<size_t>(in.gcount());
    ImageFile image{path, {}, 0, 0};
    auto startsWith = [&](std::string_view magic) {
        return got >= magic.size() && std::memcmp(head.data(), magic.data(), magic.size()) == 0;
    };
    // A PNG keeps its width and height big-endian at bytes 16 and 20, hence the 24 bytes needed; a
    // GIF keeps them little-endian from byte 6.
    if (got >= 24 && startsWith("\x89PNG\r\n\x1a\n")) {
        image.extension = "png";
        image.widthPx = bigEndian(&head[16]);
        image.heightPx = bigEndian(&head[20]);
    } else if (got >= 10 && (startsWith("GIF87a") || startsWith("GIF89a"))) {
        image.extension = "gif";
        image.widthPx = uint32_t{head[6]} | uint32_t{head[7]} << 8;
        image.heightPx = uint32_t{head[8]} | uint32_t{head[9]} << 8;
    } else if (startsWith("\xff\xd8\xff")) {
        // A JPEG's size has no fixed place, so it stays 0, unknown.
        image.extension = "jpeg";
    } else {
        return std::nullopt;
    }
    return image;
}

} // namespace awconvert::docx
