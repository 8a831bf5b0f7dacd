// Look-ups by name on lists of thousands of entries: the hash index must
// answer exactly as a search in order would (the first entry of a name,
// letter case as the list wants it, nothing for an absent name), while the
// list grows, after each rebuild of the index, and when the host refuses
// the index its block.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/name_index.h"
#include "header/colours.h"
#include "header/styles.h"
#include "header_reader.h"
#include "internal_context.h"

using awtest::HeaderReader;
using awtest::InternalContext;

namespace {

// What the index must answer, kept apart from the code under test: the
// first entry of each name, the name's letters folded to lower case where
// case does not count.
class FirstOfName {
public:
    explicit FirstOfName(bool foldCase) : foldCase_(foldCase) {}
    void add(const std::string &name, int32_t entry) { first_.emplace(key(name), entry); }
    int32_t find(std::string_view name) const {
        auto found = first_.find(key(name));
        return found == first_.end() ? -1 : found->second;
    }

private:
    std::string key(std::string_view name) const {
        std::string k(name);
        for (char &c : k) {
            if (foldCase_ && c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + ('a' - 'A'));
            }
        }
        return k;
    }
    bool foldCase_;
    std::map<std::string, int32_t> first_;
};

// Entry i's name: every seventh repeats an earlier one, every eleventh the
// same letters in another case, so that first-of-a-name and case both count.
std::string entryName(int32_t i) {
    if (i > 0 && i % 7 == 0) {
        return "Name " + std::to_string(i / 3);
    }
    if (i > 0 && i % 11 == 0) {
        return "NAME " + std::to_string(i / 2);
    }
    return "Name " + std::to_string(i);
}

// The names looked up: every entry's, a few that no entry has, and each
// one in other letters' case.
std::vector<std::string> probes(int32_t count) {
    std::vector<std::string> out{"", "Name", "Name -1", "Name " + std::to_string(count), "Name 1 "};
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(entryName(i));
        out.push_back("nAME " + std::to_string(i));
    }
    return out;
}

struct IndexCase {
    int32_t count;
    bool foldCase;
};

void PrintTo(const IndexCase &c, std::ostream *os) {
    *os << c.count << " entries, " << (c.foldCase ? "any case" : "exact case");
}

class NameIndexLookUp : public testing::TestWithParam<IndexCase> {};

// A list that grows one entry at a time, as the style sheet and colour
// table do, looked up just before and after each rebuild and at the end.
TEST_P(NameIndexLookUp, GrowingListFindsWhatASearchInOrderFinds) {
    const IndexCase c = GetParam();
    InternalContext t("");
    ASSERT_NE(t.ctx, nullptr);
    std::vector<std::string> names;
    auto nameOf = [&names](int32_t i) { return std::string_view(names[static_cast<size_t>(i)]); };
    aw::NameIndex index{nullptr, 0, 0};
    FirstOfName expected(c.foldCase);
    const std::vector<std::string> all = probes(c.count);
    auto checkAll = [&](int32_t count) {
        for (const std::string &probe : all) {
            ASSERT_EQ(aw::findNamed(index, count, probe, nameOf, c.foldCase), expected.find(probe))
                << "\"" << probe << "\" among " << count;
        }
    };
    for (int32_t i = 0; i < c.count; ++i) {
        names.push_back(entryName(i));
        expected.add(names.back(), i);
        const int32_t count = i + 1;
        aw::noteNewEntry(t.ctx, index, count, nameOf, c.foldCase);
        if (count > aw::kIndexedListLength) {
            // The look-ups must go through the index, not the search in order.
            ASSERT_NE(index.slots, nullptr) << count;
            ASSERT_EQ(index.entries, count);
        }
        const bool nearRebuild = (count & (count - 1)) == 0 || ((count - 1) & (count - 2)) == 0;
        if (nearRebuild || count == aw::kIndexedListLength + 1) {
            checkAll(count);
        }
    }
    checkAll(c.count);
    aw::releaseNameIndex(t.ctx, index);
    EXPECT_TRUE(t.releaseAll());
}

