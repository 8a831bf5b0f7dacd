#include "text_piece_writer.h"

#include "encoding.h"
#include "field_text.h"

namespace awconvert {

void TextPieceWriter::field(TextBuffer &out, uint8_t kind, uint8_t format) const {
    if (kind == static_cast<uint8_t>(FieldKind::Date)) {
        if (!dateMade_[format]) {
            dates_[format] = formatDate(options_.date, format);
            dateMade_[format] = true;
        }
        out += dates_[format];
    } else if (kind == static_cast<uint8_t>(FieldKind::PageNumber)) {
        out += kPageNumberPlaceholder;
    }
}

void TextPieceWriter::picture(TextBuffer &out, const PicturePiece &picture) const {
    out += picture.embedded ? "[graphic " : "[picture ";
    out += toUtf8(picture.name, options_.encoding);
    out += ']';
}

} // namespace awconvert
