#include "batch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "converter.h"
#include "html_renderer.h"
#include "json_renderer.h"
#include "model_builder.h"
#include "output_file.h"
#include "progress.h"
#include "records_renderer.h"
#include "text_renderer.h"

namespace awconvert {

namespace fs = std::filesystem;

std::string_view formatName(OutputFormat format) {
    switch (format) {
    case OutputFormat::Text: return "text";
    case OutputFormat::Html: return "html";
    case OutputFormat::Json: return "json";
    case OutputFormat::Records: return "records";
    }
    return "text";
}

std::string_view formatExtension(OutputFormat format) {
    switch (format) {
    case OutputFormat::Text: return ".txt";
    case OutputFormat::Html: return ".html";
    case OutputFormat::Json: return ".jsonl";
    case OutputFormat::Records: return ".records";
    }
    return ".txt";
}

namespace {

struct Outcome {
    bool ok = false;
    std::string error;
    std::vector<std::string> warnings;
    std::string standardOutput; // what goes to standard output, in input order
    int64_t bytes = 0;
};

Outcome failed(std::string reason) {
    Outcome o;
    o.error = std::move(reason);
    return o;
}

std::string safeFileName(std::string_view name) {
    std::string out;
    for (char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    return out.empty() ? "graphic" : out;
}

int64_t inputSize(const std::string &path) {
    struct stat info {};
    if (path == "-" || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    return info.st_size;
}

std::string render(OutputFormat format, const ConvertedDocument &document, const DocumentModel &model,
                   const RenderOptions &options) {
    switch (format) {
    case OutputFormat::Html: return renderHtml(document, model, options);
    case OutputFormat::Json: return renderJson(document, model, options);
    case OutputFormat::Records: return renderRecords(document);
    case OutputFormat::Text: return renderText(document, model, options);
    }
    return {};
}

// The first fault the record decoder found anywhere in the reader's output.
const awhost::Problem *firstProblem(const ConvertedDocument &document) {
    if (!document.main.problems.empty()) {
        return &document.main.problems.front();
    }
    for (const auto &[number, block] : document.blocks) {
        if (!block.problems.empty()) {
            return &block.problems.front();
        }
    }
    return nullptr;
}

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
            standardInput_ = readStandardInput();
        }
        pending_.assign(jobs_.size(), std::nullopt);
        ProgressBar bar(options_.progress && !options_.quiet, jobs_.size(), totalBytes);
        bar_ = &bar;

        size_t workers = std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(std::max(options_.jobs, 1)), jobs_.size()));
        std::vector<std::thread> threads;
        for (size_t i = 1; i < workers; ++i) {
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
                               " failed (" + ProgressBar::formatBytes(static_cast<double>(bytesDone_)) + " in " + timing + ")";
            writeAll(STDERR_FILENO, line + "\n");
        }
        return failures_ == 0 ? 0 : 1;
    }

