// What the DOCX writers of one document share: the package being built,
// the relationships of its images and links (one id space for every part
// that uses them), the fonts and the styles its runs and paragraphs use;
// and the image files that pictures name.
//
// The relationships and the font table are parts written at the end, but
// a document may have hundreds of thousands of links or faces: their
// entries are written as they come into spools (a file past a bound), and
// a font is told from those seen by an index of handles, so that what is
// kept per entry is a few bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document_lookups.h"
#include "docx_parts.h"
#include "encoding.h"
#include "html_escape.h"
#include "render_options.h"
#include "spool.h"
#include "zip_package.h"

namespace awconvert::docx {

// Dedupe maps stop growing here: a document with more distinct links or
// images than this gets a relationship per use past it, not more memory.
inline constexpr size_t kMostRemembered = 4096;

struct ImageFile {
    std::filesystem::path path;
    std::string_view extension;
    uint32_t widthPx = 0, heightPx = 0; // from the header where it is cheap to read; 0 unknown
};

// The image a picture names (relative to the document's folder), when the
// file is there and is one a word processor shows, by its first bytes
// whatever its name says; never one on another machine.
std::optional<ImageFile> findImage(const std::string &utf8Name, const std::string &folder);

// Passes a header or footer part's bytes on, and tells whether they name
// a relationship (a link or an image): such a part needs a list of them.
class RelationMentions : public ByteSink {
public:
    explicit RelationMentions(ByteSink &out) : out_(out) {}
    bool found() const { return found_; }

protected:
    void take(std::string_view bytes) override {
        out_.write(bytes);
        if (found_ || bytes.empty()) {
            return;
        }
        // A mention may stand across two writes: the end of the one
        // before is searched with the start of this one.
        std::string seam = carry_;
        seam.append(bytes.substr(0, std::min(bytes.size(), kCarry)));
        found_ = mentions(seam) || mentions(bytes);
        std::string_view last = bytes.size() >= kCarry ? bytes.substr(bytes.size() - kCarry) : std::string_view(seam);
        carry_.assign(last.substr(last.size() - std::min(last.size(), kCarry)));
    }

private:
    static constexpr std::string_view kId = " r:id=\"", kEmbed = " r:embed=\"";
    static constexpr size_t kCarry = kEmbed.size() - 1;
    static bool mentions(std::string_view bytes) {
        return bytes.find(kId) != std::string_view::npos || bytes.find(kEmbed) != std::string_view::npos;
    }

    ByteSink &out_;
    std::string carry_;
    bool found_ = false;
};

// The fonts of a document told apart by the name the font table shows,
// without keeping a copy of the names: an open-addressing table of font
// handles, each standing for the name the lookups give it.  Names are
// compared by the characters their bytes stand for, so that two handles
// whose names show alike count once (bytes that no character has all
// show as the replacement character).
class FontsSeen {
public:
    FontsSeen(const DocumentLookups &lookups, Encoding encoding) : lookups_(lookups), encoding_(encoding) {}
    // Whether a font named so (the document's bytes) was seen; remembers
    // handle as its font if not.
    bool seen(int32_t handle, std::string_view name);

private:
    size_t hash(std::string_view name) const;
    bool showAlike(std::string_view a, std::string_view b) const;
    std::string_view nameOf(int32_t handle) const;
    void grow();

    const DocumentLookups &lookups_;
    Encoding encoding_;
    std::vector<int32_t> slots_; // handles; -1 empty
    size_t used_ = 0;
};

// What the writers of the body, the notes and the header and footer blocks
// share: the package being built, the relationships of images and links
// (one id space for every part that uses them), the fonts used.
class DocxPackage {
public:
    DocxPackage(const DocumentName &document, DocumentLookups &documentLookups, const RenderOptions &renderOptions)
        : name(document), lookups(documentLookups), options(renderOptions),
          fontsSeen_(documentLookups, renderOptions.encoding) {}

    const DocumentName &name;
    DocumentLookups &lookups;
    const RenderOptions &options;
    ZipPackage zip;
    Spool relations;       // the Relationship elements of images and links, in the order given out
    Spool fontTable;       // a w:font element for each font used, in first use order
    uint32_t drawings = 0; // drawing ids given out

    bool hasRelations() const { return links_ + images_ > 0; }

    std::string linkRelation(const std::string &href) {
        if (auto found = linkIds_.find(href); found != linkIds_.end()) {
            return found->second;
        }
        std::string id = "rIdL" + std::to_string(++links_);
        addRelation({id, std::string(kRelHyperlink), href, true});
        if (linkIds_.size() < kMostRemembered) {
            linkIds_.emplace(href, id);
        }
        return id;
    }