// A list indexed once it is complete, as footnotes, objects and section
// references are.
TEST_P(NameIndexLookUp, IndexBuiltOnceFindsWhatASearchInOrderFinds) {
    const IndexCase c = GetParam();
    InternalContext t("");
    ASSERT_NE(t.ctx, nullptr);
    std::vector<std::string> names;
    FirstOfName expected(c.foldCase);
    for (int32_t i = 0; i < c.count; ++i) {
        names.push_back(entryName(i));
        expected.add(names.back(), i);
    }
    auto nameOf = [&names](int32_t i) { return std::string_view(names[static_cast<size_t>(i)]); };
    aw::NameIndex index{nullptr, 0, 0};
    ASSERT_TRUE(aw::buildNameIndex(t.ctx, index, c.count, nameOf, c.foldCase));
    for (const std::string &probe : probes(c.count)) {
        ASSERT_EQ(aw::findInNameIndex(index, probe, nameOf, c.foldCase), expected.find(probe)) << "\"" << probe << "\"";
    }
    aw::releaseNameIndex(t.ctx, index);
    EXPECT_TRUE(t.releaseAll());
}

INSTANTIATE_TEST_SUITE_P(Lists, NameIndexLookUp,
                         testing::Values(IndexCase{3000, false}, IndexCase{3000, true}, IndexCase{4100, false}));

// A refused block leaves the list searched in order, with the same answers,
// and the index is not asked for again with every entry.
TEST(NameIndexLookUp, RefusedBlockFallsBackToTheSearchInOrder) {
    InternalContext t("");
    ASSERT_NE(t.ctx, nullptr);
    std::vector<std::string> names;
    auto nameOf = [&names](int32_t i) { return std::string_view(names[static_cast<size_t>(i)]); };
    aw::NameIndex index{nullptr, 0, 0};
    FirstOfName expected(false);
    const int32_t count = 2000;
    for (int32_t i = 0; i < count; ++i) {
        names.push_back(entryName(i));
        expected.add(names.back(), i);
        if (i + 1 == aw::kIndexedListLength + 1) {
            t.allocator.failFromCall(t.allocator.allocationCalls() + 1);
        }
        aw::noteNewEntry(t.ctx, index, i + 1, nameOf, false);
    }
    EXPECT_EQ(index.slots, nullptr);
    EXPECT_EQ(index.entries, aw::kIndexRefused);
    EXPECT_EQ(t.allocator.failedCalls(), 1u) << "asked again after a refusal";
    t.allocator.failNothing();
    for (const std::string &probe : probes(count)) {
        ASSERT_EQ(aw::findNamed(index, count, probe, nameOf, false), expected.find(probe)) << probe;
    }
    EXPECT_TRUE(t.releaseAll());
}

// ---- Through the header pass ------------------------------------------------------------

// Thousands of colours, some names defined twice: each name gives its
// first definition, the case of its letters counting.
TEST(NameLookUps, ColoursOfALongTableAreFoundByTheirFirstDefinition) {
    const int32_t count = 4000;
    std::string header;
    for (int32_t i = 0; i < count; ++i) {
        // Green carries i's low byte, blue its high byte, so each is told apart.
        const int32_t name = i % 9 == 8 ? i / 2 : i;
        header += "<color \"C" + std::to_string(name) + "\":255:" + std::to_string(255 - i % 256) + ":" +
                  std::to_string(255 - i / 256) + ":0>\n";
    }
    HeaderReader r(header + "<start_flow>\n");
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->colourCount, count);
    ASSERT_NE(r.ctx()->colourIndex.slots, nullptr);
    for (int32_t i = 0; i < count; ++i) {
        if (i % 9 == 8) {
            continue; // a second definition of an earlier name
        }
        const aw::ColourEntry *e = aw::findColour(r.ctx(), ("C" + std::to_string(i)).c_str());
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->red, 0) << i;
        EXPECT_EQ(e->green, i % 256) << i;
        EXPECT_EQ(e->blue, i / 256) << i;
        EXPECT_EQ(aw::findColour(r.ctx(), ("c" + std::to_string(i)).c_str()), nullptr) << i;
    }
    EXPECT_EQ(aw::findColour(r.ctx(), ("C" + std::to_string(count)).c_str()), nullptr);
    r.releaseBlocks();
    EXPECT_EQ(r.allocator.liveBlocks(), 0u);
}

