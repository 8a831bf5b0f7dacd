// Table rows and cells: the row tag's look-ahead through the cell-end tags,
// the TableRow record, and the records around each cell end.  Every case
// runs with whole reads and with reads of 1 and 3 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "body/tables.h"
#include "core/host_calls.h"
#include "reader_fixture.h"
#include "scanner/tags.h"
#include "scanner/window.h"

namespace {

using awtest::ReaderFixture;
using awtest::TestHost;

// ---- Building documents ------------------------------------------------------
std::string text(const std::string &s) { return "<T \"" + s + "\">\n<P \"Normal\">\n"; }
std::string cell(const std::string &attributes) { return "<CE " + attributes + ">\n"; }

// Text lines of about `bytes` bytes in all, none of them a tag line.
std::string filler(size_t bytes, char letter) {
    std::string s;
    while (s.size() < bytes) {
        s += "<T \"" + std::string(90, letter) + "\">\n";
    }
    return s;
}

// Adds text lines until the document is `size` bytes long.
void padWithText(std::string &document, size_t size) {
    while (size - document.size() > 97 + 8) {
        document += "<T \"" + std::string(90, 'p') + "\">\n";
    }
    document += "<T \"" + std::string(size - document.size() - 7, 'p') + "\">\n";
}

// ---- A small body loop ---------------------------------------------------------
// Hands the tags to the table handlers as the body loop does; a text tag
// writes a TextRun of its quoted text and the cell it stands in.  With
// handlers off, row and cell-end tags are only skipped: the trace of tags
// must be the same either way.
struct BodyRun {
    std::vector<std::string> tags;
    aw::TagResult result = aw::TagResult::Handled;
};

std::string quotedText(const ReaderContext *ctx) {
    std::string s;
    int32_t p = ctx->readPos;
    while (p < ctx->dataEnd && ctx->inputWindow[p] != '"' && ctx->inputWindow[p] != '\n') {
        ++p;
    }
    for (++p; p < ctx->dataEnd && ctx->inputWindow[p] != '"' && ctx->inputWindow[p] != '\n'; ++p) {
        s += ctx->inputWindow[p];
    }
    return s;
}

BodyRun runBody(ReaderFixture &f, bool handlers) {
    ReaderContext *ctx = f.ctx;
    BodyRun run;
    for (int steps = 0;
         ctx->reading.parseState == aw::kRunning && run.result == aw::TagResult::Handled && steps < 100000; ++steps) {
        int32_t tag = f.matchNextTag();
        if (tag <= 0) {
            if (ctx->readPos < ctx->dataEnd && ctx->inputWindow[ctx->readPos] == '<') {
                ctx->readPos += 1;
            }
            aw::skipToTagLine(ctx);
            continue;
        }
        if (tag == aw::kTagRS && handlers) {
            run.tags.push_back("RS");
            run.result = aw::handleRowTag(ctx);
            ctx->reading.flow.inTableRow = true;
        } else if (tag == aw::kTagCE && handlers) {
            run.tags.push_back("CE");
            run.result = aw::handleCellEnd(ctx);
        } else if (tag == aw::kTagT) {
            std::string s = quotedText(ctx);
            run.tags.push_back("T:" + s);
            if (handlers) {
                s += "@" + std::to_string(ctx->reading.currentCell);
                aw::writeTextRun(ctx, s.data(), static_cast<int32_t>(s.size()));
            }
            aw::skipToTagLine(ctx);
        } else {
            run.tags.push_back(std::string(aw::kTagKeywords[tag]));
            aw::skipToTagLine(ctx);
        }
    }
    // A skip that meets the end of the input ends the body; it is no failure.
    if (run.result == aw::TagResult::Failed && ctx->reading.parseState == aw::kEndOfInput) {
        run.result = aw::TagResult::Handled;
    }
    return run;
}

// The tags a document holds, read without any table handling.
std::vector<std::string> plainTags(const std::string &document, int32_t chunk) {
    ReaderFixture plain;
    plain.load(document, chunk);
    return runBody(plain, false).tags;
}

class Tables : public ::testing::TestWithParam<int32_t> {
protected:
    ReaderFixture f;

    void load(const std::string &document) { f.load(document, GetParam()); }

    // Runs the document's body and checks that the look-aheads left the
    // tags as they would have been read without them.
    BodyRun run(const std::string &document) {
        load(document);
        BodyRun body = runBody(f, true);
        EXPECT_EQ(body.tags, plainTags(document, GetParam()));
        return body;
    }

