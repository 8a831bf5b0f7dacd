#include "batch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <sched.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "converter.h"
#include "output_file.h"
#include "progress.h"
#include "spool.h"

namespace awconvert {

namespace fs = std::filesystem;

std::string_view formatName(OutputFormat format) {
    switch (format) {
    case OutputFormat::Text: return "text";
    case OutputFormat::Html: return "html";
    case OutputFormat::Json: return "json";
    case OutputFormat::Records: return "records";
    case OutputFormat::Odt: return "odt";
    case OutputFormat::Docx: return "docx";
    case OutputFormat::Markdown: return "markdown";
    }
    return "text";
}

std::string_view formatExtension(OutputFormat format) {
    switch (format) {
    case OutputFormat::Text: return ".txt";
    case OutputFormat::Html: return ".html";
    case OutputFormat::Json: return ".jsonl";
    case OutputFormat::Records: return ".records";
    case OutputFormat::Odt: return ".odt";
    case OutputFormat::Docx: return ".docx";
    case OutputFormat::Markdown: return ".md";
    }
    return ".txt";
}

namespace {

struct Outcome {
    bool ok = false;
    std::string error;  // why it failed
    std::string damage; // what of it was lost, when it was converted only in part
    std::vector<std::string> warnings;
    std::unique_ptr<Spool> standardOutput; // what waits for its turn on standard output
    ExtractedFiles graphics;               // with standardOutput: kept once it is out
    int64_t bytes = 0;
};

// A document's output on its way to standard output, with the graphics it
// extracted: they stay only if the output gets there.
struct PendingOutput {
    std::unique_ptr<Spool> text;
    ExtractedFiles graphics;
};

Outcome failed(std::string reason) {
    Outcome o;
    o.error = std::move(reason);
    return o;
}

// Serves only the progress bar's total. Standard input, special files and paths that cannot be
// examined count as 0; their errors come up when the job itself runs.
int64_t inputSize(const std::string &path) {
    struct stat info {};
    if (path == "-" || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    return info.st_size;
}

// What standard input is named by where a file's name would name it.
constexpr const char *kStandardInputStem = "stdin";

// Standard input in a temporary file, to be read like a document file.
class StandardInputCopy {
public:
    StandardInputCopy() = default;
    StandardInputCopy(const StandardInputCopy &) = delete;
    StandardInputCopy &operator=(const StandardInputCopy &) = delete;
    ~StandardInputCopy() {
        // The path stays empty when the temporary file could not be made, and then there is
        // nothing to remove.
        if (!path_.empty()) {
            removeTemporary(path_);
        }
    }

    // Does not report a failure itself but keeps it in error_, which convertJob() turns into the
    // failure of each job that reads standard input.
    void copy() {
        int fd = -1;
        try {
            path_ = makeNamedTemporary("awconvert-stdin", fd);
        } catch (const WriteFailure &failure) {
            error_ = std::string("cannot keep standard input: ") + failure.what();
            return;
        }
        std::vector<char> buffer(64 * 1024);
        int64_t total = 0;
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
            if (n == 0) {
                break;
            }
            if (n < 0) {
                // A signal may interrupt the read before a byte arrives; that is no error, so the
                // read is repeated.
                if (errno == EINTR) {
                    continue;
                }
                error_ = std::string("cannot read standard input: ") + std::strerror(errno);
                break;
            }
            total += n;
            // Checked before the bytes are written, so the copy never grows past INT32_MAX bytes;
            // stream offsets are 32-bit.
            if (total > INT32_MAX) {
                error_ = "too large: documents must be smaller than 2 GiB";
                break;
            }
            if (!writeAll(fd, std::string_view(buffer.data(), static_cast<size_t>(n)))) {
                error_ = std::string("cannot keep standard input: ") + std::strerror(errno);
                break;
            }
        }
        ::close(fd);
    }

    const std::string &path() const { return path_; }
    const std::string &error() const { return error_; }

private:
    std::string path_;
    std::string error_;
};

class BatchRun;

// A document's output for standard output: straight out, through a
// buffer, while standard output is at this document; before that, kept in
// a spool that goes out when its turn comes.
class StandardOutputTurn : public ByteSink {
public:
    StandardOutputTurn(BatchRun &batch, size_t index, bool mayGoStraight)
        : batch_(batch), index_(index), mayGoStraight_(mayGoStraight), waiting_(std::make_unique<Spool>(kSpoolMemory)) {
    }

