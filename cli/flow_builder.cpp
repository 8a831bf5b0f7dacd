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

namespace {

// The parts of a piece's character formatting that records may set.
enum Addressed : uint8_t {
    kFontAndSize = 1 << 0,
    kBold = 1 << 1,
    kItalic = 1 << 2,
    kUnderline = 1 << 3,
    kStrike = 1 << 4,
    kPosition = 1 << 5,
    kColour = 1 << 6,
    kLink = 1 << 7,
};

uint8_t addressedBy(int32_t attributeCode) {
    switch (attributeCode) {
    case AW_ATTR_BOLD_ON:
    case AW_ATTR_BOLD_OFF: return kBold;
    case AW_ATTR_ITALIC_ON:
    case AW_ATTR_ITALIC_OFF: return kItalic;
    case AW_ATTR_UNDERLINE_ON:
    case AW_ATTR_UNDERLINE_OFF: return kUnderline;
    case AW_ATTR_STRIKE_ON:
    case AW_ATTR_STRIKE_OFF: return kStrike;
    case AW_ATTR_RAISED_ON:
    case AW_ATTR_RAISED_OFF:
    case AW_ATTR_LOWERED_ON:
    case AW_ATTR_LOWERED_OFF: return kPosition;
    default: return 0;
    }
}

} // namespace

void FlowBuilder::flush() {
    if (inTable_) {
        endTable();
    }
    endParagraphIfOpen();
}

// The paragraph begins with the formatting in force, in the cell being
// filled if there is one; the pieces it held back follow.
void FlowBuilder::beginParagraph() {
    if (inTable_) {
        beginCellIfNeeded();
    }
    paragraph_ = para_;
    tabIndex_ = 0;
    open_ = Open::Begun;
    sink_.beginParagraph(paragraph_);
    if (!held_.empty()) {
        deliverHeld();
    }
}

// The held pieces take the paragraph's own character formatting, which the
// reader sends with its paragraph formatting (font, size, the style's
// emphasis), in place of what was in force when they came (the previous
// paragraph's).  The records at a paragraph's first text are its
// paragraph formatting and then the text's own, which cannot be told apart
// in general: the font, size and colour are taken as that first text has
// them (the text's font is its paragraph's unless the text names another);
// the emphasis as it stood after the last paragraph formatting record, when
// one came, since the text's own attributes follow those records.  What a
// record set between the paragraph's start and a piece stays the piece's,
// and so do its position and link, which no paragraph formatting sets.
void FlowBuilder::deliverHeld() {
    const CharFormat &known = chars_;
    const CharFormat &emphasis = paragraphCharsKnown_ ? paragraphChars_ : chars_;
    for (HeldPiece &held : held_) {
        CharFormat f = held.format;
        auto take = [&held](uint8_t part) { return (held.addressed & part) == 0; };
        if (take(kFontAndSize)) {
            f.font = known.font;
            f.size = known.size;
        }
        if (take(kColour)) {
            f.colour = known.colour;
        }
        f.bold = take(kBold) ? emphasis.bold : f.bold;
        f.italic = take(kItalic) ? emphasis.italic : f.italic;
        f.underline = take(kUnderline) ? emphasis.underline : f.underline;
        f.strike = take(kStrike) ? emphasis.strike : f.strike;
        if (held.isPicture) {
            sink_.picture(f, PicturePiece{held.name, held.width, held.height, held.embedded});
        } else {
            sink_.field(f, held.field);
        }
    }
    held_.clear();
    paragraphCharsKnown_ = false;
}

// A leading piece waits while the paragraph's formatting may still come;
// past the bound the paragraph begins without it.  Null once the
// paragraph has begun: the piece goes on at once.
FlowBuilder::HeldPiece *FlowBuilder::hold() {
    if (open_ != Open::Begun && held_.size() >= kHeldPieces) {
        beginParagraph();
    }
    if (open_ == Open::Begun) {
        return nullptr;
    }
    open_ = Open::Holding;
    HeldPiece &held = held_.emplace_back();
    held.format = chars_;
    held.addressed = addressed_;
    return &held;
}

void FlowBuilder::addField(const awhost::Field &field) {
    FieldPiece piece{field.kind, field.format, {}};
    if (HeldPiece *held = hold()) {
        held->field = piece;
    } else {
        sink_.field(chars_, piece);
    }
}

void FlowBuilder::addPicture(const PictureView &picture) {
    PicturePiece piece{picture.name, picture.width, picture.height, picture.flag == 2};
    if (HeldPiece *held = hold()) {
        held->isPicture = true;
        held->name.assign(piece.name);
        held->width = piece.width;
        held->height = piece.height;
        held->embedded = piece.embedded;
    } else {
        sink_.picture(chars_, piece);
    }
}

