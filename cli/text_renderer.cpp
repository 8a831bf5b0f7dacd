#include "text_renderer.h"

#include <algorithm>

#include "flow_format.h"
#include "held_output.h"
#include "text_piece_writer.h"

namespace awconvert {

namespace {

// The events of a flow as lines: a paragraph is a line, a row a line of
// cells separated by tabs, a cell's paragraphs joined by blanks.  A line
// is written when it ends, or in parts once it grows past kLineBytes, so
// that a long paragraph or row costs no more memory than a short one.
template <typename Out> class TextLines : public BlockWriter {
public:
    static constexpr size_t kLineBytes = 64 * 1024;

    TextLines(Out &out, const TextPieceWriter &writer) : out_(out), writer_(writer) {}

    void beginParagraph(const ParaFormat &) override { paragraphWrote_ = false; }
    void text(const CharFormat &, std::string_view bytes) override {
        piece([&](TextBuffer &line) { writer_.text(line, bytes, inCell_); });
    }
    void tab(const CharFormat &, const TabPiece &) override {
        piece([&](TextBuffer &line) { writer_.tab(line, inCell_); });
    }
    void field(const CharFormat &, const FieldPiece &f) override {
        piece([&](TextBuffer &line) {
            if (writer_.showsStored(f)) {
                writer_.text(line, f.stored, inCell_);
            } else {
                writer_.field(line, f.kind, f.format);
            }
        });
    }
    void picture(const CharFormat &, const PicturePiece &p) override {
        piece([&](TextBuffer &line) { writer_.picture(line, p); });
    }
    void endParagraph() override {
        if (inCell_) {
            cellHasText_ = cellHasText_ || paragraphWrote_;
        } else {
            endLine();
        }
    }

    void beginRow(const RowStart &) override {
        inCell_ = true;
        firstCell_ = true;
    }
    void beginCell(const CellStart &) override {
        if (!firstCell_) {
            line_ += '\t';
        }
        firstCell_ = false;
        cellHasText_ = false;
    }
    void endRow() override {
        inCell_ = false;
        endLine();
    }

private:
    // Writes a piece with write(line).  In a cell, a paragraph that shows
    // something is set off from the one before it that did by a blank; an
    // empty one adds nothing, not even its blank.
    template <typename Write> void piece(Write write) {
        if (!inCell_) {
            write(line_);
            paragraphWrote_ = true;
        } else {
            size_t before = line_.size();
            write(line_);
            if (!paragraphWrote_ && line_.size() != before) {
                paragraphWrote_ = true;
                if (cellHasText_) {
                    line_.insert(before, ' ');
                }
            }
        }
        if (line_.size() >= kLineBytes) {
            out_.write(line_.view());
            line_.clear();
        }
    }
    void endLine() {
        line_ += '\n';
        out_.write(line_.view());
        line_.clear();
    }

    Out &out_;
    const TextPieceWriter &writer_;
    TextBuffer line_;
    bool inCell_ = false;
    bool firstCell_ = false;
    bool cellHasText_ = false;    // a paragraph of the cell showed something
    bool paragraphWrote_ = false; // the paragraph being written has
};

// The output of the main flow; it stands before the lines that write into it.
struct HeldText {
    explicit HeldText(ByteSink &sink) : held(sink) {}
    HeldOutput held;
};

class TextDocument : private HeldText, public TextLines<HeldOutput> {
public:
    TextDocument(ByteSink &out, const TextPieceWriter &writer, HeaderFooterCache &blocks)
        : HeldText(out), TextLines<HeldOutput>(HeldText::held, writer), blocks_(blocks) {}

    // A section's lines wait until its headers are known.  Text has no
    // pages: each different header a section has (the first page's, the
    // odd and the even pages') is shown once before it, each different
    // footer once after it, each set off by an empty line.
    void beginSection(const Section &) override { sectionHold_ = held.hold(); }
    void sectionSettled(const Section &section) override {
        std::vector<const RenderedBlock *> headers = distinct(section, true);
        if (headers.empty()) {
            held.release(sectionHold_, std::string_view());
            return;
        }
        bool setOff = held.written() != 0; // from the section before, as a footer is
        held.release(sectionHold_, [&](ByteSink &out) {
            for (const RenderedBlock *header : headers) {
                out.write(setOff ? "\n" : "");
                header->replayTo(out);
                setOff = true; // each from the one before
            }
            out.write("\n");
        });
    }
    void endSection(const Section &section) override {
        for (const RenderedBlock *footer : distinct(section, false)) {
            held << "\n";
            held.writeWith([footer](ByteSink &out) { footer->replayTo(out); });
        }
    }
    void beginFootnotes() override { held << "\n" << kFootnoteSeparator << "\n"; }

private:
    // The section's headers (or footers) that were read and hold
    // something, in the order first page, odd, even, each text once.
    std::vector<const RenderedBlock *> distinct(const Section &section, bool headers) {
        std::vector<const RenderedBlock *> blocks;
        for (const auto *pair : {&section.first, &section.odd, &section.even}) {
            if (!*pair) {
                continue;
            }
            const RenderedBlock *block = shown(headers ? (*pair)->header : (*pair)->footer);
            bool seen = block != nullptr && std::any_of(blocks.begin(), blocks.end(),
                                                        [&](const RenderedBlock *b) { return same(*b, *block); });
            if (block != nullptr && !seen) {
                blocks.push_back(block);
            }
        }
        return blocks;
    }

    // Whether two blocks show the same text.  A rendering long enough to
    // wait in a file is not read back to be compared: such blocks are
    // shown apiece unless they are one.
    static bool same(const RenderedBlock &a, const RenderedBlock &b) {
        if (&a == &b) {
            return true;
        }
        if (a.rendering->inFile() || b.rendering->inFile()) {
            return false;
        }
        return a.text() == b.text();
    }

    // A header or footer block that was read and holds something.
    const RenderedBlock *shown(int32_t number) {
        const RenderedBlock *block = blocks_.find(number);
        return block != nullptr && block->hasPieces ? block : nullptr;
    }

    HeldOutput::Hold sectionHold_ = nullptr;
    HeaderFooterCache &blocks_;
};

// Text shows no formatting: the lines are the text of the pieces.
class TextFormat : public FlowFormat {
public:
    TextFormat(ByteSink &out, const RenderOptions &options)
        : FlowFormat(document_), writer_(options), document_(out, writer_, blocks_) {}

    void finish(const std::vector<std::string> &) override {}
    // The dates a document stores, shown unless --date is given.
    uint32_t openFlags() const override { return AW_OPEN_FIELD_TEXT; }

    std::vector<std::string> formatWarnings() const override {
        uint64_t replaced = writer_.controlsReplaced();
        if (replaced == 0) {
            return {};
        }
        return {std::to_string(replaced) + (replaced == 1 ? " control character" : " control characters") +
                " of the text shown as U+FFFD (written as they are, they could drive a terminal)"};
    }

protected:
    std::unique_ptr<BlockWriter> blockWriter(ByteSink &out) override {
        return std::make_unique<TextLines<ByteSink>>(out, writer_);
    }

private:
    TextPieceWriter writer_;
    TextDocument document_;
};

} // namespace

std::unique_ptr<DocumentFormat> makeTextFormat(ByteSink &out, const RenderOptions &options) {
    return std::make_unique<TextFormat>(out, options);
}

} // namespace awconvert
