/*
 * Builds the document model from the flat list of records. buildModel() hands header/footer
 * announcements to a SectionTracker, which opens sections and points the FlowBuilder at the
 * current one, and the other records to FlowBuilder::apply(). There, formatting records only
 * change the state in force, while content records add pieces to an open paragraph that takes over
 * that state. Finished paragraphs go into the open table's cell or to the target list, so flush()
 * must run before a target is left. Footnotes continue with the same builder; header and footer
 * blocks get one each.
 */
#include "model_builder.h"

#include "awreader.h"

namespace awconvert {

namespace {

// Announcements arrive in small groups: one when a section becomes current,
// and for a section with a first page or with separate even pages one or
// two more after its first text.  This tells the follow-ups from the
// announcement of a new section.
class SectionTracker {
public:
    // Starts with one empty section, so that content before the first announcement has a place to
    // go and sections.back() is valid from the beginning.
    SectionTracker(DocumentModel &model, FlowBuilder &flow) : model_(model), flow_(flow) {
        model_.sections.emplace_back();
        flow_.retarget(&model_.sections.back().blocks);
    }

    void announce(const awhost::HeaderFooter &hf) {
        PageSetup page{hf.pageWidth, hf.pageHeight, hf.leftMargin, hf.topMargin, hf.rightMargin, hf.bottomMargin};
        HeaderFooterPair pair{hf.headerBlock, hf.footerBlock};
        // A follow-up arrives after the section's first text, often in the
        // middle of a paragraph, and changes nothing in the flow.
        if (followUp(hf.mode, pair)) {
            return;
        }
        // Only announcements that start a section are counted; follow-ups have returned above.
        bool first = announcements_++ == 0;
        Section &section = startSection(page);
        expect_ = Expect::Nothing;
        switch (hf.mode) {
        case 1:
            // The first page's pair, or (of a section with separate even
            // pages) the odd pages' pair; only the document's first
            // announcement can be the former, and what follows tells which.
            if (first) {
                section.first = pair;
                expect_ = Expect::WhatFollowsFirst;
            } else {
                section.odd = pair;
                expect_ = Expect::EvenPages;
            }
            break;
        case 0:
            section.even = pair;
            break;
        default:
            section.odd = pair;
            break;
        }
    }

private:
    // What the next announcement may still add to the current section: nothing, the pair that
    // settles what the document's first one meant, or the even pages' pair.
    enum class Expect { Nothing, WhatFollowsFirst, EvenPages };

    // Returns true when the pair was stored in the current section. By mode, a document starting
    // 1, 0 ends with odd and even and no first pair; 1, 1, 0 gives first, odd and even; 1, 2 gives
    // first and odd.
    bool followUp(uint8_t mode, const HeaderFooterPair &pair) {
        Section &section = model_.sections.back();
        switch (expect_) {
        case Expect::WhatFollowsFirst:
            if (mode == 0) { // the first record was the odd pair after all
                section.odd = section.first;
                section.first.reset();
                section.even = pair;
                expect_ = Expect::Nothing;
                return true;
            }
            section.odd = pair;
            // Mode 1 for the odd pages means that the even pages' pair is still to come; with
            // another mode the section is complete.
            expect_ = mode == 1 ? Expect::EvenPages : Expect::Nothing;
            return true;
        case Expect::EvenPages:
            if (mode == 0) {
                section.even = pair;
                expect_ = Expect::Nothing;
                return true;
            }
            // Only mode 0 completes the section. Anything else belongs to a new one, which
            // announce() then starts, setting expect_ afresh.
            return false;
        case Expect::Nothing:
            return false;
        }
        return false;
    }

    // What is open belongs to the section before; a section that has
    // received nothing yet (the one the first announcement names) is kept.
    Section &startSection(const PageSetup &page) {
        // Must come before emplace_back(): the vector may move its sections when it grows, and the
        // builder's target pointer would then no longer point at a valid list. After that,
        // retarget() finds nothing open and only sets the new pointer.
        flow_.flush();
        const Section &last = model_.sections.back();
        // A section that has a pair but no content is not reused, as that pair would be lost.
        bool reuse = last.blocks.empty() && !last.first && !last.odd && !last.even;
        if (!reuse) {
            model_.sections.emplace_back();
            flow_.retarget(&model_.sections.back().blocks);
        }
        model_.sections.back().page = page;
        return model_.sections.back();
    }