    // What has not gone out yet, once the conversion is over: the bytes
    // still buffered go out, those still waiting stay for the batch.
    std::unique_ptr<Spool> finish();

protected:
    void take(std::string_view bytes) override;

private:
    static constexpr size_t kSpoolMemory = 1024 * 1024;
    static constexpr size_t kBuffer = 64 * 1024;
    bool myTurn() const;
    void flushBuffer();

    BatchRun &batch_;
    size_t index_;
    bool mayGoStraight_;
    bool straight_ = false;
    std::unique_ptr<Spool> waiting_;
    std::unique_ptr<char[]> buffer_;
};

class BatchRun {
public:
    BatchRun(const std::vector<Job> &jobs, const BatchOptions &options)
        : jobs_(jobs), options_(options), workingDirectory_(workingDirectory()), graphicStems_(graphicStems(jobs)) {}

    int run() {
        auto started = std::chrono::steady_clock::now();
        BarTerminal terminal = options_.quiet ? BarTerminal::None : options_.terminal;
        int64_t totalBytes = 0;
        bool readsStandardInput = false;
        for (const Job &job : jobs_) {
            // Only a bar shows the total: without one, no look at every input.
            totalBytes += terminal == BarTerminal::None ? 0 : inputSize(job.input);
            readsStandardInput = readsStandardInput || (job.input == "-" && !job.refused);
        }
        if (readsStandardInput) {
            standardInput_.copy();
        }
        pending_.resize(jobs_.size());
        done_.assign(jobs_.size(), false);
        ProgressBar bar(terminal, jobs_.size(), totalBytes);
        bar_ = &bar;

        workers_ = std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(std::max(options_.jobs, 1)), jobs_.size()));
        std::vector<std::thread> threads;
        try {
            for (size_t i = 1; i < workers_; ++i) {
                threads.emplace_back([this] { work(); });
            }
        } catch (const std::system_error &) {
            // Fewer threads than asked for: those there are do the work.
        }
        work();
        for (std::thread &t : threads) {
            t.join();
        }
        bar.finish();
        bar_ = nullptr;

        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (jobs_.size() > 1 && !options_.quiet) {
            writeAll(STDERR_FILENO, summary(seconds) + "\n");
        }
        return failures_ > 0 ? kSomeFailed : damaged_ > 0 ? kSomeDamaged : kAllConverted;
    }

    // Whether standard output has come to the document of this index.
    bool isTurnOf(size_t index) const { return nextToEmit_.load(std::memory_order_acquire) == index; }
    bool standardOutputBroken() const { return stdoutBroken_.load(); }
    void standardOutputFailed() { stdoutBroken_.store(true); }

private:
    // Outputs for standard output wait for those of the documents named
    // before them; a worker goes no further ahead than this many documents,
    // so that few wait at a time.
    size_t aheadLimit() const { return 4 * workers_; }

    // "awconvert: 3 converted, 1 damaged, 1 failed (1.2 MiB in 0.35 s)";
    // damaged ones are among the converted.
    std::string summary(double seconds) const {
        char timing[32];
        std::snprintf(timing, sizeof timing, "%.2f s", seconds);
        std::string counts = std::to_string(converted_) + " converted, ";
        if (damaged_ > 0) {
            counts += std::to_string(damaged_) + " damaged, ";
        }
        return "awconvert: " + counts + std::to_string(failures_) + " failed (" +
               ProgressBar::formatBytes(static_cast<double>(bytesDone_)) + " in " + timing + ")";
    }

    void work() {
        for (;;) {
            size_t index = next_.fetch_add(1);
            if (index >= jobs_.size()) {
                return;
            }
            if (jobs_[index].output.empty()) {
                std::unique_lock lock(mutex_);
                emitted_.wait(lock, [&] { return index < nextToEmit_.load() + aheadLimit(); });
            }
            Outcome outcome;
            try {
                outcome = convertJob(index);
            } catch (const std::bad_alloc &) {
                outcome = failed("not enough memory to convert it");
            } catch (const std::exception &e) {
                outcome = failed(std::string("internal error: ") + e.what());
            }
            finishJob(index, std::move(outcome));
        }
    }

