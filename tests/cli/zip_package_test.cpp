// The zip package that the ODF and OOXML outputs are written in: read back
// through libzip (which checks each entry's CRC-32 as it reads), it must
// hold every part, in the order added, with the compression asked for and
// the bytes written, spliced spools included, and nothing a strict package
// reader refuses (extra fields on a stored first entry).
#include "zip_package.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <zip.h>

namespace {

using awconvert::DeflatedSpool;
using awconvert::ZipPackage;

// XML-like text of about this many bytes, different from one call to the
// next so that a part spliced in the wrong place shows.
std::string markup(size_t size, const std::string &tag) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        text +=
            "<" + tag + " n=\"" + std::to_string(i) + "\">words " + std::to_string(i * 7919 % 1000) + "</" + tag + ">";
    }
    text.resize(size);
    return text;
}

// Writes the bytes in pieces of every size, as a renderer does, some far
// larger than a sink's buffer.
void writeInPieces(awconvert::ByteSink &sink, const std::string &bytes) {
    for (size_t at = 0, i = 0; at < bytes.size(); ++i) {
        size_t piece = i % 5 == 4 ? 700000 : 1 + (at * 31) % 9000;
        size_t n = std::min(bytes.size() - at, piece);
        sink.write(std::string_view(bytes).substr(at, n));
        at += n;
    }
}

struct Entry {
    std::string name;
    bool stored = false;
    std::string bytes;
    int localExtraFields = 0;
    int centralExtraFields = 0;
};

std::vector<Entry> readBack(const std::string &archiveBytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &error);
    EXPECT_NE(source, nullptr);
    zip_t *archive = zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr) << zip_error_strerror(&error);
    std::vector<Entry> entries;
    if (archive == nullptr) {
        zip_source_free(source);
        return entries;
    }
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        EXPECT_EQ(zip_stat_index(archive, index, 0, &st), 0);
        Entry entry;
        entry.name = st.name;
        entry.stored = st.comp_method == ZIP_CM_STORE;
        entry.localExtraFields = zip_file_extra_fields_count(archive, index, ZIP_FL_LOCAL);
        entry.centralExtraFields = zip_file_extra_fields_count(archive, index, ZIP_FL_CENTRAL);
        zip_file_t *file = zip_fopen_index(archive, index, 0);
        EXPECT_NE(file, nullptr);
        entry.bytes.resize(st.size);
        if (file != nullptr) {
            EXPECT_EQ(zip_fread(file, entry.bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
            zip_fclose(file);
        }
        entries.push_back(std::move(entry));
    }
    zip_close(archive);
    return entries;
}

TEST(ZipPackage, HoldsEveryPartInOrderWithItsCompression) {
    std::string large;
    for (int i = 0; large.size() < 3 * 1024 * 1024; ++i) {
        large += "<text:p>paragraph " + std::to_string(i) + "</text:p>\n";
    }
    ZipPackage package;
    package.add("mimetype", ZipPackage::Compression::Store, "application/vnd.oasis.opendocument.text");
    package.add("content.xml", ZipPackage::Compression::Deflate, [&](awconvert::ByteSink &sink) {
        // In pieces of every size, as a renderer writes.
        for (size_t at = 0; at < large.size();) {
            size_t n = std::min<size_t>(large.size() - at, 1 + at % 70000);
            sink.write(std::string_view(large).substr(at, n));
            at += n;
        }
    });
    package.add("empty.xml", ZipPackage::Compression::Deflate, "");
    awconvert::StringSink out;
    package.finish(out);

    std::vector<Entry> entries = readBack(out.text);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "mimetype");
    EXPECT_TRUE(entries[0].stored);
    EXPECT_EQ(entries[0].bytes, "application/vnd.oasis.opendocument.text");
    EXPECT_EQ(entries[0].localExtraFields, 0);
    EXPECT_EQ(entries[0].centralExtraFields, 0);
    EXPECT_EQ(entries[1].name, "content.xml");
    EXPECT_FALSE(entries[1].stored);
    EXPECT_EQ(entries[1].bytes, large);
    EXPECT_LT(out.text.size(), large.size() / 3) << "the deflated part should be much smaller";
    EXPECT_EQ(entries[2].name, "empty.xml");
    EXPECT_EQ(entries[2].bytes, "");

    // The raw archive starts with the stored mimetype entry, its name at
    // byte 30 and its bytes right after, as package readers look for it.
    ASSERT_GT(out.text.size(), 38u + entries[0].bytes.size());
    EXPECT_EQ(out.text.substr(0, 4), std::string("PK\3\4"));
    EXPECT_EQ(out.text.substr(30, 8), "mimetype");
    EXPECT_EQ(out.text.substr(38, entries[0].bytes.size()), entries[0].bytes);
}

