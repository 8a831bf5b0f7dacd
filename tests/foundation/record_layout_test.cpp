// The bytes of every record form as the module's writers lay them out, and
// the writers' refusal to pass the end of the call's room.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/context.h"
#include "core/output.h"
#include "record_cases.h"

namespace {

struct Output {
    std::unique_ptr<ReaderContext> ctx = std::make_unique<ReaderContext>();
    std::vector<uint8_t> buffer = std::vector<uint8_t>(aw::kOutputCapacity + 64, 0xEE);
    const uint8_t *data() const { return buffer.data(); }

    Output() { aw::beginOutput(ctx.get(), buffer.data()); }
    std::vector<uint8_t> written() const {
        return std::vector<uint8_t>(data(), const_cast<const uint8_t *>(ctx->outPos));
    }
};

class RecordLayout : public testing::TestWithParam<awtest::RecordCase> {};

TEST_P(RecordLayout, WriterLaysOutTheRecord) {
    const awtest::RecordCase &c = GetParam();
    Output out;
    out.ctx->outPos += 7; // records are written unaligned, wherever the cursor stands
    uint8_t *start = out.ctx->outPos;
    c.write(out.ctx.get());
    EXPECT_EQ(std::vector<uint8_t>(start, out.ctx->outPos), c.bytes);
    EXPECT_FALSE(out.ctx->outOverflow);
    EXPECT_EQ(out.buffer[7 + c.bytes.size()], 0xEE); // nothing beyond the record
}

// A record that would pass outLimit is not written at all; one that just
// fits is.
TEST_P(RecordLayout, WriterRefusesToPassTheLimit) {
    const awtest::RecordCase &c = GetParam();
    size_t length = c.bytes.size();
    {
        Output out;
        out.ctx->outLimit = out.ctx->outPos + (length - 1);
        c.write(out.ctx.get());
        EXPECT_EQ(out.ctx->outPos, out.buffer.data());
        EXPECT_TRUE(out.ctx->outOverflow);
        EXPECT_EQ(out.buffer[0], 0xEE);
    }
    {
        Output out;
        out.ctx->outLimit = out.ctx->outPos + length;
        c.write(out.ctx.get());
        EXPECT_EQ(out.written(), c.bytes);
        EXPECT_FALSE(out.ctx->outOverflow);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, RecordLayout, testing::ValuesIn(awtest::recordCases()),
                         [](const testing::TestParamInfo<awtest::RecordCase> &info) { return info.param.name; });

TEST(RecordLayout, LengthFieldCountsTheWholeRecord) {
    // The variable kinds patch their length after the payload.
    Output out;
    std::string text(300, 'x');
    aw::writeTextRun(out.ctx.get(), text.data(), 300);
    std::vector<uint8_t> bytes = out.written();
    ASSERT_EQ(bytes.size(), 309u);
    EXPECT_EQ(bytes[1] | bytes[2] << 8 | bytes[3] << 16 | bytes[4] << 24, 309);
    EXPECT_EQ(bytes[5] | bytes[6] << 8, 300);
}

} // namespace
