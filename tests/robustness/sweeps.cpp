/*
 * Puts one document through many runs of the host sequence, each with a fault or an unusual host,
 * and returns the broken expectations as text. Every sweep builds a collector whose constructor
 * first runs the document under its own plan. That report supplies the call counts that bound
 * several sweeps and the transcript that faulted runs may be compared with. Each run changes a
 * fresh copy of the base plan, so faults do not add up from one run to the next.
 */
#include "sweeps.h"

#include <set>
#include <span>

#include "host_sequence.h"
#include "records.h"

namespace awrobust {

namespace {

constexpr size_t kEveryOffsetUpTo = 1500; // larger documents: a dense sample
constexpr size_t kOffsetSamples = 500;
constexpr uint64_t kEveryCallUpTo = 400; // more calls than this: a sample
// Caps the text a badly failing document produces; later runs still take place, but their breaks
// are dropped.
constexpr size_t kMostBreaksKept = 12;

RunReport readOnce(const Document &document, const RunPlan &plan) { return runHostSequence(document.bytes, plan); }

// The first record in which two main-flow outputs differ, as "record k:
// this / that", or "" when they are equal.
std::string firstDifference(const std::string &got, const std::string &wanted) {
    if (got == wanted) {
        return "";
    }
    auto bytes = [](const std::string &s) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(s.data()), s.size());
    };
    awhost::Decoded a = awhost::decodeRecords(bytes(got));
    awhost::Decoded b = awhost::decodeRecords(bytes(wanted));
    size_t k = 0;
    // Records are compared by their printed form. When one output is a prefix of the other, k
    // stops at the shorter length and that side prints as "(the end)". The result is non-empty
    // whenever the bytes differ, even if the decoded records print alike, and check relies on
    // that.
    while (k < a.records.size() && k < b.records.size() &&
           awhost::toString(a.records[k]) == awhost::toString(b.records[k])) {
        ++k;
    }
    auto at = [k](const awhost::Decoded &d) {
        return k < d.records.size() ? awhost::toString(d.records[k]) : std::string("(the end)");
    };
    return "record " + std::to_string(k) + " is " + at(a) + ", without the fault " + at(b);
}

// Collects the breaks of a sweep's runs.
class Sweep {
public:
    // The fault-free run is checked for broken rules too, and its break comes first in the list.
    // It is not compared, as it is the reference itself.
    explicit Sweep(const Document &document) : document_(document), clean_(readOnce(document, document.plan)) {
        check(clean_, "without a fault", false);
    }

    const RunReport &clean() const { return clean_; }
    // Returned by value, so a sweep can set its fault without touching the document's plan.
    RunPlan base() const { return document_.plan; }

    // The rules held; with silentMustMatch, a run whose main flow finished
    // without a failure gave the output of the run without the fault.
    void run(const RunPlan &plan, const std::string &what, bool silentMustMatch) {
        check(readOnce(document_, plan), what, silentMustMatch);
    }

    // Moves the list out, so callers must write std::move(sweep) and not use the collector
    // afterwards.
    Breaks breaks() && { return std::move(breaks_); }

private:
    // A broken rule is reported by itself, without comparing output. Otherwise only a run that
    // opened, finished and reported no failure has to match: after a reported failure the output
    // may be cut short, but a fault that nobody reported must not change it.
    void check(const RunReport &r, const std::string &what, bool silentMustMatch) {
        if (!r.ok()) {
            note(what + ": " + r.describe());
        } else if (silentMustMatch && r.openResult == 0 && r.mainFinished && !r.mainFailed) {
            std::string difference = firstDifference(r.mainTranscript, clean_.mainTranscript);
            if (!difference.empty()) {
                note(what + ": no call failed, but " + difference);
            }
        }
    }

    void note(const std::string &text) {
        if (breaks_.size() < kMostBreaksKept) {
            breaks_.push_back(document_.name + ", " + text);
        }
    }

