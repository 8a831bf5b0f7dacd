// Inputs that once broke a host rule, each kept as a small fixture in
// tests/fixtures/regressions (a fixture that begins with the byte 0xFF
// carries the plan it broke with, as the fuzz_document target reads it).
// Each is read with its plan and then through every sweep, so the fault
// stays found whichever call number or offset it moves to.
#include <gtest/gtest.h>

#include "documents.h"
#include "host_sequence.h"
#include "sweeps.h"

namespace awrobust {
namespace {

const std::vector<Document> &regressions() {
    static const std::vector<Document> documents = loadDocuments({"tests/fixtures/regressions"});
    return documents;
}

class Regression : public ::testing::TestWithParam<size_t> {};

TEST_P(Regression, KeepsEveryHostRule) {
    const Document &d = regressions()[GetParam()];
    RunReport r = runHostSequence(d.bytes, d.plan);
    EXPECT_TRUE(r.ok()) << d.name << ":\n" << r.describe();

    Breaks all;
    for (auto sweep : {sweepAllocations, sweepReadFailures, sweepTells, sweepSeeks, sweepShortReads, sweepGivingUp,
                       sweepInterleaving, sweepHostVariations}) {
        Breaks b = sweep(d);
        all.insert(all.end(), b.begin(), b.end());
    }
    EXPECT_TRUE(all.empty()) << describe(all);
}

// A wrong folder would leave nothing to read.
TEST(Regressions, FixturesAreFound) { EXPECT_FALSE(regressions().empty()); }

INSTANTIATE_TEST_SUITE_P(Fixtures, Regression, ::testing::Range<size_t>(0, regressions().size()),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             return testName(regressions()[info.param]);
                         });

} // namespace
} // namespace awrobust
