// awbench: how fast the reader turns documents into records, and what
// awconvert costs on top of it.
//
//   awbench [benchmark options] [--aw_data=DIR] [--aw_shapes=prose,mixed]
//           [--aw_small=10M] [--aw_large=200M|0] [--aw_awconvert=PATH]
//
// Benchmarks, per shape of generated document:
//   LineScan/SHAPE/SIZE        memchr for every line feed of the bytes in memory
//   Module/memory/SHAPE/SIZE   open and every fill call, through awhost::MemoryStream
//   Module/file/SHAPE/SIZE     the same through awhost::FileStream
//   Awconvert/text|html|json|odt|docx|markdown/SHAPE/SIZE   the converter as a whole process on the file
//   Stream/memory|file/one-byte      one-byte reads of the host kit's streams
// Module/memory and Awconvert/text also run on the large size, for the
// growth of time and memory.  The target table at the end sets them side
// by side.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "bench_host.h"
#include "docgen.h"
#include "file_stream.h"
#include "memory_stream.h"
#include "process_run.h"
#include "targets_report.h"

#ifndef AW_BENCH_DATA_DEFAULT
#define AW_BENCH_DATA_DEFAULT "bench-data"
#endif
#ifndef AW_AWCONVERT_DEFAULT
#define AW_AWCONVERT_DEFAULT ""
#endif

