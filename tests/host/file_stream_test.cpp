// The file stream: the same bytes as the memory stream for any pattern of
// reads and seeks, served from its buffer, and clear refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "file_stream.h"
#include "memory_stream.h"

namespace {

namespace fs = std::filesystem;
using awhost::FileStream;
using awhost::MemoryStream;

class FileStreamTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(AW_BINARY_DIR) / "test-files" /
               (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string &name, const std::vector<uint8_t> &bytes) {
        fs::path path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    fs::path dir_;
};

std::vector<uint8_t> sampleBytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    std::mt19937 random(7);
    for (auto &b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

// A file several buffers long read a byte at a time: every byte as the
// memory stream gives it, and one file read per buffer.
TEST_F(FileStreamTest, ByteAtATimeReadsAreServedFromTheBuffer) {
    std::vector<uint8_t> bytes = sampleBytes(3 * FileStream::kDefaultBufferSize + 123);
    FileStream file;
    ASSERT_TRUE(file.open(write("large", bytes).string())) << file.error();
    EXPECT_EQ(file.size(), static_cast<int32_t>(bytes.size()));
    InputStream *s = file.stream();

    std::vector<uint8_t> got;
    uint8_t byte = 0;
    int32_t n;
    while ((n = s->read(s, &byte, 1)) == 1) {
        got.push_back(byte);
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(file.fileReads(), 4u);
    EXPECT_EQ(s->tell(s), static_cast<int32_t>(bytes.size()));
}

// The same script of reads and seeks against both streams gives the same
// results, bytes and positions.
TEST_F(FileStreamTest, BehavesLikeTheMemoryStream) {
    std::vector<uint8_t> bytes = sampleBytes(200000);
    FileStream file(4096); // a small buffer, so that reads cross its edges
    ASSERT_TRUE(file.open(write("script", bytes).string())) << file.error();
    MemoryStream memory(bytes);
    InputStream *f = file.stream();
    InputStream *m = memory.stream();

    std::mt19937 random(11);
    std::vector<uint8_t> a(10000), b(10000);
    for (int step = 0; step < 2000; ++step) {
        switch (random() % 4) {
        case 0: {
            int32_t offset = static_cast<int32_t>(random() % 210000);
            ASSERT_EQ(f->seek(f, offset, 0), m->seek(m, offset, 0));
            break;
        }
        case 1: {
            int32_t offset = static_cast<int32_t>(random() % 20000) - 10000;
            int32_t origin = static_cast<int32_t>(1 + random() % 2);
            ASSERT_EQ(f->seek(f, offset, origin), m->seek(m, offset, origin)) << offset << "/" << origin;
            break;
        }
        default: {
            int32_t count = static_cast<int32_t>(random() % 2 == 0 ? 1 + random() % 4 : random() % 10000);
            int32_t got = f->read(f, a.data(), count);
            ASSERT_EQ(got, m->read(m, b.data(), count)) << "step " << step;
            ASSERT_TRUE(std::equal(a.begin(), a.begin() + std::max(got, 0), b.begin())) << "step " << step;
            break;
        }
        }
        ASSERT_EQ(f->tell(f), m->tell(m)) << "step " << step;
    }
}

// Reads to the end from where the stream stands, with a step back over
// each buffer edge on the way, so that the buffer read before is used too.
std::vector<uint8_t> readToEnd(InputStream *s, size_t step) {
    std::vector<uint8_t> got;
    std::vector<uint8_t> piece(step);
    for (;;) {
        int32_t n = s->read(s, piece.data(), static_cast<int32_t>(step));
        if (n <= 0) {
            EXPECT_EQ(n, 0);
            return got;
        }
        got.insert(got.end(), piece.begin(), piece.begin() + n);
        if (n == static_cast<int32_t>(step) && step > 1) {
            // Back over what was just read, and again forward.
            EXPECT_EQ(s->seek(s, -n, 1), 0);
            EXPECT_EQ(s->read(s, piece.data(), n), n);
            EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + n, got.end() - n));
        }
    }
}

// Streams made one after another on one thread take over the buffers of
// those ended before them: each sees its own file only, wherever the one
// before reached and whichever buffers it had filled.
TEST_F(FileStreamTest, StreamsOneAfterAnotherSeeOnlyTheirOwnFile) {
    struct Case {
        size_t buffer;
        size_t first, second; // the files' sizes
    };
    // Small buffers first: a stream must not take over a buffer smaller
    // than its own.
    const Case cases[] = {
        {16, 1000, 40},
        {16, 10, 1000},
        {16, 1000, 1},
        {FileStream::kDefaultBufferSize, 3 * FileStream::kDefaultBufferSize + 5, 100},
        {FileStream::kDefaultBufferSize, 100, 2 * FileStream::kDefaultBufferSize + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.buffer) + ": " + std::to_string(c.first) + " then " + std::to_string(c.second));
        std::vector<uint8_t> first = sampleBytes(c.first);
        std::vector<uint8_t> second(c.second);
        for (size_t i = 0; i < second.size(); ++i) {
            second[i] = static_cast<uint8_t>(~first[i % first.size()]); // differs from the first at every offset
        }
        fs::path firstPath = write("first", first);
        fs::path secondPath = write("second", second);
        {
            FileStream file(c.buffer);
            ASSERT_TRUE(file.open(firstPath.string())) << file.error();
            EXPECT_EQ(readToEnd(file.stream(), 7), first);
        }
        FileStream file(c.buffer);
        ASSERT_TRUE(file.open(secondPath.string())) << file.error();
        InputStream *s = file.stream();
        EXPECT_EQ(readToEnd(s, 7), second);
        // Where the first file went on, the second has nothing.
        uint8_t byte = 0;
        EXPECT_EQ(s->seek(s, static_cast<int32_t>(std::max(c.first, c.second) - 1), 0), 0);
        EXPECT_EQ(s->read(s, &byte, 1), c.second >= c.first ? 1 : 0);
        // The same stream opened again reads the new file from its start.
        ASSERT_TRUE(file.open(firstPath.string())) << file.error();
        EXPECT_EQ(readToEnd(s, 1), first);
    }
}