    // The documents' graphics share one directory: two documents of the
    // same stem (a/report.aw, b/report.aw) must not write the same files.
    static std::vector<std::string> graphicStems(const std::vector<Job> &jobs) {
        std::vector<std::string> stems;
        for (const Job &job : jobs) {
            stems.push_back(job.refused ? "" : job.input == "-" ? kStandardInputStem : fileInput(job.input).stem);
        }
        return distinctGraphicStems(stems);
    }

    static std::string workingDirectory() {
        std::error_code ignored;
        return fs::current_path(ignored).string();
    }

    // As fs::absolute would make it, without asking for the working
    // directory again: it does not change while a batch runs.
    fs::path absolute(const std::string &path) const {
        fs::path p(path);
        if (p.is_absolute()) {
            return p;
        }
        return workingDirectory_.empty() ? fs::path() : fs::path(workingDirectory_) / p;
    }

    // A document file, named in messages as it was given.
    InputDocument documentFile(const std::string &path) const {
        if (fs::path(path).is_absolute() || workingDirectory_.empty()) {
            return fileInput(path);
        }
        InputDocument input = fileInput(absolute(path).string());
        input.path = path;
        input.displayName = path;
        return input;
    }

    std::string nameOf(const Job &job) const { return job.input == "-" ? "standard input" : job.input; }

    void finishJob(size_t index, Outcome outcome) {
        std::lock_guard lock(mutex_);
        const Job &job = jobs_[index];
        if (!options_.quiet) {
            for (const std::string &warning : outcome.warnings) {
                bar_->message("awconvert: " + nameOf(job) + ": warning: " + warning);
            }
        }
        if (!outcome.ok) {
            ++failures_;
            bar_->message("awconvert: " + nameOf(job) + ": " + outcome.error);
        } else {
            ++converted_;
            if (!outcome.damage.empty()) {
                ++damaged_;
                bar_->message("awconvert: " + nameOf(job) + ": " + outcome.damage);
            }
        }
        bytesDone_ += outcome.bytes;
        bar_->fileDone();
        pending_[index] = PendingOutput{std::move(outcome.standardOutput), std::move(outcome.graphics)};
        done_[index] = true;
        // Standard output receives the documents in the order they were named.
        while (nextToEmit_.load() < pending_.size() && done_[nextToEmit_.load()]) {
            size_t at = nextToEmit_.load();
            // A document whose output went straight out has no text left
            // waiting, and its graphics are kept all the same.
            if (PendingOutput &pending = pending_[at]; !stdoutBroken_.load()) {
                try {
                    if (pending.text) {
                        DescriptorSink out(STDOUT_FILENO, "standard output");
                        pending.text->moveTo(out);
                    }
                    pending.graphics.keep();
                } catch (const WriteFailure &failure) {
                    stdoutBroken_.store(true);
                    ++failures_;
                    bar_->message(std::string("awconvert: ") + failure.what());
                }
            }
            // An output that did not get out takes its graphics with it.
            pending_[at] = PendingOutput{};
            nextToEmit_.store(at + 1, std::memory_order_release);
        }
        emitted_.notify_all();
    }

    ConversionRequest requestFor(size_t index) const {
        const Job &job = jobs_[index];
        ConversionRequest request;
        request.format = options_.format;
        request.render.encoding = options_.encoding;
        request.render.date = options_.date;
        request.render.datesGiven = options_.datesGiven;
        request.render.version = options_.version;
        request.extractDirectory = options_.extractDirectory;
        request.strict = options_.strict;
        request.graphicStem = graphicStems_[index];
        request.pageDirectory = job.output.empty() ? workingDirectory_ : absolute(job.output).parent_path().string();
        return request;
    }

