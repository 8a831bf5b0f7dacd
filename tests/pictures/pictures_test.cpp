// Picture tags: the Picture record of an embedded object or of a picture
// known by its name, the object entry's source size and page-size fix, and
// the tag's attributes.  Every case runs with whole reads and with reads of
// 1 and 3 bytes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "../tables/reader_fixture.h"
#include "body/pictures.h"
#include "core/host_calls.h"
#include "header/flow_start.h"
#include "header/objects.h"
#include "scanner/tags.h"
#include "scanner/window.h"

namespace {

using awtest::ReaderFixture;

constexpr bool kDocType201 = true; // pictureIsObject: the field's doctype was 201
constexpr bool kDocTypeFile = false;

// The document's embedded objects, as the flow start lists them.
void listObjects(ReaderContext *ctx, std::initializer_list<const char *> names) {
    ctx->objects = static_cast<aw::EmbeddedObject *>(aw::allocateMemory(ctx, 10 * sizeof(aw::EmbeddedObject)));
    ASSERT_NE(ctx->objects, nullptr);
    ctx->objectCapacity = 10;
    for (const char *name : names) {
        ASSERT_TRUE(aw::setObjectName(ctx, ctx->objects[ctx->objectCount], name));
        ctx->objects[ctx->objectCount].dataLength = 1234;
        ctx->objectCount += 1;
    }
}

class Pictures : public ::testing::TestWithParam<int32_t> {
protected:
    ReaderFixture f;

    // Loads the tag line and the line after it, lists three objects and
    // positions readPos just past the keyword "picture".
    void atPicture(const std::string &tag, int32_t formatVersion, bool isObject) {
        f.load(tag + "\n<T \"next\">\n", GetParam());
        listObjects(f.ctx, {"first", "second", "Chart3"});
        f.ctx->formatVersion = formatVersion;
        f.ctx->reading.pictureEnabled = true;
        f.ctx->reading.pictureIsObject = isObject;
        ASSERT_EQ(f.matchNextTag(), aw::kTagPicture);
    }

