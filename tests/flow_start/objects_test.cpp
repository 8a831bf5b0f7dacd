// The embedded object list: which "<object" blocks are listed, and where
// their data begins and ends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "header/flow_start.h"
#include "header/objects.h"
#include "test_host.h"

namespace {

using testhost::document;
using testhost::section;
using testhost::Session;

// Has no header or footer references, so the tests that use it depend only on what follows the
// flow.
const std::string kFlow = section("pagewidth:250") + "<P>\n";

// The name is not owned: the string behind it must outlive the record.
struct Expected {
    const char *name;
    int32_t dataOffset;
    int32_t dataLength;
};

// Where an object's data lies in doc: from the line after its tag to its
// "<end_data>" (or to the end).
Expected locate(const std::string &doc, const char *name, const std::string &tag) {
    // The tag may be just the beginning of the real one, such as "<object \"o1\"", because the
    // search goes on to the end of its line. That line must end in a line feed: without one, the
    // offset would wrap round to 0.
    size_t at = doc.find(tag);
    EXPECT_NE(at, std::string::npos);
    size_t data = doc.find('\n', at) + 1;
    size_t end = doc.find("<end_data>", data);
    if (end == std::string::npos) {
        end = doc.size();
    }
    return Expected{name, static_cast<int32_t>(data), static_cast<int32_t>(end - data)};
}

// The ASSERT leaves this helper and not the calling test, but it does keep the index inside the
// list. The last four checks expect an object that is listed but has not been opened or measured
// yet.
void expectObject(const ReaderContext *ctx, int32_t index, const Expected &e) {
    ASSERT_LT(index, ctx->objectCount);
    const aw::EmbeddedObject &o = ctx->objects[index];
    EXPECT_EQ(aw::objectName(ctx, o), e.name) << index;
    EXPECT_EQ(o.dataOffset, e.dataOffset) << index;
    EXPECT_EQ(o.dataLength, e.dataLength) << index;
    EXPECT_FALSE(o.isOpen);
    EXPECT_EQ(o.position, 0);
    EXPECT_EQ(o.sourceWidth, 0);
    EXPECT_EQ(o.pageSizeFix, 0);
}

// The type 200 object in the middle must be passed over without ending the search, so "pic2" gets
// index 1.
TEST(Objects, GraphicsObjectsAreListedWithTheirData) {
    const std::string first = "<object \"pic one\":201 x>";
    const std::string other = "<object \"sheet\":200 x>";
    const std::string second = "<object \"pic2\":201 x>";
    std::string doc = document(kFlow, first + "\n*START GRAPHICS VERSION\nline two\n<end_data>\n" + other +
                                          "\nnot listed\n<end_data>\n" + second + "\nB\n<end_data>\n");
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_EQ(s.ctx->objectCount, 2);
    expectObject(s.ctx, 0, locate(doc, "pic one", first));
    expectObject(s.ctx, 1, locate(doc, "pic2", second));
}

// The name is null when the tag is not listed, and is then not used.
struct TypeCase {
    const char *tag;
    bool listed;
    const char *name;
};

void PrintTo(const TypeCase &c, std::ostream *os) { *os << c.tag; }

class ObjectType : public testing::TestWithParam<TypeCase> {};

TEST_P(ObjectType, OnlyAGraphicsTypeFollowedByABlankIsTested) {
    const TypeCase &c = GetParam();
    std::string doc = document(kFlow, std::string(c.tag) + "\ndata\n<end_data>\n");
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_EQ(s.ctx->objectCount, c.listed ? 1 : 0);
    if (c.listed) {
        expectObject(s.ctx, 0, locate(doc, c.name, c.tag));
    }
}

// In "201x y" the digits are followed by a letter and a blank, and the object is still listed.
// "200>" is listed as well: with no blank after it the type is not tested, although "200 x" is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Objects, ObjectType,
    testing::Values(TypeCase{"<object \"a\":201 x>", true, "a"}, TypeCase{"<object \"a\":200 x>", false, nullptr},
                    TypeCase{"<object \"a\":abc x>", false, nullptr}, TypeCase{"<object \"a\":201x y>", true, "a"},
                    // No blank after the type: not tested.
                    TypeCase{"<object \"a\":200>", true, "a"}, TypeCase{"<object \"a\">", true, "a"}));