    // Positions readPos just past the first row tag.
    void atRowTag(const std::string &document) {
        load(document);
        ASSERT_EQ(f.matchNextTag(), aw::kTagRS);
    }
};

INSTANTIATE_TEST_SUITE_P(Reads, Tables, ::testing::Values(0, 1, 3), [](const ::testing::TestParamInfo<int32_t> &info) {
    return info.param == 0 ? std::string("Whole") : "Chunk" + std::to_string(info.param);
});

// ---- Cell attributes and the TableRow record ---------------------------------------

TEST_P(Tables, WidthsAndMarginsInTwips) {
    // The margins are row-wide: the last cell tag that names one decides.
    // "last" directly before ">" still counts.
    BodyRun body = run("<RS>\n" + text("a") + cell("width:500 lm:-100") + text("b") +
                       cell("width:250 rm:50 topcellmargin:10 bottomcellmargin:-20 unknown:7 id:3") + text("c") +
                       cell("width:1 lm:200 last") + text("after"));
    EXPECT_EQ(body.result, aw::TagResult::Handled);
    EXPECT_EQ(f.described(), "Row(3:720,360,1;288,14,72,-28) T:a@0 CE T:b@1 CE T:c@2 End T:after@2");
    EXPECT_FALSE(f.ctx->reading.flow.inTableRow);
    EXPECT_EQ(f.ctx->reading.tableRow.rowCellCount, 3);
}

TEST_P(Tables, LeftMarginAloneAndOneTwip) {
    atRowTag("<RS>\n" + cell("lm:-100 width:1 last"));
    ASSERT_EQ(aw::handleRowTag(f.ctx), aw::TagResult::Handled);
    EXPECT_EQ(f.described(), "Row(1:1;-144,0,0,0)");
}

TEST_P(Tables, RowWithoutCellsIsThirtyBytes) {
    BodyRun body = run("<RS width:9>\n" + text("x") + "<RS>\n" + text("y") + cell("last"));
    EXPECT_EQ(body.result, aw::TagResult::Handled);
    std::vector<awtest::Record> records = f.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].length, 30u);
    EXPECT_EQ(f.described(), "Row(0:;0,0,0,0) T:x@0 Row(1:0;0,0,0,0) T:y@0 End");
}

TEST_P(Tables, CellWithTwoParagraphs) {
    BodyRun body =
        run("<RS>\n" + text("a1") + text("a2") + cell("width:100") + text("b1") + text("b2") + cell("width:200 last"));
    EXPECT_EQ(body.result, aw::TagResult::Handled);
    EXPECT_EQ(f.described(), "Row(2:144,288;0,0,0,0) T:a1@0 T:a2@0 CE T:b1@1 T:b2@1 End");
}

TEST_P(Tables, TwoRowsEachLaidOutByItsOwnCells) {
    BodyRun body = run("<RS>\n" + text("a") + cell("width:100") + text("b") + cell("width:200") + "<RS>\n" + text("c") +
                       cell("width:300 last"));
    EXPECT_EQ(body.result, aw::TagResult::Handled);
    EXPECT_EQ(f.described(), "Row(2:144,288;0,0,0,0) T:a@0 CE T:b@1 CE Row(1:432;0,0,0,0) T:c@0 End");
}

TEST_P(Tables, CellTagsAfterTheLastCellBelongToNoRow) {
    // The table ends with the cell marked "last"; a stray cell-end tag after
    // it does not widen the row.
    atRowTag("<RS>\n" + text("a") + cell("width:100 last") + text("b") + cell("width:200") + text("c"));
    ASSERT_EQ(aw::handleRowTag(f.ctx), aw::TagResult::Handled);
    EXPECT_EQ(f.described(), "Row(1:144;0,0,0,0)");
    EXPECT_TRUE(f.ctx->reading.tableRow.endsTable);
}

// ---- Borders and shading -------------------------------------------------------------

