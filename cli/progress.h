// The progress bar a batch shows on standard error while it runs: how far
// the reading has come (the reader's own progress inside each document, so
// that a single large document moves too), files done out of all, and the
// rate.  It fits the terminal's width, and a terminal that knows no escape
// codes (TERM=dumb) gets none: the line is redrawn over itself with a
// carriage return and blanks.  Messages printed while the bar is up
// appear above it.  A disabled bar prints only the messages.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace awconvert {

// How standard error can show a bar.
enum class BarTerminal {
    None,  // not a terminal: no bar
    Plain, // a terminal without escape codes (TERM=dumb)
    Ansi,  // a terminal that erases to the end of the line with ESC [ K
};

// What standard error is, as the environment tells.
BarTerminal standardErrorTerminal();
// Its width in columns (80 when it cannot be told).
size_t standardErrorColumns();

struct ProgressFigures {
    size_t doneFiles = 0;
    size_t totalFiles = 0;
    int64_t doneBytes = 0;  // read so far, the documents being read included
    int64_t totalBytes = 0; // 0: unknown
    double seconds = 0;
};

class ProgressBar {
public:
    ProgressBar(BarTerminal terminal, size_t totalFiles, int64_t totalBytes);
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    // Bytes of a document read (any thread, without waiting).
    void advance(int64_t bytes) { doneBytes_.fetch_add(bytes, std::memory_order_relaxed); }
    void fileDone();
    // One line on standard error (the newline is added).
    void message(const std::string &line);
    // Takes the bar away; later messages go straight to standard error.
    void finish();
    // Takes the bar away for good, as the process ends at once.
    void abandon();

    // "1.5 MiB", "320 B"
    static std::string formatBytes(double bytes);
    // The bar's line for the figures, at most columns - 1 characters (a
    // line that reaches the last column wraps on some terminals): the bar
    // shrinks first, then the rate and the total go.
    static std::string formatLine(const ProgressFigures &figures, size_t columns);

private:
    void draw();  // with mutex_ held
    void clear(); // with mutex_ held
    void tick();

    BarTerminal terminal_;
    size_t totalFiles_;
    int64_t totalBytes_;
    size_t doneFiles_ = 0;
    std::atomic<int64_t> doneBytes_{0};
    size_t shownWidth_ = 0; // of the line on the screen; 0: none
    bool stopping_ = false;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread ticker_;
};

// The bar on the screen, if any, is taken away: for a process that ends
// at once (an interruption, a closed standard output).
void eraseProgressBarBeforeExit();

} // namespace awconvert