// Whichever allocation the host refuses, every colour that made it into
// the table is found as the search in order would find it.
TEST(NameLookUps, ColoursAreFoundWhateverAllocationIsRefused) {
    const int32_t count = 300;
    std::string header;
    for (int32_t i = 0; i < count; ++i) {
        header += "<color \"C" + std::to_string(i % 250) + "\":0:0:0:" + std::to_string(i % 256) + ">\n";
    }
    header += "<start_flow>\n";
    int32_t calls = 0;
    {
        HeaderReader r(header);
        ASSERT_EQ(r.readHeader(), 1);
        calls = r.allocator.calls();
    }
    for (int32_t refused = 1; refused <= calls; ++refused) {
        HeaderReader r(header);
        r.allocator.failCall(refused);
        r.readHeader();
        FirstOfName first(false);
        for (int32_t i = 0; i < r.ctx()->colourCount; ++i) {
            first.add(r.ctx()->colours[i].name, i);
        }
        for (int32_t i = 0; i < 260; ++i) {
            const std::string name = "C" + std::to_string(i);
            const int32_t expected = first.find(name);
            const aw::ColourEntry *found = aw::findColour(r.ctx(), name.c_str());
            ASSERT_EQ(found == nullptr ? -1 : static_cast<int32_t>(found - r.ctx()->colours), expected)
                << name << ", call " << refused << " refused";
        }
        r.releaseBlocks();
        EXPECT_EQ(r.allocator.liveBlocks(), 0u) << refused;
    }
}

// A long sheet whose styles name parents defined anywhere before them:
// each inherits its root's size, one named in the wrong case nothing, and
// a parent defined twice gives its first definition.
TEST(NameLookUps, StylesInheritFromParentsAnywhereInALongSheet) {
    const int32_t count = 3000;
    const int32_t roots = 50;
    std::vector<int32_t> size(count, 0);
    std::string defs;
    for (int32_t i = 0; i < roots; ++i) {
        size[static_cast<size_t>(i)] = 6 + i;
        defs += "<style \"S" + std::to_string(i) + "\" size:" + std::to_string(6 + i) + ">\n";
    }
    defs += "<style \"S7\" size:99>\n"; // a second S7: its children still take the first
    for (int32_t i = roots; i < count; ++i) {
        const int32_t parent =
            static_cast<int32_t>((static_cast<uint32_t>(i) * 2654435761u) % static_cast<uint32_t>(i));
        const bool wrongCase = i % 13 == 0;
        size[static_cast<size_t>(i)] = wrongCase ? 0 : size[static_cast<size_t>(parent)];
        defs += "<style \"S" + std::to_string(i) + "\" parent \"" + (wrongCase ? "s" : "S") + std::to_string(parent) +
                "\">\n";
    }
    HeaderReader r("<start_styles>\n" + defs + "<end_styles>\n<start_flow>\n");
    ASSERT_EQ(r.readHeader(), 1);
    ASSERT_EQ(r.ctx()->styleCount, count + 1);
    ASSERT_NE(r.ctx()->styleIndex.slots, nullptr);
    std::vector<aw::StyleRecord> sheet = awtest::styleSheet(r.ctx());
    for (int32_t i = 0; i < count; ++i) {
        // The second S7 stands after the roots.
        const size_t at = static_cast<size_t>(i < roots ? i : i + 1);
        ASSERT_EQ(std::string(sheet[at].name), "S" + std::to_string(i));
        EXPECT_EQ(sheet[at].fontSize, size[static_cast<size_t>(i)]) << "S" << i;
    }
    r.releaseBlocks();
    EXPECT_EQ(r.allocator.liveBlocks(), 0u);
}

} // namespace
