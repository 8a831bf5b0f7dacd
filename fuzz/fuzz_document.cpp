// Fuzz target: arbitrary bytes as a document, read through the host's whole
// calling order with every host rule checked (host_sequence.h).
//
// An input that begins with the byte 0xFF carries a plan in its next
// kPlanBytes bytes (short reads, open flags, an allocation or stream
// operation that fails, the order of the calls); the document is the rest.
// Any other input is a document read with the plain plan, so the seed
// corpus holds documents as they stand.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "host_sequence.h"

namespace {

constexpr uint8_t kPlanMarker = 0xFF;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::span<const uint8_t> input(data, size);
    awrobust::RunPlan plan;
    if (!input.empty() && input[0] == kPlanMarker) {
        std::span<const uint8_t> planBytes = input.subspan(1, std::min(input.size() - 1, awrobust::kPlanBytes));
        plan = awrobust::planFromBytes(planBytes);
        input = input.subspan(1 + planBytes.size());
    }
    awrobust::RunReport report = awrobust::runHostSequence(input, plan);
    if (!report.ok()) {
        std::fprintf(stderr, "awreader: a host rule was broken\n%s", report.describe().c_str());
        std::abort();
    }
    return 0;
}