    // Held by reference, so the document must outlive the collector.
    const Document &document_;
    RunReport clean_;
    Breaks breaks_;
};

// 1..n+1, or a sample of it with both ends when n is large.
std::vector<uint64_t> callNumbers(uint64_t n) {
    std::vector<uint64_t> numbers;
    // Up to 400 calls the step is 1; 401 calls give 401 / 400 + 1 = 2, and 1000 calls give 3, or
    // 334 numbers from 1 to 1000.
    uint64_t step = n <= kEveryCallUpTo ? 1 : n / kEveryCallUpTo + 1;
    // The bound n + 1 lets a full list end with a call the clean run never reached.
    for (uint64_t k = 1; k <= n + 1; k += step) {
        numbers.push_back(k);
    }
    // A larger step can jump over the last call, so it is added outright. It may therefore appear
    // twice or out of order, and n = 0 yields 1 and then 0.
    numbers.push_back(n);
    return numbers;
}

std::string onwardsText(bool onwards) { return onwards ? " onwards" : ""; }

} // namespace

Breaks sweepAllocations(const Document &document) {
    Sweep sweep(document);
    for (uint64_t n : callNumbers(sweep.clean().allocationCalls)) {
        // The fault is tried once on its own, where later allocations succeed, and once from that
        // call on, where any recovery must do without new memory.
        for (bool onwards : {false, true}) {
            RunPlan plan = sweep.base();
            plan.failAllocation = n;
            plan.failAllocationOnwards = onwards;
            // Some lists may stop growing without a failure (a colour, a
            // section, a block, an object that is not kept), so the output
            // is not compared.
            sweep.run(plan, "allocation " + std::to_string(n) + onwardsText(onwards) + " fails", false);
        }
    }
    return std::move(sweep).breaks();
}

Breaks sweepReadFailures(const Document &document) {
    Sweep sweep(document);
    const size_t size = document.bytes.size();
    // A set, because the samples and the edges below can name the same offset.
    std::set<int64_t> offsets;
    if (size <= kEveryOffsetUpTo) {
        // The bound includes size itself, so a failure right after the last byte is tried; an
        // empty document still gets offset 0.
        for (size_t k = 0; k <= size; ++k) {
            offsets.insert(static_cast<int64_t>(k));
        }
    } else {
        for (size_t i = 0; i <= kOffsetSamples; ++i) {
            // Multiplying before dividing spreads the samples evenly and ends exactly on size:
            // 5000 bytes give 0, 10, 20 and so on to 5000.
            offsets.insert(static_cast<int64_t>(size * i / kOffsetSamples));
        }
        // Around the window's bulk limit and the block boundaries.
        for (size_t edge = 3072; edge < size; edge += 1024) {
            for (int64_t d = -2; d <= 2; ++d) {
                offsets.insert(static_cast<int64_t>(edge) + d);
            }
        }
    }
    for (int64_t offset : offsets) {
        RunPlan plan = sweep.base();
        plan.failReadAtByte = offset;
        sweep.run(plan, "a read fails at byte " + std::to_string(offset), true);
    }
    return std::move(sweep).breaks();
}

Breaks sweepTells(const Document &document) {
    Sweep sweep(document);
    for (uint64_t n : callNumbers(sweep.clean().tellCalls)) {
        for (bool onwards : {false, true}) {
            RunPlan plan = sweep.base();
            plan.failTellCall = n;
            plan.failTellOnwards = onwards;
            // The output is compared here: a failed tell must either be reported or leave the
            // records unchanged.
            sweep.run(plan, "tell " + std::to_string(n) + onwardsText(onwards) + " fails", true);
        }
    }
    return std::move(sweep).breaks();
}

Breaks sweepSeeks(const Document &document) {
    Sweep sweep(document);
    for (uint64_t n : callNumbers(sweep.clean().seekCalls)) {
        for (bool onwards : {false, true}) {
            RunPlan plan = sweep.base();
            plan.failSeekCall = n;
            plan.failSeekOnwards = onwards;
            // As with tells, a failed seek that goes unreported must not alter the output.
            sweep.run(plan, "seek " + std::to_string(n) + onwardsText(onwards) + " fails", true);
        }
    }
    return std::move(sweep).breaks();
}

