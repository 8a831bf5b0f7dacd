// Long lists are searched through a name index and grown by half their
// size: what they yield must be what searching them in order, and growing
// them ten entries at a time, yields.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "body/pictures.h"
#include "core/host_calls.h"
#include "header/flow_start.h"
#include "header/objects.h"
#include "internal_context.h"
#include "records.h"
#include "test_session.h"

namespace {

// The first object whose name equals `name` without regard to case, found
// by looking at every entry in order.
int32_t firstObjectNamed(const ReaderContext *ctx, const std::string &name) {
    auto lower = [](std::string s) {
        for (char &c : s) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return s;
    };
    for (int32_t i = 0; i < ctx->objectCount; ++i) {
        if (lower(std::string(aw::objectName(ctx, ctx->objects[i]))) == lower(name)) {
            return i;
        }
    }
    return -1;
}

void nameObjects(ReaderContext *ctx, const std::vector<std::string> &names) {
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(aw::makeRoom(ctx, ctx->objects, ctx->objectCapacity, static_cast<int32_t>(i)));
        std::memset(&ctx->objects[i], 0, sizeof ctx->objects[i]);
        ASSERT_TRUE(aw::setObjectName(ctx, ctx->objects[i], names[i]));
    }
    ctx->objectCount = static_cast<int32_t>(names.size());
}

TEST(LongLists, APictureFindsTheFirstObjectOfItsNameIgnoringCase) {
    awtest::InternalContext t("");
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("obj" + std::to_string(i));
    }
    names[25] = "OBJ3"; // the same name as entry 3 in other letters
    names[30] = "Chart";
    names[35] = "chart";
    nameObjects(t.ctx, names);

    std::vector<std::string> wanted = {"Obj3", "obj3", "CHART", "chart", "obj39", "obj0", "obj40", "", "obj"};
    for (const std::string &name : names) {
        wanted.push_back(name);
    }
    for (const std::string &name : wanted) {
        EXPECT_EQ(aw::findEmbeddedObject(t.ctx, name.c_str()), firstObjectNamed(t.ctx, name)) << name;
    }
    EXPECT_NE(t.ctx->objectIndex.slots, nullptr); // the long list was looked up through its index

    // A list made anew is looked up anew.
    names[3] = "renamed";
    nameObjects(t.ctx, names);
    aw::forgetObjectIndex(t.ctx);
    EXPECT_EQ(aw::findEmbeddedObject(t.ctx, "obj3"), 25);
    EXPECT_EQ(aw::findEmbeddedObject(t.ctx, "RENAMED"), 3);
    EXPECT_TRUE(t.releaseAll());
}

TEST(LongLists, ARefusedIndexLeavesTheListSearchedInOrder) {
    awtest::InternalContext t("");
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back(i % 2 == 0 ? "even" : "n" + std::to_string(i));
    }
    nameObjects(t.ctx, names);
    t.allocator.failCall(t.allocator.allocationCalls() + 1);
    EXPECT_EQ(aw::findEmbeddedObject(t.ctx, "EVEN"), 0);
    EXPECT_EQ(aw::findEmbeddedObject(t.ctx, "n19"), 19);
    EXPECT_EQ(t.ctx->objectIndex.slots, nullptr);
    EXPECT_EQ(aw::findEmbeddedObject(t.ctx, "n7"), 7);
    EXPECT_TRUE(t.releaseAll());
}

TEST(LongLists, GrowBySteps10To20To30ThenByHalf) {
    awtest::InternalContext t("");
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 200; ++i) {
        ASSERT_TRUE(aw::makeRoom(t.ctx, t.ctx->footnotes, t.ctx->footnoteCapacity, i));
        if (capacities.empty() || capacities.back() != t.ctx->footnoteCapacity) {
            capacities.push_back(t.ctx->footnoteCapacity);
        }
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{10, 20, 30, 45, 67, 100, 150, 225}));
    EXPECT_TRUE(t.releaseAll());
}

// A document with footnote references n0 to n19 and a second reference to
// n7; the bodies stand after the flow in reverse order, and n5 has two.
// (The bodies are looked for once per reference: 21 of them.)
std::string footnoteDocument() {
    std::string doc = "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<Applix Words>\n<start_styles>\n"
                      "<style \"Normal\" face:\"Times New Roman\" size:11 >\n<end_styles>\n<start_flow>\n<WP400>\n";
    auto reference = [](const std::string &name) {
        return "<T \"see\">\n<S_F footnote \"" + name + "\">\n<FV>\n<T \"*\">\n<E_F>\n";
    };
    for (int i = 0; i < 20; ++i) {
        doc += reference("n" + std::to_string(i));
    }
    doc += reference("n7");
    doc += "<P \"Normal\">\n<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 "
           "topmargin:1000 bottommargin:1000 >\n<end_flow>\n";
    auto body = [](const std::string &name, const std::string &text) {
        return "<start_footnote \"" + name + "\">\n<T \"" + text + "\">\n<P \"Normal\">\n<end_footnote>\n";
    };
    doc += body("n5", "first five");
    for (int i = 19; i >= 0; --i) {
        doc += body("n" + std::to_string(i), i == 5 ? "second five" : "body " + std::to_string(i));
    }
    doc += "<end_documents>\n*END WORDS\n";
    return doc;
}

TEST(LongLists, EachFootnoteReferenceGetsTheLastBodyOfItsNameAndDuplicatesNone) {
    awhost::TestSession s;
    ASSERT_EQ(s.open(footnoteDocument()), AW_OK);
    awhost::ReadResult all = s.readAll();
    ASSERT_FALSE(all.failed());
    awhost::Decoded decoded = awhost::decodeRecords(all.bytes);
    ASSERT_TRUE(decoded.ok());
    std::vector<std::string> texts;
    bool appendix = false;
    for (const awhost::Record &r : decoded.records) {
        if (const auto *run = r.get<awhost::TextRun>()) {
            if (run->text == std::string(20, '-')) {
                appendix = true;
            } else if (appendix) {
                texts.push_back(run->text);
            }
        }
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        expected.push_back(i == 5 ? "second five" : "body " + std::to_string(i));
    }
    EXPECT_EQ(texts, expected);
}

} // namespace