    Outcome convertJob(size_t index) {
        const Job &job = jobs_[index];
        if (job.refused) {
            return failed(*job.refused);
        }
        InputDocument input;
        if (job.input == "-") {
            if (!standardInput_.error().empty()) {
                return failed(standardInput_.error());
            }
            input = InputDocument{standardInput_.path(), "standard input", kStandardInputStem, workingDirectory_};
        } else {
            input = documentFile(job.input);
        }
        ConversionRequest request = requestFor(index);
        // The bar moves with the reader's progress through the document.
        int64_t reported = 0;
        request.progress = [this, &reported](int64_t bytesRead) {
            bar_->advance(bytesRead - reported);
            reported = bytesRead;
        };

        Outcome outcome;
        ConversionResult result;
        if (job.output.empty()) {
            // Under --strict nothing goes out before the document is known
            // to be whole.
            StandardOutputTurn output(*this, index, !options_.strict);
            result = convertDocument(input, request, output);
            if (!result.ok()) {
                bar_->advance(result.inputBytes - reported);
                return failed(result.error);
            }
            outcome.standardOutput = output.finish();
            outcome.graphics = std::move(result.extracted);
        } else {
            OutputFile file(job.output);
            result = convertDocument(input, request, file);
            if (!result.ok()) {
                bar_->advance(result.inputBytes - reported);
                return failed(result.error);
            }
            if (std::string problem = file.commit(); !problem.empty()) {
                return failed(problem);
            }
            result.extracted.keep();
        }
        bar_->advance(result.inputBytes - reported);
        outcome.bytes = result.inputBytes;
        outcome.warnings = std::move(result.warnings);
        outcome.damage = std::move(result.damage);
        outcome.ok = true;
        return outcome;
    }

    const std::vector<Job> &jobs_;
    const BatchOptions &options_;
    std::string workingDirectory_;          // once: every relative path is taken from it
    std::vector<std::string> graphicStems_; // by job
    StandardInputCopy standardInput_;
    size_t workers_ = 1;
    std::atomic<size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable emitted_;
    ProgressBar *bar_ = nullptr;
    std::vector<PendingOutput> pending_;
    std::vector<bool> done_;
    std::atomic<size_t> nextToEmit_{0};
    std::atomic<bool> stdoutBroken_{false};
    size_t converted_ = 0;
    size_t damaged_ = 0;
    size_t failures_ = 0;
    int64_t bytesDone_ = 0;
};

bool StandardOutputTurn::myTurn() const { return mayGoStraight_ && batch_.isTurnOf(index_); }

void StandardOutputTurn::flushBuffer() {
    if (!straight_ || room_ == buffer_.get()) {
        return;
    }
    std::string_view bytes(buffer_.get(), static_cast<size_t>(room_ - buffer_.get()));
    room_ = buffer_.get();
    if (batch_.standardOutputBroken()) {
        return;
    }
    try {
        DescriptorSink out(STDOUT_FILENO, "standard output");
        out.write(bytes);
    } catch (const WriteFailure &) {
        batch_.standardOutputFailed();
        throw;
    }
}

void StandardOutputTurn::take(std::string_view bytes) {
    if (!straight_ && myTurn()) {
        // Standard output has come here: what waited goes first.
        straight_ = true;
        buffer_.reset(new char[kBuffer]);
        room_ = buffer_.get();
        roomEnd_ = room_ + kBuffer;
        if (!batch_.standardOutputBroken()) {
            DescriptorSink out(STDOUT_FILENO, "standard output");
            waiting_->moveTo(out);
        }
        waiting_.reset();
    }
    if (!straight_) {
        waiting_->write(bytes);
        return;
    }
    flushBuffer();
    if (bytes.size() >= kBuffer) {
        DescriptorSink out(STDOUT_FILENO, "standard output");
        if (!batch_.standardOutputBroken()) {
            out.write(bytes);
        }
        return;
    }
    std::memcpy(room_, bytes.data(), bytes.size());
    room_ += bytes.size();
}

std::unique_ptr<Spool> StandardOutputTurn::finish() {
    flushBuffer();
    return std::move(waiting_);
}

} // namespace

int runBatch(const std::vector<Job> &jobs, const BatchOptions &options) { return BatchRun(jobs, options).run(); }

int usableProcessors() {
    // The set grows until it holds every processor the kernel knows of
    // (EINVAL: too small), so a machine past 1024 processors is counted too.
    for (size_t capacity = CPU_SETSIZE; capacity <= (size_t{1} << 20); capacity *= 2) {
        cpu_set_t *set = CPU_ALLOC(capacity);
        if (set == nullptr) {
            break;
        }
        size_t size = CPU_ALLOC_SIZE(capacity);
        CPU_ZERO_S(size, set);
        int got = ::sched_getaffinity(0, size, set);
        int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
        bool tooSmall = got != 0 && errno == EINVAL;
        CPU_FREE(set);
        if (got == 0) {
            return std::max(1, count);
        }
        if (!tooSmall) {
            break;
        }
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace awconvert
