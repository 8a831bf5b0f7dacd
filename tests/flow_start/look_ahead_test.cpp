// The flow start's reading ahead: markers wherever the reads split the
// document, short reads, and the state it leaves behind.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "api/lifecycle.h"
#include "header/flow_start.h"
#include "header/objects.h"
#include "scanner/tags.h"
#include "scanner/window.h"
#include "test_host.h"

namespace {

using testhost::document;
using testhost::hdrftrBlock;
using testhost::padTo;
using testhost::section;
using testhost::Session;

// Marker offsets to try: every offset around the first 4096-byte boundary
// and around the ends of the first reads after the section tag at the
// start of the flow, so that each marker is cut at each of its characters
// somewhere in the range.
constexpr size_t kFirstOffset = 4080;
// The loops include this offset, so each test opens 151 documents.
constexpr size_t kLastOffset = 4230;

// Field by field, without the padding at the record's end.
bool sameSection(const aw::SectionRecord &a, const aw::SectionRecord &b) {
    // The comparison ends with the first byte of pageNumberFormat. A field placed after it would
    // go unchecked here.
    return std::memcmp(&a, &b, offsetof(aw::SectionRecord, pageNumberFormat) + 1) == 0;
}

// Leaves the flow open, unlike document(), so that a test can decide where "<end_flow>" or the
// next section tag falls.
std::string flowHead() { return std::string(testhost::kStartLine) + "<start_flow>\n<WP400>\n"; }

TEST(LookAhead, ASectionTagIsFoundWhereverTheReadsCutIt) {
    for (size_t at = kFirstOffset; at <= kLastOffset; ++at) {
        std::string doc = flowHead() + section("pagewidth:250");
        // Filler brings the document to exactly this length, so that the marker appended next
        // begins at this offset.
        padTo(doc, at);
        doc += section("pagewidth:500") + "<end_flow>\n";
        // Checks the test itself: if the padding were off, the loop would no longer cut the marker
        // at each of its characters.
        ASSERT_EQ(doc.find("<section", at), at);
        Session s(doc);
        ASSERT_EQ(s.open(), AW_OK) << at;
        ASSERT_EQ(s.ctx->sectionCount, 2) << at;
        // 500 becomes 720, where the first section's 250 would give 360, so this shows that the
        // second tag was read and not the first one twice.
        EXPECT_EQ(s.ctx->sections[1].pageWidth, 720) << at;
    }
}

TEST(LookAhead, TheEndOfTheFlowIsFoundWhereverTheReadsCutIt) {
    for (size_t at = kFirstOffset; at <= kLastOffset; ++at) {
        std::string doc = flowHead() + section("pagewidth:250");
        padTo(doc, at);
        // The section after the end marker is bait: if the reading ahead missed a cut "<end_flow",
        // it would run on and count two sections.
        doc += "<end_flow>\n" + section("pagewidth:500");
        ASSERT_EQ(doc.find("<end_flow", at), at);
        Session s(doc);
        ASSERT_EQ(s.open(), AW_OK) << at;
        EXPECT_EQ(s.ctx->sectionCount, 1) << at;
    }
}

TEST(LookAhead, AHeaderFooterBlockIsFoundWhereverTheReadsCutIt) {
    for (size_t at = kFirstOffset; at <= kLastOffset; ++at) {
        std::string doc = flowHead() + section("oddheader:Normal \"A\"") + "<end_flow>\n";
        // The offset under test is that of "start_hdrftr" without its "<", so the padding stops
        // one character earlier.
        padTo(doc, at - 1);
        doc += hdrftrBlock("A", "head");
        ASSERT_EQ(doc.find("start_hdrftr", at), at);
        Session s(doc);
        ASSERT_EQ(s.open(), AW_OK) << at;
        EXPECT_EQ(s.ctx->currentSection.oddHeaderBlock, 0) << at;
        ASSERT_NE(s.ctx->hdrFtrBlocks, nullptr) << at;
        // The block's number alone would not show where its content was found, so the offset of
        // its first tag is checked as well.
        EXPECT_EQ(s.ctx->hdrFtrBlocks[0], static_cast<int32_t>(doc.find("<T \"head\">"))) << at;
    }
}

TEST(LookAhead, AnObjectIsFoundWhereverTheReadsCutIt) {
    for (size_t at = kFirstOffset; at <= kLastOffset; ++at) {
        std::string doc = flowHead() + section("pagewidth:250") + "<end_flow>\n";
        padTo(doc, at);
        doc += "<object \"pic\":201 x>\nDATA\n<end_data>\n";
        ASSERT_EQ(doc.find("<object", at), at);
        Session s(doc);
        ASSERT_EQ(s.open(), AW_OK) << at;
        ASSERT_EQ(s.ctx->objectCount, 1) << at;
        EXPECT_EQ(s.ctx->objects[0].dataOffset, static_cast<int32_t>(doc.find("DATA"))) << at;
        // "DATA" and its line feed make 5: the line feed before "<end_data>" belongs to the data.
        EXPECT_EQ(s.ctx->objects[0].dataLength, 5) << at;
        EXPECT_EQ(aw::objectName(s.ctx, s.ctx->objects[0]), "pic") << at;
    }
}

TEST(LookAhead, TheEndOfAnObjectsDataIsFoundWhereverTheReadsCutIt) {
    for (size_t at = kFirstOffset; at <= kLastOffset; ++at) {
        std::string doc = flowHead() + section("pagewidth:250") + "<end_flow>\n<object \"pic\":201 x>\n";
        size_t data = doc.size();
        // Adds lines of 71 characters while more than 80 remain, which leaves 10 to 80 for the
        // last piece. The subtraction is unsigned, so the document must be shorter than the offset
        // when the loop begins.
        while (at - doc.size() > 80) {
            doc += std::string(70, 'd') + "\n";
        }
        // The last piece has no line feed, so "<end_data>" starts in the middle of a line, exactly
        // at the offset under test.
        doc += std::string(at - doc.size(), 'e');
        doc += "<end_data>\n<object \"two\":201 x>\nxy\n<end_data>\n";
        ASSERT_EQ(doc.find("<end_data>", data), at);
        Session s(doc);
        ASSERT_EQ(s.open(), AW_OK) << at;
        ASSERT_EQ(s.ctx->objectCount, 2) << at;
        EXPECT_EQ(s.ctx->objects[0].dataOffset, static_cast<int32_t>(data)) << at;
        EXPECT_EQ(s.ctx->objects[0].dataLength, static_cast<int32_t>(at - data)) << at;
        // "xy" and its line feed. The second object also shows that the search goes on properly
        // after the cut marker.
        EXPECT_EQ(s.ctx->objects[1].dataLength, 3) << at;
    }
}

// A document with something of everything, spread over several reads.
std::string mixedDocument() {
    std::string flow;
    // The remainders mix the properties: headers cycle through "H0" to "H3", sections 0, 3, 6, 9
    // and 12 are landscape, and 1, 6 and 11 inherit the even header. The text lines alone come to
    // more than 11,000 characters.
    for (int i = 0; i < 14; ++i) {
        std::string name = "H" + std::to_string(i % 4);
        flow += section("pagewidth:" + std::to_string(250 + i) + " oddheader:Normal \"" + name +
                        "\" evenfooter:Normal \"F\"" + (i % 3 == 0 ? " landscape" : "") +
                        (i % 5 == 1 ? " evenheader:Inherit" : ""));
        for (int j = 0; j < 8; ++j) {
            flow += "<T \"" + std::string(90, static_cast<char>('a' + j)) + "\">\n<P>\n";
        }
    }
    std::string after;
    for (int i = 0; i < 4; ++i) {
        after += hdrftrBlock("H" + std::to_string(i), "head " + std::to_string(i));
        // The data grows from a lone line feed for "pic0" to 4501 characters for "pic3", so both a
        // nearly empty object and one longer than 4096 bytes are covered.
        after += "<object \"pic" + std::to_string(i) + "\":201 x>\n" + std::string(1500u * i, 'g') + "\n<end_data>\n";
    }
    after += hdrftrBlock("F", "foot");
    return document(flow, after);
}

TEST(LookAhead, ShortReadsGiveTheSameListsAndTable) {
    const std::string doc = mixedDocument();
    // The reference for the comparisons below. It stays open because its lists are read directly
    // from its context.
    Session whole(doc);
    ASSERT_EQ(whole.open(), AW_OK);
    ASSERT_EQ(whole.ctx->sectionCount, 14);
    ASSERT_EQ(whole.ctx->objectCount, 4);

    // Tiny reads cut every marker, and 4095 falls one short of 4096, so its cuts drift from one
    // read to the next.
    for (int32_t chunk : {1, 3, 4095}) {
        Session s(doc, chunk);
        ASSERT_EQ(s.open(), AW_OK) << chunk;
        ASSERT_EQ(s.ctx->sectionCount, whole.ctx->sectionCount) << chunk;
        for (int32_t i = 0; i < s.ctx->sectionCount; ++i) {
            EXPECT_TRUE(sameSection(s.ctx->sections[i], whole.ctx->sections[i]))
                << "section " << i << " chunk " << chunk;
        }
        ASSERT_EQ(s.ctx->hdrFtrCapacity, whole.ctx->hdrFtrCapacity) << chunk;
        for (int32_t i = 0; i < s.ctx->hdrFtrCapacity; ++i) {
            EXPECT_EQ(s.ctx->hdrFtrBlocks[i], whole.ctx->hdrFtrBlocks[i]) << "block " << i << " chunk " << chunk;
        }
        ASSERT_EQ(s.ctx->objectCount, whole.ctx->objectCount) << chunk;
        for (int32_t i = 0; i < s.ctx->objectCount; ++i) {
            // Compares the whole record, any padding included, unlike sameSection().
            EXPECT_EQ(std::memcmp(&s.ctx->objects[i], &whole.ctx->objects[i], sizeof(aw::EmbeddedObject)), 0)
                << "object " << i << " chunk " << chunk;
        }
        EXPECT_TRUE(sameSection(s.ctx->currentSection, whole.ctx->currentSection));
        // After the open, the read position must be back at the first section tag, however far the
        // reading ahead went.
        EXPECT_TRUE(s.atReadPos().starts_with("<section")) << chunk;
    }

    // Blocks 0-3 are the headers H0-H3, block 4 the footer F.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(whole.ctx->hdrFtrBlocks[i], static_cast<int32_t>(doc.find("<T \"head " + std::to_string(i) + "\">")));
    }
    EXPECT_EQ(whole.ctx->hdrFtrBlocks[4], static_cast<int32_t>(doc.find("<T \"foot\">")));
    // Section 0 is the first to name "H0" and "F", and section 3 the first to name "H3", so these
    // are the references that get the block numbers 0, 4 and 3.
    EXPECT_EQ(whole.ctx->sections[0].oddHeaderBlock, 0);
    EXPECT_EQ(whole.ctx->sections[0].evenFooterBlock, 4);
    EXPECT_EQ(whole.ctx->sections[3].oddHeaderBlock, 3);
    EXPECT_TRUE(whole.ctx->sections[1].newPage); // after a landscape section
    EXPECT_FALSE(whole.ctx->sections[2].newPage);
}

