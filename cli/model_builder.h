// Builds the document model from the record stream.
//
// The stream reports formatting as changes: a paragraph's formatting
// records come before its first text, character formatting before the text
// it applies to, and everything stays in force until a record changes it.
// The builder keeps that state and gives each paragraph the formatting in
// force when its first piece (or, for an empty paragraph, its end) arrives.
#pragma once

#include <optional>
#include <vector>

#include "converted_document.h"
#include "document_model.h"

namespace awconvert {

// Turns the records of one flow into blocks.  Announcements of headers and
// footers are left to the caller.
class FlowBuilder {
public:
    explicit FlowBuilder(std::vector<Block> *target) : target_(target) {}

    void apply(const awhost::Record &record);
    // Ends what is still open (a paragraph without its end, a table without
    // its end record) into the current target.
    void flush();
    // Flushes, then sends later blocks elsewhere.
    void retarget(std::vector<Block> *target);

    const ParaFormat &paragraphState() const { return para_; }
    void setParagraphState(const ParaFormat &state) { para_ = state; }

private:
    Paragraph &openParagraph();
    void endParagraph();
    void addPiece(decltype(Inline::piece) piece);
    void place(Paragraph paragraph);
    void place(Block block);
    Cell &currentCell();
    void startRow(const awhost::TableRow &row);
    void endCell();
    void endTable();
    void applyCharAttribute(int32_t code);

    std::vector<Block> *target_;
    CharFormat chars_;
    ParaFormat para_;
    std::optional<Paragraph> paragraph_;
    int tabIndex_ = 0;
    std::optional<Table> table_;
    size_t cellIndex_ = 0;
};

DocumentModel buildModel(const ConvertedDocument &document);

} // namespace awconvert
