// Output held back: spools keep their bytes in order whether they stay in
// memory or go to their temporary file, and holds come out in the order
// the renderer meant.
#include <gtest/gtest.h>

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