// Runs the header pass by hand up to "start_flow", so that the flow start
// can be compared with what the line skip alone does there.
struct UpToFlowStart {
    // The context holds pointers into host, so an object of this type must stay where it was built
    // for as long as the context lives.
    testhost::Host host;
    ReaderContext *ctx = nullptr;

    UpToFlowStart(std::string doc, int32_t chunk) : host(std::move(doc), chunk) {
        int32_t flag = 0;
        ctx = awAllocateContext(&host, testhost::Host::request, &flag, &host.services, 0);
        EXPECT_NE(ctx, nullptr);
        // The stream has to be in place before the window is reset and the context initialised;
        // the loop below then reads its tags through that window.
        ctx->inputStream = &host.stream.base;
        aw::resetInputWindow(ctx);
        EXPECT_EQ(aw::initialiseContext(ctx), 1);
        for (;;) {
            int32_t end = 0;
            int32_t tag = aw::matchTag(ctx, &end);
            EXPECT_NE(tag, aw::kTagNone);
            // Moves past the tag name before the loop may end, so that "start_flow" is left with
            // its line still to be skipped. That skip is the step the test compares.
            ctx->readPos = end;
            // An unrecognised tag ends the loop as well; the EXPECT above has reported it, and
            // going on would have no defined place to stop.
            if (tag == aw::kTagStartFlow || tag == aw::kTagNone) {
                break;
            }
            EXPECT_TRUE(aw::skipToTagLine(ctx));
        }
    }
    ~UpToFlowStart() {
        awFreeContext(ctx);
        // Checked after the context is freed, so that a block still held from the reading ahead
        // shows up as a leak.
        EXPECT_TRUE(host.allocator.live.empty());
    }
};

