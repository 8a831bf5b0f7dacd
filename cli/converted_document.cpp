/*
 * Lookups by handle, number or name that give null for anything absent, so callers test the
 * pointer and need no range checks. The pointers lead into the document's own containers.
 */
#include "converted_document.h"

namespace awconvert {

const std::string *ConvertedDocument::fontName(int32_t handle) const {
    if (handle < 0 || static_cast<size_t>(handle) >= fonts.size()) {
        return nullptr;
    }
    return &fonts[static_cast<size_t>(handle)];
}

const ShadingDescription *ConvertedDocument::shading(int32_t handle) const {
    auto found = shadings.find(handle);
    return found == shadings.end() ? nullptr : &found->second;
}

const BorderDescription *ConvertedDocument::border(int32_t handle) const {
    auto found = borders.find(handle);
    return found == borders.end() ? nullptr : &found->second;
}

const LinkTargets *ConvertedDocument::link(int32_t number) const {
    // Links are numbered from 1: link 1 is links[0], and 0 gives null.
    if (number < 1 || static_cast<size_t>(number) > links.size()) {
        return nullptr;
    }
    return &links[static_cast<size_t>(number - 1)];
}

const EmbeddedGraphic *ConvertedDocument::graphic(const std::string &name) const {
    // The first graphic wins if two share a name.
    for (const EmbeddedGraphic &g : graphics) {
        if (g.name == name) {
            return &g;
        }
    }
    return nullptr;
}

} // namespace awconvert