// A file cut short after it was opened ends where it now ends: the bytes
// still there, then the end, however the reads fall against the buffer.
TEST_F(FileStreamTest, AFileCutShortWhileOpenEndsWhereItNowEnds) {
    for (size_t buffer : {size_t{16}, FileStream::kDefaultBufferSize}) {
        SCOPED_TRACE(buffer);
        std::vector<uint8_t> bytes = sampleBytes(1000);
        fs::path path = write("shrinking", bytes);
        FileStream file(buffer);
        ASSERT_TRUE(file.open(path.string())) << file.error();
        fs::resize_file(path, 300);
        InputStream *s = file.stream();
        std::vector<uint8_t> got(1000);
        EXPECT_EQ(s->read(s, got.data(), 1000), 300);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 300, got.begin()));
        EXPECT_EQ(s->read(s, got.data(), 10), 0);
    }
}

TEST_F(FileStreamTest, RefusesWhatItCannotRead) {
    FileStream file;
    std::string missing = (dir_ / "missing.aw").string();
    EXPECT_FALSE(file.open(missing));
    EXPECT_NE(file.error().find(missing), std::string::npos) << file.error();
    EXPECT_FALSE(file.isOpen());
    InputStream *s = file.stream();
    char byte;
    EXPECT_EQ(s->read(s, &byte, 1), -1);
    EXPECT_EQ(s->tell(s), -1);

    EXPECT_FALSE(file.open(dir_.string()));
    EXPECT_NE(file.error().find("not a regular file"), std::string::npos) << file.error();
}

// Offsets are 32-bit: 2 GiB - 1 bytes is the largest file (sparse here).
TEST_F(FileStreamTest, RefusesFilesOfTwoGibibytesOrMore) {
    fs::path limit = write("limit", {});
    fs::resize_file(limit, 0x7fffffff);
    fs::path over = write("over", {});
    fs::resize_file(over, 0x80000000);

    FileStream file;
    EXPECT_FALSE(file.open(over.string()));
    EXPECT_NE(file.error().find("too large"), std::string::npos) << file.error();

    ASSERT_TRUE(file.open(limit.string())) << file.error();
    EXPECT_EQ(file.size(), 0x7fffffff);
    InputStream *s = file.stream();
    EXPECT_EQ(s->seek(s, -1, 2), 0);
    uint8_t bytes[4] = {1, 1, 1, 1};
    EXPECT_EQ(s->read(s, bytes, 4), 1);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(s->read(s, bytes, 4), 0);
    EXPECT_EQ(s->seek(s, 1, 1), -1); // beyond what a 32-bit offset can tell
}

} // namespace
