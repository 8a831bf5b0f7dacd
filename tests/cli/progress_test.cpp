// The progress bar's line: files done of all, bytes, and the rate once
// there is one.
#include <gtest/gtest.h>

#include "progress.h"

namespace {

using awconvert::ProgressBar;

TEST(ProgressBar, LineShowsFilesBytesAndRate) {
    EXPECT_EQ(ProgressBar::formatLine(3, 10, 1536, 10240, 2.0, 10),
              "[###.......] 3/10 files, 1.5 KiB of 10.0 KiB, 768 B/s");
    EXPECT_EQ(ProgressBar::formatLine(0, 4, 0, 0, 0.0, 4), "[....] 0/4 files, 0 B");
    EXPECT_EQ(ProgressBar::formatLine(4, 4, 3 << 20, 3 << 20, 1.0, 4),
              "[####] 4/4 files, 3.0 MiB of 3.0 MiB, 3.0 MiB/s");
}

} // namespace
