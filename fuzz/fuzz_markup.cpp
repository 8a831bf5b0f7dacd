// Fuzz target: documents generated from the fuzz bytes (markup_generator.h),
// so that the fuzzer reaches the deep states of styles, fields, tables,
// blocks, footnotes and objects quickly.  Read through the host's whole
// calling order with every host rule checked (host_sequence.h).
//
// The first byte chooses the plan: an even byte reads with the plain plan,
// an odd one takes the plan from the next kPlanBytes bytes.  The rest are
// the generator's choices.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "host_sequence.h"
#include "markup_generator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::span<const uint8_t> input(data, size);
    awrobust::RunPlan plan;
    if (!input.empty()) {
        bool planned = (input[0] & 1) != 0;
        input = input.subspan(1);
        if (planned) {
            std::span<const uint8_t> planBytes = input.first(std::min(input.size(), awrobust::kPlanBytes));
            plan = awrobust::planFromBytes(planBytes);
            input = input.subspan(planBytes.size());
        }
    }
    std::string document = awrobust::generateMarkup(input);
    // AWFUZZ_PRINT_DOCUMENT set: the document goes to stdout, to be kept
    // as a fixture.
    static const bool print = std::getenv("AWFUZZ_PRINT_DOCUMENT") != nullptr;
    if (print) {
        std::fwrite(document.data(), 1, document.size(), stdout);
        std::fflush(stdout);
    }
    auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(document.data()), document.size());
    awrobust::RunReport report = awrobust::runHostSequence(bytes, plan);
    if (!report.ok()) {
        std::fprintf(stderr, "awreader: a host rule was broken\n%s--- document ---\n%s\n--- end ---\n",
                     report.describe().c_str(), document.c_str());
        std::abort();
    }
    return 0;
}
