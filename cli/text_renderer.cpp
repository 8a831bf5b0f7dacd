#include "text_renderer.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "flow_format.h"
#include "held_output.h"

namespace awconvert {

namespace {

// How many bytes from the start need no care: ASCII other than carriage
// returns and, in a table cell, line feeds and tabs.  Sixteen bytes at a
// time while they are all plain.
size_t plainLength(std::string_view bytes, bool inCell) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
    for (; i + 16 <= bytes.size(); i += 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes.data() + i));
        __m128i special = _mm_cmpeq_epi8(chunk, cr);
        if (inCell) {
            special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, tab)));
        }
        // The high bit of each byte: set for the bytes from 0x80 up.
        if (_mm_movemask_epi8(_mm_or_si128(chunk, special)) != 0) {
            break;
        }
    }
#endif
    for (; i < bytes.size(); ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 || byte == '\r' || (inCell && (byte == '\n' || byte == '\t'))) {
            break;
        }
    }
    return i;
}

// Appends text bytes as UTF-8: carriage returns are left out, and in a
// table cell line feeds and tabs become blanks, so that the cell stays on
// its row.
void appendText(std::string &out, std::string_view bytes, bool inCell, Encoding encoding) {
    while (!bytes.empty()) {
        size_t plain = plainLength(bytes, inCell);
        out.append(bytes.substr(0, plain));
        if (plain == bytes.size()) {
            return;
        }
        auto byte = static_cast<unsigned char>(bytes[plain]);
        if (byte == '\n' || byte == '\t') {
            out += ' ';
        } else if (byte != '\r') {
            appendUtf8(out, byte, encoding);
        }
        bytes.remove_prefix(plain + 1);
    }
}

// Pieces as text, written as they come: text as UTF-8, a tab as a tab (a
// blank in a table cell), a field as what it shows, a picture as a note.
class TextPieceWriter : public PieceWriter {
public:
    explicit TextPieceWriter(const RenderOptions &options) : options_(options) {}

    void text(std::string &out, std::string_view bytes, bool inCell) const override {
        appendText(out, bytes, inCell, options_.encoding);
    }
    void tab(std::string &out, bool inCell) const override { out += inCell ? ' ' : '\t'; }
    void field(std::string &out, uint8_t kind, uint8_t format) const override {
        if (kind == static_cast<uint8_t>(FieldKind::Date)) {
            out += formatDate(options_.date, format);
        } else if (kind == static_cast<uint8_t>(FieldKind::PageNumber)) {
            out += kPageNumberPlaceholder;
        }
    }
    void picture(std::string &out, const PictureView &picture) const override {
        out += picture.flag == 2 ? "[graphic " : "[picture ";
        out += toUtf8(picture.name, options_.encoding);
        out += ']';
    }

private:
    const RenderOptions &options_;
};

// The pieces of a flow as lines: a paragraph is a line, a row a line of
// cells separated by tabs, a cell's paragraphs joined by blanks.
template <typename Out> class TextPieces {
public:
    explicit TextPieces(Out &out) : out_(out) {}

    void paragraph(const Paragraph &p) {
        out_.write(p.written);
        out_.write("\n");
    }
    void tableRow(const Row &row) {
        line_.clear();
        size_t cells = std::max(row.cells.size(), row.widths.size());
        for (size_t i = 0; i < cells; ++i) {
            if (i > 0) {
                line_ += '\t';
            }
            if (i >= row.cells.size()) {
                continue;
            }
            bool first = true;
            for (const Paragraph &p : row.cells[i].paragraphs) {
                if (p.written.empty()) {
                    continue; // an empty paragraph adds nothing, not even its blank
                }
                if (!first) {
                    line_ += ' ';
                }
                line_ += p.written;
                first = false;
            }
        }
        line_ += '\n';
        out_.write(line_);
    }

private:
    Out &out_;
    std::string line_;
};

class TextBlockWriter : public BlockWriter {
public:
    explicit TextBlockWriter(ByteSink &out) : pieces_(out) {}
    void paragraph(const Paragraph &p) override { pieces_.paragraph(p); }
    void tableRow(const Row &row) override { pieces_.tableRow(row); }

private:
    TextPieces<ByteSink> pieces_;
};

class TextDocument : public FlowSink {
public:
    TextDocument(ByteSink &out, HeaderFooterCache &blocks) : out_(out), pieces_(out_), blocks_(blocks) {}

    // A section's lines wait until its header is known.
    void beginSection(const Section &) override { sectionHold_ = out_.hold(); }
    void sectionSettled(const Section &section) override {
        std::string heading;
        if (const RenderedBlock *header = shown(section.leadingHeader())) {
            if (out_.written() != 0) {
                heading += '\n'; // set off from the section before, as a footer is
            }
            heading += header->rendering;
            heading += '\n';
        }
        out_.release(sectionHold_, heading);
    }
    void endSection(const Section &section) override {
        if (const RenderedBlock *footer = shown(section.trailingFooter())) {
            out_ << "\n" << footer->rendering;
        }
    }
    void beginFootnotes() override { out_ << "\n" << kFootnoteSeparator << "\n"; }
    void paragraph(const Paragraph &p) override { pieces_.paragraph(p); }
    void tableRow(const Row &row) override { pieces_.tableRow(row); }

private:
    // A header or footer block that was read and holds something.
    const RenderedBlock *shown(int32_t number) {
        const RenderedBlock *block = blocks_.find(number);
        return block != nullptr && block->hasPieces ? block : nullptr;
    }

    HeldOutput out_;
    HeldOutput::Hold sectionHold_ = nullptr;
    TextPieces<HeldOutput> pieces_;
    HeaderFooterCache &blocks_;
};

// Text shows no character formatting, and a paragraph is the text of its
// pieces: the model keeps that text only, written as the pieces come.
class TextFormat : public FlowFormat {
public:
    TextFormat(ByteSink &out, const RenderOptions &options)
        : FlowFormat(document_, FlowOptions{false, &writer_}), writer_(options), document_(out, blocks_) {}

    void finish(const std::vector<std::string> &) override {}

protected:
    std::unique_ptr<BlockWriter> blockWriter(ByteSink &out) override { return std::make_unique<TextBlockWriter>(out); }

private:
    TextPieceWriter writer_;
    TextDocument document_;
};

} // namespace

std::unique_ptr<DocumentFormat> makeTextFormat(ByteSink &out, const RenderOptions &options) {
    return std::make_unique<TextFormat>(out, options);
}

} // namespace awconvert