// A part's bytes may come partly from spools deflated earlier: whatever
// their sizes (none, less than a buffer, many buffers), the part reads back
// as the bytes in the order written.
TEST(ZipPackage, SplicedSpoolsStandWhereTheyWereSpliced) {
    struct Case {
        const char *what;
        size_t before, first, between, second, after;
    };
    const Case cases[] = {
        {"small spools between small writes", 40, 100, 3, 5, 30},
        {"large spools", 10, 3 << 20, 0, 2 << 20, 10},
        {"an empty spool first, nothing around", 0, 0, 0, 1 << 20, 0},
        {"large writes around small spools", 1 << 20, 7, 2 << 20, 1, 1 << 20},
        {"both spools empty", 100, 0, 100, 0, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string before = markup(c.before, "a"), first = markup(c.first, "b"), between = markup(c.between, "c"),
                    second = markup(c.second, "d"), after = markup(c.after, "e");
        DeflatedSpool one, two;
        writeInPieces(one, first);
        writeInPieces(two, second);
        EXPECT_EQ(one.size(), first.size());
        ZipPackage package;
        package.add("document.xml", ZipPackage::Compression::Deflate, [&](ZipPackage::PartSink &part) {
            writeInPieces(part, before);
            part.splice(one);
            writeInPieces(part, between);
            part.splice(two);
            writeInPieces(part, after);
        });
        package.add("after.xml", ZipPackage::Compression::Deflate, "<after/>");
        awconvert::StringSink out;
        package.finish(out);

        std::vector<Entry> entries = readBack(out.text);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_FALSE(entries[0].stored);
        EXPECT_TRUE(entries[0].bytes == before + first + between + second + after)
            << "read back " << entries[0].bytes.size() << " bytes";
        EXPECT_EQ(entries[1].bytes, "<after/>");
        EXPECT_TRUE(one.empty());
    }
}

// Splicing empties the spool, so splicing it again adds nothing; and what
// cannot hold deflated bytes or comes too late is refused, not lost.
TEST(ZipPackage, SpliceMisusesAreRefused) {
    DeflatedSpool spool;
    spool.write("<once/>");
    ZipPackage package;
    package.add("twice.xml", ZipPackage::Compression::Deflate, [&](ZipPackage::PartSink &part) {
        part.splice(spool);
        part.write("|");
        part.splice(spool);
    });
    EXPECT_THROW(spool.write("<late/>"), awconvert::WriteFailure);
    DeflatedSpool other;
    other.write("<stored/>");
    EXPECT_THROW(package.add("stored.xml", ZipPackage::Compression::Store,
                             [&](ZipPackage::PartSink &part) { part.splice(other); }),
                 awconvert::WriteFailure);
    ZipPackage fresh;
    fresh.add("twice.xml", ZipPackage::Compression::Deflate, [&](ZipPackage::PartSink &part) {
        part.write("<x/>");
        part.splice(other);
    });
    awconvert::StringSink out;
    package.finish(out);
    std::vector<Entry> entries = readBack(out.text);
    ASSERT_GE(entries.size(), 1u);
    EXPECT_EQ(entries[0].bytes, "<once/>|");
    awconvert::StringSink freshOut;
    fresh.finish(freshOut);
    entries = readBack(freshOut.text);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].bytes, "<x/><stored/>") << "a refused splice leaves the spool's bytes";
}