    DocumentModel &model_;
    FlowBuilder &flow_;
    Expect expect_ = Expect::Nothing;
    int announcements_ = 0;
};

// Counts pieces, not text: a paragraph that holds only a tab or a picture is not empty.
bool isEmpty(const Paragraph &p) { return p.inlines.empty(); }

} // namespace

// ---- Sections ------------------------------------------------------------------

int32_t Section::leadingHeader() const {
    // A negative block number means no header, so a first pair with header -1 falls through to the
    // odd pair. From there the pair that exists decides, even if its own number is -1; without any
    // pair the result is -1.
    if (first && first->header >= 0) {
        return first->header;
    }
    return odd ? odd->header : (even ? even->header : -1);
}

int32_t Section::trailingFooter() const {
    // The same choice for footers, made independently: a first pair with a footer but no header
    // gives its footer here, while leadingHeader() goes on to the odd pair.
    if (first && first->footer >= 0) {
        return first->footer;
    }
    return odd ? odd->footer : (even ? even->footer : -1);
}

// ---- One flow ------------------------------------------------------------------

void FlowBuilder::retarget(std::vector<Block> *target) {
    // What is open still belongs to the old target and has to be placed before the pointer
    // changes. With nothing open the old target is not touched, so it may be null.
    flush();
    target_ = target;
}

void FlowBuilder::flush() {
    // Ending the table closes its last cell, which takes in the paragraph still open. Outside a
    // table, a paragraph without an end is kept if it holds anything and dropped if not.
    if (table_) {
        endTable();
    }
    if (paragraph_ && !isEmpty(*paragraph_)) {
        place(std::move(*paragraph_));
    }
    paragraph_.reset();
}

Paragraph &FlowBuilder::openParagraph() {
    // The paragraph copies the formatting in force when it opens, so records that change it later
    // count from the next paragraph on. Tabs are numbered from 0 in each paragraph.
    if (!paragraph_) {
        paragraph_.emplace();
        paragraph_->format = para_;
        tabIndex_ = 0;
    }
    return *paragraph_;
}

void FlowBuilder::endParagraph() {
    // Opens a paragraph if there is none, so that an end without content gives an empty paragraph
    // and blank lines survive.
    openParagraph();
    Paragraph done = std::move(*paragraph_);
    paragraph_.reset();
    place(std::move(done));
}

void FlowBuilder::addPiece(decltype(Inline::piece) piece) {
    Paragraph &p = openParagraph();
    // Neighbouring text of the same format becomes one piece: "ab", bold on, bold off, "cd" ends
    // up as a single "abcd". The comparison covers the whole character state, including the link,
    // and a tab or a picture in between prevents the joining.
    if (auto *text = std::get_if<TextPiece>(&piece); text != nullptr && !p.inlines.empty()) {
        Inline &last = p.inlines.back();
        if (auto *lastText = std::get_if<TextPiece>(&last.piece); lastText != nullptr && last.format == chars_) {
            lastText->bytes += text->bytes;
            return;
        }
    }
    p.inlines.push_back(Inline{chars_, std::move(piece)});
}

// A paragraph goes into the table cell being filled, or into the flow.
void FlowBuilder::place(Paragraph paragraph) {
    if (table_) {
        currentCell().paragraphs.push_back(std::move(paragraph));
    } else {
        target_->push_back(std::move(paragraph));
    }
}

// Goes to the target even while a table is open, so callers first close the table or, as for
// column and page breaks, ignore the record inside one.
void FlowBuilder::place(Block block) { target_->push_back(std::move(block)); }

Cell &FlowBuilder::currentCell() {
    // Needs an open table with at least one row. Cells are created on demand up to the current
    // index, and the reference holds only until the row's cells are resized again.
    Row &row = table_->rows.back();
    if (row.cells.size() <= cellIndex_) {
        row.cells.resize(cellIndex_ + 1);
    }
    return row.cells[cellIndex_];
}

void FlowBuilder::startRow(const awhost::TableRow &record) {
    // Text still open belongs to the last cell of the row before, or to the flow ahead of the
    // table. It has to be stored before the new row is added, because currentCell() looks at the
    // last row.
    if (paragraph_ && !isEmpty(*paragraph_)) {
        if (table_) {
            Paragraph done = std::move(*paragraph_);
            paragraph_.reset();
            currentCell().paragraphs.push_back(std::move(done));
        } else {
            place(std::move(*paragraph_));
        }
    }
    paragraph_.reset();
    if (!table_) {
        table_.emplace();
    }
    Row row;
    row.widths = record.widths;
    row.margins = {record.leftMargin, record.topMargin, record.rightMargin, record.bottomMargin};
    table_->rows.push_back(std::move(row));
    cellIndex_ = 0;
}

// The last paragraph of a cell has no end of its own: the cell's end closes it.
void FlowBuilder::endCell() {
    // Fetched even if there is no text, which creates the cell; otherwise an empty cell would
    // vanish and those after it would move one column to the left.
    Cell &cell = currentCell();
    if (paragraph_) {
        if (!isEmpty(*paragraph_)) {
            cell.paragraphs.push_back(std::move(*paragraph_));
        }
        paragraph_.reset();
    }
    ++cellIndex_;
}

void FlowBuilder::endTable() {
    if (table_->rows.empty()) {
        table_.reset();
        return;
    }
    Row &row = table_->rows.back();
    // The last cell of the table may have no end record. With 3 widths and two ends, cellIndex_ is
    // 2 and the third cell is closed here; with three ends and no open paragraph nothing is added.
    if (paragraph_ || cellIndex_ < row.widths.size()) {
        endCell();
    }
    // Moved out and reset before it is placed, so the builder is already outside the table when
    // the block reaches the target.
    Table done = std::move(*table_);
    table_.reset();
    cellIndex_ = 0;
    place(Block{std::move(done)});
}

void FlowBuilder::applyCharAttribute(int32_t code) {
    switch (code) {
    case AW_ATTR_BOLD_ON: chars_.bold = true; break;
    case AW_ATTR_BOLD_OFF: chars_.bold = false; break;
    case AW_ATTR_ITALIC_ON: chars_.italic = true; break;
    case AW_ATTR_ITALIC_OFF: chars_.italic = false; break;
    case AW_ATTR_UNDERLINE_ON: chars_.underline = true; break;
    case AW_ATTR_UNDERLINE_OFF: chars_.underline = false; break;
    case AW_ATTR_STRIKE_ON: chars_.strike = true; break;
    case AW_ATTR_STRIKE_OFF: chars_.strike = false; break;
    case AW_ATTR_RAISED_ON: chars_.position = Position::Raised; break;
    case AW_ATTR_LOWERED_ON: chars_.position = Position::Lowered; break;
    // Raised and lowered share one field, so an "off" only counts while its own position is in
    // force: after raised on, lowered on, raised off, the text stays lowered.
    case AW_ATTR_RAISED_OFF:
        if (chars_.position == Position::Raised) {
            chars_.position = Position::Normal;
        }
        break;
    case AW_ATTR_LOWERED_OFF:
        if (chars_.position == Position::Lowered) {
            chars_.position = Position::Normal;
        }
        break;
    default: break;
    }
}

void FlowBuilder::apply(const awhost::Record &record) {
    // One overload per record type, as std::visit requires. Codes outside the known range fall
    // back to a default, so that no invalid enum value enters the model.
    struct Visitor {
        FlowBuilder &b;
        void operator()(const awhost::TextRun &r) { b.addPiece(TextPiece{r.text}); }
        void operator()(const awhost::ParagraphIndents &r) {
            b.para_.leftIndent = r.left;
            b.para_.rightIndent = r.right;
            b.para_.firstIndent = r.first;
            b.para_.alignment = r.alignment <= 3 ? static_cast<Alignment>(r.alignment) : Alignment::Left;
        }
        void operator()(const awhost::TabStops &r) {
            b.para_.tabs.clear();
            for (const awhost::TabStop &s : r.stops) {
                b.para_.tabs.push_back({s.kind <= 3 ? static_cast<TabKind>(s.kind) : TabKind::Left, s.position});
            }
        }
        void operator()(const awhost::Tab &r) {
            // Opening a paragraph resets tabIndex_, so it has to happen before the index is read.
            // Left to addPiece(), the first tab would carry on the numbering of the paragraph
            // before.
            b.openParagraph();
            b.addPiece(TabPiece{r.leader != 0, b.tabIndex_++});
        }
        void operator()(const awhost::CharAttribute &r) { b.applyCharAttribute(r.code); }
        void operator()(const awhost::ParagraphSpacing &r) {
            b.para_.spaceBefore = r.before;
            b.para_.spaceAfter = r.after;
        }
        void operator()(const awhost::TableRow &r) {
            if (!r.isTableEnd) {
                b.startRow(r);
            } else if (b.table_) {
                b.endTable();
            }
        }
        void operator()(const awhost::Columns &r) {
            if (b.table_) {
                return; // a column cannot change inside a table
            }
            // Text before the change is closed as a paragraph of its own, so it stays ahead of the
            // column block in the flow.
            if (b.paragraph_ && !isEmpty(*b.paragraph_)) {
                b.endParagraph();
            }
            if (!r.isChange) {
                b.place(Block{ColumnsStart{r.count, r.spacing}});
            } else if (r.value == -1) {
                b.place(Block{ColumnBreak{}});
            } else {
                b.place(Block{ColumnsEnd{}});
            }
        }
        void operator()(const awhost::CellEnd &) {
            if (b.table_) {
                b.endCell();
            }
        }
        void operator()(const awhost::Field &r) { b.addPiece(FieldPiece{r.kind, r.format}); }
        void operator()(const awhost::Filler &) {}
        void operator()(const awhost::PageBreak &) {
            if (b.table_) {
                return;
            }
            if (b.paragraph_ && !isEmpty(*b.paragraph_)) {
                b.endParagraph();
            }
            b.place(Block{PageBreak{}});
        }
        void operator()(const awhost::ParagraphEnd &) { b.endParagraph(); }
        void operator()(const awhost::Font &r) {
            b.chars_.font = r.handle;
            b.chars_.size = r.size;
        }
        // Nothing to do here: in the body these records go to the SectionTracker and do not reach
        // this visitor.
        void operator()(const awhost::HeaderFooter &) {}
        // Number 0 stands for no link, so text after the end of a link differs in format and is
        // not joined to the link's text.
        void operator()(const awhost::Hyperlink &r) { b.chars_.link = r.isStart ? r.number : 0; }
        void operator()(const awhost::LineSpacing &r) { b.para_.lineClass = r.lineClass <= 2 ? r.lineClass : 0; }
        void operator()(const awhost::TextColour &r) {
            if (r.isDefault) {
                b.chars_.colour.reset();
            } else {
                b.chars_.colour = r.colour;
            }
        }
        void operator()(const awhost::Picture &r) {
            b.addPiece(PicturePiece{r.name, r.width, r.height, r.flag == 2});
        }
        void operator()(const awhost::Shading &r) {
            if (r.scope == 0) {
                b.para_.shading = r.handle;
            } else if (b.table_ && r.handle != 0) {
                b.currentCell().shading = r.handle; // handle 0 only closes the cell's shading
            }
        }
        void operator()(const awhost::Border &r) {
            if (r.scope == 0) {
                b.para_.border = r.handle;
            } else if (b.table_ && r.handle != -1) {
                // Handle -1 does not reach this line, so it leaves the border already given to the
                // cell in place.
                b.currentCell().border = r.handle;
            }
        }
        void operator()(const awhost::CharacterSet &) {}
    };
    std::visit(Visitor{*this}, record.data);
}

// ---- The document --------------------------------------------------------------

DocumentModel buildModel(const ConvertedDocument &document) {
    DocumentModel model;
    const auto &records = document.main.records;
    // Without an appendix the body runs to the last record.
    size_t bodyEnd = document.appendixStart.value_or(records.size());

    // The null target is never written to: the tracker's constructor sets a real one before the
    // first record is applied.
    FlowBuilder flow(nullptr);
    SectionTracker sections(model, flow);
    for (size_t i = 0; i < bodyEnd; ++i) {
        if (const auto *hf = records[i].get<awhost::HeaderFooter>()) {
            sections.announce(*hf);
        } else {
            flow.apply(records[i]);
        }
    }
    if (document.appendixStart) {
        model.hasFootnotes = true;
        // Also flushes the end of the body into the last section before footnotes start to
        // collect.
        flow.retarget(&model.footnotes);
        constexpr size_t kSeparatorRecords = 4;
        // The first four records of the appendix are passed over: if it starts at 120, the first
        // one applied is 124. With no more than four records the footnotes stay empty.
        for (size_t i = bodyEnd + kSeparatorRecords; i < records.size(); ++i) {
            flow.apply(records[i]);
        }
    }
    flow.flush();

    // A header or footer block is read after the main flow, on the same
    // context: its paragraphs start from the paragraph formatting the main
    // flow left in force, and its characters from nothing.
    ParaFormat inherited = flow.paragraphState();
    for (const auto &[number, block] : document.blocks) {
        std::vector<Block> &blocks = model.headerFooters[number];
        // A separate builder for each block keeps an open table, link or font of one block from
        // running on into the next.
        FlowBuilder blockFlow(&blocks);
        blockFlow.setParagraphState(inherited);
        for (const awhost::Record &record : block.records) {
            blockFlow.apply(record);
        }
        blockFlow.flush();
    }
    return model;
}

} // namespace awconvert
