// The pieces of a paragraph as the text output writes them, as they come:
// text as UTF-8, a tab as a tab (a blank in a table cell), a field as what
// it shows, a picture as a bracketed note.  The text output calls it for
// every text run and tab of a document, so the two that come by the
// hundred thousand are written here, where they can be inlined.
//
// Text output goes to terminals: a control character of the document (an
// escape, a bell, a backspace; any but tab, line feed and carriage return)
// could drive one, so each is written as U+FFFD instead (in the same pass
// over the bytes as their conversion, see text_bytes.h), and counted.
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
        controlsReplaced_ += bytes_.append(out, bytes, inCell);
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
    const RenderOptions &options_;
    TextBytes bytes_;
    mutable uint64_t controlsReplaced_ = 0;
    // The date each format code shows, made when a field first asks for it.
    mutable std::array<std::string, 256> dates_;
    mutable std::array<bool, 256> dateMade_{};
};

} // namespace awconvert
