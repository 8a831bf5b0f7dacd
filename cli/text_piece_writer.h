// The pieces of a paragraph as the text output writes them, as they come:
// text as UTF-8, a tab as a tab (a blank in a table cell), a field as what
// it shows, a picture as a bracketed note.  The text output calls it for
// every text run and tab of a document, so the two that come by the
// hundred thousand are written here, where they can be inlined.
//
// Text output goes to terminals: a control character of the document (an
// escape, a bell, a backspace; any but tab, line feed and carriage return)
// could drive one, so each is written as U+FFFD instead, and counted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "document_model.h"
#include "render_options.h"
#include "text_buffer.h"
#include "text_bytes.h"

namespace awconvert {

class TextPieceWriter {
public:
    explicit TextPieceWriter(const RenderOptions &options);

    // inCell: the paragraph stands in a table cell.
    void text(TextBuffer &out, std::string_view bytes, bool inCell) const {
        if (!(bytes.size() < kChunk ? hasControlInShort(bytes) : hasControl(bytes))) {
            bytes_.append(out, bytes, inCell);
            return;
        }
        appendReplacingControls(out, bytes, inCell);
    }
    void tab(TextBuffer &out, bool inCell) const { out += inCell ? ' ' : '\t'; }
    void field(TextBuffer &out, uint8_t kind, uint8_t format) const;
    // Whether a field shows the date its document stores (written as the
    // document's text) rather than one of ours: unless the user gave a date.
    bool showsStored(const FieldPiece &f) const {
        return f.kind == static_cast<uint8_t>(FieldKind::Date) && !f.stored.empty() && !options_.datesGiven;
    }
    void picture(TextBuffer &out, const PicturePiece &picture) const;

    // The control characters written as U+FFFD so far.
    uint64_t controlsReplaced() const { return controlsReplaced_; }

private:
    static constexpr size_t kChunk = 16;
    // Most runs are a word or two: looked at a byte at a time, here.
    bool hasControlInShort(std::string_view bytes) const {
        bool found = false;
        for (char c : bytes) {
            found |= control_[static_cast<unsigned char>(c)];
        }
        return found;
    }
    bool hasControl(std::string_view bytes) const;
    [[gnu::noinline]] void appendReplacingControls(TextBuffer &out, std::string_view bytes, bool inCell) const;

    const RenderOptions &options_;
    TextBytes bytes_;
    std::array<bool, 256> control_{}; // the byte stands for a control character in the encoding
    mutable uint64_t controlsReplaced_ = 0;
    // The date each format code shows, made when a field first asks for it.
    mutable std::array<std::string, 256> dates_;
    mutable std::array<bool, 256> dateMade_{};
};

} // namespace awconvert