TEST(Objects, DataWithoutEndDataRunsToTheEndOfTheInput) {
    const std::string tag = "<object \"last\":201 x>";
    std::string doc = document(kFlow, tag + "\nno end here\nat all");
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_EQ(s.ctx->objectCount, 1);
    expectObject(s.ctx, 0, locate(doc, "last", tag));
    // States the same result without locate(): the data stops exactly where the input does.
    EXPECT_EQ(s.ctx->objects[0].dataOffset + s.ctx->objects[0].dataLength, static_cast<int32_t>(doc.size()));
}

TEST(Objects, ALongRestOfTheTagLineAndLongData) {
    // The line feed after the tag, and the "<end_data>", lie more than a
    // window's length further on.
    const std::string tag = "<object \"wide\":201 x>";
    std::string doc = document(kFlow, tag + std::string(5000, ' ') + "\n" + std::string(9000, 'd') +
                                          "\n<end_data>\n<object \"next\":201 x>\nn\n<end_data>\n");
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_EQ(s.ctx->objectCount, 2);
    expectObject(s.ctx, 0, locate(doc, "wide", tag));
    // Shows that the search picks up again after the long data.
    expectObject(s.ctx, 1, locate(doc, "next", "<object \"next\":201 x>"));
}

TEST(Objects, ObjectsAndBlocksInterleaved) {
    // A block between objects, and a "start_hdrftr" inside a listed
    // object's data, which is passed over with the data.
    std::string doc = document(section("oddheader:Normal \"H\"") + "<P>\n",
                               "<object \"o1\":201 x>\nstart_hdrftr \"H\"> <T>\n<end_data>\n" +
                                   testhost::hdrftrBlock("H", "head") + "<object \"o2\":201 x>\nx\n<end_data>\n");
    // If the marker inside the data of "o1" were taken for a block, it would get number 0 and an
    // offset inside that object. The real block is number 0, and its entry points at "head".
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_EQ(s.ctx->objectCount, 2);
    expectObject(s.ctx, 0, locate(doc, "o1", "<object \"o1\""));
    expectObject(s.ctx, 1, locate(doc, "o2", "<object \"o2\""));
    EXPECT_EQ(s.ctx->currentSection.oddHeaderBlock, 0);
    EXPECT_EQ(s.ctx->hdrFtrBlocks[0], static_cast<int32_t>(doc.find("<T \"head\">")));
}

TEST(Objects, TheListGrowsPastTenObjects) {
    std::string after;
    for (int i = 0; i < 12; ++i) {
        // Object i has i characters and a line feed, so the lengths run from 1 to 12 and an entry
        // mixed up during the growth would show.
        after += "<object \"o" + std::to_string(i) + "\":201 x>\n" + std::string(static_cast<size_t>(i), 'd') +
                 "\n<end_data>\n";
    }
    std::string doc = document(kFlow, after);
    Session s(doc);
    ASSERT_EQ(s.open(), AW_OK);
    ASSERT_EQ(s.ctx->objectCount, 12);
    // Twelve objects do not fit in ten entries, and the list is expected to have grown to 20.
    EXPECT_EQ(s.ctx->objectCapacity, 20);
    for (int i = 0; i < 12; ++i) {
        std::string name = "o" + std::to_string(i);
        // The closing quote keeps "o1" from matching "o10". The local name also has to outlive e,
        // which points into it.
        Expected e = locate(doc, name.c_str(), "<object \"" + name + "\"");
        expectObject(s.ctx, i, e);
        EXPECT_EQ(e.dataLength, i + 1);
    }
}

} // namespace
