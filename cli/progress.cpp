#include "progress.h"

#include <cstdio>
#include <unistd.h>

#include "output_file.h"

namespace awconvert {

namespace {

constexpr size_t kBarWidth = 24;
constexpr auto kRefresh = std::chrono::milliseconds(150);

} // namespace

ProgressBar::ProgressBar(bool enabled, size_t totalFiles, int64_t totalBytes)
    : enabled_(enabled), totalFiles_(totalFiles), totalBytes_(totalBytes), start_(std::chrono::steady_clock::now()) {
    if (enabled_) {
        ticker_ = std::thread([this] { tick(); });
    }
}

ProgressBar::~ProgressBar() { finish(); }

std::string ProgressBar::formatBytes(double bytes) {
    static constexpr const char *units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

std::string ProgressBar::formatLine(size_t doneFiles, size_t totalFiles, int64_t doneBytes, int64_t totalBytes,
                                    double seconds, size_t width) {
    size_t filled = totalFiles == 0 ? width : doneFiles * width / totalFiles;
    std::string bar = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
    std::string line = bar + " " + std::to_string(doneFiles) + "/" + std::to_string(totalFiles) + " files, " +
                       formatBytes(static_cast<double>(doneBytes));
    if (totalBytes > 0) {
        line += " of " + formatBytes(static_cast<double>(totalBytes));
    }
    if (seconds > 0.05) {
        line += ", " + formatBytes(static_cast<double>(doneBytes) / seconds) + "/s";
    }
    return line;
}

void ProgressBar::draw() {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string line =
        "\r" + formatLine(doneFiles_, totalFiles_, doneBytes_, totalBytes_, seconds, kBarWidth) + "\033[K";
    writeAll(STDERR_FILENO, line);
    shown_ = true;
}

void ProgressBar::clear() {
    if (shown_) {
        writeAll(STDERR_FILENO, "\r\033[K");
        shown_ = false;
    }
}

void ProgressBar::tick() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        draw();
        wake_.wait_for(lock, kRefresh);
    }
}

void ProgressBar::fileDone(int64_t bytes) {
    std::lock_guard lock(mutex_);
    ++doneFiles_;
    doneBytes_ += bytes;
}

void ProgressBar::message(const std::string &line) {
    std::lock_guard lock(mutex_);
    bool wasShown = shown_;
    clear();
    writeAll(STDERR_FILENO, line + "\n");
    if (wasShown && !stopping_) {
        draw();
    }
}

void ProgressBar::finish() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        stopping_ = true;
        clear();
    }
    wake_.notify_all();
    if (ticker_.joinable()) {
        ticker_.join();
    }
    std::lock_guard lock(mutex_);
    clear();
}

} // namespace awconvert