// Large parts are compressed on a worker thread while they are written:
// the bytes must not depend on its timing.
TEST(ZipPackage, SameInputGivesSameBytes) {
    std::string body = markup(3 << 20, "p");
    auto build = [&] {
        DeflatedSpool spool;
        writeInPieces(spool, body);
        ZipPackage package;
        package.add("a.xml", ZipPackage::Compression::Deflate, "<a/>");
        package.add("b.xml", ZipPackage::Compression::Store, "<b/>");
        package.add("c.xml", ZipPackage::Compression::Deflate, [&](ZipPackage::PartSink &part) {
            writeInPieces(part, body);
            part.splice(spool);
        });
        awconvert::StringSink out;
        package.finish(out);
        return out.text;
    };
    std::string first = build();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(build() == first) << "run " << i;
    }
}

TEST(ZipPackage, AWriterThatFailsLeavesTheFailure) {
    ZipPackage package;
    EXPECT_THROW(package.add("a.xml", ZipPackage::Compression::Deflate,
                             [](awconvert::ByteSink &) { throw awconvert::WriteFailure("no room"); }),
                 awconvert::WriteFailure);
}

// A document may have a hundred thousand header parts: the package must
// not need an open file for each.  With few files left to open, many
// parts of both kinds, large and small, read back whole and in order.
TEST(ZipPackage, ManyPartsNeedNoFileEach) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit few = before;
    few.rlim_cur = std::min<rlim_t>(before.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{before};

    constexpr int kParts = 600;
    std::vector<std::string> bodies;
    ZipPackage package;
    for (int i = 0; i < kParts; ++i) {
        bodies.push_back(markup(i % 100 == 7 ? 400000 : 50 + static_cast<size_t>(i), "h" + std::to_string(i)));
        auto compression = i % 3 == 0 ? ZipPackage::Compression::Store : ZipPackage::Compression::Deflate;
        package.add("part" + std::to_string(i) + ".xml", compression,
                    [&](ZipPackage::PartSink &part) { writeInPieces(part, bodies.back()); });
    }
    awconvert::StringSink out;
    package.finish(out);

    std::vector<Entry> entries = readBack(out.text);
    ASSERT_EQ(entries.size(), static_cast<size_t>(kParts));
    for (int i = 0; i < kParts; ++i) {
        EXPECT_EQ(entries[static_cast<size_t>(i)].name, "part" + std::to_string(i) + ".xml");
        EXPECT_EQ(entries[static_cast<size_t>(i)].stored, i % 3 == 0) << i;
        EXPECT_TRUE(entries[static_cast<size_t>(i)].bytes == bodies[static_cast<size_t>(i)]) << "part " << i;
    }
}

// A part added from the writer of another (an image met while a part is
// written) must not mix its bytes into the one still being written.
TEST(ZipPackage, APartAddedWhileAnotherIsWrittenKeepsItsBytes) {
    std::string outer = markup(600000, "outer"), inner = markup(300000, "inner");
    ZipPackage package;
    package.add("first.xml", ZipPackage::Compression::Deflate, "<first/>");
    package.add("outer.xml", ZipPackage::Compression::Deflate, [&](ZipPackage::PartSink &part) {
        writeInPieces(part, outer.substr(0, 250000));
        package.add("inner.xml", ZipPackage::Compression::Store,
                    [&](ZipPackage::PartSink &nested) { writeInPieces(nested, inner); });
        writeInPieces(part, outer.substr(250000));
    });
    package.add("last.xml", ZipPackage::Compression::Deflate, "<last/>");
    awconvert::StringSink out;
    package.finish(out);

    std::vector<Entry> entries = readBack(out.text);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].bytes, "<first/>");
    EXPECT_EQ(entries[1].name, "outer.xml");
    EXPECT_TRUE(entries[1].bytes == outer);
    EXPECT_EQ(entries[2].name, "inner.xml");
    EXPECT_TRUE(entries[2].bytes == inner);
    EXPECT_EQ(entries[3].bytes, "<last/>");
}

} // namespace
