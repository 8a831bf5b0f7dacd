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

class TextLines {
public:
    explicit TextLines(const RenderOptions &options) : options_(options) {}

    void paragraph(std::string &out, const Paragraph &p, bool inCell) const {
        for (const Inline &piece : p.inlines) {
            if (const auto *t = std::get_if<TextPiece>(&piece.piece)) {
                appendText(out, t->bytes, inCell, options_.encoding);
            } else if (std::holds_alternative<TabPiece>(piece.piece)) {
                out += inCell ? ' ' : '\t';
            } else if (const auto *f = std::get_if<FieldPiece>(&piece.piece)) {
                if (f->kind == static_cast<uint8_t>(FieldKind::Date)) {
                    out += formatDate(options_.date, f->format);
                } else if (f->kind == static_cast<uint8_t>(FieldKind::PageNumber)) {
                    out += kPageNumberPlaceholder;
                }
            } else if (const auto *pic = std::get_if<PicturePiece>(&piece.piece)) {
                out += pic->embedded ? "[graphic " : "[picture ";
                out += toUtf8(pic->name, options_.encoding);
                out += ']';
            }
        }
    }

    // A row is a line of cells separated by tabs; a cell's paragraphs are
    // joined by blanks.
    void row(std::string &out, const Row &row) const {
        size_t cells = std::max(row.cells.size(), row.widths.size());
        for (size_t i = 0; i < cells; ++i) {
            if (i > 0) {
                out += '\t';
            }
            if (i < row.cells.size()) {
                bool first = true;
                for (const Paragraph &p : row.cells[i].paragraphs) {
                    size_t before = out.size();
                    if (!first) {
                        out += ' ';
                    }
                    size_t start = out.size();
                    paragraph(out, p, true);
                    if (out.size() == start) {
                        out.resize(before); // an empty paragraph adds nothing, not even its blank
                    } else {
                        first = false;
                    }
                }
            }
        }
    }

private:
    const RenderOptions &options_;
};

// The pieces of a flow as lines.
template <typename Out> class TextPieces {
public:
    TextPieces(Out &out, const RenderOptions &options) : out_(out), lines_(options) {}

    void paragraph(const Paragraph &p) {
        line_.clear();
        lines_.paragraph(line_, p, false);
        line_ += '\n';
        out_.write(line_);
    }
    void tableRow(const Row &row) {
        line_.clear();
        lines_.row(line_, row);
        line_ += '\n';
        out_.write(line_);
    }

private:
    Out &out_;
    TextLines lines_;
    std::string line_;
};

class TextBlockWriter : public BlockWriter {
public:
    TextBlockWriter(ByteSink &out, const RenderOptions &options) : pieces_(out, options) {}
    void paragraph(const Paragraph &p) override { pieces_.paragraph(p); }
    void tableRow(const Row &row) override { pieces_.tableRow(row); }

private:
    TextPieces<ByteSink> pieces_;
};

class TextDocument : public FlowSink {
public:
    TextDocument(ByteSink &out, const RenderOptions &options, HeaderFooterCache &blocks)
        : out_(out), pieces_(out_, options), blocks_(blocks) {}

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

// Text shows no character formatting: the model does not keep it.
class TextFormat : public FlowFormat {
public:
    TextFormat(ByteSink &out, const RenderOptions &options)
        : FlowFormat(document_, FlowOptions{false}), options_(options), document_(out, options, blocks_) {}

    void finish(const std::vector<std::string> &) override {}

protected:
    std::unique_ptr<BlockWriter> blockWriter(ByteSink &out) override {
        return std::make_unique<TextBlockWriter>(out, options_);
    }

private:
    const RenderOptions &options_;
    TextDocument document_;
};

} // namespace

std::unique_ptr<DocumentFormat> makeTextFormat(ByteSink &out, const RenderOptions &options) {
    return std::make_unique<TextFormat>(out, options);
}

} // namespace awconvert
