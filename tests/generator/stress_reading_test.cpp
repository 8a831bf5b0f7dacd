// Every stress document, at a small count, reads to its end: the main flow
// with its footnotes and every header/footer block it announces, with no
// failure, no malformed record, nothing written beyond a call's bytes and
// nothing left allocated; and the structure it is made of reaches the
// record stream.  (Correctness only: how the costs grow is measured by
// bench/growth.)
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "awreader.h"
#include "docgen_stress.h"
#include "records.h"
#include "session.h"

namespace {

using awdocgen::Stress;
using awhost::Record;

struct Read {
    std::vector<Record> main;
    std::vector<int32_t> blocksRead;
    size_t blockRecords = 0;
    size_t blockTextBytes = 0;
};

// Collects a failure for each broken rule and returns what was read.
Read readThrough(const std::string &document) {
    Read out;
    awhost::Session session;
    EXPECT_EQ(session.open(document), AW_OK);
    if (session.context() == nullptr)
        return out;
    awhost::ReadResult main = session.readAll();
    EXPECT_FALSE(main.failed()) << "the main flow failed at fill call " << main.calls.size();
    EXPECT_TRUE(main.clean()) << "a fill call wrote beyond the size it reported";
    EXPECT_EQ(main.lastPercent(), 100);
    awhost::Decoded decoded = awhost::decodeRecords(main.bytes);
    for (const awhost::Problem &p : decoded.problems)
        ADD_FAILURE() << "main flow: " << awhost::toString(p);
    out.main = std::move(decoded.records);

    std::set<int32_t> announced;
    for (const Record &r : out.main) {
        if (const auto *hf = r.get<awhost::HeaderFooter>()) {
            for (int32_t kind : {0, 1}) {
                const int32_t number = kind == 0 ? hf->headerBlock : hf->footerBlock;
                if (number < 0 || !announced.insert(number).second)
                    continue;
                awhost::StreamRead block = session.readStream(kind, number);
                EXPECT_EQ(block.openResult, AW_OK) << "block " << number;
                EXPECT_EQ(block.closeResult, AW_OK) << "block " << number;
                EXPECT_FALSE(block.read.failed()) << "block " << number;
                EXPECT_EQ(block.read.lastPercent(), 100) << "block " << number;
                awhost::Decoded records = awhost::decodeRecords(block.read.bytes);
                for (const awhost::Problem &p : records.problems)
                    ADD_FAILURE() << "block " << number << ": " << awhost::toString(p);
                out.blockRecords += records.records.size();
                for (const Record &record : records.records) {
                    if (const auto *run = record.get<awhost::TextRun>())
                        out.blockTextBytes += run->text.size();
                }
                out.blocksRead.push_back(number);
            }
        }
    }
    session.close();
    EXPECT_EQ(session.allocator.liveBlocks(), 0u) << "blocks left after the context was freed";
    for (const std::string &e : session.allocator.errors())
        ADD_FAILURE() << "allocator: " << e;
    for (const std::string &e : session.registry.errors())
        ADD_FAILURE() << "host request: " << e;
    return out;
}

template <typename T> size_t countOf(const std::vector<Record> &records, std::function<bool(const T &)> keep = {}) {
    return static_cast<size_t>(std::count_if(records.begin(), records.end(), [&](const Record &r) {
        const T *data = r.get<T>();
        return data != nullptr && (!keep || keep(*data));
    }));
}

size_t textBytes(const std::vector<Record> &records) {
    size_t bytes = 0;
    for (const Record &r : records) {
        if (const auto *run = r.get<awhost::TextRun>())
            bytes += run->text.size();
    }
    return bytes;
}

// More than the reader's fixed tables hold (50 tab stops, 64 cells of a
// row), and enough to cross many 4096-byte windows.
constexpr uint64_t kCount = 300;

struct Case {
    Stress structure;
    uint64_t count;
    // What of the structure the records show, and how much of it there must be.
    std::function<size_t(const Read &)> shown;
    size_t expected;
};

const Case kCases[] = {
    {Stress::Colours, kCount,
     [](const Read &r) { return countOf<awhost::TextColour>(r.main, [](auto &c) { return !c.isDefault; }); }, kCount},
    // The paragraph names the last style of the chain, which inherits the
    // first one's left indent of 250 (360 twips) through all the others.
    {Stress::Styles, kCount,
     [](const Read &r) { return countOf<awhost::ParagraphIndents>(r.main, [](auto &p) { return p.left == 360; }); }, 1},
    // Each paragraph's style sets the other alignment than the one before.
    {Stress::ParagraphStyles, kCount, [](const Read &r) { return countOf<awhost::ParagraphIndents>(r.main); }, kCount},
    {Stress::Sections, kCount, [](const Read &r) { return countOf<awhost::HeaderFooter>(r.main); }, kCount},
    {Stress::HeadersFooters, kCount, [](const Read &r) { return r.blocksRead.size(); }, kCount},
    {Stress::Fonts, kCount, [](const Read &r) { return countOf<awhost::Font>(r.main); }, kCount + 1},
    {Stress::TabStops, kCount, [](const Read &r) { return countOf<awhost::Tab>(r.main); }, kCount},
    {Stress::Cells, kCount, [](const Read &r) { return countOf<awhost::CellEnd>(r.main); }, kCount - 1},
    {Stress::Rows, kCount,
     [](const Read &r) { return countOf<awhost::TableRow>(r.main, [](auto &t) { return !t.isTableEnd; }); }, kCount},
    // Three fields in four are dates and page numbers; the fourth shows its value.
    {Stress::Fields, kCount, [](const Read &r) { return countOf<awhost::Field>(r.main); }, kCount / 4 * 3},
    {Stress::Links, kCount,
     [](const Read &r) { return countOf<awhost::Hyperlink>(r.main, [](auto &h) { return h.isStart; }); }, kCount},
    {Stress::Footnotes, kCount,
     [](const Read &r) {
         return countOf<awhost::TextRun>(r.main, [](auto &t) { return t.text.starts_with("Note "); });
     },
     kCount},
    {Stress::Pictures, kCount,
     [](const Read &r) { return countOf<awhost::Picture>(r.main, [](auto &p) { return p.flag == 0; }); }, kCount},
    {Stress::Objects, kCount,
     [](const Read &r) { return countOf<awhost::Picture>(r.main, [](auto &p) { return p.flag == 2; }); }, kCount},
    // The last of the attributes that set the font: face "Courier New" (kept
    // as the second font) at size 9.
    {Stress::Attributes, kCount,
     [](const Read &r) { return countOf<awhost::Font>(r.main, [](auto &f) { return f.handle == 1 && f.size == 9; }); },
     1},
    {Stress::TextTag, 20000, [](const Read &r) { return textBytes(r.main); }, 20000},
    {Stress::Paragraph, kCount, [](const Read &r) { return countOf<awhost::ParagraphEnd>(r.main); }, 1},
    {Stress::HeaderText, 20000, [](const Read &r) { return r.blockTextBytes; }, 20000},
};

TEST(StressReading, EveryStructureReadsToItsEndAndShowsInTheRecords) {
    std::set<Stress> covered;
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(awdocgen::stressInfo(c.structure).name));
        covered.insert(c.structure);
        const Read read = readThrough(awdocgen::generateStressDocument(c.structure, c.count));
        EXPECT_EQ(c.shown(read), c.expected);
    }
    EXPECT_EQ(covered.size(), awdocgen::stressStructures().size()) << "a structure without a case";
}

} // namespace
