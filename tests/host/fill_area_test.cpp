// A stream's fill calls decoded as one stream: a record cut by the end of a
// call is completed by the next, wherever the cut falls, and a call that
// writes past the size it reports is caught.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "fill_area.h"
#include "records.h"

namespace {

using awhost::Decoding;
using awhost::FillArea;
using awhost::GuardWatch;

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

std::vector<uint8_t> bytesOf(const awhost::RecordData &data) { return awhost::encodeRecord(data); }

struct Gathered {
    std::vector<awhost::Record> records;
    std::vector<awhost::Problem> problems;
};

// Feeds the stream to a fill area in calls of the sizes given, as the
// reader would write them, and gathers what it decodes.
Gathered inCalls(const std::vector<uint8_t> &stream, const std::vector<size_t> &sizes) {
    FillArea area(GuardWatch::Everything);
    Gathered out;
    auto take = [&](const awhost::RecordDecoder &d) {
        for (const awhost::RecordView &view : d.records()) {
            out.records.push_back(awhost::toRecord(view));
        }
        out.problems.insert(out.problems.end(), d.problems().begin(), d.problems().end());
    };
    size_t at = 0;
    for (size_t size : sizes) {
        std::memcpy(area.prepare(), stream.data() + at, size);
        awhost::CallBytes call = area.afterCall(static_cast<int32_t>(size));
        EXPECT_TRUE(call.clean()) << "call at " << at;
        take(area.decode(call, Decoding::AcrossCalls));
        at += size;
    }
    take(area.finish());
    return out;
}

void expectSame(const std::vector<awhost::Record> &got, const std::vector<awhost::Record> &want,
                const std::string &what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        const awhost::Record &a = got[i];
        const awhost::Record &b = want[i];
        EXPECT_TRUE(a.opcode == b.opcode && a.length == b.length && a.offset == b.offset && a.data == b.data)
            << what << ", record " << i << ": " << awhost::toString(a) << " / " << awhost::toString(b);
    }
}

TEST(FillArea, AStreamCutIntoCallsAnywhereDecodesAsAWhole) {
    std::vector<uint8_t> stream =
        joined({bytesOf(awhost::TextRun{"Hello there"}), bytesOf(awhost::Filler{5}), bytesOf(awhost::ParagraphEnd{}),
                bytesOf(awhost::ParagraphIndents{720, 0, 0, 2}), bytesOf(awhost::Filler{1}),
                bytesOf(awhost::TextRun{std::string(300, 'x')}), bytesOf(awhost::ParagraphEnd{})});
    awhost::Decoded whole = awhost::decodeRecords(stream);
    ASSERT_TRUE(whole.ok());
    ASSERT_EQ(whole.records.size(), 7u);
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        Gathered parts = inCalls(stream, {cut, stream.size() - cut});
        expectSame(parts.records, whole.records, "cut at " + std::to_string(cut));
        EXPECT_TRUE(parts.problems.empty()) << cut;
    }
    // Three calls, the middle one inside the long text run.
    expectSame(inCalls(stream, {30, 100, stream.size() - 130}).records, whole.records, "three calls");
}

TEST(FillArea, NothingAfterAFaultOfStructureIsDecodedAndAnUnfinishedRecordIsTruncatedAtTheEnd) {
    std::vector<uint8_t> end = bytesOf(awhost::ParagraphEnd{});
    std::vector<uint8_t> broken = joined({end, {0x7f}, end});
    Gathered parts = inCalls(joined({broken, end}), {broken.size(), end.size()});
    ASSERT_EQ(parts.records.size(), 1u);
    ASSERT_EQ(parts.problems.size(), 1u);
    EXPECT_EQ(parts.problems[0].fault, awhost::Fault::UnknownOpcode);
    EXPECT_EQ(parts.problems[0].offset, end.size());

    // A text run whose length says 20 bytes, cut off after its count.
    std::vector<uint8_t> cut = joined({end, {AW_RECORD_TEXT_RUN, 20, 0, 0, 0, 11}});
    Gathered unfinished = inCalls(cut, {7, cut.size() - 7});
    awhost::Decoded whole = awhost::decodeRecords(cut);
    ASSERT_EQ(whole.problems.size(), 1u);
    ASSERT_EQ(unfinished.problems.size(), 1u);
    EXPECT_EQ(unfinished.problems[0].fault, awhost::Fault::Truncated);
    EXPECT_EQ(unfinished.problems[0].message, whole.problems[0].message);
}

TEST(FillArea, NoticesACallThatWritesPastTheSizeItReports) {
    std::vector<uint8_t> end = bytesOf(awhost::ParagraphEnd{});
    struct Case {
        const char *name;
        int32_t reported;
        bool clean;
    };
    const Case cases[] = {
        {"a stray byte after the record", static_cast<int32_t>(end.size()), false},
        {"the stray byte counted", static_cast<int32_t>(end.size() + 101), true},
        {"a negative size", -1, false},
        {"more than a call may write", AW_MAX_FILL_BYTES + 1, false},
    };
    for (const Case &c : cases) {
        FillArea area(GuardWatch::NearTheEnd);
        uint8_t *bytes = area.prepare();
        std::memcpy(bytes, end.data(), end.size());
        bytes[end.size() + 100] = 0;
        awhost::CallBytes call = area.afterCall(c.reported);
        EXPECT_EQ(call.clean(), c.clean) << c.name;
        // The next call finds the area as it was before the first.
        area.prepare();
        EXPECT_TRUE(area.afterCall(0).clean()) << c.name;
    }
}

} // namespace
