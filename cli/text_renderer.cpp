#include "text_renderer.h"

#include <algorithm>

namespace awconvert {

namespace {

constexpr std::string_view kSeparator = "--------------------";

class TextWriter {
public:
    TextWriter(const DocumentModel &model, const RenderOptions &options) : model_(model), options_(options) {}

    std::string run() {
        for (const Section &section : model_.sections) {
            if (const auto *header = block(section.leadingHeader())) {
                if (!out_.empty()) {
                    out_ += '\n'; // set off from the section before, as a footer is
                }
                blocks(*header);
                out_ += '\n';
            }
            blocks(section.blocks);
            if (const auto *footer = block(section.trailingFooter())) {
                out_ += '\n';
                blocks(*footer);
            }
        }
        if (model_.hasFootnotes) {
            out_ += '\n';
            out_ += kSeparator;
            out_ += '\n';
            blocks(model_.footnotes);
        }
        return std::move(out_);
    }

private:
    // A header or footer block that was read and holds something.
    const std::vector<Block> *block(int32_t number) const {
        auto found = model_.headerFooters.find(number);
        if (number < 0 || found == model_.headerFooters.end() || found->second.empty()) {
            return nullptr;
        }
        return &found->second;
    }

    void blocks(const std::vector<Block> &list) {
        for (const Block &b : list) {
            if (const auto *p = std::get_if<Paragraph>(&b)) {
                out_ += paragraphText(*p, false);
                out_ += '\n';
            } else if (const auto *t = std::get_if<Table>(&b)) {
                table(*t);
            }
        }
    }

    void table(const Table &t) {
        for (const Row &row : t.rows) {
            size_t cells = std::max(row.cells.size(), row.widths.size());
            for (size_t i = 0; i < cells; ++i) {
                if (i > 0) {
                    out_ += '\t';
                }
                if (i < row.cells.size()) {
                    out_ += cellText(row.cells[i]);
                }
            }
            out_ += '\n';
        }
    }

    // A cell stays on its row: its paragraphs are joined by blanks.
    std::string cellText(const Cell &cell) const {
        std::string text;
        for (const Paragraph &p : cell.paragraphs) {
            std::string part = paragraphText(p, true);
            if (part.empty()) {
                continue;
            }
            if (!text.empty()) {
                text += ' ';
            }
            text += part;
        }
        return text;
    }

    std::string paragraphText(const Paragraph &p, bool inCell) const {
        std::string text;
        for (const Inline &piece : p.inlines) {
            if (const auto *t = std::get_if<TextPiece>(&piece.piece)) {
                for (char c : t->bytes) {
                    auto byte = static_cast<unsigned char>(c);
                    if (byte == '\r') {
                        continue;
                    }
                    if (inCell && (byte == '\n' || byte == '\t')) {
                        text += ' ';
                        continue;
                    }
                    appendUtf8(text, byte, options_.encoding);
                }
            } else if (std::holds_alternative<TabPiece>(piece.piece)) {
                text += inCell ? ' ' : '\t';
            } else if (const auto *f = std::get_if<FieldPiece>(&piece.piece)) {
                if (f->kind == static_cast<uint8_t>(FieldKind::Date)) {
                    text += formatDate(options_.date, f->format);
                } else if (f->kind == static_cast<uint8_t>(FieldKind::PageNumber)) {
                    text += kPageNumberPlaceholder;
                }
            } else if (const auto *pic = std::get_if<PicturePiece>(&piece.piece)) {
                text += pic->embedded ? "[graphic " : "[picture ";
                text += toUtf8(pic->name, options_.encoding);
                text += ']';
            }
        }
        return text;
    }

    const DocumentModel &model_;
    const RenderOptions &options_;
    std::string out_;
};

} // namespace

std::string renderText(const ConvertedDocument &, const DocumentModel &model, const RenderOptions &options) {
    return TextWriter(model, options).run();
}

} // namespace awconvert
