// Generated documents of every kind read through the interface: the same
// records, in the same calls, whatever the stream delivers at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "body/text_runs.h"
#include "core/context.h"
#include "docgen.h"
#include "records.h"
#include "test_session.h"
#include "test_stream.h"

namespace awdocgen {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Shape. A failing test then shows the shape's name instead of a bare value.
void PrintTo(Shape shape, std::ostream *os) { *os << shapeName(shape); }
} // namespace awdocgen

namespace {

struct Reading {
    std::vector<uint8_t> bytes;
    std::vector<int32_t> callSizes;
};

Reading readWith(const std::string &document, int32_t chunk) {
    Reading out;
    awhost::TestSession session;
    awhost::TestStream stream(document);
    stream.setMaxBytesPerRead(chunk);
    EXPECT_EQ(session.open(stream.stream(), stream.size()), AW_OK);
    awhost::ReadResult read = session.readAll();
    EXPECT_TRUE(read.clean());
    EXPECT_FALSE(read.failed());
    EXPECT_TRUE(awhost::decodeRecords(read.bytes).ok());
    out.bytes = read.bytes;
    for (const auto &call : read.calls) {
        out.callSizes.push_back(call.size);
    }
    return out;
}

class GeneratedDocuments : public ::testing::TestWithParam<awdocgen::Shape> {};

TEST_P(GeneratedDocuments, ReadAlikeInTheSameCallsWhateverTheReadsDeliver) {
    awdocgen::DocgenOptions options;
    options.shape = GetParam();
    // Long runs come whole in their calls: more of them give as many calls.
    options.targetBytes = (GetParam() == awdocgen::Shape::LongRuns ? 600 : 120) * 1024;
    options.seed = 3;
    std::string document = awdocgen::generateDocument(options);

    Reading whole = readWith(document, 0);
    ASSERT_GT(whole.callSizes.size(), 10u);
    // A call ends after the tag that carries it past the threshold, or
    // inside a text element too long for one call.
    const int32_t bound = AW_MAX_FILL_BYTES;
    for (int32_t size : whole.callSizes) {
        EXPECT_LE(size, bound);
    }
    for (int32_t chunk : {1, 7, 300}) {
        SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
        Reading pieces = readWith(document, chunk);
        EXPECT_TRUE(pieces.bytes == whole.bytes);
        EXPECT_EQ(pieces.callSizes, whole.callSizes);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GeneratedDocuments, ::testing::ValuesIn(awdocgen::allShapes()), [](const auto &info) {
    std::string name(awdocgen::shapeName(info.param));
    for (char &c : name) {
        if (c == '-') {
            c = '_';
        }
    }
    return name;
});

} // namespace
