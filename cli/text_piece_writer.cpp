#include "text_piece_writer.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "encoding.h"
#include "field_text.h"

namespace awconvert {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD as UTF-8

bool isControl(char32_t c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F); }

} // namespace

TextPieceWriter::TextPieceWriter(const RenderOptions &options) : options_(options), bytes_(options.encoding) {
    for (int b = 0; b < 256; ++b) {
        control_[static_cast<size_t>(b)] = isControl(codePoint(static_cast<unsigned char>(b), options.encoding));
    }
}

// Nearly every run holds no control character: sixteen bytes are looked at
// together, and only the bytes that may be one (below a blank, or from
// 0x7F up) are looked up; the last bytes as a chunk filled up with blanks.
bool TextPieceWriter::hasControl(std::string_view bytes) const {
    const char *p = bytes.data();
    const char *end = p + bytes.size();
#if defined(__SSE2__)
    auto chunkHasControl = [this](const char *chunkBytes) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chunkBytes));
        // Below 0x20 as a signed byte: the C0 codes and everything from 0x80 up.
        __m128i maybe =
            _mm_or_si128(_mm_cmplt_epi8(chunk, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(chunk, _mm_set1_epi8(0x7F)));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(maybe)); mask != 0; mask &= mask - 1) {
            if (control_[static_cast<unsigned char>(chunkBytes[std::countr_zero(mask)])]) {
                return true;
            }
        }
        return false;
    };
    for (; end - p >= static_cast<ptrdiff_t>(kChunk); p += kChunk) {
        if (chunkHasControl(p)) {
            return true;
        }
    }
    if (p == end) {
        return false;
    }
    char last[kChunk];
    std::memset(last, ' ', sizeof last);
    std::memcpy(last, p, static_cast<size_t>(end - p));
    return chunkHasControl(last);
#else
    for (; p < end; ++p) {
        if (control_[static_cast<unsigned char>(*p)]) {
            return true;
        }
    }
    return false;
#endif
}

void TextPieceWriter::appendReplacingControls(TextBuffer &out, std::string_view bytes, bool inCell) const {
    size_t plain = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (control_[static_cast<unsigned char>(bytes[i])]) {
            bytes_.append(out, bytes.substr(plain, i - plain), inCell);
            out += kReplacement;
            ++controlsReplaced_;
            plain = i + 1;
        }
    }
    bytes_.append(out, bytes.substr(plain), inCell);
}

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