namespace {

using awdocgen::Shape;

// main fills these from the command line before registerAll copies shapes and sizes into the
// benchmarks. The defaults are 10ull << 20 = 10485760 bytes and 200ull << 20 = 209715200 bytes; a
// large size of 0 leaves out the large runs.
struct Settings {
    std::vector<Shape> shapes;
    uint64_t small = 10ull << 20;
    uint64_t large = 200ull << 20;
    std::string awconvert = AW_AWCONVERT_DEFAULT;
};

Settings &settings() {
    static Settings s;
    return s;
}

// ---- Documents, kept in memory once loaded ---------------------------------

struct Document {
    // An empty error means that path and bytes can be used. Every benchmark checks error before it
    // touches the bytes, as a failed document has none.
    std::string path;
    std::string bytes;
    std::string error;
};

// The small documents stay; only one large one is held at a time.
Document &document(Shape shape, uint64_t size) {
    static std::map<std::pair<int, uint64_t>, std::unique_ptr<Document>> held;
    auto key = std::make_pair(static_cast<int>(shape), size);
    auto at = held.find(key);
    // Benchmarks for the same shape and size share one loaded copy. A document that failed is held
    // too, so later callers get the same error without a second attempt.
    if (at != held.end()) {
        return *at->second;
    }
    // The old large document goes before the new one is loaded, so that two of them never take up
    // memory together. This ends any reference handed out for it, so a benchmark must ask for its
    // document afresh on each run and not keep the reference.
    if (size > settings().small) {
        for (auto it = held.begin(); it != held.end();) {
            // erase returns the iterator after the removed entry, which is why the loop header has
            // no step of its own.
            it = it->first.second > settings().small ? held.erase(it) : std::next(it);
        }
    }
    auto doc = std::make_unique<Document>();
    std::fprintf(stderr, "awbench: preparing %s %s\n", std::string(awdocgen::shapeName(shape)).c_str(),
                 awbench::sizeLabel(size).c_str());
    // This may generate the document on disk, which can take long. Callers therefore fetch their
    // document before their timed loop starts.
    doc->path = awbench::documentFile(shape, size, &doc->error);
    if (!doc->path.empty()) {
        doc->bytes = awbench::readWholeFile(doc->path);
        // readWholeFile has no error result, so an empty string stands for a failed read.
        if (doc->bytes.empty()) {
            doc->error = "cannot read " + doc->path;
        }
    }
    return *held.emplace(key, std::move(doc)).first->second;
}

void setDocumentCounters(benchmark::State &state, const Document &doc) {
    // The library wants the total over all iterations and divides it by the time itself: 3
    // iterations over 10485760 bytes are passed as 31457280. The doc_MB counter is the size of one
    // document, 10 in that case.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.bytes.size()));
    state.counters["doc_MB"] = static_cast<double>(doc.bytes.size()) / (1 << 20);
}

// ---- The baseline: a plain line scan ------------------------------------------

void lineScan(benchmark::State &state, Shape shape, uint64_t size) {
    Document &doc = document(shape, size);
    if (!doc.error.empty()) {
        state.SkipWithError(doc.error.c_str());
        return;
    }
    for (auto _ : state) {
        const char *p = doc.bytes.data();
        const char *end = p + doc.bytes.size();
        uint64_t lines = 0;
        while (p < end) {
            const void *lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
            // No line feed is left. The tail has still been scanned to its end, so counting the
            // whole document as processed holds, though a last line without a line feed is not in
            // lines.
            if (lf == nullptr) {
                break;
            }
            p = static_cast<const char *>(lf) + 1;
            ++lines;
        }
        // Without a use of the count the compiler could drop the whole scan.
        benchmark::DoNotOptimize(lines);
    }
    setDocumentCounters(state, doc);
}

// ---- The reader alone -------------------------------------------------------

void reportRead(benchmark::State &state, const awbench::ReadSummary &read) {
    state.counters["records_MB"] = static_cast<double>(read.recordBytes) / (1 << 20);
    state.counters["fill_calls"] = static_cast<double>(read.fillCalls);
    state.counters["reader_peak_KB"] = static_cast<double>(read.peakHostBytes) / 1024;
}

// Both the open and the last fill call must have ended with AW_OK. On false the run is already
// marked as failed, and the callers then leave out their counters. They pass the summary of their
// last iteration.
bool readWell(benchmark::State &state, const awbench::ReadSummary &read) {
    if (read.openResult != AW_OK || read.lastResult != AW_OK) {
        state.SkipWithError("the reader failed on the document");
        return false;
    }
    return true;
}

void moduleFromMemory(benchmark::State &state, Shape shape, uint64_t size) {
    Document &doc = document(shape, size);
    if (!doc.error.empty()) {
        state.SkipWithError(doc.error.c_str());
        return;
    }
    awhost::MemoryStream stream(doc.bytes);
    // Allocated once, outside the loop, so that the time of an iteration holds no buffer
    // allocation.
    std::vector<uint8_t> buffer(AW_MAX_FILL_BYTES);
    awbench::ReadSummary read;
    for (auto _ : state) {
        // All iterations share one stream object, so each first moves it back to the start.
        stream.seek(0, 0);
        read = awbench::readMainStream(stream.stream(), stream.size(), buffer);
        benchmark::DoNotOptimize(read.checksum);
    }
    if (readWell(state, read)) {
        reportRead(state, read);
        setDocumentCounters(state, doc);
    }
}

void moduleFromFile(benchmark::State &state, Shape shape, uint64_t size) {
    Document &doc = document(shape, size);
    if (!doc.error.empty()) {
        state.SkipWithError(doc.error.c_str());
        return;
    }
    std::vector<uint8_t> buffer(AW_MAX_FILL_BYTES);
    awbench::ReadSummary read;
    for (auto _ : state) {
        // The file is opened anew in each iteration, so opening and closing it are part of the
        // measured time. The bytes held in memory serve only the counters here.
        awhost::FileStream file;
        if (!file.open(doc.path)) {
            state.SkipWithError(file.error().c_str());
            return;
        }
        read = awbench::readMainStream(file.stream(), file.size(), buffer);
        benchmark::DoNotOptimize(read.checksum);
    }
    if (readWell(state, read)) {
        reportRead(state, read);
        setDocumentCounters(state, doc);
    }
}

// ---- awconvert as a whole process ----------------------------------------------

void awconvert(benchmark::State &state, Shape shape, uint64_t size, const std::string &format) {
    const std::string &program = settings().awconvert;
    // Tested before the document is fetched, so that a converter that is not there does not cost
    // the generation of a document.
    if (program.empty() || !std::filesystem::exists(program)) {
        state.SkipWithError("awconvert not built (give --aw_awconvert=PATH)");
        return;
    }
    Document &doc = document(shape, size);
    if (!doc.error.empty()) {
        state.SkipWithError(doc.error.c_str());
        return;
    }
    // The name depends on the format alone: text gives awbench-output.txt, markdown gives
    // awbench-output.md, and the others use the format as the extension. Shapes and sizes share
    // these names, so two runs at once in one data folder would overwrite each other's output.
    std::string output = awbench::dataFolder() + "/awbench-output." +
                         (format == "text"       ? std::string("txt")
                          : format == "markdown" ? std::string("md")
                                                 : format);
    int64_t peak = 0;
    for (auto _ : state) {
        // A new file each time: replacing a file makes the file system write
        // the new one out at once, which a first conversion does not pay.
        std::error_code gone;
        // The error_code form does not throw, and its result is ignored because there is normally
        // no file to remove in the first iteration.
        std::filesystem::remove(output, gone);
        awbench::ProcessRun run =
            awbench::runMeasured(AW_AWMEASURE, {program, "-q", "-t", format, "-o", output, doc.path});
        if (!run.started || run.exitStatus != 0) {
            state.SkipWithError(run.started ? "awconvert failed on the document" : "awconvert could not be started");
            return;
        }
        // These benchmarks are registered with UseManualTime, so each iteration must hand over its
        // own time. Only the seconds measured for the converter count; removing the old output
        // does not.
        state.SetIterationTime(run.seconds);
        // The highest peak of all iterations is reported, not that of the last one.
        peak = std::max(peak, run.peakRssBytes);
    }
    std::error_code ec;
    std::filesystem::remove(output, ec);
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / (1 << 20);
    setDocumentCounters(state, doc);
}

// ---- The host kit's streams, a byte at a time --------------------------------

void oneByteReads(benchmark::State &state, bool fromFile) {
    // Always the prose document at the small size, whichever shapes were chosen on the command
    // line.
    Document &doc = document(Shape::Prose, settings().small);
    if (!doc.error.empty()) {
        state.SkipWithError(doc.error.c_str());
        return;
    }
    awhost::MemoryStream memory(doc.bytes);
    awhost::FileStream file;
    if (fromFile && !file.open(doc.path)) {
        state.SkipWithError(file.error().c_str());
        return;
    }
    // Both kinds are driven through the same InputStream function pointers, so the two benchmarks
    // differ only in the stream behind them.
    InputStream *stream = fromFile ? file.stream() : memory.stream();
    uint8_t byte = 0;
    int64_t calls = 0;
    for (auto _ : state) {
        stream->seek(stream, 0, 0);
        uint64_t sum = 0;
        // The loop ends at the first read that does not deliver its one byte. The sum gives the
        // bytes a use, so that the reads have a visible result.
        while (stream->read(stream, &byte, 1) == 1) {
            sum += byte;
        }
        // One read per byte of the document, added in one step so that the inner loop carries no
        // counter. The closing read that delivers nothing is not included.
        calls += static_cast<int64_t>(doc.bytes.size());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(calls);
    // kIsRate divides the calls by the time and kInvert turns that round, so the value is seconds
    // per read: 10000000 calls in 0.05 s give 5e-9, which is 5 ns.
    state.counters["ns_per_read"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- Options and registration --------------------------------------------------

bool takeOption(const char *arg, const char *name, std::string &value) {
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) == 0 && arg[n] == '=') {
        value = arg + n + 1;
        return true;
    }
    return false;
}

// Used for --aw_large only, where the exact text 0 means no large runs. Everything else is left to
// parseSize, and no value means that the text is not a size.
std::optional<uint64_t> parseSizeOrZero(const std::string &text) {
    if (text == "0") {
        return 0;
    }
    return awdocgen::parseSize(text);
}

int usage(const std::string &message) {
    std::fprintf(stderr, "awbench: %s\n", message.c_str());
    return 2;
}

// Empty items are dropped, so "prose,,mixed," gives prose and mixed.
std::vector<std::string> splitList(const std::string &text) {
    std::vector<std::string> out;
    size_t start = 0;
    // start may equal the size after a trailing comma. find then reports no comma and substr gives
    // an empty string instead of throwing, so the loop ends cleanly.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) {
            out.push_back(item);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return out;
}

void registerAll() {
    const Settings &s = settings();
    // Builds names such as Module/memory/SHAPE/10M, where the last part is sizeLabel of 10485760.
    auto name = [](const char *what, Shape shape, uint64_t size) {
        return std::string(what) + "/" + std::string(awdocgen::shapeName(shape)) + "/" + awbench::sizeLabel(size);
    };
    for (Shape shape : s.shapes) {
        benchmark::RegisterBenchmark(name("LineScan", shape, s.small).c_str(), lineScan, shape, s.small)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("Module/memory", shape, s.small).c_str(), moduleFromMemory, shape, s.small)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        // Real time matters most here, since processor time would leave out any wait for the file.
        benchmark::RegisterBenchmark(name("Module/file", shape, s.small).c_str(), moduleFromFile, shape, s.small)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        for (const char *format : {"text", "html", "json", "odt", "docx", "markdown"}) {
            // Each iteration starts a whole process, so the count is fixed at three instead of
            // being left to the library.
            benchmark::RegisterBenchmark(name((std::string("Awconvert/") + format).c_str(), shape, s.small).c_str(),
                                         awconvert, shape, s.small, std::string(format))
                ->UseManualTime()
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // A separate pass over the shapes after all small runs. Within it everything for one shape is
    // registered together, so its large document is loaded once and is dropped only when the next
    // shape asks for its own.
    if (s.large > 0) {
        for (Shape shape : s.shapes) {
            benchmark::RegisterBenchmark(name("Module/memory", shape, s.large).c_str(), moduleFromMemory, shape,
                                         s.large)
                ->UseRealTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            for (const char *format : {"text", "odt", "docx", "markdown"}) {
                benchmark::RegisterBenchmark(name((std::string("Awconvert/") + format).c_str(), shape, s.large).c_str(),
                                             awconvert, shape, s.large, std::string(format))
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::RegisterBenchmark("Stream/memory/one-byte", oneByteReads, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Stream/file/one-byte", oneByteReads, true)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv) {
    // Takes the library's own options out of argv first, so whatever the loop below does not know
    // is truly unknown and ends the program with 2.
    benchmark::Initialize(&argc, argv);
    Settings &s = settings();
    std::string data = AW_BENCH_DATA_DEFAULT;
    std::string shapes;
    for (int i = 1; i < argc; ++i) {
        std::string value;
        if (takeOption(argv[i], "--aw_data", value)) {
            data = value;
        } else if (takeOption(argv[i], "--aw_shapes", value)) {
            shapes = value;
        } else if (takeOption(argv[i], "--aw_small", value)) {
            auto size = awdocgen::parseSize(value);
            if (!size) {
                return usage("--aw_small: not a size: " + value);
            }
            s.small = *size;
        } else if (takeOption(argv[i], "--aw_large", value)) {
            auto size = parseSizeOrZero(value);
            if (!size) {
                return usage("--aw_large: not a size: " + value);
            }
            s.large = *size;
        } else if (takeOption(argv[i], "--aw_awconvert", value)) {
            s.awconvert = value;
        } else {
            return usage(std::string("unknown option ") + argv[i]);
        }
    }
    // The environment counts only while the folder is still the default, so --aw_data wins over
    // it. Naming the default folder itself on the command line looks the same as not giving the
    // option.
    if (const char *env = std::getenv("AW_BENCH_DATA"); env != nullptr && data == AW_BENCH_DATA_DEFAULT) {
        data = env;
    }
    // Has to come before the benchmarks run, because both the documents and the converter's output
    // are placed in this folder.
    awbench::setDataFolder(data);
    if (shapes.empty()) {
        s.shapes.assign(awdocgen::allShapes().begin(), awdocgen::allShapes().end());
    } else {
        for (const std::string &item : splitList(shapes)) {
            auto shape = awdocgen::parseShape(item);
            if (!shape) {
                return usage("--aw_shapes: no shape " + item);
            }
            s.shapes.push_back(*shape);
        }
    }
    // document() tells large from small by comparing with the small size, so a large size that is
    // not greater would never be dropped from memory. The growth ratio below needs it as well.
    if (s.large != 0 && s.large <= s.small) {
        return usage("--aw_large must be larger than --aw_small (or 0)");
    }

    // Must follow the option checks, since sizes and shapes are copied at registration and later
    // changes to the settings would not reach the benchmarks.
    registerAll();
    // Gathers the results while the benchmarks run, and reportTargets reads them from it
    // afterwards, so it has to outlive the run.
    awbench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    awbench::TargetSettings targets;
    for (Shape shape : s.shapes) {
        targets.shapes.emplace_back(awdocgen::shapeName(shape));
    }
    targets.small = awbench::sizeLabel(s.small);
    targets.large = s.large > 0 ? awbench::sizeLabel(s.large) : "";
    // With the default sizes this is 200M over 10M, so 20. It is 0 when there are no large runs.
    targets.largeOverSmall = s.large > 0 ? static_cast<double>(s.large) / static_cast<double>(s.small) : 0;
    awbench::reportTargets(reporter, targets);
    return 0;
}
