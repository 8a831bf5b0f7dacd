// The JSON Lines output of documents made by hand: the record lines, which
// wait in a spool (past a megabyte, a temporary file read back in pieces)
// until the description is complete, and the links the description lists.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "document_format.h"
#include "held_document.h"
#include "json_renderer.h"
#include "record_view.h"
#include "synthetic_records.h"

namespace {

using namespace clitest;
using awconvert::OutputFormat;

std::vector<nlohmann::json> jsonLines(HeldDocument &d) {
    std::istringstream lines(convertHeld(d, OutputFormat::Json, {}));
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(lines, line);) {
        objects.push_back(nlohmann::json::parse(line));
    }
    return objects;
}

// Text of a length that differs from one run to the next, so that the
// runs end at ever other places of the pieces the spool is read back in;
// with a quote, a backslash and an e acute (0xe9 in windows-1252).
std::string runText(size_t i) {
    size_t length = (i * 397) % 5003;
    std::string text;
    for (size_t k = 0; k < length; ++k) {
        text += static_cast<char>('a' + (i + k) % 26);
    }
    if (length >= 3) {
        text[0] = '"';
        text[length / 2] = '\\';
        text[length - 1] = '\xe9';
    }
    return text;
}

std::string asUtf8(std::string text) {
    for (size_t at = text.find('\xe9'); at != std::string::npos; at = text.find('\xe9', at + 2)) {
        text.replace(at, 1, "\xc3\xa9");
    }
    return text;
}

// One record of each kind whose line shows bytes or a fixed part kept
// beside it, in turn.
awhost::RecordData recordAt(size_t i) {
    switch (i % 6) {
    case 0: return text(runText(i).c_str());
    case 1: return row({static_cast<int32_t>(i), 720, static_cast<int32_t>(i % 7)});
    case 2: return awhost::TabStops{{{1, static_cast<int32_t>(i)}, {3, 4320}}};
    case 3: return awhost::Font{static_cast<int32_t>(i % 3), 12}; // handle 2 has no name
    case 4: return awhost::Picture{"pic" + std::to_string(i), 100, static_cast<int32_t>(i), 0};
    default: return indents(static_cast<int32_t>(i), 0, -360, 3);
    }
}

// What line i must show of recordAt(i).
void expectLine(const nlohmann::json &line, size_t i, size_t offset) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(line.at("offset"), offset);
    switch (i % 6) {
    case 0:
        EXPECT_EQ(line.at("type"), "TextRun");
        EXPECT_EQ(line.at("text"), asUtf8(runText(i)));
        EXPECT_EQ(line.at("bytes"), runText(i).size());
        break;
    case 1:
        EXPECT_EQ(line.at("type"), "TableRow");
        EXPECT_EQ(line.at("widths"), nlohmann::json({i, 720, i % 7}));
        break;
    case 2:
        EXPECT_EQ(line.at("type"), "TabStops");
        EXPECT_EQ(line.at("stops"), nlohmann::json::parse(R"([{"kind":"right","position":)" + std::to_string(i) +
                                                          R"(},{"kind":"decimal","position":4320}])"));
        break;
    case 3:
        EXPECT_EQ(line.at("type"), "Font");
        EXPECT_EQ(line.at("handle"), i % 3);
        if (i % 3 == 2) {
            EXPECT_FALSE(line.contains("name"));
        } else {
            EXPECT_EQ(line.at("name"), i % 3 == 0 ? "Times New Roman" : "Helvetica");
        }
        break;
    case 4:
        EXPECT_EQ(line.at("type"), "Picture");
        EXPECT_EQ(line.at("name"), "pic" + std::to_string(i));
        EXPECT_EQ(line.at("height"), i);
        break;
    default:
        EXPECT_EQ(line.at("type"), "ParagraphIndents");
        EXPECT_EQ(line.at("left"), i);
        EXPECT_EQ(line.at("alignment"), "justified");
        break;
    }
}

TEST(JsonOutput, RecordLinesComeBackWholeFromTheirSpool) {
    // Some 2.5 MB of records in the main flow, 0.6 MB in a header block:
    // both spools go to a temporary file.
    constexpr size_t kMain = 6000, kBlock = 1500;
    HeldDocument d;
    d.fontNames = {"Times New Roman", "Helvetica"};
    std::vector<awhost::RecordData> main{announce(2, 0, -1)}, block;
    for (size_t i = 0; i < kMain; ++i) {
        main.push_back(recordAt(i));
    }
    for (size_t i = 0; i < kBlock; ++i) {
        block.push_back(recordAt(i));
    }
    d.main = stream(main);
    d.blocks[0] = stream(block);

    std::vector<nlohmann::json> lines = jsonLines(d);
    ASSERT_EQ(lines.size(), 1 + main.size() + block.size());
    EXPECT_EQ(lines[0].at("document").at("records"), main.size());
    for (size_t i = 0; i < kMain; ++i) {
        const nlohmann::json &line = lines[2 + i];
        EXPECT_EQ(line.at("stream"), "main");
        expectLine(line, i, 1 + i);
    }
    for (size_t i = 0; i < kBlock; ++i) {
        const nlohmann::json &line = lines[2 + kMain + i];
        EXPECT_EQ(line.at("stream"), "headerFooter");
        EXPECT_EQ(line.at("block"), 0);
        expectLine(line, i, i);
    }
}

