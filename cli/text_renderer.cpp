#include "text_renderer.h"

#include <algorithm>

#include "flow_format.h"
#include "held_output.h"
#include "text_piece_writer.h"

namespace awconvert {

namespace {

// The pieces of a flow as lines: a paragraph is a line, a row a line of
// cells separated by tabs, a cell's paragraphs joined by blanks.
template <typename Out> class TextPieces {
public:
    explicit TextPieces(Out &out) : out_(out) {}

    void paragraph(const Paragraph &p) {
        out_.write(p.written.view());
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
                line_ += p.written.view();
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