    void expectObjectUntouched(int32_t index) {
        const aw::EmbeddedObject &entry = f.ctx->objects[index];
        EXPECT_EQ(entry.sourceWidth, 0) << "object " << index;
        EXPECT_EQ(entry.sourceHeight, 0) << "object " << index;
        EXPECT_EQ(entry.pageSizeFix, 0) << "object " << index;
        EXPECT_EQ(entry.dataLength, 1234) << "object " << index;
    }
};

INSTANTIATE_TEST_SUITE_P(Reads, Pictures, ::testing::Values(0, 1, 3),
                         [](const ::testing::TestParamInfo<int32_t> &info) {
                             return info.param == 0 ? std::string("Whole") : "Chunk" + std::to_string(info.param);
                         });

TEST_P(Pictures, EmbeddedObjects) {
    struct Case {
        const char *tag;
        int32_t formatVersion;
        const char *record;
        int32_t object;
        int32_t sourceWidth;
        int32_t sourceHeight;
        int32_t pageSizeFix;
    };
    const Case cases[] = {
        // The third object, its name in another case; the sizes in twips,
        // the source size divided by the scale.
        {"<picture \"CHART3\" width:500 height:250 xScale:0.5>", 440, "Pic(2,720,360,2)", 2, 1000, 250, 0},
        {"<picture \"chart3\" width:500 height:250 xScale:0.5>", 430, "Pic(2,720,360,2)", 2, 1000, 250, 1},
        {"<picture \"chart3\" width:500 height:250 xScale:0.5 clipmode:3>", 400, "Pic(2,720,360,2)", 2, 1000, 250, 1},
        {"<picture \"chart3\" width:500 height:250 clipmode:3>", 440, "Pic(2,720,360,2)", 2, 500, 250, 3},
        // A scale of 0, one that cannot be read, one written in capitals
        // (the format wants "xScale:"), a negative one.
        {"<picture \"first\" width:300 height:200 xScale:0 yScale:0.25>", 440, "Pic(0,432,288,2)", 0, 300, 800, 0},
        {"<picture \"first\" width:300 height:200 xScale:abc yScale:-2>", 440, "Pic(0,432,288,2)", 0, 300, -100, 0},
        {"<picture \"first\" width:300 height:200 XSCALE:0.5 yScale:>", 440, "Pic(0,432,288,2)", 0, 300, 200, 0},
        // Products truncated toward zero, and held to the i32 range.
        {"<picture \"second\" width:333 height:-333 xScale:0.7 yScale:7e-1>", 440, "Pic(1,479,-479,2)", 1, 475, -475,
         0},
        {"<picture \"second\" width:500 height:-500 xScale:1e-30 yScale:1.0e-30>", 440, "Pic(1,720,-720,2)", 1, INT_MAX,
         INT_MIN, 0},
        {"<picture \"second\" width:1 height:1 xScale:4E+1 yScale:.5>", 440, "Pic(1,1,1,2)", 1, 0, 2, 0},
    };
    for (const Case &c : cases) {
        ReaderFixture g;
        g.load(std::string(c.tag) + "\n<T \"next\">\n", GetParam());
        listObjects(g.ctx, {"first", "second", "Chart3"});
        g.ctx->formatVersion = c.formatVersion;
        g.ctx->reading.pictureEnabled = true;
        g.ctx->reading.pictureIsObject = kDocType201;
        ASSERT_EQ(g.matchNextTag(), aw::kTagPicture) << c.tag;
        EXPECT_EQ(aw::handlePicture(g.ctx), aw::TagResult::Handled) << c.tag;
        EXPECT_EQ(g.described(), c.record) << c.tag;
        const aw::EmbeddedObject &entry = g.ctx->objects[c.object];
        EXPECT_EQ(entry.sourceWidth, c.sourceWidth) << c.tag;
        EXPECT_EQ(entry.sourceHeight, c.sourceHeight) << c.tag;
        EXPECT_EQ(entry.pageSizeFix, c.pageSizeFix) << c.tag;
        for (int32_t other = 0; other < 3; ++other) {
            if (other != c.object) {
                EXPECT_EQ(g.ctx->objects[other].sourceWidth, 0) << c.tag;
                EXPECT_EQ(g.ctx->objects[other].pageSizeFix, 0) << c.tag;
            }
        }
    }
}

TEST_P(Pictures, PictureKnownByItsName) {
    // A field of another doctype: the record carries the name (a doubled
    // backslash standing for one) and the sizes as written; no object
    // changes, even one of the same name.
    atPicture("<picture \"C:\\\\pics\\\\logo.gif\" width:500 height:250 xScale:0.5>", 440, kDocTypeFile);
    EXPECT_EQ(aw::handlePicture(f.ctx), aw::TagResult::Handled);
    EXPECT_EQ(f.described(), "Pic(C:\\pics\\logo.gif,500,250,0)");
    for (int32_t i = 0; i < 3; ++i) {
        expectObjectUntouched(i);
    }

    ReaderFixture g;
    g.load("<picture \"Chart3\" width:500 height:250>\n", GetParam());
    listObjects(g.ctx, {"first", "second", "Chart3"});
    g.ctx->reading.pictureEnabled = true;
    ASSERT_EQ(g.matchNextTag(), aw::kTagPicture);
    EXPECT_EQ(aw::handlePicture(g.ctx), aw::TagResult::Handled);
    EXPECT_EQ(g.described(), "Pic(Chart3,500,250,0)");
    EXPECT_EQ(g.ctx->objects[2].sourceWidth, 0);
}

TEST_P(Pictures, ObjectPictureWhoseObjectIsMissing) {
    struct Case {
        const char *tag;
        bool objects;
    };
    const Case cases[] = {
        {"<picture \"object\" width:500 height:250>", false},
        {"<picture \"OBJECT\" width:500 height:250>", true},
    };
    for (const Case &c : cases) {
        ReaderFixture g;
        g.load(std::string(c.tag) + "\n", GetParam());
        if (c.objects) {
            listObjects(g.ctx, {"first"});
        }
        g.ctx->reading.pictureEnabled = true;
        g.ctx->reading.pictureIsObject = kDocType201;
        ASSERT_EQ(g.matchNextTag(), aw::kTagPicture);
        EXPECT_EQ(aw::handlePicture(g.ctx), aw::TagResult::Failed) << c.tag;
        EXPECT_EQ(g.described(), "") << c.tag;
        // The fixture checks on release that no block was left behind.
    }
}

TEST_P(Pictures, NumberBeforeTheTagEndDoesNotSwallowTheNextLine) {
    atPicture("<picture \"a.gif\" width:500 height:250>", 440, kDocTypeFile);
    ASSERT_EQ(aw::handlePicture(f.ctx), aw::TagResult::Handled);
    EXPECT_EQ(f.ctx->inputWindow[f.ctx->readPos], '>');
    EXPECT_TRUE(aw::skipToTagLine(f.ctx));
    EXPECT_EQ(f.matchNextTag(), aw::kTagT);
    EXPECT_EQ(f.described(), "Pic(a.gif,500,250,0)");
}

TEST_P(Pictures, OverlongNameIsCut) {
    const std::string name(300, 'n');
    atPicture("<picture \"" + name + "\" width:5 height:6>", 440, kDocTypeFile);
    EXPECT_EQ(aw::handlePicture(f.ctx), aw::TagResult::Handled);
    EXPECT_FALSE(f.ctx->outOverflow);
    EXPECT_EQ(f.described(), "Pic(" + name.substr(0, 255) + ",5,6,0)");
    std::vector<awtest::Record> records = f.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].length, 83u + 255u);
}