    // The relationship of an image part holding the file, added to the
    // package the first time the file is used.
    std::string imageRelation(const ImageFile &image) {
        std::string key = image.path.string();
        if (auto found = imageIds_.find(key); found != imageIds_.end()) {
            return found->second;
        }
        std::string number = std::to_string(++images_);
        std::string part = "media/image" + number + "." + std::string(image.extension);
        zip.add("word/" + part, ZipPackage::Compression::Store, [&](ByteSink &out) { copyFile(image.path, out); });
        std::string id = "rIdI" + number;
        addRelation({id, std::string(kRelImage), part, false});
        if (imageIds_.size() < kMostRemembered) {
            imageIds_.emplace(key, id);
        }
        return id;
    }

    // The font's name as rFonts writes it; null when the handle names none.
    const std::string *font(int32_t handle) {
        const std::string *raw = lookups.fontName(handle);
        if (raw == nullptr || raw->empty()) {
            return nullptr;
        }
        auto found = fontNames_.find(*raw);
        if (found == fontNames_.end()) {
            if (fontNames_.size() >= kMostRemembered) {
                fontNames_.clear();
            }
            std::string escaped = escapeHtml(toUtf8(*raw, options.encoding));
            if (!fontsSeen_.seen(handle, *raw)) {
                std::string entry;
                appendFontEntry(entry, escaped);
                fontTable.write(entry);
            }
            found = fontNames_.emplace(*raw, std::move(escaped)).first;
        }
        return &found->second;
    }

    // The style that runs (paragraphs) of these properties name: identical
    // formatting shares one, so that a run names it instead of repeating
    // it.  Empty past kMostRemembered styles: the properties stand as they are.
    // linked: the style of a link's runs, based on the links' style.
    std::string characterStyle(const std::string &properties, bool linked) {
        return style(characterStyles_, linked ? std::string(kLinked) + properties : properties, 'C');
    }
    std::string paragraphStyle(const std::string &properties) { return style(paragraphStyles_, properties, 'P'); }

    // The definitions of the styles given out, in the order they were.
    std::string styleDefinitions() const {
        std::string out;
        auto define = [&](const std::map<std::string, uint32_t> &styles, char kind) {
            std::vector<const std::pair<const std::string, uint32_t> *> byNumber;
            for (const auto &entry : styles) {
                byNumber.push_back(&entry);
            }
            std::sort(byNumber.begin(), byNumber.end(), [](auto *a, auto *b) { return a->second < b->second; });
            for (const auto *entry : byNumber) {
                std::string number = std::to_string(entry->second);
                if (kind == 'P') {
                    out += "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"P" + number +
                           "\"><w:name w:val=\"Paragraph " + number + "\"/><w:basedOn w:val=\"Normal\"/><w:pPr>" +
                           entry->first + "</w:pPr></w:style>";
                } else {
                    bool linked = entry->first.starts_with(kLinked);
                    out += "<w:style w:type=\"character\" w:customStyle=\"1\" w:styleId=\"C" + number +
                           "\"><w:name w:val=\"Characters " + number + "\"/>" +
                           (linked ? "<w:basedOn w:val=\"Hyperlink\"/>" : "") + "<w:rPr>" +
                           entry->first.substr(linked ? kLinked.size() : 0) + "</w:rPr></w:style>";
                }
            }
        };
        define(paragraphStyles_, 'P');
        define(characterStyles_, 'C');
        return out;
    }

private:
    // Marks the key of a linked run's style: no XML starts with it.
    static constexpr std::string_view kLinked = "\x01";

    static std::string style(std::map<std::string, uint32_t> &styles, const std::string &properties, char kind) {
        auto found = styles.find(properties);
        if (found == styles.end()) {
            if (styles.size() >= kMostRemembered) {
                return {};
            }
            found = styles.emplace(properties, static_cast<uint32_t>(styles.size()) + 1).first;
        }
        return kind + std::to_string(found->second);
    }

    void addRelation(const Relationship &relation) {
        std::string xml;
        appendRelationship(xml, relation);
        relations.write(xml);
    }

    static void copyFile(const std::filesystem::path &path, ByteSink &out) {
        std::ifstream in(path, std::ios::binary);
        std::string chunk(64 * 1024, '\0');
        while (in) {
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            out.write(std::string_view(chunk.data(), static_cast<size_t>(in.gcount())));
        }
    }

    std::map<std::string, std::string> linkIds_, imageIds_, fontNames_;
    std::map<std::string, uint32_t> characterStyles_, paragraphStyles_; // properties -> number
    FontsSeen fontsSeen_;
    uint32_t links_ = 0, images_ = 0;
};

} // namespace awconvert::docx