Breaks sweepShortReads(const Document &document) {
    Sweep sweep(document);
    for (int32_t bytes : {1, 2, 3, 7, 64, 1000}) {
        // Both limits vary independently, giving 24 runs, so a small main read also meets large
        // sub-stream reads and the reverse.
        for (int32_t chunk : {4096, 23, 5, 1}) {
            RunPlan plan = sweep.base();
            plan.maxBytesPerRead = bytes;
            plan.subStreamChunk = chunk;
            // The comparison with whole reads is requested through the plan, so the collector's
            // own one stays off.
            plan.compareWithWholeReads = true;
            sweep.run(plan, "reads of " + std::to_string(bytes) + ", sub-stream reads of " + std::to_string(chunk),
                      false);
        }
    }
    return std::move(sweep).breaks();
}

Breaks sweepGivingUp(const Document &document) {
    Sweep sweep(document);
    // Moves the point of release through the whole call sequence, not just the main flow; long
    // sequences are sampled.
    for (uint64_t k : callNumbers(sweep.clean().moduleCalls)) {
        RunPlan plan = sweep.base();
        plan.freeAfterCalls = static_cast<uint32_t>(k);
        sweep.run(plan, "freed after " + std::to_string(k) + " calls", false);
    }
    return std::move(sweep).breaks();
}

Breaks sweepInterleaving(const Document &document) {
    Sweep sweep(document);
    // Main calls count from 0 and are not sampled: 50 of them cost 150 runs, and none at all
    // leaves just the clean run.
    for (int32_t after = 0; after < sweep.clean().mainCalls; ++after) {
        for (int32_t kind : {0, 1, 2}) {
            RunPlan plan = sweep.base();
            plan.interleaveAfterCall = after;
            plan.streamKind = kind;
            sweep.run(plan, "blocks of kind " + std::to_string(kind) + " read after main call " + std::to_string(after),
                      false);
        }
    }
    return std::move(sweep).breaks();
}

Breaks sweepHostVariations(const Document &document) {
    Sweep sweep(document);
    // These hosts differ by design from the one in the document's plan, so only the rules are
    // checked, not equal output.
    for (auto size : {RunPlan::DocumentSize::Zero, RunPlan::DocumentSize::Double, RunPlan::DocumentSize::Half}) {
        RunPlan plan = sweep.base();
        plan.documentSize = size;
        sweep.run(plan, "document size " + std::to_string(static_cast<int>(size)), false);
    }
    for (uint32_t flags : {0x20u, 0x40u, 0xFFu}) {
        RunPlan plan = sweep.base();
        // Replaces the flags of the document's plan instead of adding to them.
        plan.openFlags = flags;
        sweep.run(plan, "open flags " + std::to_string(flags), false);
    }
    {
        RunPlan plan = sweep.base();
        plan.nullWindow = true;
        plan.nullJump = true;
        sweep.run(plan, "no window and no jump entry", false);
    }
    {
        RunPlan plan = sweep.base();
        plan.refuseFonts = true;
        // Set together so that the run keeps filling after the refusal, which exercises calls made
        // on an already failed context.
        plan.goOnAfterFailure = true;
        sweep.run(plan, "fonts refused, fills go on after the failure", false);
    }
    for (int32_t call = 0; call < 3; ++call) {
        RunPlan plan = sweep.base();
        plan.fullStartCall = call;
        sweep.run(plan, "main call " + std::to_string(call) + " starts full", false);
    }
    return std::move(sweep).breaks();
}

// Puts each break on its own line for the test's message; an empty list gives an empty string.
std::string describe(const Breaks &breaks) {
    std::string out;
    for (const std::string &b : breaks) {
        out += b + "\n";
    }
    return out;
}

} // namespace awrobust
