// Embedded graphics read through sub-stream objects: the object's bytes
// and nothing else, the start line rewritten, the page-size line filtered,
// and the document's stream always left where the main flow had it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/host_calls.h"
#include "internal_context.h"
#include "streams/graphics_substream.h"

namespace {

using awtest::InternalContext;

// A document with objects at known offsets; the entries are made by hand
// as the flow start would make them.
class SubStreams : public ::testing::Test {
protected:
    // Tests that don't call build themselves get one object of 1000 bytes, so "0" is the sole
    // valid name there.
    void SetUp() override { build({std::string(1000, 'x')}); }

    // May be called again within a test: the old context is dropped and everything that points
    // into it is set up anew. Sub-stream n is named by its decimal index, which selects entry n of
    // the object table.
    void build(const std::vector<std::string> &objects, int32_t maxRead = 0) {
        std::string doc = "*BEGIN WORDS VERSION=430/320\n<start_flow>\n";
        std::vector<int32_t> offsets;
        for (const std::string &data : objects) {
            doc += "<object \"o\":201 x>\n";
            // Taken after the object tag and before the data, so the entry points at the first
            // data byte. A read that strayed either way would pick up the tag or <end_data> and
            // fail the comparison.
            offsets.push_back(static_cast<int32_t>(doc.size()));
            doc += data;
            doc += "<end_data>\n";
        }
        doc += "*END\n";
        t = std::make_unique<InternalContext>(doc, maxRead);
        ReaderContext *ctx = t->ctx;
        ASSERT_TRUE(aw::growArray(ctx, ctx->objects, ctx->objectCapacity, 10));
        for (size_t i = 0; i < objects.size(); ++i) {
            aw::EmbeddedObject &entry = ctx->objects[i];
            // Zeroing leaves pageSizeFix off until a test turns it on.
            std::memset(&entry, 0, sizeof entry);
            entry.dataOffset = offsets[i];
            entry.dataLength = static_cast<int32_t>(objects[i].size());
        }
        ctx->objectCount = static_cast<int32_t>(objects.size());
        names.clear();
        // All names are in place before any c_str() is taken below. A push_back that reallocated
        // the vector could move short strings and leave earlier name pointers dangling.
        for (size_t i = 0; i < objects.size(); ++i) {
            names.push_back(std::to_string(i));
        }
        subStreams.assign(objects.size(), GraphicsSubStream{});
        for (size_t i = 0; i < objects.size(); ++i) {
            aw::buildSubStreamTemplate(&subStreams[i]);
            subStreams[i].name = names[i].c_str();
            subStreams[i].context = ctx;
        }
    }

    // Zero and negative results both come back as an empty string, so tests that need the exact
    // return value call the sub-stream's read directly.
    std::string read(size_t object, int32_t count) {
        std::string buffer(static_cast<size_t>(count > 0 ? count : 0), '\0');
        int32_t got = subStreams[object].read(&subStreams[object], buffer.data(), count);
        return got > 0 ? buffer.substr(0, static_cast<size_t>(got)) : std::string();
    }

