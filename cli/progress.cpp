/*
 * Redraws one status line on standard error from a ticker thread while other threads report bytes,
 * finished files and messages. The byte count is atomic, so reading threads never wait for a
 * redraw. The file count, the width on screen and the stop flag are guarded by one mutex, which is
 * also held for each write to the terminal, so that bar and messages cannot interleave. A global
 * pointer to the bar shown lets code that ends the process erase it without being handed the
 * object.
 */
#include "progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

#include "output_file.h"

namespace awconvert {

namespace {

constexpr size_t kWidestBar = 24;
constexpr size_t kNarrowestBar = 5;
constexpr size_t kDefaultColumns = 80;
constexpr auto kRefresh = std::chrono::milliseconds(150);

std::atomic<ProgressBar *> barOnScreen{nullptr};

std::string figuresText(const ProgressFigures &f, bool withTotal, bool withRate) {
    std::string text = std::to_string(f.doneFiles) + "/" + std::to_string(f.totalFiles) + " files, " +
                       ProgressBar::formatBytes(static_cast<double>(f.doneBytes));
    if (withTotal && f.totalBytes > 0) {
        text += " of " + ProgressBar::formatBytes(static_cast<double>(f.totalBytes));
    }
    // In the first 50 ms the divisor is so small that the rate would be meaningless, or a division
    // by zero.
    if (withRate && f.seconds > 0.05) {
        text += ", " + ProgressBar::formatBytes(static_cast<double>(f.doneBytes) / f.seconds) + "/s";
    }
    return text;
}

// The bar fills with the bytes read when their total is known, else with
// the files done.
std::string barText(const ProgressFigures &f, size_t width) {
    // With neither total known the bar counts as full, which also avoids dividing by zero. 3 of 8
    // bytes at width 24 give 9 '#' and 15 '.'; the clamp keeps the fill within the width if more
    // is read than the total said.
    double done = f.totalBytes > 0   ? static_cast<double>(f.doneBytes) / static_cast<double>(f.totalBytes)
                  : f.totalFiles > 0 ? static_cast<double>(f.doneFiles) / static_cast<double>(f.totalFiles)
                                     : 1.0;
    size_t filled = std::min(width, static_cast<size_t>(std::clamp(done, 0.0, 1.0) * static_cast<double>(width)));
    return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
}

} // namespace

BarTerminal standardErrorTerminal() {
    if (::isatty(STDERR_FILENO) == 0) {
        return BarTerminal::None;
    }
    const char *term = std::getenv("TERM");
    // An unset TERM counts as a terminal with escape codes.
    return term != nullptr && std::strcmp(term, "dumb") == 0 ? BarTerminal::Plain : BarTerminal::Ansi;
}

size_t standardErrorColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    const char *columns = std::getenv("COLUMNS");
    long n = columns != nullptr ? std::strtol(columns, nullptr, 10) : 0;
    return n > 0 ? static_cast<size_t>(n) : kDefaultColumns;
}

ProgressBar::ProgressBar(BarTerminal terminal, size_t totalFiles, int64_t totalBytes)
    : terminal_(terminal), totalFiles_(totalFiles), totalBytes_(totalBytes), start_(std::chrono::steady_clock::now()) {
    if (terminal_ == BarTerminal::None) {
        return;
    }
    try {
        ticker_ = std::thread([this] { tick(); });
    } catch (const std::system_error &) {
        terminal_ = BarTerminal::None; // no thread to redraw it: no bar
        return;
    }
    // Drawn at once, not at the ticker's first turn: a batch that ends
    // before the ticker runs still shows where it stood.
    std::lock_guard lock(mutex_);
    draw();
    barOnScreen.store(this);
}

ProgressBar::~ProgressBar() { finish(); }

std::string ProgressBar::formatBytes(double bytes) {
    static constexpr const char *units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    // 1572864 is divided twice, to 1.5, and reads "1.5 MiB"; beyond TiB the number just grows.
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

std::string ProgressBar::formatLine(const ProgressFigures &figures, size_t columns) {
    size_t room = columns > 1 ? columns - 1 : 0;
    for (auto [withTotal, withRate] : {std::pair{true, true}, {true, false}, {false, false}}) {
        std::string text = figuresText(figures, withTotal, withRate);
        // The 3 are the two brackets and the space. A 41-character text in 50 columns has room 49
        // and just fits with a bar of 5; in 49 columns the rate is dropped instead.
        if (text.size() + 3 + kNarrowestBar <= room) {
            size_t width = std::min(kWidestBar, room - text.size() - 3);
            return barText(figures, width) + " " + text;
        }
    }
    std::string text = figuresText(figures, false, false);
    return text.substr(0, std::min(text.size(), room));
}

void ProgressBar::draw() {
    ProgressFigures figures{doneFiles_, totalFiles_, doneBytes_.load(std::memory_order_relaxed), totalBytes_,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count()};
    std::string line = formatLine(figures, standardErrorColumns());
    // Measured before the escape code is added, since that takes up no columns.
    size_t width = line.size();
    if (terminal_ == BarTerminal::Ansi) {
        line += "\033[K";
    } else if (width < shownWidth_) {
        line += std::string(shownWidth_ - width, ' '); // blanks over what the longer line left
    }
    writeAll(STDERR_FILENO, "\r" + line);
    // At least 1 even for an empty line, because 0 means that no bar is shown and message() would
    // then not redraw it.
    shownWidth_ = std::max<size_t>(width, 1);
}

void ProgressBar::clear() {
    if (shownWidth_ == 0) {
        return;
    }
    writeAll(STDERR_FILENO,
             terminal_ == BarTerminal::Ansi ? std::string("\r\033[K") : "\r" + std::string(shownWidth_, ' ') + "\r");
    shownWidth_ = 0;
}

void ProgressBar::tick() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kRefresh);
        // Checked again because finish() or abandon() may have set the flag while the wait had
        // released the mutex.
        if (!stopping_) {
            draw();
        }
    }
}

void ProgressBar::fileDone() {
    std::lock_guard lock(mutex_);
    ++doneFiles_;
}

void ProgressBar::message(const std::string &line) {
    std::lock_guard lock(mutex_);
    bool wasShown = shownWidth_ != 0;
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
    // The mutex is released by now: the ticker must take it again to leave its wait, so joining
    // with it held would deadlock.
    wake_.notify_all();
    if (ticker_.joinable()) {
        ticker_.join();
    }
    ProgressBar *self = this;
    // Unregisters this bar but leaves the pointer alone if it holds another one.
    barOnScreen.compare_exchange_strong(self, nullptr);
    std::lock_guard lock(mutex_);
    clear();
}

void ProgressBar::abandon() {
    mutex_.lock(); // kept: the process ends before anything draws again
    stopping_ = true;
    clear();
}

void eraseProgressBarBeforeExit() {
    if (ProgressBar *bar = barOnScreen.load()) {
        bar->abandon();
    }
}

} // namespace awconvert