private:
    static std::optional<std::string> readStandardInput() {
        std::string bytes;
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0) {
                return bytes;
            }
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return std::nullopt;
            }
            bytes.append(buffer, static_cast<size_t>(n));
        }
    }

    void work() {
        for (;;) {
            size_t index = next_.fetch_add(1);
            if (index >= jobs_.size()) {
                return;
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
        // Standard output receives the documents in the order they were named.
        while (nextToEmit_ < pending_.size() && pending_[nextToEmit_]) {
            const std::string &text = *pending_[nextToEmit_];
            if (!text.empty() && !stdoutBroken_ && !writeAll(STDOUT_FILENO, text)) {
                stdoutBroken_ = true;
                ++failures_;
                bar_->message("awconvert: cannot write to standard output: " + std::string(std::strerror(errno)));
            }
            pending_[nextToEmit_] = std::string();
            ++nextToEmit_;
        }
    }

    Outcome convertJob(const Job &job) {
        if (job.refused) {
            return failed(*job.refused);
        }
        ConvertOptions convertOptions;
        convertOptions.readGraphics = options_.extractDirectory.has_value();
        ConvertResult result;
        if (job.input == "-") {
            if (!standardInput_) {
                return failed(std::string("cannot read standard input: ") + std::strerror(errno));
            }
            result = convertBytes(*standardInput_, "standard input", convertOptions);
        } else {
            result = convertFile(job.input, convertOptions);
        }
        if (!result.ok()) {
            return failed(result.error);
        }
        ConvertedDocument &document = *result.document;
        if (options_.format != OutputFormat::Records) {
            if (const awhost::Problem *problem = firstProblem(document)) {
                return failed("the reader's output is malformed: " + awhost::toString(*problem));
            }
        }

        RenderOptions renderOptions;
        renderOptions.encoding = options_.encoding;
        renderOptions.date = options_.date;
        renderOptions.version = options_.version;
        std::vector<std::string> written;
        if (options_.extractDirectory) {
            if (std::string problem = extractGraphics(job, document, renderOptions, written); !problem.empty()) {
                removeAll(written);
                return failed(problem);
            }
        }

        DocumentModel model = buildModel(document);
        Outcome outcome;
        outcome.bytes = document.inputBytes;
        outcome.warnings = document.warnings;
        std::string content = render(options_.format, document, model, renderOptions);
        if (job.output.empty()) {
            outcome.standardOutput = std::move(content);
        } else if (std::string problem = writeFileAtomically(job.output, content); !problem.empty()) {
            removeAll(written);
            return failed(problem);
        }
        outcome.ok = true;
        return outcome;
    }

    // Each embedded graphic's document goes into the extraction directory
    // as STEM-graphic-NAME.graphics; the page links to it by a path
    // relative to where the page is written.
    std::string extractGraphics(const Job &job, ConvertedDocument &document, RenderOptions &renderOptions,
                                std::vector<std::string> &written) {
        fs::path directory(*options_.extractDirectory);
        fs::path pageDirectory = job.output.empty() ? fs::current_path() : fs::absolute(fs::path(job.output)).parent_path();
        for (EmbeddedGraphic &graphic : document.graphics) {
            if (!graphic.readable) {
                document.warnings.push_back("embedded graphic " + graphic.name + " could not be read");
                continue;
            }
            std::error_code made;
            fs::create_directories(directory, made);
            if (made) {
                return "cannot create the directory " + directory.string() + ": " + made.message();
            }
            fs::path file = directory / (safeFileName(document.stem) + "-graphic-" + safeFileName(graphic.name) + ".graphics");
            std::string_view bytes(reinterpret_cast<const char *>(graphic.bytes.data()), graphic.bytes.size());
            if (std::string problem = writeFileAtomically(file.string(), bytes); !problem.empty()) {
                return problem;
            }
            written.push_back(file.string());
            graphic.savedAs = file.string();
            std::error_code error;
            fs::path relative = fs::relative(fs::absolute(file), pageDirectory, error);
            renderOptions.graphicLinks[graphic.name] = (error || relative.empty() ? file : relative).generic_string();
        }
        return {};
    }

    static void removeAll(const std::vector<std::string> &paths) {
        for (const std::string &path : paths) {
            ::unlink(path.c_str());
        }
    }

    const std::vector<Job> &jobs_;
    const BatchOptions &options_;
    std::optional<std::string> standardInput_;
    std::atomic<size_t> next_{0};
    std::mutex mutex_;
    ProgressBar *bar_ = nullptr;
    std::vector<std::optional<std::string>> pending_;
    size_t nextToEmit_ = 0;
    bool stdoutBroken_ = false;
    size_t converted_ = 0;
    size_t failures_ = 0;
    int64_t bytesDone_ = 0;
};

} // namespace

int runBatch(const std::vector<Job> &jobs, const BatchOptions &options) { return BatchRun(jobs, options).run(); }

} // namespace awconvert
