#include "flow_builder.h"

#include "awreader.h"

namespace awconvert {

// ---- Sections ------------------------------------------------------------------

int32_t Section::leadingHeader() const {
    if (first && first->header >= 0) {
        return first->header;
    }
    return odd ? odd->header : (even ? even->header : -1);
}

int32_t Section::trailingFooter() const {
    if (first && first->footer >= 0) {
        return first->footer;
    }
    return odd ? odd->footer : (even ? even->footer : -1);
}

// ---- Paragraph formatting ------------------------------------------------------

bool applyParagraphFormat(ParaFormat &format, const RecordView &record) {
    switch (record.opcode) {
    case AW_RECORD_PARAGRAPH_INDENTS:
    case AW_RECORD_TAB_STOPS:
    case AW_RECORD_PARAGRAPH_SPACING:
    case AW_RECORD_LINE_SPACING:
    case AW_RECORD_SHADING:
    case AW_RECORD_BORDER: break;
    default: return false; // most records: text, paragraph ends, fonts
    }
    if (const auto *r = record.get<awhost::ParagraphIndents>()) {
        format.leftIndent = r->left;
        format.rightIndent = r->right;
        format.firstIndent = r->first;
        format.alignment = r->alignment <= 3 ? static_cast<Alignment>(r->alignment) : Alignment::Left;
    } else if (const auto *tabs = record.get<TabStopsView>()) {
        format.tabs.clear();
        for (const awhost::TabStop &s : tabs->stops) {
            format.tabs.push_back({s.kind <= 3 ? static_cast<TabKind>(s.kind) : TabKind::Left, s.position});
        }
    } else if (const auto *spacing = record.get<awhost::ParagraphSpacing>()) {
        format.spaceBefore = spacing->before;
        format.spaceAfter = spacing->after;
    } else if (const auto *line = record.get<awhost::LineSpacing>()) {
        format.lineClass = line->lineClass <= 2 ? line->lineClass : 0;
    } else if (const auto *shading = record.get<awhost::Shading>(); shading != nullptr && shading->scope == 0) {
        format.shading = shading->handle;
    } else if (const auto *border = record.get<awhost::Border>(); border != nullptr && border->scope == 0) {
        format.border = border->handle;
    } else {
        return false;
    }
    return true;
}

// ---- One flow ------------------------------------------------------------------

void FlowBuilder::flush() {
    if (inTable_) {
        endTable();
    }
    if (paragraphOpen_ && paragraph_.hasPieces()) {
        place(paragraph_);
    }
    paragraphOpen_ = false;
}

void FlowBuilder::beginParagraph() {
    paragraphOpen_ = true;
    if (options_.writer == nullptr) { // a written paragraph is its text alone
        paragraph_.format = para_;
    }
    recycle(paragraph_);
    tabIndex_ = 0;
}

void FlowBuilder::endParagraph() {
    openParagraph();
    paragraphOpen_ = false;
    place(paragraph_);
}

// A paragraph with pieces in it ends where a column or a page begins.
void FlowBuilder::closeParagraphIfFilled() {
    if (paragraphOpen_ && paragraph_.hasPieces()) {
        endParagraph();
    }
}

void FlowBuilder::addTextPiece(std::string_view text) {
    Paragraph &p = openParagraph();
    if (!p.inlines.empty()) {
        Inline &last = p.inlines.back();
        if (auto *lastText = std::get_if<TextPiece>(&last.piece); lastText != nullptr && last.format == chars_) {
            lastText->bytes.append(text);
            return;
        }
    }
    TextPiece piece;
    if (!spareText_.empty()) {
        piece.bytes = std::move(spareText_.back());
        spareText_.pop_back();
    }
    piece.bytes.assign(text);
    p.inlines.push_back(Inline{chars_, std::move(piece)});
}

void FlowBuilder::addTabPiece(const awhost::Tab &tab) {
    openParagraph();
    int index = tabIndex_++;
    addPiece(TabPiece{tab.leader != 0, index});
}

// A paragraph's pieces are given up; their text's storage is kept for the
// pieces to come.
void FlowBuilder::recycle(Paragraph &paragraph) {
    if (!paragraph.inlines.empty()) { // never for a written paragraph
        recycleInlines(paragraph);
    }
    paragraph.written.clear();
    paragraph.writtenPieces = 0;
}

void FlowBuilder::recycleInlines(Paragraph &paragraph) {
    for (Inline &piece : paragraph.inlines) {
        if (auto *text = std::get_if<TextPiece>(&piece.piece); text != nullptr && spareText_.size() < kSpareTexts) {
            text->bytes.clear();
            spareText_.push_back(std::move(text->bytes));
        }
    }
    paragraph.inlines.clear();
}

void FlowBuilder::addPiece(decltype(Inline::piece) piece) {
    Paragraph &p = openParagraph();
    if (options_.writer != nullptr) {
        const TextPieceWriter &writer = *options_.writer;
        if (std::holds_alternative<TabPiece>(piece)) {
            writer.tab(p.written, inTable_);
        } else if (const auto *field = std::get_if<FieldPiece>(&piece)) {
            writer.field(p.written, field->kind, field->format);
        }
        ++p.writtenPieces;
        return;
    }
    if (auto *text = std::get_if<TextPiece>(&piece); text != nullptr && !p.inlines.empty()) {
        Inline &last = p.inlines.back();
        if (auto *lastText = std::get_if<TextPiece>(&last.piece); lastText != nullptr && last.format == chars_) {
            lastText->bytes += text->bytes;
            return;
        }
    }
    p.inlines.push_back(Inline{chars_, std::move(piece)});
}

// A paragraph goes into the table cell being filled, or on to the sink.
// The paragraph being built keeps its storage for the next one.
void FlowBuilder::place(Paragraph &paragraph) {
    paragraphOpen_ = false;
    if (inTable_) {
        keepInCell(currentCell(), paragraph);
    } else {
        sink_.paragraph(paragraph);
    }
    recycle(paragraph);
}

// The paragraph goes into the cell, and the storage of one given up
// earlier (if any) takes its place, so that a table costs no copy and,
// after its first rows, nothing new.
void FlowBuilder::keepInCell(Cell &cell, Paragraph &paragraph) {
    if (!spareParagraphs_.empty()) {
        cell.paragraphs.push_back(std::move(spareParagraphs_.back()));
        spareParagraphs_.pop_back();
        std::swap(cell.paragraphs.back(), paragraph);
    } else {
        cell.paragraphs.push_back(std::move(paragraph));
        paragraph = Paragraph{};
    }
}

Cell &FlowBuilder::currentCell() {
    while (row_.cells.size() <= cellIndex_) {
        if (spareCells_.empty()) {
            row_.cells.emplace_back();
        } else {
            row_.cells.push_back(std::move(spareCells_.back()));
            spareCells_.pop_back();
        }
    }
    return row_.cells[cellIndex_];
}

// The cells of the row that was delivered are given up, their storage
// kept for the rows to come.
void FlowBuilder::clearRow() {
    for (Cell &cell : row_.cells) {
        for (Paragraph &paragraph : cell.paragraphs) {
            if (spareParagraphs_.size() < kSpareParagraphs) {
                spareParagraphs_.push_back(std::move(paragraph));
            }
        }
        if (spareCells_.size() < kSpareCells) {
            Cell fresh;
            fresh.paragraphs = std::move(cell.paragraphs);
            fresh.paragraphs.clear();
            spareCells_.push_back(std::move(fresh));
        }
    }
    row_.cells.clear();
}

// A new row completes the one before it.
void FlowBuilder::startRow(const TableRowView &record) {
    if (paragraphOpen_ && paragraph_.hasPieces()) {
        place(paragraph_);
    }
    paragraphOpen_ = false;
    if (inTable_) {
        sink_.tableRow(row_);
    }
    inTable_ = true;
    row_.widths.assign(record.widths.begin(), record.widths.end());
    row_.margins = {record.leftMargin, record.topMargin, record.rightMargin, record.bottomMargin};
    clearRow();
    cellIndex_ = 0;
}

// The last paragraph of a cell has no end of its own: the cell's end closes it.
void FlowBuilder::endCell() {
    Cell &cell = currentCell();
    if (paragraphOpen_) {
        if (paragraph_.hasPieces()) {
            keepInCell(cell, paragraph_);
            recycle(paragraph_);
        }
        paragraphOpen_ = false;
    }
    ++cellIndex_;
}

void FlowBuilder::endTable() {
    if (paragraphOpen_ || cellIndex_ < row_.widths.size()) {
        endCell();
    }
    inTable_ = false;
    cellIndex_ = 0;
    sink_.tableRow(row_);
    sink_.endTable();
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

struct FlowBuilder::Visitor {
    FlowBuilder &b;
    void operator()(const TextView &r) { b.addText(r.text); }
    void operator()(const awhost::Tab &r) { b.addTab(r); }
    void operator()(const awhost::CharAttribute &r) { b.applyCharAttribute(r.code); }
    void operator()(const TableRowView &r) {
        if (!r.isTableEnd) {
            b.startRow(r);
        } else if (b.inTable_) {
            b.endTable();
        }
    }
    void operator()(const awhost::Columns &r) {
        if (b.inTable_) {
            return; // a column cannot change inside a table
        }
        b.closeParagraphIfFilled();
        if (!r.isChange) {
            b.sink_.columnsStart(ColumnsStart{r.count, r.spacing});
        } else if (r.value == -1) {
            b.sink_.columnBreak();
        } else {
            b.sink_.columnsEnd();
        }
    }
    void operator()(const awhost::CellEnd &) {
        if (b.inTable_) {
            b.endCell();
        }
    }
    void operator()(const awhost::Field &r) { b.addPiece(FieldPiece{r.kind, r.format}); }
    void operator()(const awhost::PageBreak &) {
        if (b.inTable_) {
            return;
        }
        b.closeParagraphIfFilled();
        b.sink_.pageBreak();
    }
    void operator()(const awhost::ParagraphEnd &) { b.endParagraph(); }
    void operator()(const awhost::Font &r) {
        b.chars_.font = r.handle;
        b.chars_.size = r.size;
    }
    void operator()(const awhost::Hyperlink &r) { b.chars_.link = r.isStart ? r.number : 0; }
    void operator()(const awhost::TextColour &r) {
        if (r.isDefault) {
            b.chars_.colour.reset();
        } else {
            b.chars_.colour = r.colour;
        }
    }
    void operator()(const PictureView &r) {
        if (b.options_.writer != nullptr) {
            b.options_.writer->picture(b.openParagraph().written, r);
            ++b.paragraph_.writtenPieces;
            return;
        }
        b.addPiece(PicturePiece{std::string(r.name), r.width, r.height, r.flag == 2});
    }
    void operator()(const awhost::Shading &r) {
        if (r.scope != 0 && b.inTable_ && r.handle != 0) {
            b.currentCell().shading = r.handle; // handle 0 only closes the cell's shading
        }
    }
    void operator()(const awhost::Border &r) {
        if (r.scope != 0 && b.inTable_ && r.handle != -1) {
            b.currentCell().border = r.handle;
        }
    }
    // Paragraph formatting is applied before the visit; the rest carries
    // nothing for the model.
    template <typename Other> void operator()(const Other &) {}
};

// Every record but the three that apply() takes itself.  A written
// paragraph is its text alone: its formatting is not kept.
void FlowBuilder::applyOther(const RecordView &record) {
    if (options_.writer == nullptr && applyParagraphFormat(para_, record)) {
        return;
    }
    if (!options_.characterFormatting) {
        switch (record.opcode) {
        case AW_RECORD_FONT:
        case AW_RECORD_CHAR_ATTRIBUTE:
        case AW_RECORD_TEXT_COLOUR:
        case AW_RECORD_HYPERLINK: return; // the pieces keep the default format
        default: break;
        }
    }
    std::visit(Visitor{*this}, record.data);
}

// ---- The document's sections -----------------------------------------------------

FlowSink &DocumentFlow::Pieces::before() {
    if (!flow_.inFootnotes_) {
        if (!flow_.settled_) { // once the section is settled, there is nothing to begin
            flow_.beginIfNeeded();
        }
        flow_.received_ = true;
    }
    return flow_.sink_;
}

DocumentFlow::DocumentFlow(FlowSink &sink, FlowOptions options)
    : sink_(sink), pieces_(*this), builder_(pieces_, options) {}

void DocumentFlow::record(const RecordView &record, FlowPart part) {
    switch (part) {
    case FlowPart::Body:
        if (const auto *hf = record.get<awhost::HeaderFooter>()) {
            announce(*hf);
        } else {
            builder_.apply(record);
        }
        break;
    case FlowPart::Separator:
        if (!inFootnotes_) {
            startFootnotes();
        }
        break;
    case FlowPart::Footnotes: builder_.apply(record); break;
    }
}

// One call of the record below for each: kept here, where the compiler
// can make one loop of it.
void DocumentFlow::records(std::span<const RecordView> records, FlowPart part) {
    for (const RecordView &r : records) {
        record(r, part);
    }
}

void DocumentFlow::finish() {
    builder_.flush();
    if (!inFootnotes_) {
        endSection();
    }
}

void DocumentFlow::startFootnotes() {
    builder_.flush();
    endSection();
    inFootnotes_ = true;
    sink_.beginFootnotes();
}

void DocumentFlow::announce(const awhost::HeaderFooter &hf) {
    PageSetup page{hf.pageWidth, hf.pageHeight, hf.leftMargin, hf.topMargin, hf.rightMargin, hf.bottomMargin};
    HeaderFooterPair pair{hf.headerBlock, hf.footerBlock};
    // A follow-up arrives after the section's first text, often in the
    // middle of a paragraph, and changes nothing in the flow.
    if (followUp(hf.mode, pair)) {
        settleIfFinal();
        return;
    }
    bool first = announcements_++ == 0;
    startSection(page);
    expect_ = Expect::Nothing;
    switch (hf.mode) {
    case 1:
        // The first page's pair, or (of a section with separate even
        // pages) the odd pages' pair; only the document's first
        // announcement can be the former, and what follows tells which.
        if (first) {
            section_.first = pair;
            expect_ = Expect::WhatFollowsFirst;
        } else {
            section_.odd = pair;
            expect_ = Expect::EvenPages;
        }
        break;
    case 0: section_.even = pair; break;
    default: section_.odd = pair; break;
    }
    settleIfFinal();
}

bool DocumentFlow::followUp(uint8_t mode, const HeaderFooterPair &pair) {
    switch (expect_) {
    case Expect::WhatFollowsFirst:
        if (mode == 0) { // the first record was the odd pair after all
            section_.odd = section_.first;
            section_.first.reset();
            section_.even = pair;
            expect_ = Expect::Nothing;
            return true;
        }
        section_.odd = pair;
        expect_ = mode == 1 ? Expect::EvenPages : Expect::Nothing;
        return true;
    case Expect::EvenPages:
        if (mode == 0) {
            section_.even = pair;
            expect_ = Expect::Nothing;
            return true;
        }
        return false;
    case Expect::Nothing: return false;
    }
    return false;
}

// What is open belongs to the section before; a section that has
// received nothing yet (the one the first announcement names) is kept.
void DocumentFlow::startSection(const PageSetup &page) {
    builder_.flush();
    bool reuse = !received_ && !section_.hasPairs();
    if (!reuse) {
        endSection();
        section_ = Section{};
        begun_ = settled_ = received_ = false;
    }
    section_.page = page;
}

void DocumentFlow::beginIfNeeded() {
    if (!begun_) {
        begun_ = true;
        sink_.beginSection(section_);
    }
    settleIfFinal();
}

void DocumentFlow::settleIfFinal() {
    if (begun_ && !settled_ && expect_ == Expect::Nothing) {
        settled_ = true;
        sink_.sectionSettled(section_);
    }
}

void DocumentFlow::endSection() {
    if (!begun_) {
        begun_ = true;
        sink_.beginSection(section_);
    }
    if (!settled_) {
        settled_ = true;
        sink_.sectionSettled(section_);
    }
    sink_.endSection(section_);
}

} // namespace awconvert