// Records at the offsets given.
std::vector<awhost::Record> recordsAt(const std::vector<std::pair<size_t, const char *>> &texts) {
    std::vector<awhost::Record> records;
    for (auto [offset, t] : texts) {
        awhost::Record r;
        r.opcode = AW_RECORD_TEXT_RUN;
        r.offset = offset;
        r.data = text(t);
        records.push_back(r);
    }
    return records;
}

// A header block the reader could not read to its end is left out: its
// records, which came before that was known, have no lines, and the block
// after it has its own offsets.
TEST(JsonOutput, ABlockLeftOutLeavesNoLines) {
    HeldDocument d;
    d.name.displayName = "blocks.aw";
    awconvert::StringSink out;
    const awconvert::RenderOptions options;
    std::unique_ptr<awconvert::DocumentFormat> format = awconvert::makeJsonFormat(out, d.name, d, options);
    HeldStream main = stream({announce(2, 0, 1), text("body"), paragraphEnd()});
    std::vector<awhost::RecordView> views;
    for (const awhost::Record &r : main.records) {
        views.push_back(awhost::viewOf(r));
    }
    format->mainRecords(views, awconvert::FlowPart::Body);
    format->endOfMainFlow();
    struct Block {
        int32_t number;
        std::vector<awhost::Record> records;
        bool read;
    };
    const Block blocks[] = {
        {0, recordsAt({{10, "lost"}, {200, "lost too"}}), false},
        {1, recordsAt({{300, "kept"}, {340, "kept too"}}), true},
    };
    for (const Block &b : blocks) {
        format->beginBlock(b.number, {});
        for (const awhost::Record &r : b.records) {
            format->blockRecord(awhost::viewOf(r));
        }
        format->endBlock(b.number, b.read);
    }
    format->finish({});

    std::istringstream lines(out.text);
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(lines, line);) {
        objects.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(objects.size(), 1 + 3 + 2);
    EXPECT_EQ(objects[0].at("document").at("headerFooterBlocks"),
              nlohmann::json::parse(R"([{"block":1,"records":2}])"));
    for (size_t i = 0; i < 2; ++i) {
        const nlohmann::json &line = objects[4 + i];
        EXPECT_EQ(line.at("stream"), "headerFooter");
        EXPECT_EQ(line.at("block"), 1);
        EXPECT_EQ(line.at("text"), i == 0 ? "kept" : "kept too");
        EXPECT_EQ(line.at("offset"), i == 0 ? 300 : 340);
    }
}

TEST(JsonOutput, ListsTheLinkNumbersTheRecordsCarry) {
    struct Case {
        const char *what;
        std::vector<int32_t> starts, ends;
        std::vector<int32_t> listed;
    };
    const Case cases[] = {
        {"numbered from 1, as the reader numbers them", {1, 2, 3}, {}, {1, 2, 3}},
        {"the highest number kept, alone", {1 << 20}, {}, {1 << 20}},
        {"out of order and repeated", {3, 1, 3, 2, 1}, {}, {1, 2, 3}},
        {"with gaps, across 64", {70, 1, 64, 63}, {}, {1, 63, 64, 70}},
        {"numbers no link has", {0, -5, (1 << 20) + 1}, {}, {}},
        {"a link's end names none", {2}, {5}, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HeldDocument d;
        std::vector<awhost::RecordData> records;
        for (int32_t n : c.starts) {
            records.insert(records.end(), {linkStart(n), text("here"), awhost::Hyperlink{}});
        }
        for (int32_t n : c.ends) {
            awhost::Hyperlink end;
            end.number = n;
            records.push_back(end);
        }
        records.push_back(paragraphEnd());
        d.main = stream(records);
        std::vector<nlohmann::json> lines = jsonLines(d);
        ASSERT_FALSE(lines.empty());
        std::vector<int32_t> listed;
        for (const nlohmann::json &link : lines[0].at("document").at("links")) {
            listed.push_back(link.at("number").get<int32_t>());
        }
        EXPECT_EQ(listed, c.listed);
    }
}

} // namespace
