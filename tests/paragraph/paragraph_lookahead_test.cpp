// The look-ahead at a paragraph's first text tag: it puts the window, its
// positions and the stream back exactly, whatever it met on its way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "body/paragraph.h"
#include "core/context.h"
#include "paragraph_harness.h"
#include "scanner/window.h"

namespace paratest {
namespace {

// What a look-ahead must leave untouched. The comparison is member by member, so a new field is
// covered as soon as snapshot fills it.
struct WindowState {
    std::vector<char> bytes;
    int32_t readPos;
    int32_t dataEnd;
    int32_t valuePos;
    int32_t streamPos;
    int32_t parseState;

    bool operator==(const WindowState &) const = default;
};

// Copies the whole window and not just the part up to dataEnd, so stray bytes left behind the
// valid data are noticed as well.
WindowState snapshot(Harness &h) {
    ReaderContext *c = h.ctx();
    return {std::vector<char>(c->inputWindow, c->inputWindow + aw::kInputWindowSize),
            c->readPos,
            c->dataEnd,
            c->valuePos,
            h.stream().pos,
            c->reading.parseState};
}

// Each line is exactly 100 bytes: 4 before the 93 letters and 3 after them. The result is rounded
// up to whole lines, so 9000 gives 90 lines.
std::string longText(size_t bytes) {
    std::string s;
    while (s.size() < bytes) {
        s += "<T \"" + std::string(93, 'z') + "\">\n";
    }
    return s;
}

TEST(ParagraphLookAhead, PutsWindowPositionsAndStreamBackExactly) {
    struct Case {
        const char *what;
        std::string document;
        aw::TagResult result;
        std::vector<std::string> expected;
    };
    // Indents decode as left, right, first and alignment, with first counted from left. In the
    // third case 50, 100 and 200 become 72, 144 and 288, so first is 72 - 144 = -72. In the last
    // case the style is applied, but the unfinished rightindent is not, and the result is Failed
    // even though everything is put back.
    const Case cases[] = {
        {"tag on the next line",
         "<T \"a\">\n<P \"Indented\">\n<T \"b\">\n",
         aw::TagResult::Handled,
         {"Font(3,12)", "Indents(720,0,0,0)"}},
        {"tag three stretches ahead",
         "<T \"a\">\n" + longText(9000) + "<P \"Centered\">\n",
         aw::TagResult::Handled,
         {"Font(3,12)", "Indents(0,0,0,2)"}},
        {"tag whose attributes run on past the stretch",
         "<T \"a\">\n" + longText(4000) +
             "<P \"Normal\" hyphenate keepwith spellcheck noframe no-block no-caps firstindent:50 leftindent:100 "
             "rightindent:200>\n",
         aw::TagResult::Handled,
         {"Font(3,12)", "Indents(144,288,-72,0)"}},
        {"no paragraph tag before the end of the input", "<T \"only\">\n<T \"more\">\n", aw::TagResult::Handled, {}},
        {"the input ends inside the tag's attributes",
         "<T \"a\">\n<P \"Indented\" rightindent:100",
         aw::TagResult::Failed,
         {"Font(3,12)", "Indents(720,0,0,0)"}},
    };
    for (const Case &c : cases) {
        for (int32_t chunk : {0, 1, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(chunk));
            Harness h;
            addStandardSheet(h);
            h.load(c.document, chunk);
            h.readFirstLineAndPassKeyword();
            // Taken after the first line is in the window, because that read moves the stream as
            // well.
            WindowState before = snapshot(h);

            EXPECT_EQ(aw::startParagraph(h.ctx(), aw::ParagraphStart::LookAhead), c.result);

            EXPECT_TRUE(snapshot(h) == before);
            // The comparison above would also pass if the state had already left kRunning before
            // the snapshot, so the value itself is checked.
            EXPECT_EQ(h.ctx()->reading.parseState, aw::kRunning);
            EXPECT_EQ(h.ctx()->reading.paragraphStarted, 1);
            EXPECT_EQ(h.records(), c.expected);
        }
    }
}

// Each row breaks one stream call of the look-ahead. The first seek comes before the tag is
// applied and the second after it, so only the last row leaves records behind.
TEST(ParagraphLookAhead, TellOrSeekFailureReturnsZero) {
    struct Case {
        const char *what;
        bool failTell;
        int32_t failSeek;
        bool applied; // the tag was applied before the failure
    };
    const Case cases[] = {
        {"tell fails", true, 0, false},
        {"the seek to the text fails", false, 1, false},
        {"the seek back fails", false, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        addStandardSheet(h);
        h.load("<T \"a\">\n<P \"Indented\">\n", 0);
        h.readFirstLineAndPassKeyword();
        WindowState before = snapshot(h);
        // Set only after the first line has been read, so that the failure falls within the
        // look-ahead.
        h.stream().failTell = c.failTell;
        h.stream().failSeekNumber = c.failSeek;

        EXPECT_EQ(aw::startParagraph(h.ctx(), aw::ParagraphStart::LookAhead), aw::TagResult::Failed);

        WindowState after = snapshot(h);
        // Members are compared one by one because streamPos has to be left out: when the seek back
        // fails, the stream cannot be at its old place.
        EXPECT_EQ(after.bytes, before.bytes);
        EXPECT_EQ(after.readPos, before.readPos);
        EXPECT_EQ(after.dataEnd, before.dataEnd);
        EXPECT_EQ(after.valuePos, before.valuePos);
        EXPECT_EQ(after.parseState, aw::kRunning);
        // Unlike input that ends inside a tag, a stream failure leaves the paragraph not started.
        EXPECT_EQ(h.ctx()->reading.paragraphStarted, 0);
        EXPECT_EQ(h.records().empty(), !c.applied);
    }
}

TEST(ParagraphLookAhead, FollowingRefillReadsOnAfterTheOldDataEnd) {
    // Reads of 5 bytes: the window holds only the first line when the
    // look-ahead runs; what comes next must be the second line.
    Harness h;
    addStandardSheet(h);
    h.load("<T \"a\">\n<T \"second\">\n<P \"Indented\">\n", 5);
    h.readFirstLineAndPassKeyword();
    ASSERT_EQ(aw::startParagraph(h.ctx(), aw::ParagraphStart::LookAhead), aw::TagResult::Handled);
    ASSERT_TRUE(aw::skipToTagLine(h.ctx()));
    ReaderContext *c = h.ctx();
    std::string line(c->inputWindow + c->readPos, static_cast<size_t>(c->dataEnd - c->readPos));
    // The second line is 13 bytes long, line end included. The cut ignores whatever else the
    // refill brought in; had the stream not been put back, the paragraph tag or nothing would
    // stand here.
    EXPECT_EQ(line.substr(0, 13), "<T \"second\">\n");
}

} // namespace
} // namespace paratest
