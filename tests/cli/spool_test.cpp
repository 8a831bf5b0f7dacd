// Output held back: spools keep their bytes in order whether they stay in
// memory or go to their temporary file, and holds come out in the order
// the renderer meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "held_output.h"
#include "spool.h"

namespace {

using awconvert::HeldOutput;
using awconvert::Spool;
using awconvert::StringSink;

TEST(Spool, KeepsItsBytesInOrderPastItsMemory) {
    for (size_t limit : {size_t{4096}, size_t{16}}) {
        Spool spool(limit);
        std::string expected;
        for (int i = 0; i < 2000; ++i) {
            std::string piece = std::to_string(i) + (i % 7 == 0 ? std::string(100, 'x') : ",");
            spool.write(piece);
            expected += piece;
        }
        EXPECT_EQ(spool.size(), expected.size());
        StringSink out;
        spool.moveTo(out);
        EXPECT_EQ(out.text, expected) << "memory limit " << limit;
        EXPECT_TRUE(spool.empty());
        spool.write("again");
        StringSink second;
        spool.moveTo(second);
        EXPECT_EQ(second.text, "again");
    }
}

// A header's rendering is replayed for every section that shows it, and
// its spool may take more bytes between the replays.
TEST(Spool, ReplaysItsBytesAsOftenAsAsked) {
    for (size_t limit : {size_t{1 << 20}, size_t{64}}) {
        Spool spool(limit);
        std::string expected;
        for (int i = 0; i < 500; ++i) {
            expected += "line " + std::to_string(i) + "\n";
        }
        spool.write(expected);
        EXPECT_EQ(spool.inFile(), limit < expected.size()) << "memory limit " << limit;
        for (int round = 0; round < 3; ++round) {
            StringSink out;
            spool.copyTo(out);
            ASSERT_EQ(out.text, expected) << "memory limit " << limit << ", round " << round;
            spool.write("+");
            expected += "+";
        }
        EXPECT_EQ(spool.size(), expected.size());
        EXPECT_LE(spool.memoryUsed(), std::max<size_t>(2 * limit, 64)) << "memory limit " << limit;
    }
}

TEST(HeldOutput, HoldsComeOutAfterWhatIsReleasedBeforeThem) {
    StringSink sink;
    HeldOutput out(sink);
    out << "a";
    HeldOutput::Hold outer = out.hold();
    out << "c";
    HeldOutput::Hold inner = out.hold();
    out << "e";
    EXPECT_EQ(sink.text, "a");
    out.release(inner, "d");
    EXPECT_EQ(sink.text, "a");
    out.release(outer, "b");
    EXPECT_EQ(sink.text, "abcde");
    EXPECT_EQ(out.written(), 5u);
    EXPECT_FALSE(out.holding());
}

// What a function writes before a hold, or where no hold is, goes where a
// string would.
TEST(HeldOutput, WritesOfAFunctionGoWhereAStringWould) {
    auto writes = [](std::string_view text) {
        return [text](awconvert::ByteSink &sink) {
            for (char c : text) {
                sink.write(std::string_view(&c, 1));
            }
        };
    };
    StringSink sink;
    HeldOutput out(sink);
    out.writeWith(writes("a"));
    HeldOutput::Hold outer = out.hold();
    out << "d";
    HeldOutput::Hold inner = out.hold();
    out.writeWith(writes("f"));
    out.release(inner, writes("e"));
    EXPECT_EQ(sink.text, "a");
    out.release(outer, writes("bc"));
    out.release(outer, writes("g")); // released already: written as it comes
    EXPECT_EQ(sink.text, "abcdefg");
    EXPECT_EQ(out.written(), 7u);
}

// A section's header can become known in the middle of its first table:
// the section's hold ends while the table's goes on.
TEST(HeldOutput, AnOuterHoldMayEndBeforeTheInnerOne) {
    StringSink sink;
    HeldOutput out(sink);
    HeldOutput::Hold section = out.hold();
    out << "body ";
    HeldOutput::Hold table = out.hold();
    out << "rows ";
    out.release(section, "header ");
    EXPECT_EQ(sink.text, "header body ");
    out << "more rows ";
    out.release(table, "table head ");
    out << "after";
    EXPECT_EQ(sink.text, "header body table head rows more rows after");
}

} // namespace