TEST_P(Tables, BorderSidesDecideRegistration) {
    atRowTag("<RS>\n" + cell("lb:20:0:Black") + cell("lb:20:0:Black rb:0:0:Black") +
             cell("bb:40:1:Black tb:0:0:Black shading:3") + cell("tb:60:0:Black last"));
    ASSERT_EQ(aw::collectRowCells(f.ctx), aw::TagResult::Handled);
    const aw::TableRowState &row = f.ctx->reading.tableRow;
    ASSERT_EQ(row.rowCellCount, 4);

    // Only the first and the last cell register a border: the last border
    // attribute of a tag decides.
    ASSERT_EQ(f.host.borders.size(), 2u);
    const BorderDescription &left = f.host.borders[0];
    EXPECT_NE(left.left.lineStyle, 0u);
    EXPECT_EQ(left.top.lineStyle, 0u);
    EXPECT_EQ(left.right.lineStyle, 0u);
    EXPECT_EQ(left.bottom.lineStyle, 0u);
    EXPECT_EQ(left.top.colour | left.right.colour | left.bottom.colour, 0u);
    const BorderDescription &top = f.host.borders[1];
    EXPECT_NE(top.top.lineStyle, 0u);
    EXPECT_EQ(top.left.lineStyle | top.right.lineStyle | top.bottom.lineStyle, 0u);

    EXPECT_EQ(row.cellBorder[0], TestHost::kFirstBorder);
    EXPECT_EQ(row.cellBorder[1], -1);
    EXPECT_EQ(row.cellBorder[2], -1);
    EXPECT_EQ(row.cellBorder[3], TestHost::kFirstBorder + 1);
    EXPECT_EQ(row.cellShading[0], -1);
    EXPECT_EQ(row.cellShading[2], TestHost::kFirstShading);
    EXPECT_EQ(row.cellShading[3], -1);
}

TEST_P(Tables, RecordsAroundCellEnds) {
    // Three cells, only the second shaded, the third with a border; then a
    // row whose first cell is shaded and bordered.
    BodyRun body = run("<RS>\n" + text("a") + cell("width:100") + text("b") + cell("width:100 shading:3") + text("c") +
                       cell("width:100 lb:20:0:Black") + "<RS>\n" + text("d") + cell("shading:3 lb:20:0:Black last"));
    EXPECT_EQ(body.result, aw::TagResult::Handled);
    EXPECT_EQ(f.described(), "Row(3:144,144,144;0,0,0,0) T:a@0 CE S1(100) T:b@1 S1(0) CE B1(200) T:c@2 B1(-1) CE "
                             "Row(1:0;0,0,0,0) S1(101) B1(201) T:d@0 S1(0) B1(-1) End");
}

TEST_P(Tables, TableEndClosesTheParagraphFormatting) {
    struct Case {
        bool style;
        int32_t shading;
        int32_t previousShading;
        int32_t border;
        const char *records;
    };
    const Case cases[] = {
        {false, 0, -1, -1, "Row(1:0;0,0,0,0) End"},
        {true, 7, -1, 9, "Row(1:0;0,0,0,0) S0(7) B0(-1) End"},
        {true, -1, 7, -1, "Row(1:0;0,0,0,0) S0(0) End"},
        {true, 7, 7, -1, "Row(1:0;0,0,0,0) End"},
    };
    for (const Case &c : cases) {
        ReaderFixture g;
        g.load("<RS>\n" + cell("last"), GetParam());
        if (c.style) {
            g.ctx->currentStyle = static_cast<aw::StyleRecord *>(aw::allocateMemory(g.ctx, sizeof(aw::StyleRecord)));
            g.ctx->currentStyle->shadingHandle = c.shading;
            g.ctx->currentStyle->borderHandle = c.border;
        }
        g.ctx->previousStyle.shadingHandle = c.previousShading;
        ASSERT_EQ(g.matchNextTag(), aw::kTagRS);
        ASSERT_EQ(aw::handleRowTag(g.ctx), aw::TagResult::Handled);
        g.ctx->reading.flow.inTableRow = true;
        ASSERT_EQ(g.matchNextTag(), aw::kTagCE);
        aw::handleCellEnd(g.ctx);
        EXPECT_EQ(g.described(), c.records) << "style shading " << c.shading << ", border " << c.border;
        EXPECT_FALSE(g.ctx->reading.flow.inTableRow);
    }
}

// ---- Rows of any length, and where they end -------------------------------------------

