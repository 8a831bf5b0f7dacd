// What the renderers look up while they write, beside the records: the
// names of fonts, the borders and shadings by handle, where a link leads
// (asked of the reader when the link is written), and where an extracted
// embedded graphic was written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "awreader.h"

namespace awconvert {

// What activating a hyperlink told us.
struct LinkTargets {
    int32_t number = 0;
    std::string jump;               // handed to the jump entry; empty: none
    std::string file;               // the file the window was asked to open, or the missing one
    bool fileMissing = false;       // the file, inside the document's folder, is not there
    bool fileChecked = false;       // whether fileMissing says anything: for no file or one inside that folder
    std::vector<std::string> notes; // message boxes, word for word
};

// Whether the linked file is missing, for a file inside the document's own
// folder (absolute, as DocumentName::folder); nothing for any other path.
// A document must not learn through its output what else lies on the
// converting machine (is /etc/shadow there?), and a relative path is the
// document's, not the converter's working directory's.
std::optional<bool> linkedFileMissing(const std::string &file, const std::string &folder);

class DocumentLookups {
public:
    static constexpr int32_t kShadingHandleBase = 1000;
    static constexpr int32_t kBorderHandleBase = 2000;

    virtual ~DocumentLookups() = default;

    // Fonts by handle, from 0.
    virtual const std::vector<std::string> &fonts() const = 0;
    const std::string *fontName(int32_t handle) const {
        const std::vector<std::string> &all = fonts();
        return handle >= 0 && static_cast<size_t>(handle) < all.size() ? &all[static_cast<size_t>(handle)] : nullptr;
    }
    // Shadings and borders by handle: kShadingHandleBase (kBorderHandleBase)
    // plus 0 .. shadingCount() - 1 (borderCount() - 1).
    virtual const ShadingDescription *shading(int32_t handle) const = 0;
    virtual const BorderDescription *border(int32_t handle) const = 0;
    virtual size_t shadingCount() const = 0;
    virtual size_t borderCount() const = 0;
    // Where link number leads (1 for the document's first).
    virtual LinkTargets link(int32_t number) = 0;
    // The extracted file of an embedded graphic, as a path relative to the
    // page being written; nothing when it was not extracted.
    virtual std::optional<std::string> graphicLink(std::string_view name) const = 0;
};

} // namespace awconvert