class FlowStartState : public testing::TestWithParam<int32_t> {};

TEST_P(FlowStartState, TheLookAheadPutsEverythingBack) {
    const std::string doc = mixedDocument();
    // Two contexts are brought to the same point. One then reads the flow start and the other just
    // skips the line, so a difference between them is something the reading ahead failed to
    // restore.
    UpToFlowStart withLookAhead(doc, GetParam());
    UpToFlowStart plain(doc, GetParam());
    std::vector<char> before(withLookAhead.ctx->inputWindow, withLookAhead.ctx->inputWindow + aw::kInputWindowSize);
    int32_t readPosBefore = withLookAhead.ctx->readPos;
    int32_t dataEndBefore = withLookAhead.ctx->dataEnd;

    ASSERT_EQ(aw::readFlowStart(withLookAhead.ctx), aw::TagResult::Handled);
    ASSERT_TRUE(aw::skipToTagLine(plain.ctx));
    ReaderContext *a = withLookAhead.ctx;
    ReaderContext *b = plain.ctx;
    // These counts prove that the reading ahead did take place; without them an empty flow start
    // would pass the comparisons below.
    EXPECT_EQ(a->sectionCount, 14);
    EXPECT_EQ(a->objectCount, 4);
    // The full window is compared, including the bytes past dataEnd.
    EXPECT_EQ(std::memcmp(a->inputWindow, b->inputWindow, aw::kInputWindowSize), 0);
    EXPECT_EQ(a->readPos, b->readPos);
    EXPECT_EQ(a->dataEnd, b->dataEnd);
    EXPECT_EQ(a->valuePos, b->valuePos);
    // The input stream itself must be moved back too, or the next refill would continue from the
    // wrong place.
    EXPECT_EQ(withLookAhead.host.stream.pos, plain.host.stream.pos);
    EXPECT_EQ(a->reading.parseState, aw::kRunning);
    std::string_view rest(a->inputWindow + a->readPos, static_cast<size_t>(a->dataEnd - a->readPos));
    EXPECT_TRUE(rest.starts_with("<WP400>\n")) << rest.substr(0, 20);

    // When the next tag line was already in the window, nothing else moved.
    if (GetParam() == 0) {
        // With unrestricted reads the next tag line is already loaded, so the skip moves readPos
        // and needs no refill. With 1 or 3 bytes at a time the skip itself has to read, and this
        // would not hold.
        EXPECT_EQ(std::memcmp(before.data(), a->inputWindow, before.size()), 0);
        EXPECT_EQ(a->dataEnd, dataEndBefore);
        EXPECT_GT(a->readPos, readPosBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(LookAhead, FlowStartState, testing::Values(0, 1, 3));

} // namespace

namespace {

// Documents made of pieces of section tags, blocks, objects and stray
// markup characters, cut anywhere: whatever the reads deliver at a time, the
// open must read the same, and never outside its buffers.
std::string randomDocument(std::mt19937 &random) {
    // Several pieces are left unfinished on purpose: tags without ">" or a line feed, a lone
    // quote, a lone backslash. Joined at random they make tags that run into each other.
    static const char *const pieces[] = {
        "<section  pagewidth:250>\n",
        "<section  landscape oddheader:Normal \"A\" leftmargin:-99>\n",
        "<section  evenheader:Inherit evenfooter:Normal \"B\" firstheader:Normal \"A\"\n",
        "<section>\n",
        "<section \\\n>\n",
        "<section  oddfooter:Normal \"B\">",
        "<end_flow>\n",
        "<start_hdrftr \"A\">\n",
        "<start_hdrftr \"B\"\n",
        "<start_hdrftr>\n",
        "<end_hdrftr>\n",
        "<object \"p\":201 x>\n",
        "<object \"q\":200 x>\n",
        "<object \"r\">",
        "<end_data>\n",
        "<T \"text with blanks\">\n",
        "<P>\n",
        "plain line\n",
        "\"",
        ">",
        "<",
        "\\",
        " ",
        "\n",
        "columns:2 ",
        "Normal \"",
    };
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(1, 400);
    std::string doc = std::string(testhost::kStartLine) + "<start_flow>\n<WP400>\n";
    for (int n = count(random); n > 0; --n) {
        doc += pieces[pick(random)];
    }
    // Keeps at least half of the document. A very short one can lose part of its opening lines, so
    // an open that fails is a possible result.
    std::uniform_int_distribution<size_t> cut(doc.size() / 2, doc.size());
    doc.resize(cut(random));
    return doc;
}

// Holds copies, since the session and its context are gone when openWith() returns.
struct Outcome {
    int32_t result;
    std::vector<aw::SectionRecord> sections;
    std::vector<int32_t> blocks;
    std::vector<aw::EmbeddedObject> objects;
};

Outcome openWith(const std::string &doc, int32_t chunk) {
    Session s(doc, chunk);
    Outcome o{s.open(), {}, {}, {}};
    // An open may fail before there is a context, in which case the lists stay empty and the
    // result alone is compared.
    if (s.ctx != nullptr) {
        o.sections.assign(s.ctx->sections, s.ctx->sections + s.ctx->sectionCount);
        if (s.ctx->hdrFtrBlocks != nullptr) {
            o.blocks.assign(s.ctx->hdrFtrBlocks, s.ctx->hdrFtrBlocks + s.ctx->hdrFtrCapacity);
        }
        o.objects.assign(s.ctx->objects, s.ctx->objects + s.ctx->objectCount);
    }
    return o;
}

TEST(LookAhead, RandomDocumentsReadTheSameWhateverTheReads) {
    // The fixed seed makes a failure repeatable by its index i. All documents draw from this one
    // generator, so a change to the pieces or to the order of the draws changes the documents that
    // follow.
    std::mt19937 random(20240611);
    for (int i = 0; i < 300; ++i) {
        std::string doc = randomDocument(random);
        Outcome whole = openWith(doc, 0);
        for (int32_t chunk : {1, 5}) {
            Outcome part = openWith(doc, chunk);
            // A failing open is acceptable as long as it fails with the same result for every read
            // size.
            ASSERT_EQ(part.result, whole.result) << i << " chunk " << chunk;
            ASSERT_EQ(part.sections.size(), whole.sections.size()) << i << " chunk " << chunk;
            // The sizes were asserted equal just above, so k is valid in both lists.
            for (size_t k = 0; k < part.sections.size(); ++k) {
                EXPECT_TRUE(sameSection(part.sections[k], whole.sections[k]))
                    << i << " section " << k << " chunk " << chunk;
            }
            EXPECT_EQ(part.blocks, whole.blocks) << i << " chunk " << chunk;
            ASSERT_EQ(part.objects.size(), whole.objects.size()) << i << " chunk " << chunk;
            for (size_t k = 0; k < part.objects.size(); ++k) {
                EXPECT_EQ(std::memcmp(&part.objects[k], &whole.objects[k], sizeof(aw::EmbeddedObject)), 0)
                    << i << " object " << k << " chunk " << chunk;
            }
        }
    }
}

} // namespace
