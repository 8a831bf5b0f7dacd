// An output file takes the target's place whole: whatever stood there
// before (nothing, a file, a file with a second name, a symbolic link),
// afterwards the target is the new file alone, nothing else in the
// directory changed, and no temporary file is left.  Writes of every size
// arrive in order through the file's buffer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "cli_test_support.h"
#include "output_file.h"

namespace {

using namespace clitest;
namespace fs = std::filesystem;

enum class Before { Nothing, File, LinkedFile, SymbolicLink };

TEST(OutputFile, TakesTheTargetsPlaceWhateverStoodThere) {
    for (Before before : {Before::Nothing, Before::File, Before::LinkedFile, Before::SymbolicLink}) {
        fs::path dir = workDirectory();
        fs::path target = dir / "out.txt";
        std::vector<std::string> expected = {"out.txt"};
        switch (before) {
        case Before::Nothing: break;
        case Before::File: writeFile(target, "earlier\n"); break;
        case Before::LinkedFile:
            writeFile(target, "earlier\n");
            fs::create_hard_link(target, dir / "second-name.txt");
            expected.push_back("second-name.txt");
            break;
        case Before::SymbolicLink:
            writeFile(dir / "elsewhere.txt", "elsewhere\n");
            fs::create_symlink("elsewhere.txt", target);
            expected.push_back("elsewhere.txt");
            break;
        }
        awconvert::rememberCreationMask();
        awconvert::OutputFile file(target.string());
        file.write("new ");
        file.write("content\n");
        ASSERT_EQ(file.commit(), "") << int(before);

        EXPECT_FALSE(fs::is_symlink(target)) << int(before);
        EXPECT_EQ(readFile(target), "new content\n") << int(before);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listDirectory(dir), expected) << int(before);
        if (before == Before::LinkedFile) {
            EXPECT_EQ(readFile(dir / "second-name.txt"), "earlier\n"); // the other name keeps the old file
        }
        if (before == Before::SymbolicLink) {
            EXPECT_EQ(readFile(dir / "elsewhere.txt"), "elsewhere\n"); // the link is replaced, not followed
        }
        mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << int(before);
    }
}

TEST(OutputFile, WritesOfEverySizeArriveInOrder) {
    fs::path target = workDirectory() / "out.bin";
    std::string expected;
    {
        awconvert::OutputFile file(target.string());
        // Small writes that fill the buffer, one that does not fit what is
        // left of it, one larger than the whole buffer, and empty ones.
        for (size_t size : {0, 1, 7, 4096, 250000, 30000, 0, 600000, 3}) {
            std::string piece(size, '\0');
            for (size_t i = 0; i < size; ++i) {
                piece[i] = static_cast<char>('a' + (expected.size() + i) % 26);
            }
            file.write(piece);
            expected += piece;
        }
        ASSERT_EQ(file.commit(), "");
    }
    EXPECT_EQ(readFile(target), expected);
}

} // namespace