TEST_P(Tables, RowSpreadOverManyBlocks) {
    // Each cell holds about 4000 bytes of text: the cell tags lie in
    // different blocks, and the body after the row tag is read as if no
    // look-ahead had happened.
    BodyRun body = run("<RS>\n" + filler(4000, 'a') + cell("width:500") + filler(4000, 'b') + cell("width:250") +
                       filler(4000, 'c') + cell("width:125 last") + text("after"));
    EXPECT_EQ(body.result, aw::TagResult::Handled);
    std::vector<awtest::Record> records = f.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(awtest::describeRecord(records[0]), "Row(3:720,360,180;0,0,0,0)");
    EXPECT_EQ(awtest::describeRecord(records.back()), "T:after@2");
}

TEST_P(Tables, FirstCellTagFarFromTheRowTag) {
    const std::string document =
        "<RS>\n" + filler(6000, 'x') + cell("width:500") + text("b") + cell("width:250 last") + text("tail");
    atRowTag(document);
    ASSERT_EQ(aw::collectRowCells(f.ctx), aw::TagResult::Handled);
    EXPECT_EQ(f.ctx->reading.tableRow.rowCellCount, 2);
    EXPECT_EQ(f.ctx->reading.tableRow.cellWidths[0], 720);
    EXPECT_EQ(f.ctx->reading.tableRow.cellWidths[1], 360);
    // The window and the stream are back: what is left to read starts at
    // the line after the row tag.
    EXPECT_EQ(f.unread(), document.substr(5));
    EXPECT_EQ(f.ctx->reading.parseState, aw::kRunning);
}

TEST_P(Tables, LastRowReadToTheEndOfTheInput) {
    // No "last" and no row after it: the look-ahead meets the end of the
    // input, yet the body goes on from where it was.
    const std::string document =
        "<RS>\n" + text("a") + cell("width:500") + text("b") + cell("width:250") + text("tail");
    atRowTag(document);
    ASSERT_EQ(aw::handleRowTag(f.ctx), aw::TagResult::Handled);
    EXPECT_EQ(f.ctx->reading.parseState, aw::kRunning);
    EXPECT_EQ(f.unread(), document.substr(5));
    EXPECT_EQ(f.described(), "Row(2:720,360;0,0,0,0)");
    EXPECT_FALSE(f.ctx->reading.tableRow.endsTable);

    ReaderFixture g;
    g.load(document, GetParam());
    runBody(g, true);
    EXPECT_EQ(g.described(), "Row(2:720,360;0,0,0,0) T:a@0 CE T:b@1 CE T:tail@2");
}

TEST_P(Tables, NextRowTagAcrossABlockBoundary) {
    // The look-ahead's first block starts just past "RS" (offset 3).  The
    // next row tag is placed so that each of its first three bytes in turn
    // is the last one of that block; it must end the row, whose one cell
    // must not take in the next row's cells.
    for (size_t lastByte = 0; lastByte < 4; ++lastByte) {
        std::string document = "<RS>\n" + cell("width:500");
        const size_t nextRow = 3 + 4096 - 1 - lastByte;
        padWithText(document, nextRow);
        ASSERT_EQ(document.size(), nextRow);
        document += "<RS>\n" + cell("width:250") + cell("width:125 last");

        ReaderFixture g;
        g.load(document, GetParam());
        ASSERT_EQ(g.matchNextTag(), aw::kTagRS);
        ASSERT_EQ(aw::collectRowCells(g.ctx), aw::TagResult::Handled);
        EXPECT_EQ(g.ctx->reading.tableRow.rowCellCount, 1) << "row tag's byte " << lastByte << " ends the block";
        EXPECT_EQ(g.ctx->reading.tableRow.cellWidths[0], 720);
        EXPECT_EQ(g.unread(), document.substr(5));
    }
}

TEST_P(Tables, TagsInsideTextAreText) {
    // "<RS" and "<CE" inside a text string, and at the start of a
    // continuation line of one, are not tags.
    BodyRun body = run("<RS>\n<T \"one <RS two <CE three\">\n<T \"long\\\n <CE width:1> text\">\n" + cell("width:500") +
                       text("b") + cell("width:250 last"));
    EXPECT_EQ(body.result, aw::TagResult::Handled);
    EXPECT_EQ(f.ctx->reading.tableRow.rowCellCount, 2);
    std::vector<awtest::Record> records = f.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(awtest::describeRecord(records[0]), "Row(2:720,360;0,0,0,0)");
}

