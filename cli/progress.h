// The progress bar a batch shows on standard error while it runs: files
// done out of all, bytes read, and the rate.  Messages printed while the
// bar is up appear above it.  A disabled bar prints only the messages.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace awconvert {

class ProgressBar {
public:
    ProgressBar(bool enabled, size_t totalFiles, int64_t totalBytes);
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    void fileDone(int64_t bytes);
    // One line on standard error (the newline is added).
    void message(const std::string &line);
    // Takes the bar away; later messages go straight to standard error.
    void finish();

    // "1.5 MiB", "320 B"
    static std::string formatBytes(double bytes);
    // The bar's line for the figures given (without the carriage return).
    static std::string formatLine(size_t doneFiles, size_t totalFiles, int64_t doneBytes, int64_t totalBytes,
                                  double seconds, size_t width);

private:
    void draw();  // with mutex_ held
    void clear(); // with mutex_ held
    void tick();

    bool enabled_;
    size_t totalFiles_;
    int64_t totalBytes_;
    size_t doneFiles_ = 0;
    int64_t doneBytes_ = 0;
    bool shown_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread ticker_;
};

} // namespace awconvert
