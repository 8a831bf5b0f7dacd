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
#include <sys/stat.h>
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
    std::string error;
    std::vector<std::string> warnings;
    std::unique_ptr<Spool> standardOutput; // what goes to standard output, in input order
    int64_t bytes = 0;
};

Outcome failed(std::string reason) {
    Outcome o;
    o.error = std::move(reason);
    return o;
}

int64_t inputSize(const std::string &path) {
    struct stat info {};
    if (path == "-" || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    return info.st_size;
}

void removeAll(const std::vector<std::string> &paths) {
    for (const std::string &path : paths) {
        ::unlink(path.c_str());
    }
}

// Standard input in a temporary file, to be read like a document file.
class StandardInputCopy {
public:
    StandardInputCopy() = default;
    StandardInputCopy(const StandardInputCopy &) = delete;
    StandardInputCopy &operator=(const StandardInputCopy &) = delete;
    ~StandardInputCopy() {
        if (!path_.empty()) {
            removeTemporary(path_);
        }
    }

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
                if (errno == EINTR) {
                    continue;
                }
                error_ = std::string("cannot read standard input: ") + std::strerror(errno);
                break;
            }
            total += n;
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

class BatchRun {
public:
    BatchRun(const std::vector<Job> &jobs, const BatchOptions &options) : jobs_(jobs), options_(options) {}

    int run() {
        auto started = std::chrono::steady_clock::now();
        int64_t totalBytes = 0;
        bool readsStandardInput = false;
        for (const Job &job : jobs_) {
            totalBytes += inputSize(job.input);
            readsStandardInput = readsStandardInput || (job.input == "-" && !job.refused);
        }
        if (readsStandardInput) {
            standardInput_.copy();
        }
        pending_.resize(jobs_.size());
        done_.assign(jobs_.size(), false);
        ProgressBar bar(options_.progress && !options_.quiet, jobs_.size(), totalBytes);
        bar_ = &bar;

        workers_ = std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(std::max(options_.jobs, 1)), jobs_.size()));
        std::vector<std::thread> threads;
        for (size_t i = 1; i < workers_; ++i) {
            threads.emplace_back([this] { work(); });
        }
        work();
        for (std::thread &t : threads) {
            t.join();
        }
        bar.finish();
        bar_ = nullptr;

        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (jobs_.size() > 1 && !options_.quiet) {
            char timing[32];
            std::snprintf(timing, sizeof timing, "%.2f s", seconds);
            std::string line = "awconvert: " + std::to_string(converted_) + " converted, " + std::to_string(failures_) +
                               " failed (" + ProgressBar::formatBytes(static_cast<double>(bytesDone_)) + " in " +
                               timing + ")";
            writeAll(STDERR_FILENO, line + "\n");
        }
        return failures_ == 0 ? 0 : 1;
    }

private:
    // Outputs for standard output wait for those of the documents named
    // before them; a worker goes no further ahead than this many documents,
    // so that few wait at a time.
    size_t aheadLimit() const { return 4 * workers_; }

    void work() {
        for (;;) {
            size_t index = next_.fetch_add(1);
            if (index >= jobs_.size()) {
                return;
            }
            if (jobs_[index].output.empty()) {
                std::unique_lock lock(mutex_);
                emitted_.wait(lock, [&] { return index < nextToEmit_ + aheadLimit(); });
            }
            Outcome outcome;
            try {
                outcome = convertJob(jobs_[index]);
            } catch (const std::exception &e) {
                outcome = failed(std::string("internal error: ") + e.what());
            }
            finishJob(index, std::move(outcome));
        }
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
        if (outcome.ok) {
            ++converted_;
        } else {
            ++failures_;
            bar_->message("awconvert: " + nameOf(job) + ": " + outcome.error);
        }
        bytesDone_ += outcome.bytes;
        bar_->fileDone(outcome.bytes);
        pending_[index] = std::move(outcome.standardOutput);
        done_[index] = true;
        // Standard output receives the documents in the order they were named.
        while (nextToEmit_ < pending_.size() && done_[nextToEmit_]) {
            if (std::unique_ptr<Spool> &text = pending_[nextToEmit_]; text && !stdoutBroken_) {
                try {
                    DescriptorSink out(STDOUT_FILENO, "standard output");
                    text->moveTo(out);
                } catch (const WriteFailure &failure) {
                    stdoutBroken_ = true;
                    ++failures_;
                    bar_->message(std::string("awconvert: ") + failure.what());
                }
            }
            pending_[nextToEmit_].reset();
            ++nextToEmit_;
        }
        emitted_.notify_all();
    }

    Outcome convertJob(const Job &job) {
        if (job.refused) {
            return failed(*job.refused);
        }
        InputDocument input;
        if (job.input == "-") {
            if (!standardInput_.error().empty()) {
                return failed(standardInput_.error());
            }
            std::error_code ignored;
            input = InputDocument{standardInput_.path(), "standard input", "stdin", fs::current_path(ignored).string()};
        } else {
            input = fileInput(job.input);
        }
        ConversionRequest request;
        request.format = options_.format;
        request.render.encoding = options_.encoding;
        request.render.date = options_.date;
        request.render.version = options_.version;
        request.extractDirectory = options_.extractDirectory;
        std::error_code ignored;
        request.pageDirectory = job.output.empty() ? fs::current_path(ignored).string()
                                                   : fs::absolute(fs::path(job.output), ignored).parent_path().string();

        Outcome outcome;
        ConversionResult result;
        if (job.output.empty()) {
            outcome.standardOutput = std::make_unique<Spool>(1024 * 1024);
            result = convertDocument(input, request, *outcome.standardOutput);
            if (!result.ok()) {
                return failed(result.error);
            }
        } else {
            OutputFile file(job.output);
            result = convertDocument(input, request, file);
            if (!result.ok()) {
                return failed(result.error);
            }
            if (std::string problem = file.commit(); !problem.empty()) {
                removeAll(result.extracted);
                return failed(problem);
            }
        }
        outcome.bytes = result.inputBytes;
        outcome.warnings = std::move(result.warnings);
        outcome.ok = true;
        return outcome;
    }

    const std::vector<Job> &jobs_;
    const BatchOptions &options_;
    StandardInputCopy standardInput_;
    size_t workers_ = 1;
    std::atomic<size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable emitted_;
    ProgressBar *bar_ = nullptr;
    std::vector<std::unique_ptr<Spool>> pending_;
    std::vector<bool> done_;
    size_t nextToEmit_ = 0;
    bool stdoutBroken_ = false;
    size_t converted_ = 0;
    size_t failures_ = 0;
    int64_t bytesDone_ = 0;
};

} // namespace

int runBatch(const std::vector<Job> &jobs, const BatchOptions &options) { return BatchRun(jobs, options).run(); }

} // namespace awconvert