    std::unique_ptr<InternalContext> t;
    std::vector<std::string> names;
    // These hold bare pointers into names and to the context in t, so the three are valid only as
    // a set.
    std::vector<GraphicsSubStream> subStreams;
};

// Asking for 4096 gives the 1000 bytes there are; the next read, at the end, gives none.
TEST_F(SubStreams, ReadsNoMoreThanTheObjectHolds) {
    ASSERT_EQ(subStreams[0].open(&subStreams[0]), 1);
    EXPECT_EQ(read(0, 4096), std::string(1000, 'x'));
    EXPECT_EQ(subStreams[0].tell(&subStreams[0]), 1000);
    EXPECT_EQ(read(0, 4096), "");
}

TEST_F(SubStreams, SeekFromTheEndThenRead) {
    build({std::string(990, 'a') + "0123456789"});
    ASSERT_EQ(subStreams[0].open(&subStreams[0]), 1);
    ASSERT_EQ(subStreams[0].seek(&subStreams[0], -10, 2), 1);
    EXPECT_EQ(subStreams[0].tell(&subStreams[0]), 990);
    EXPECT_EQ(read(0, 100), "0123456789");
    // The last read stopped at 1000, so -4 from the current position is 996. The digits start at
    // 990, which makes the next two bytes "67".
    ASSERT_EQ(subStreams[0].seek(&subStreams[0], -4, 1), 1);
    EXPECT_EQ(read(0, 2), "67");
    EXPECT_EQ(subStreams[0].seek(&subStreams[0], 0, 3), 0); // no such origin
}

// A seek outside the data still reports success, and it is the read that delivers nothing. Offset
// 6 is the edge case, just past the last byte of "inside". A later seek to 2 shows that the
// sub-stream recovers.
TEST_F(SubStreams, NothingOutsideTheDataAfterAWildSeek) {
    build({"inside"});
    ASSERT_EQ(subStreams[0].open(&subStreams[0]), 1);
    for (int32_t offset : {-5, 6, 100, -100000}) {
        ASSERT_EQ(subStreams[0].seek(&subStreams[0], offset, 0), 1);
        EXPECT_EQ(read(0, 50), "") << offset;
    }
    ASSERT_EQ(subStreams[0].seek(&subStreams[0], 2, 0), 1);
    EXPECT_EQ(read(0, 50), "side");
}

TEST_F(SubStreams, StartLineReadsAsADocumentOfItsOwn) {
    const std::string data = "*START GRAPHICS VERSION=3\nAG_PAGESIZE 850 990\n*START GRAPHICS VERSION later\n";
    // The start text up to VERSION is 23 bytes and "*START" is 6. The sizes therefore cover a read
    // of the whole text, of the word alone, and reads that split the word.
    for (int32_t chunk : {4096, 23, 6, 3, 1}) {
        build({data});
        ASSERT_EQ(subStreams[0].open(&subStreams[0]), 1);
        std::string all;
        // The data is 76 bytes, so even one byte at a time needs 77 reads; the guard merely stops
        // an endless loop.
        for (int guard = 0; guard < 1000; ++guard) {
            std::string piece = read(0, chunk);
            if (piece.empty()) {
                break;
            }
            all += piece;
        }
        // Both words have 6 letters, so the length stays the same. The second start line further
        // down must come through unchanged, as must the page-size line, which read does not
        // filter.
        EXPECT_EQ(all, "*BEGIN" + data.substr(6)) << chunk;
    }
}

// Sharing the first word is not enough: without GRAPHICS VERSION after it the data stays as it is.
TEST_F(SubStreams, OtherDataIsNotRewritten) {
    build({"*START SOMETHING ELSE ENTIRELY\n"});
    ASSERT_EQ(subStreams[0].open(&subStreams[0]), 1);
    EXPECT_EQ(read(0, 100), "*START SOMETHING ELSE ENTIRELY\n");
}

TEST_F(SubStreams, TheMainFlowFindsTheStreamWhereItLeftIt) {
    build({std::string(300, 'p'), std::string(200, 'q')}, 7);
    ReaderContext *ctx = t->ctx;
    // streamSeek reports success as 0, while the sub-stream calls return 1.
    ASSERT_EQ(aw::streamSeek(ctx, 17), 0);
    ASSERT_EQ(subStreams[0].open(&subStreams[0]), 1);
    ASSERT_EQ(subStreams[1].open(&subStreams[1]), 1);
    std::string first;
    std::string second;
    // Alternating reads show that each sub-stream keeps its own position. Sixty rounds ask for 660
    // and 300 bytes, more than the 300 and 200 available, so reads at the end must leave the main
    // position alone too.
    for (int i = 0; i < 60; ++i) {
        first += read(0, 11);
        second += read(1, 5);
        EXPECT_EQ(aw::streamTell(ctx), 17);
    }
    EXPECT_EQ(first, std::string(300, 'p'));
    EXPECT_EQ(second, std::string(200, 'q'));
    EXPECT_EQ(subStreams[0].close(&subStreams[0]), 1);
    EXPECT_EQ(subStreams[1].close(&subStreams[1]), 1);
    EXPECT_EQ(aw::streamTell(ctx), 17);
}

TEST_F(SubStreams, InvalidObjectsDoNothing) {
    ReaderContext *ctx = t->ctx;
    // "1" is well formed but one past the single object, the long number does not fit 32 bits, and
    // " 0" shows that leading blanks are refused.
    for (const char *name : {"", "abc", "1x", "-1", "1", "99999999999", " 0"}) {
        GraphicsSubStream s;
        aw::buildSubStreamTemplate(&s);
        s.name = name;
        s.context = ctx;
        char buffer[16] = {};
        EXPECT_EQ(s.open(&s), 0) << name;
        EXPECT_EQ(s.read(&s, buffer, 16), 0) << name;
        EXPECT_EQ(s.seek(&s, 0, 0), 0) << name;
        EXPECT_EQ(s.tell(&s), -1) << name;
        EXPECT_EQ(s.close(&s), 1) << name;
    }
    // Valid name but no context given: open fails as above, yet seek returns 1 here where a bad
    // name gives 0.
    GraphicsSubStream orphan;
    aw::buildSubStreamTemplate(&orphan);
    orphan.name = "0";
    EXPECT_EQ(orphan.open(&orphan), 0);
    EXPECT_EQ(orphan.seek(&orphan, 0, 0), 1);
    EXPECT_EQ(orphan.tell(&orphan), -1);
    EXPECT_EQ(orphan.close(&orphan), 1);
}

TEST_F(SubStreams, ClosedObjectsDeliverNothing) {
    char buffer[8];
    EXPECT_EQ(subStreams[0].read(&subStreams[0], buffer, 8), 0);
    ASSERT_EQ(subStreams[0].open(&subStreams[0]), 1);
    EXPECT_EQ(read(0, 8), "xxxxxxxx");
    subStreams[0].close(&subStreams[0]);
    EXPECT_EQ(subStreams[0].read(&subStreams[0], buffer, 8), 0);
    EXPECT_EQ(subStreams[0].tell(&subStreams[0]), -1);
}

// The line is replaced when the kind is 2, the fix is set, the sub-stream is open and the word
// matches in either case. Rows three to six each break one of these conditions.
TEST_F(SubStreams, PageSizeLineBecomesTheSourceSize) {
    struct Case {
        const char *line;
        int32_t kind;
        int32_t fix;
        bool open;
        const char *expected;
    };
    const Case cases[] = {
        {"AG_PAGESIZE 850 990", 2, 1, true, "W 400 H 100"},
        {"ag_pagesize 850 990", 2, 1, true, "W 400 H 100"},
        {"AG_PAGESIZE 850 990", 2, 0, true, "AG_PAGESIZE 850 990"},
        {"AG_PAGESIZE 850 990", 1, 1, true, "AG_PAGESIZE 850 990"},
        {"AG_PAGESIZ 850 990", 2, 1, true, "AG_PAGESIZ 850 990"},
        {"AG_PAGESIZE 850 990", 2, 1, false, "AG_PAGESIZE 850 990"},
        {"AG_PAGESIZE", 2, 1, true, "W 400 H 100"},
    };
    for (const Case &c : cases) {
        build({"data"});
        aw::EmbeddedObject &entry = t->ctx->objects[0];
        entry.pageSizeFix = c.fix;
        entry.sourceWidth = 400;
        entry.sourceHeight = 100;
        if (c.open) {
            ASSERT_EQ(subStreams[0].open(&subStreams[0]), 1);
        }
        char line[64] = {};
        std::strcpy(line, c.line);
        subStreams[0].filterLine(&subStreams[0], line, c.kind);
        EXPECT_STREQ(line, c.expected) << c.line << " kind " << c.kind << " fix " << c.fix;
    }
}

// The replacement would take 23 characters and the line has room for 15 plus the terminator, so it
// stays untouched. The bare "AG_PAGESIZE" above just fits, 11 characters for 11.
TEST_F(SubStreams, FilterNeverWritesPastTheLine) {
    build({"data"});
    aw::EmbeddedObject &entry = t->ctx->objects[0];
    entry.pageSizeFix = 1;
    entry.sourceWidth = 123456789;
    entry.sourceHeight = 987654321;
    ASSERT_EQ(subStreams[0].open(&subStreams[0]), 1);
    char line[] = "AG_PAGESIZE 1 2";
    subStreams[0].filterLine(&subStreams[0], line, 2);
    EXPECT_STREQ(line, "AG_PAGESIZE 1 2");
}

} // namespace
