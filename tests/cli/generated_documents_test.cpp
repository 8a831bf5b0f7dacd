// Generated documents of every shape, converted into every format, against
// the fingerprints recorded in golden/generated.txt: what awconvert writes
// for them may not change unnoticed.
//
// A line of the golden file reads
//   SHAPE SIZE SEED FORMAT HASH
// or, for a conversion with --extract,
//   SHAPE SIZE SEED FORMAT+extract HASH LISTING-HASH FILES
// where HASH is the FNV-1a hash (64 bits, hex) of the output, and
// LISTING-HASH that of the listing "NAME HASH\n" of the extracted files in
// name order.  A document is made from its shape, size and seed alone, so
// the same line always means the same document; awconvert runs in the
// document's directory with relative paths, so that no path of this
// machine reaches the output but the document's folder, which a page
// names for the document's relative paths: that is hashed as "/WORK".
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli_test_support.h"
#include "docgen.h"

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// The output with the document's folder, as a file URL names it, replaced
// by one that is the same on every machine.
std::string withoutFolder(std::string out, const fs::path &folder) {
    std::string encoded;
    for (unsigned char c : folder.string()) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    const std::string from = "file://" + encoded + "/", to = "file:///WORK/";
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size())) {
        out.replace(at, from.size(), to);
    }
    return out;
}

std::string fnv1a(const std::string &bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

struct GoldenCase {
    std::string shape, size;
    uint64_t seed = 0;
    std::string format; // text, html, json, records
    bool extract = false;
    std::string hash, listingHash;
    size_t files = 0;

    std::string name() const { return shape + "-" + size + "-" + std::to_string(seed); }
};

void PrintTo(const GoldenCase &c, std::ostream *out) {
    *out << c.name() << " " << c.format << (c.extract ? "+extract" : "");
}

std::vector<GoldenCase> goldenCases() {
    std::vector<GoldenCase> cases;
    std::ifstream in(golden("generated.txt"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        GoldenCase c;
        std::string format;
        if (!(fields >> c.shape >> c.size >> c.seed >> format >> c.hash)) {
            continue;
        }
        c.extract = format.ends_with("+extract");
        c.format = c.extract ? format.substr(0, format.size() - 8) : format;
        if (c.extract) {
            fields >> c.listingHash >> c.files;
        }
        cases.push_back(c);
    }
    return cases;
}

class GeneratedDocuments : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GeneratedDocuments, ConvertAsRecorded) {
    const GoldenCase &c = GetParam();
    fs::path dir = workDirectory();
    awdocgen::DocgenOptions options;
    std::optional<awdocgen::Shape> shape = awdocgen::parseShape(c.shape);
    std::optional<uint64_t> size = awdocgen::parseSize(c.size);
    ASSERT_TRUE(shape && size) << c.shape << " " << c.size;
    options.shape = *shape;
    options.targetBytes = *size;
    options.seed = c.seed;
    std::string document = c.name() + ".aw";
    writeFile(dir / document, awdocgen::generateDocument(options));

    std::vector<std::string> args{"--date", "2026-03-05", "--to", c.format};
    if (c.extract) {
        args.insert(args.end(), {"--extract", "graphics"});
    }
    args.push_back(document);
    RunResult r = runAwconvert(args, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r.out = withoutFolder(r.out, fs::absolute(dir));
    // A differing output stays in the test's directory for a look.
    if (fnv1a(r.out) != c.hash) {
        writeFile(dir / ("output." + c.format), r.out);
    }
    EXPECT_EQ(fnv1a(r.out), c.hash) << "the output is in " << (dir / ("output." + c.format)).string();

    if (c.extract) {
        std::vector<std::string> files =
            fs::exists(dir / "graphics") ? listDirectory(dir / "graphics") : std::vector<std::string>{};
        std::string listing;
        for (const std::string &file : files) {
            listing += file + " " + fnv1a(readFile(dir / "graphics" / file)) + "\n";
        }
        EXPECT_EQ(files.size(), c.files);
        EXPECT_EQ(fnv1a(listing), c.listingHash) << listing;
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, GeneratedDocuments, ::testing::ValuesIn(goldenCases()), [](const auto &info) {
    std::string name = info.param.name() + "_" + info.param.format + (info.param.extract ? "_extract" : "");
    for (char &ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
});

} // namespace
