// Every document of the fuzz seeds and the examples read through the
// host's whole calling order with one fault at a time: each allocation
// failing, a read failing at each byte, each tell and each seek failing,
// short reads, the host freeing the context after each call, blocks and
// objects read between the fills, and hosts that differ (sweeps.h).  Every
// run must keep every host rule (host_sequence.h).
#include <gtest/gtest.h>

#include "documents.h"
#include "host_sequence.h"
#include "sweeps.h"

namespace awrobust {
namespace {

class Sweep : public ::testing::TestWithParam<size_t> {
protected:
    const Document &document() const { return sweepDocuments()[GetParam()]; }
};

TEST_P(Sweep, ReadsCleanly) {
    RunReport r = runHostSequence(document().bytes, document().plan);
    EXPECT_TRUE(r.ok()) << r.describe();
    EXPECT_EQ(r.openResult, 0);
    EXPECT_TRUE(r.mainFinished) << r.describe();
    EXPECT_FALSE(r.mainFailed) << r.describe();
}

TEST_P(Sweep, EachAllocationFails) {
    Breaks b = sweepAllocations(document());
    EXPECT_TRUE(b.empty()) << describe(b);
}

TEST_P(Sweep, ReadFailsAtEachByte) {
    Breaks b = sweepReadFailures(document());
    EXPECT_TRUE(b.empty()) << describe(b);
}

TEST_P(Sweep, EachTellFails) {
    Breaks b = sweepTells(document());
    EXPECT_TRUE(b.empty()) << describe(b);
}

TEST_P(Sweep, EachSeekFails) {
    Breaks b = sweepSeeks(document());
    EXPECT_TRUE(b.empty()) << describe(b);
}

TEST_P(Sweep, ShortReadsGiveTheSameOutput) {
    Breaks b = sweepShortReads(document());
    EXPECT_TRUE(b.empty()) << describe(b);
}

TEST_P(Sweep, TheHostGivesUpAfterEachCall) {
    Breaks b = sweepGivingUp(document());
    EXPECT_TRUE(b.empty()) << describe(b);
}

TEST_P(Sweep, BlocksObjectsAndLinksBetweenTheFills) {
    Breaks b = sweepInterleaving(document());
    EXPECT_TRUE(b.empty()) << describe(b);
}

TEST_P(Sweep, HostsThatDiffer) {
    Breaks b = sweepHostVariations(document());
    EXPECT_TRUE(b.empty()) << describe(b);
}

INSTANTIATE_TEST_SUITE_P(Documents, Sweep, ::testing::Range<size_t>(0, sweepDocuments().size()),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             return testName(sweepDocuments()[info.param]);
                         });

} // namespace
} // namespace awrobust