TEST_P(Tables, MoreThanSixtyFourCells) {
    // Cells beyond the 64 of the row state get no data; the record carries
    // 64 widths, every cell still ends, and the "last" mark of the
    // seventieth cell still ends the table.
    std::string document = "<RS>\n";
    for (int i = 1; i <= 70; ++i) {
        document += text("c" + std::to_string(i)) +
                    cell("width:" + std::to_string(i) + " shading:3 lb:20:0:Black" + (i == 70 ? " last" : ""));
    }
    BodyRun body = run(document);
    EXPECT_EQ(body.result, aw::TagResult::Handled);
    std::vector<awtest::Record> records = f.records();
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records[0].opcode, AW_RECORD_TABLE_ROW);
    ASSERT_EQ(records[0].i32(0), 64);
    EXPECT_EQ(records[0].length, 30u + 4u * 64u);
    EXPECT_EQ(records[0].i32(4), aw::twips(1));
    EXPECT_EQ(records[0].i32(4 + 4 * 63), aw::twips(64));

    int cellEnds = 0;
    int shadings = 0;
    int borders = 0;
    for (const awtest::Record &r : records) {
        cellEnds += r.opcode == AW_RECORD_CELL_END ? 1 : 0;
        shadings += r.opcode == AW_RECORD_SHADING ? 1 : 0;
        borders += r.opcode == AW_RECORD_BORDER ? 1 : 0;
    }
    EXPECT_EQ(cellEnds, 69);
    EXPECT_EQ(awtest::describeRecord(records.back()), "End");
    EXPECT_FALSE(f.ctx->reading.flow.inTableRow);
    // Each kept cell is opened and closed; a cell that is not kept makes no
    // host request and writes nothing.
    EXPECT_EQ(f.host.shadings.size(), 64u);
    EXPECT_EQ(f.host.borders.size(), 64u);
    EXPECT_EQ(shadings, 128);
    EXPECT_EQ(borders, 128);
}

// ---- Failures ----------------------------------------------------------------------------

TEST_P(Tables, InputEndingInsideACellTag) {
    const std::string document = "<RS>\n" + text("a") + cell("width:500") + text("b") + "<CE width:250 lb:20:0:Bl";
    atRowTag(document);
    EXPECT_EQ(aw::handleRowTag(f.ctx), aw::TagResult::Failed);
    const aw::TableRowState &row = f.ctx->reading.tableRow;
    EXPECT_EQ(row.rowCellCount, 2);
    EXPECT_EQ(row.cellWidths[1], 360);
    EXPECT_EQ(row.cellBorder[1], -1); // the attribute cut off by the end is not applied
    EXPECT_EQ(row.cellShading[1], -1);
    EXPECT_TRUE(f.host.borders.empty());
    EXPECT_EQ(f.described(), "Row(2:720,360;0,0,0,0)");
    EXPECT_EQ(f.unread(), document.substr(3));
}

TEST_P(Tables, StreamThatCannotTellOrSeek) {
    struct Case {
        const char *what;
        int32_t failTellAt;
        int32_t failSeekAt;
        const char *records;
    };
    const Case cases[] = {
        {"tell", 1, 0, "Row(0:;0,0,0,0)"},
        {"seek to the row", 0, 1, "Row(0:;0,0,0,0)"},
        {"seek back", 0, 2, "Row(1:720;0,0,0,0)"},
    };
    const std::string document = "<RS>\n" + text("a") + cell("width:500 last") + text("b");
    for (const Case &c : cases) {
        ReaderFixture g;
        g.load(document, GetParam());
        ASSERT_EQ(g.matchNextTag(), aw::kTagRS);
        std::string before(g.ctx->inputWindow, static_cast<size_t>(g.ctx->dataEnd));
        int32_t readPos = g.ctx->readPos;
        g.input.failTellAt = c.failTellAt > 0 ? g.input.tellCalls + c.failTellAt : 0;
        g.input.failSeekAt = c.failSeekAt > 0 ? g.input.seekCalls + c.failSeekAt : 0;
        EXPECT_EQ(aw::handleRowTag(g.ctx), aw::TagResult::Failed) << c.what;
        EXPECT_EQ(g.described(), c.records) << c.what;
        // The window is put back in every case.
        EXPECT_EQ(std::string(g.ctx->inputWindow, static_cast<size_t>(g.ctx->dataEnd)), before) << c.what;
        EXPECT_EQ(g.ctx->readPos, readPos) << c.what;
    }
}

} // namespace