void FlowBuilder::endParagraph() {
    if (open_ != Open::Begun) {
        beginParagraph();
    }
    open_ = Open::None;
    sink_.endParagraph();
    paragraphBoundary();
}

// A paragraph with pieces in it ends where a column, a page, a cell or a
// row begins; one without is not there yet.
void FlowBuilder::endParagraphIfOpen() {
    if (open_ != Open::None) {
        endParagraph();
    }
}

// What a record set before this point concerns pieces before it.
void FlowBuilder::paragraphBoundary() { addressed_ = 0; }

// A cell begins with its first paragraph, or at its end when it has none:
// its border and shading come first.
void FlowBuilder::beginCellIfNeeded() {
    if (!cellBegun_) {
        cellBegun_ = cellTouched_ = true;
        sink_.beginCell(cell_);
    }
}

// The reader sends a cell's border and shading at its start, and the
// records that end them (handle 0 or -1) at its end.
void FlowBuilder::setCellShading(int32_t handle) {
    if (!cellBegun_ && handle != 0) {
        cell_.shading = handle;
        cellTouched_ = true;
    }
}

void FlowBuilder::setCellBorder(int32_t handle) {
    if (!cellBegun_ && handle != -1) {
        cell_.border = handle;
        cellTouched_ = true;
    }
}

// A new row completes the one before it.
void FlowBuilder::startRow(const TableRowView &record) {
    endParagraphIfOpen();
    if (inTable_) {
        endRow();
    }
    inTable_ = true;
    row_.widths.assign(record.widths.begin(), record.widths.end());
    row_.margins = {record.leftMargin, record.topMargin, record.rightMargin, record.bottomMargin};
    cell_ = CellStart{};
    cellBegun_ = cellTouched_ = false;
    paragraphBoundary();
    sink_.beginRow(row_);
}

// The last paragraph of a cell has no end of its own: the cell's end closes it.
void FlowBuilder::endCell() {
    endParagraphIfOpen();
    beginCellIfNeeded();
    sink_.endCell();
    cell_ = CellStart{cell_.index + 1};
    cellBegun_ = cellTouched_ = false;
    paragraphBoundary();
}

// The row ends with the cell being filled, if anything was put in it, and
// empty cells for the widths the row announced and did not reach.
void FlowBuilder::endRow() {
    endParagraphIfOpen();
    if (cellTouched_) {
        endCell();
    }
    while (cell_.index < row_.widths.size()) {
        endCell();
    }
    sink_.endRow();
}

void FlowBuilder::endTable() {
    endRow();
    inTable_ = false;
    sink_.endTable();
}

void FlowBuilder::applyCharAttribute(int32_t code) {
    addressed_ |= addressedBy(code);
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
        b.endParagraphIfOpen();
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
    void operator()(const awhost::Field &r) { b.addField(r); }
    void operator()(const awhost::PageBreak &) {
        if (b.inTable_) {
            return;
        }
        b.endParagraphIfOpen();
        b.sink_.pageBreak();
    }
    void operator()(const awhost::ParagraphEnd &) { b.endParagraph(); }
    void operator()(const awhost::Font &r) {
        b.chars_.font = r.handle;
        b.chars_.size = r.size;
        b.addressed_ |= kFontAndSize;
    }
    void operator()(const awhost::Hyperlink &r) {
        b.chars_.link = r.isStart ? r.number : 0;
        b.addressed_ |= kLink;
    }
    void operator()(const awhost::TextColour &r) {
        if (r.isDefault) {
            b.chars_.colour.reset();
        } else {
            b.chars_.colour = r.colour;
        }
        b.addressed_ |= kColour;
    }
    void operator()(const PictureView &r) { b.addPicture(r); }
    void operator()(const awhost::Shading &r) {
        if (r.scope != 0 && b.inTable_) {
            b.setCellShading(r.handle);
        }
    }
    void operator()(const awhost::Border &r) {
        if (r.scope != 0 && b.inTable_) {
            b.setCellBorder(r.handle);
        }
    }
    // Paragraph formatting is applied before the visit; the rest carries
    // nothing for the model.
    template <typename Other> void operator()(const Other &) {}
};

// Every record but the three that apply() takes itself.
void FlowBuilder::applyOther(const RecordView &record) {
    if (applyParagraphFormat(para_, record)) {
        // Tab stops come before the paragraph's font and emphasis, the
        // other paragraph formatting records after them.
        if (open_ == Open::Holding && record.opcode != AW_RECORD_TAB_STOPS) {
            paragraphChars_ = chars_;
            paragraphCharsKnown_ = true;
        }
        return;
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

DocumentFlow::DocumentFlow(FlowSink &sink) : sink_(sink), pieces_(*this), builder_(pieces_) {}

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
