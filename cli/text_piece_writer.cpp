#include "text_piece_writer.h"

#include "encoding.h"
#include "field_text.h"

namespace awconvert {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD as UTF-8

} // namespace

TextPieceWriter::TextPieceWriter(const RenderOptions &options) : options_(options), bytes_(options.encoding) {}

void TextPieceWriter::field(TextBuffer &out, uint8_t kind, uint8_t format) const {
    if (kind == static_cast<uint8_t>(FieldKind::Date)) {
        // The format is one byte, so it stays within the 256 cached entries.
        if (!dateMade_[format]) {
            dates_[format] = formatDate(options_.date, format);
            dateMade_[format] = true;
        }
        out += dates_[format];
    } else if (kind == static_cast<uint8_t>(FieldKind::PageNumber)) {
        out += kPageNumberPlaceholder;
    }
}

// A picture's name is the document's too; its line breaks and tabs would
// break the note, so they are replaced as well.
void TextPieceWriter::picture(TextBuffer &out, const PicturePiece &picture) const {
    out += picture.embedded ? "[graphic " : "[picture ";
    std::string name;
    for (char byte : picture.name) {
        char32_t c = codePoint(static_cast<unsigned char>(byte), options_.encoding);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            name += kReplacement;
            ++controlsReplaced_;
        } else {
            appendCodePoint(name, c);
        }
    }
    out += name;
    out += ']';
}

} // namespace awconvert