TEST_P(Pictures, SizesCarryOverToTheNextPicture) {
    // A tag without "width" or "height" finds the values the previous one
    // left: as read for a named picture, in twips after an object.
    f.load("<picture \"a.gif\" width:500 height:250>\n<picture \"b.gif\" height:100>\n"
           "<picture \"first\" width:1000>\n<picture \"c.gif\">\n",
           GetParam());
    listObjects(f.ctx, {"first"});
    f.ctx->reading.pictureIsObject = kDocType201;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(f.matchNextTag(), aw::kTagPicture);
        EXPECT_EQ(aw::handlePicture(f.ctx), aw::TagResult::Handled);
        aw::skipToTagLine(f.ctx);
    }
    EXPECT_EQ(f.described(), "Pic(a.gif,500,250,0) Pic(b.gif,500,100,0) Pic(0,1440,144,2) Pic(c.gif,1440,144,0)");
}

TEST_P(Pictures, InputEndingInsideTheTag) {
    // The attributes read so far are used and the record is written; the
    // attribute cut off by the end is not applied.
    f.load("<picture \"a.gif\" width:500 height:2", GetParam());
    f.ctx->reading.pictureHeight = 7;
    ASSERT_EQ(f.matchNextTag(), aw::kTagPicture);
    EXPECT_EQ(aw::handlePicture(f.ctx), aw::TagResult::Failed);
    EXPECT_EQ(f.described(), "Pic(a.gif,500,7,0)");
}

TEST(FindEmbeddedObject, FirstMatchIgnoringCase) {
    ReaderFixture f;
    EXPECT_EQ(aw::findEmbeddedObject(f.ctx, "first"), -1); // no list yet
    listObjects(f.ctx, {"Logo", "chart", "CHART", "logo2"});
    EXPECT_EQ(aw::findEmbeddedObject(f.ctx, "LOGO"), 0);
    EXPECT_EQ(aw::findEmbeddedObject(f.ctx, "Chart"), 1);
    EXPECT_EQ(aw::findEmbeddedObject(f.ctx, "logo2"), 3);
    EXPECT_EQ(aw::findEmbeddedObject(f.ctx, "log"), -1);
    EXPECT_EQ(aw::findEmbeddedObject(f.ctx, ""), -1);
}

} // namespace
