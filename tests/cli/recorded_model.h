// The pieces the model builder hands on, gathered back into whole
// sections, tables and header/footer blocks, for the tests to look at.
#pragma once

#include <deque>
#include <map>
#include <variant>
#include <vector>

#include "document_model.h"
#include "held_document.h"

namespace clitest {

struct Table {
    std::vector<awconvert::Row> rows;
};
struct PageBreak {};
struct ColumnBreak {};
struct ColumnsEnd {};
using Block = std::variant<awconvert::Paragraph, Table, PageBreak, awconvert::ColumnsStart, ColumnBreak, ColumnsEnd>;
// A deque: its blocks stay where they are as it grows.
using Blocks = std::deque<Block>;

struct RecordedSection : awconvert::Section {
    Blocks blocks;
};

struct RecordedModel {
    std::vector<RecordedSection> sections;
    bool hasFootnotes = false;
    Blocks footnotes;
    std::map<int32_t, Blocks> headerFooters; // by block number
};

// The held document's main flow (one fill call reporting 100 percent) and
// its blocks (from the paragraph formatting the main flow left in force).
RecordedModel buildModel(const HeldDocument &document);

} // namespace clitest
