// The generator's promises: the same seed gives the same bytes, wherever
// they are written; the size comes out near the target; options out of
// range are reported or brought into range.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "docgen.h"

namespace {

// Only shape, seed and size vary between most tests; the remaining options keep their defaults.
awdocgen::DocgenOptions optionsFor(awdocgen::Shape shape, std::uint64_t seed, std::uint64_t size) {
    awdocgen::DocgenOptions options;
    options.shape = shape;
    options.seed = seed;
    options.targetBytes = size;
    return options;
}

// The second document is made in the same process as the first, so state left over from one call
// to the next would show as a difference. The third call makes sure that the seed has an effect at
// all.
TEST(Generator, SameSeedGivesTheSameBytesAndAnotherSeedOthers) {
    for (awdocgen::Shape shape : awdocgen::allShapes()) {
        SCOPED_TRACE(std::string(awdocgen::shapeName(shape)));
        const std::string first = awdocgen::generateDocument(optionsFor(shape, 5, 100 * 1024));
        const std::string again = awdocgen::generateDocument(optionsFor(shape, 5, 100 * 1024));
        const std::string other = awdocgen::generateDocument(optionsFor(shape, 6, 100 * 1024));
        EXPECT_EQ(first, again);
        EXPECT_NE(first, other);
    }
}

// Each variant is a copy of base with one option changed, so a difference can come only from that
// option.
TEST(Generator, OptionsBesidesTheSeedChangeTheDocument) {
    const awdocgen::DocgenOptions base = optionsFor(awdocgen::Shape::Prose, 3, 100 * 1024);
    awdocgen::DocgenOptions narrow = base;
    narrow.lineWidth = 40;
    awdocgen::DocgenOptions builtIn = base;
    builtIn.colourTable = false;
    const std::string document = awdocgen::generateDocument(base);
    EXPECT_NE(document, awdocgen::generateDocument(narrow));
    EXPECT_NE(document, awdocgen::generateDocument(builtIn));
    EXPECT_NE(document.find("<color \""), std::string::npos);
    EXPECT_EQ(awdocgen::generateDocument(builtIn).find("<color \""), std::string::npos);
}

TEST(Generator, StringFileAndStreamWritersGiveTheSameBytes) {
    const awdocgen::DocgenOptions options = optionsFor(awdocgen::Shape::Mixed, 11, 300 * 1024);
    // The string form is the reference for the file and the stream below.
    const std::string expected = awdocgen::generateDocument(options);

    std::FILE *file = std::tmpfile();
    // ASSERT stops the test here, since the calls below need a real file.
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(awdocgen::writeDocument(options, file));
    // C requires a repositioning call between writing and reading one stream; it also flushes the
    // output and goes back to the start.
    std::rewind(file);
    std::string fromFile;
    char buffer[8192];
    std::size_t n;
    // fread returns the number of bytes it got, so the last, shorter block is appended at its true
    // length, and 0 ends the loop.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        fromFile.append(buffer, n);
    std::fclose(file);
    EXPECT_EQ(fromFile, expected);

    std::ostringstream stream;
    awdocgen::writeDocument(options, stream);
    EXPECT_EQ(stream.str(), expected);
}

// On Linux, /dev/full opens normally and fails writes for lack of space. Stdio may hold data back
// in its buffer, so the failure has to be noticed by the time writeDocument returns, before
// fclose. Systems without the device skip the test.
TEST(Generator, WritingToAFileThatFailsIsReported) {
    std::FILE *file = std::fopen("/dev/full", "wb");
    if (file == nullptr)
        GTEST_SKIP() << "no /dev/full here";
    EXPECT_FALSE(awdocgen::writeDocument(optionsFor(awdocgen::Shape::Prose, 1, 200 * 1024), file));
    std::fclose(file);
}

// One percent of 100 * 1024 bytes is 1024 bytes, so a document of 102400 may come out between
// 101376 and 103424. 333 * 1000 adds a target that is not a multiple of 1024.
TEST(Generator, SizeComesWithinOnePercentOfTheTarget) {
    struct SizeCase {
        awdocgen::Shape shape;
        std::uint64_t target;
    };
    std::vector<SizeCase> cases;
    for (awdocgen::Shape shape : awdocgen::allShapes()) {
        cases.push_back({shape, 100 * 1024});
        cases.push_back({shape, 333 * 1000});
    }
    cases.push_back({awdocgen::Shape::LongRuns, 2 * 1024 * 1024});
    cases.push_back({awdocgen::Shape::Mixed, 2 * 1024 * 1024});
    for (const SizeCase &c : cases) {
        for (std::uint64_t seed : {1, 2}) {
            const std::string document = awdocgen::generateDocument(optionsFor(c.shape, seed, c.target));
            const double ratio = static_cast<double>(document.size()) / static_cast<double>(c.target);
            EXPECT_NEAR(ratio, 1.0, 0.01) << awdocgen::shapeName(c.shape) << " target " << c.target << " seed " << seed
                                          << " gave " << document.size();
        }
    }
}

// A target of 10 bytes is raised to the minimum, and so must give the same bytes as asking for the
// minimum. The last check is loose on purpose of size: less than twice the minimum.
TEST(Generator, TargetsBelowTheMinimumStillGiveSmallDocuments) {
    const std::string smallest = awdocgen::generateDocument(optionsFor(awdocgen::Shape::Mixed, 1, 10));
    const std::string minimum =
        awdocgen::generateDocument(optionsFor(awdocgen::Shape::Mixed, 1, awdocgen::kMinTargetBytes));
    EXPECT_EQ(smallest, minimum);
    EXPECT_LT(minimum.size(), 2 * awdocgen::kMinTargetBytes);
}

// An empty string means that the options are accepted. Each refusal is recognised by a word of its
// message.
TEST(CheckOptions, RefusesSizesAndWidthsOutOfRange) {
    awdocgen::DocgenOptions options;
    EXPECT_EQ(awdocgen::checkOptions(options), "");
    options.targetBytes = awdocgen::kMinTargetBytes - 1;
    EXPECT_NE(awdocgen::checkOptions(options).find("size"), std::string::npos);
    options.targetBytes = awdocgen::kMaxTargetBytes + 1;
    EXPECT_NE(awdocgen::checkOptions(options).find("size"), std::string::npos);
    // The size goes back into range, at the largest value allowed, so that the messages below can
    // come only from the line width.
    options.targetBytes = awdocgen::kMaxTargetBytes;
    EXPECT_EQ(awdocgen::checkOptions(options), "");
    options.lineWidth = awdocgen::kMinLineWidth - 1;
    EXPECT_NE(awdocgen::checkOptions(options).find("line width"), std::string::npos);
    options.lineWidth = awdocgen::kMaxLineWidth + 1;
    EXPECT_NE(awdocgen::checkOptions(options).find("line width"), std::string::npos);
}

TEST(ParseSize, ReadsDigitsWithAnOptionalBinarySuffix) {
    struct SizeText {
        const char *text;
        std::optional<std::uint64_t> value;
    };
    // The suffix may be in either case and nothing may follow it. 2ull << 30 avoids the int
    // overflow of 2 * 1024 * 1024 * 1024. The last two rows exceed 64 bits: the first already in
    // its digits, the second only after scaling, since 17179869184 is 2^34 and 2^34 * 2^30 is
    // 2^64, one more than the type holds.
    const SizeText cases[] = {
        {"150000", 150000},
        {"100K", 100 * 1024},
        {"100k", 100 * 1024},
        {"10M", 10 * 1024 * 1024},
        {"2G", 2ull << 30},
        {"0", 0},
        {"", std::nullopt},
        {"K", std::nullopt},
        {"10KB", std::nullopt},
        {"1.5M", std::nullopt},
        {"-5", std::nullopt},
        {"12X", std::nullopt},
        {" 12", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"17179869184G", std::nullopt},
    };
    for (const SizeText &c : cases) {
        EXPECT_EQ(awdocgen::parseSize(c.text), c.value) << '"' << c.text << '"';
    }
}

// Names must survive the round trip through shapeName and parseShape; a capital letter, or an
// underscore for the hyphen, is refused.
TEST(ParseShape, KnowsEveryShapeByItsNameAndNothingElse) {
    for (awdocgen::Shape shape : awdocgen::allShapes()) {
        EXPECT_EQ(awdocgen::parseShape(awdocgen::shapeName(shape)), shape);
    }
    EXPECT_EQ(awdocgen::parseShape("Prose"), std::nullopt);
    EXPECT_EQ(awdocgen::parseShape("short_paragraphs"), std::nullopt);
    EXPECT_EQ(awdocgen::parseShape(""), std::nullopt);
}

// FNV-1a, 64 bits.
std::uint64_t fingerprint(std::string_view bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (char c : bytes) {
        // The cast matters for bytes from 0x80 up: where char is signed they would be
        // sign-extended and change the upper bits of the hash, giving other results on other
        // machines.
        hash ^= static_cast<unsigned char>(c);
        // Unsigned multiplication wraps modulo 2^64, which the algorithm relies on.
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// The bytes of a document must not depend on the compiler, the standard
// library or the machine: these fingerprints were taken with g++ and agree
// with clang++.  A deliberate change of the generator changes them; update
// them then, and say so in the commit, since recorded results of the reader
// on generated documents change with them.
TEST(Generator, DocumentsKeepTheirFingerprints) {
    struct Fingerprint {
        awdocgen::Shape shape;
        std::uint64_t seed;
        std::uint64_t bytes;
        std::uint64_t hash;
    };
    // The target is 256 * 1024 = 262144 bytes in every row. The sizes are exact, so Prose is
    // recorded with the 262112 bytes it gives, 32 below the target.
    const Fingerprint expected[] = {
        {awdocgen::Shape::Prose, 1, 262112, 0x396877852f5ef015ull},
        {awdocgen::Shape::Tables, 2, 262144, 0x4bda696e1fc47e5dull},
        {awdocgen::Shape::Fields, 3, 262144, 0xc1183342727a30f9ull},
        {awdocgen::Shape::Sections, 4, 262144, 0x83ea04216d4caa95ull},
        {awdocgen::Shape::Objects, 5, 262144, 0xe2b90148561d31b5ull},
        {awdocgen::Shape::Mixed, 6, 262144, 0xdfe153f82b98aa8full},
    };
    for (const Fingerprint &f : expected) {
        const std::string document = awdocgen::generateDocument(optionsFor(f.shape, f.seed, 256 * 1024));
        EXPECT_EQ(document.size(), f.bytes) << awdocgen::shapeName(f.shape);
        // A mismatch prints the new value in hexadecimal, ready to be copied into the table after
        // a deliberate change.
        EXPECT_EQ(fingerprint(document), f.hash)
            << awdocgen::shapeName(f.shape) << std::hex << " 0x" << fingerprint(document);
    }
}

} // namespace
