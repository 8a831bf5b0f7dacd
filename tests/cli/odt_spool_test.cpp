// The spool that keeps the body with its note places: what comes back out
// is what went in, the places where they were, whether the bytes stayed in
// memory or went to its file.
#include "odt_spool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using awconvert::MarkedSpool;
using awconvert::NoteSink;
using awconvert::StringSink;

struct Recorded : NoteSink {
    std::string bytes;
    std::vector<std::pair<size_t, int32_t>> marks;
    void write(std::string_view b) override { bytes.append(b); }
    void markNote(int32_t number) override { marks.emplace_back(bytes.size(), number); }
};

TEST(MarkedSpool, GivesBackItsBytesWithTheNotePlacesInMemoryOrOnDisk) {
    const size_t sizes[] = {10, MarkedSpool::kBufferBytes - 1, MarkedSpool::kBufferBytes + 1,
                            3 * MarkedSpool::kBufferBytes + 17};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::string first(size, 'a');
        std::string second(size / 2 + 1, 'b');
        MarkedSpool spool;
        spool.write(first);
        spool.markNote(7);
        spool.write(second);
        spool.markNote(8);
        spool.write("z");
        ASSERT_EQ(spool.size(), first.size() + second.size() + 1);

        StringSink spliced;
        spool.copyTo(spliced,
                     [](int32_t number, awconvert::ByteSink &out) { out.write("[" + std::to_string(number) + "]"); });
        EXPECT_EQ(spliced.text, first + "[7]" + second + "[8]z");

        StringSink range;
        spool.copyRange(first.size() - 3, 6, range);
        EXPECT_EQ(range.text, "aaabbb");

        Recorded moved;
        spool.moveTo(moved);
        EXPECT_EQ(moved.bytes, first + second + "z");
        EXPECT_EQ(moved.marks,
                  (std::vector<std::pair<size_t, int32_t>>{{first.size(), 7}, {first.size() + second.size(), 8}}));
        EXPECT_TRUE(spool.empty());

        // Used again after it was emptied: nothing of before comes back.
        spool.write("again");
        StringSink after;
        spool.copyTo(after, [](int32_t, awconvert::ByteSink &out) { out.write("!"); });
        EXPECT_EQ(after.text, "again");
    }
}

} // namespace
