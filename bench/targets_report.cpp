#include "targets_report.h"

#include <cstdio>
#include <string>

namespace awbench {

void CollectingReporter::ReportRuns(const std::vector<Run> &runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // With --benchmark_report_aggregates_only only the aggregates arrive:
        // the median then stands for the run (the fastest repetition when
        // the repetitions arrive too, as a median is never below it).
        bool repetition = run.run_type == Run::RT_Iteration;
        bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.error_occurred || !(repetition || median) || run.iterations <= 0) {
            continue;
        }
        double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
        auto [at, fresh] = measured_.try_emplace(run.run_name.function_name);
        Measured &m = at->second;
        if (fresh || seconds < m.seconds) {
            m.seconds = seconds;
            m.counters.clear();
            for (const auto &[name, counter] : run.counters) {
                m.counters[name] = counter.value;
            }
        }
    }
}

const Measured *CollectingReporter::find(const std::string &name) const {
    auto at = measured_.find(name);
    return at == measured_.end() ? nullptr : &at->second;
}

namespace {

// The reader against a plain line scan of the same bytes, on the shapes a
// target is set for; the others are shown for information.
struct ReaderTarget {
    const char *shape;
    double fraction; // of the line scan's speed, at least
};
constexpr ReaderTarget kReaderTargets[] = {
    {"prose", 1.0 / 8}, {"short-paragraphs", 1.0 / 10}, {"long-runs", 1.0 / 20}, {"tables", 1.0 / 12}};

// awconvert to each format against the reader's own time on the file, at most.
struct ConverterTarget {
    const char *format;
    double limit;
};
constexpr ConverterTarget kConverterTargets[] = {{"text", 1.25}, {"html", 1.8}, {"json", 3.0}};

struct Tally {
    int passed = 0;
    int failed = 0;
    int missing = 0;
};

void line(Tally &tally, const std::string &target, const std::string &shape, const char *measured, bool known,
          bool pass) {
    // known is tested before pass, because callers work out pass from a placeholder when nothing
    // was measured: a ratio of 0 would meet "<= 1.5".
    const char *verdict = !known ? "not measured" : pass ? "pass" : "FAIL";
    std::printf("  %-44s %-17s %-28s %s\n", target.c_str(), shape.c_str(), measured, verdict);
    if (!known) {
        ++tally.missing;
    } else if (pass) {
        ++tally.passed;
    } else {
        ++tally.failed;
    }
}

// Gives -1 both for a missing result and for a missing counter; callers test for >= 0.
double counter(const Measured *m, const char *name) {
    if (m == nullptr) {
        return -1;
    }
    auto at = m->counters.find(name);
    return at == m->counters.end() ? -1 : at->second;
}

// One line per shape: awconvert's time to FORMAT over the reader's own
// time on the file, at most limit.
void converterTimes(Tally &tally, const CollectingReporter &results, const TargetSettings &s, const std::string &format,
                    double limit) {
    char text[96];
    char target[96];
    std::snprintf(target, sizeof target, "awconvert %s time / reader time <= %g", format.c_str(), limit);
    for (const std::string &shape : s.shapes) {
        const Measured *convert = results.find("Awconvert/" + format + "/" + shape + "/" + s.small);
        const Measured *module = results.find("Module/file/" + shape + "/" + s.small);
        bool known = convert != nullptr && module != nullptr && module->seconds > 0;
        double ratio = known ? convert->seconds / module->seconds : 0;
        std::snprintf(text, sizeof text, "%.2f", ratio);
        line(tally, target, shape, known ? text : "-", known, ratio <= limit);
    }
}

} // namespace

int reportTargets(const CollectingReporter &results, const TargetSettings &s) {
    Tally tally;
    char text[96];
    std::printf("\nTargets (one core; each ratio from this run)\n");
    std::printf("  %-44s %-17s %-28s %s\n", "target", "shape", "measured", "verdict");

    // 1. The reader's records against a line scan of the same bytes.
    for (const std::string &shape : s.shapes) {
        const Measured *scan = results.find("LineScan/" + shape + "/" + s.small);
        const Measured *module = results.find("Module/memory/" + shape + "/" + s.small);
        bool known = scan != nullptr && module != nullptr && module->seconds > 0;
        double ratio = known ? scan->seconds / module->seconds : 0;
        std::snprintf(text, sizeof text, "%.4f (1/%.1f)", ratio, ratio > 0 ? 1 / ratio : 0.0);
        const ReaderTarget *target = nullptr;
        for (const ReaderTarget &t : kReaderTargets) {
            target = shape == t.shape ? &t : target;
        }
        if (target != nullptr) {
            char name[96];
            std::snprintf(name, sizeof name, "reader speed / line scan >= 1/%.0f", 1 / target->fraction);
            line(tally, name, shape, known ? text : "-", known, ratio >= target->fraction);
        } else if (known) {
            std::printf("  %-44s %-17s %-28s %s\n", "reader speed / line scan (no target)", shape.c_str(), text,
                        "info");
        }
    }

    // 2. awconvert over the reader's own time on the file: text and HTML
    //    close behind it, JSON Lines (which writes every record, four to
    //    eight times the document's bytes) within three times.
    for (const ConverterTarget &t : kConverterTargets) {
        converterTimes(tally, results, s, t.format, t.limit);
    }

    // 3. awconvert's peak memory on the large document: under 16 MB, and no
    //    more than on the small one (1 MB of slack for the allocator).
    if (!s.large.empty()) {
        for (const std::string &shape : s.shapes) {
            const Measured *big = results.find("Awconvert/text/" + shape + "/" + s.large);
            const Measured *small = results.find("Awconvert/text/" + shape + "/" + s.small);
            double bigRss = counter(big, "peak_rss_MB");
            double smallRss = counter(small, "peak_rss_MB");
            bool known = bigRss >= 0;
            std::snprintf(text, sizeof text, "%.1f MB", bigRss);
            line(tally, "awconvert text peak RSS at " + s.large + " < 16 MB", shape, known ? text : "-", known,
                 bigRss < 16);
            bool both = known && smallRss >= 0;
            std::snprintf(text, sizeof text, "%.1f -> %.1f MB", smallRss, bigRss);
            line(tally, "awconvert RSS flat " + s.small + " -> " + s.large, shape, both ? text : "-", both,
                 bigRss <= smallRss + 1.0);
        }
    }

    // 4. Time linear in the size: the large document within 21 times the
    //    small one's time (for 20 times the bytes).
    if (!s.large.empty()) {
        double limit = s.largeOverSmall * 21.0 / 20.0;
        for (const std::string &shape : s.shapes) {
            const Measured *big = results.find("Module/memory/" + shape + "/" + s.large);
            const Measured *small = results.find("Module/memory/" + shape + "/" + s.small);
            bool known = big != nullptr && small != nullptr && small->seconds > 0;
            double ratio = known ? big->seconds / small->seconds : 0;
            std::snprintf(text, sizeof text, "%.2f (limit %.1f)", ratio, limit);
            line(tally, "reader time " + s.large + " / " + s.small, shape, known ? text : "-", known, ratio <= limit);
        }
    }

    std::printf("\n  %d passed, %d failed, %d not measured\n", tally.passed, tally.failed, tally.missing);
    return tally.failed;
}

} // namespace awbench
