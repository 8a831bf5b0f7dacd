// The fault-injecting test stream through its InputStream slots: short reads, planned
// failures, seeking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_stream.h"

namespace {

using awhost::TestStream;

// The slot takes the stream itself as its first argument, as a method would take its object.
int32_t readVia(InputStream *s, void *buffer, int32_t count) { return s->read(s, buffer, count); }

// Reads everything with reads of `count`, as the module would.
std::string drain(InputStream *s, int32_t count, std::vector<int32_t> *results = nullptr) {
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(count));
    for (;;) {
        int32_t got = readVia(s, buffer.data(), count);
        // Recorded before the check for the end, so the last entry is the 0 of the stream's end or
        // the -1 of a failure. The returned text alone does not tell the two apart.
        if (results != nullptr) {
            results->push_back(got);
        }
        if (got <= 0) {
            return out;
        }
        out.append(buffer.data(), static_cast<size_t>(got));
    }
}

TEST(TestStream, ShortReadsStillDeliverEveryByte) {
    const std::string text = "0123456789abcdefghij";
    // A limit of 0 means no limit. The 20 bytes then arrive as 8, 8, 4 and 0; with a limit of 3
    // they take seven reads and a final 0.
    for (int32_t limit : {0, 1, 3, 7, 100}) {
        TestStream m(text);
        m.setMaxBytesPerRead(limit);
        std::vector<int32_t> results;
        EXPECT_EQ(drain(m.stream(), 8, &results), text) << limit;
        // Leaves out the last result, the 0 at the end, which would break the lower bound of 1.
        for (size_t i = 0; i + 1 < results.size(); ++i) {
            EXPECT_LE(results[i], limit > 0 ? std::min(limit, 8) : 8) << limit;
            EXPECT_GE(results[i], 1) << limit;
        }
        EXPECT_EQ(results.back(), 0) << limit;
        EXPECT_EQ(m.readCalls(), results.size());
        EXPECT_EQ(m.bytesDelivered(), text.size());
    }
}

// The read that would deliver byte k fails, and keeps failing there; the
// bytes before k can all be had.
TEST(TestStream, ReadFailsAtThePlannedByte) {
    struct Case {
        int64_t k;
        int32_t limit;
        std::string before; // bytes delivered before the failure
    };
    // A read that covers byte k fails as a whole and delivers nothing. With k = 5, reads of 10
    // give nothing at once, reads of 3 give "012" and fail on bytes 3 to 5, and reads of 1 give
    // all five bytes before it.
    const Case cases[] = {{0, 0, ""},    {5, 0, ""},      {15, 0, "0123456789"},
                          {5, 3, "012"}, {5, 1, "01234"}, {19, 4, "0123456789abcdef"}};
    for (const Case &c : cases) {
        TestStream m("0123456789abcdefghij");
        m.failReadAtByte(c.k);
        m.setMaxBytesPerRead(c.limit);
        std::vector<int32_t> results;
        std::string got = drain(m.stream(), 10, &results);
        EXPECT_EQ(results.back(), -1) << c.k;
        EXPECT_EQ(got, c.before) << c.k << "/" << c.limit;
        EXPECT_EQ(m.position(), static_cast<int64_t>(c.before.size()));
        char byte;
        // The failed read did not move the position, so a one-byte read fails only if it starts at
        // k. After "012" it starts at 3 and succeeds.
        EXPECT_EQ(readVia(m.stream(), &byte, 1), m.position() == c.k ? -1 : 1) << c.k;
    }
}

TEST(TestStream, TellAndSeekFailOnThePlannedCall) {
    TestStream m("abcdef");
    InputStream *s = m.stream();
    m.failTellCall(2);
    // The flag makes the failure last: seeks 3 and 4 both fail. The tell plan above fails its
    // second call only, and the third succeeds.
    m.failSeekCall(3, true);
    EXPECT_EQ(s->tell(s), 0);
    EXPECT_EQ(s->tell(s), -1);
    EXPECT_EQ(s->tell(s), 0);
    EXPECT_EQ(s->seek(s, 2, 0), 0);
    EXPECT_EQ(s->seek(s, 3, 0), 0);
    EXPECT_EQ(s->seek(s, 1, 0), -1);
    EXPECT_EQ(s->seek(s, 0, 0), -1);
    EXPECT_EQ(m.position(), 3); // failed seeks do not move
    // Failed calls are counted too.
    EXPECT_EQ(m.tellCalls(), 3u);
    EXPECT_EQ(m.seekCalls(), 4u);
}

TEST(TestStream, SeeksFromStartCurrentAndEnd) {
    TestStream m("abcdefghij");
    InputStream *s = m.stream();
    char buffer[16] = {};
    struct Step {
        int32_t offset, origin, result, position;
    };
    // The steps build on each other, each starting where the last one ended. In 10 bytes, 5 past
    // the end gives 15, which is allowed; a target before the start or an unknown origin fails and
    // leaves the position at 15.
    const Step steps[] = {
        {4, 0, 0, 4},  {2, 1, 0, 6},    {-3, 1, 0, 3},    {-2, 2, 0, 8},  {0, 2, 0, 10},
        {5, 2, 0, 15}, {-1, 0, -1, 15}, {-20, 1, -1, 15}, {0, 3, -1, 15}, {1, 0, 0, 1},
    };
    for (const Step &st : steps) {
        EXPECT_EQ(s->seek(s, st.offset, st.origin), st.result) << st.offset << "/" << st.origin;
        EXPECT_EQ(s->tell(s), st.position) << st.offset << "/" << st.origin;
    }
    EXPECT_EQ(readVia(s, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "bcd");
    s->seek(s, 12, 0);
    EXPECT_EQ(readVia(s, buffer, 3), 0); // past the end: nothing
    // Both reads are logged, the empty one past the end included. The first started at offset 1,
    // where the last step of the table had left the stream.
    ASSERT_EQ(m.reads().size(), 2u);
    EXPECT_EQ(m.reads()[0].offset, 1);
    EXPECT_EQ(m.reads()[0].count, 3);
    EXPECT_EQ(m.reads()[0].result, 3);
}

TEST(TestStream, FindsItselfBehindItsStreamOnly) {
    TestStream m("x");
    // A stream that no TestStream owns must give null, not a pointer worked out from a wrong
    // address.
    InputStream other{};
    EXPECT_EQ(TestStream::from(m.stream()), &m);
    EXPECT_EQ(TestStream::from(&other), nullptr);
    EXPECT_EQ(TestStream::from(nullptr), nullptr);
}

} // namespace
