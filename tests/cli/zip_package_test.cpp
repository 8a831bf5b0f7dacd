// The zip package that the ODF and OOXML outputs are written in: read back
// through libzip, it must hold every part, in the order added, with the
// compression asked for and the bytes written, and nothing a strict
// package reader refuses (extra fields on a stored first entry).
#include "zip_package.h"

#include <gtest/gtest.h>
#include <string>
#include <zip.h>

namespace {

using awconvert::ZipPackage;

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

TEST(ZipPackage, SameInputGivesSameBytes) {
    auto build = [] {
        ZipPackage package;
        package.add("a.xml", ZipPackage::Compression::Deflate, "<a/>");
        package.add("b.xml", ZipPackage::Compression::Store, "<b/>");
        awconvert::StringSink out;
        package.finish(out);
        return out.text;
    };
    EXPECT_EQ(build(), build());
}

TEST(ZipPackage, AWriterThatFailsLeavesTheFailure) {
    ZipPackage package;
    EXPECT_THROW(package.add("a.xml", ZipPackage::Compression::Deflate,
                             [](awconvert::ByteSink &) { throw awconvert::WriteFailure("no room"); }),
                 awconvert::WriteFailure);
}

} // namespace
