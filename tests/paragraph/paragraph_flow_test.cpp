// Paragraphs read the way the body loop reads them: the records that come
// out for small documents, whole reads and short reads alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paragraph_harness.h"

namespace paratest {
namespace {

using Records = std::vector<std::string>;

// Each run gets a fresh harness, with the style sheet added before the document is loaded. A chunk
// of 0 sets no limit on the reads; another value is the size of the short reads.
Records runDocument(const std::string &document, int32_t chunk, bool newCallPerParagraph = false) {
    Harness h;
    addStandardSheet(h);
    h.load(document, chunk);
    return runParagraphs(h, newCallPerParagraph);
}

struct Scenario {
    const char *what;
    std::string document;
    // Indents lists left, right, first-line indent and justification, where 1 is right and 2 is
    // centred. In Border and Shading the last number is the host's handle; -1 ends a border and 0
    // ends a shading.
    Records expected;
};

const std::vector<Scenario> &scenarios() {
    // Indents, tab stops and paragraph spacing come out as the tag's number times 1.44:
    // leftindent:500 gives 720 and rightindent:100 gives 144. With the "Normal" style,
    // leftindent:500 also gives a first-line indent of -720, which keeps the first line where it
    // was.
    static const std::vector<Scenario> all = {
        {"formatting comes before the first of two text tags; the paragraph tag adds nothing",
         "<T \"Hello\">\n<T \"World\">\n<P \"Indented\">\n",
         {"Font(3,12)", "Indents(720,0,0,0)", "Text(Hello)", "Text(World)", "End"}},
        {"a paragraph tag with a local change makes the next tag of the same style reload it",
         "<T \"a\">\n<P \"Normal\" justifycenter>\n<T \"b\">\n<P \"Normal\">\n<T \"c\">\n<P \"Normal\">\n",
         {"Font(3,12)", "Indents(0,0,0,2)", "Text(a)", "End", "Indents(0,0,0,0)", "Text(b)", "End", "Text(c)", "End"}},
        {"localtabs with two stops; the next tag without tab attributes keeps them",
         "<T \"a\">\n<P \"Normal\" localtabs lt:500 lt:1000:.>\n<T \"b\">\n<P \"Normal\">\n",
         {"Tabs(0@720,0@1440)", "Font(3,12)", "Text(a)", "End", "Text(b)", "End"}},
        {"a style's own tab stops never reach the output",
         "<T \"a\">\n<P \"Tabbed\">\n",
         {"Font(3,12)", "Text(a)", "End"}},
        {"the border of a paragraph ends over the bytes reserved before its end",
         "<T \"a\">\n<P \"Normal\" lb:20:0:Black>\n<T \"b\">\n<P \"Normal\">\n",
         {"Font(3,12)", "Border(0,100)", "Text(a)", "Border(0,-1)", "End", "Text(b)", "End"}},
        {"the last border attribute of a tag decides: width 0 registers no border",
         "<T \"a\">\n<P \"Normal\" lb:20:0:Black rb:0:0:Black>\n",
         {"Font(3,12)", "Text(a)", "End"}},
        {"shading with unknown colours gets the host's handle; the next paragraph without it ends it",
         "<T \"a\">\n<P \"Normal\" shading:3>\n<T \"b\">\n<P \"Normal\">\n",
         {"Font(3,12)", "Shading(0,200)", "Text(a)", "End", "Shading(0,0)", "Text(b)", "End"}},
        {"leftindent replaces the style's left indent and moves the first-line indent",
         "<T \"a\">\n<P \"Hanging\" leftindent:250>\n",
         {"Font(3,12)", "Indents(360,0,-720,0)", "Text(a)", "End"}},
        {"spacing and line spacing of the tag",
         "<T \"a\">\n<P \"Normal\" preparaspacing:100 postparaspacing:50 linespacing:250>\n",
         {"Font(3,12)", "Spacing(144,72)", "LineSpacing(1)", "Text(a)", "End"}},
        {"a stretch with \"<para\" before \"<P\" applies the \"<P\"",
         "<T \"a\">\n<para \"Indented\">\n<P \"Centered\">\n",
         {"Font(3,12)", "Indents(0,0,0,2)", "Text(a)", "End", "End"}},
        {"a \"<P\" inside a text string is not the paragraph's tag",
         "<T \"see <P> here\">\n<T \"and <para> there\">\n<P \"Indented\">\n",
         {"Font(3,12)", "Indents(720,0,0,0)", "Text(see <P> here)", "Text(and <para> there)", "End"}},
        {"a paragraph without text is applied when its tag is reached",
         "<P \"Indented\">\n<T \"x\">\n<P \"Indented\">\n",
         {"Font(3,12)", "Indents(720,0,0,0)", "End", "Text(x)", "End"}},
        {"a number attribute directly before \">\" does not take in the next line",
         "<P \"Normal\" leftindent:500>\n<T \"after\">\n<P \"Normal\">\n",
         {"Font(3,12)", "Indents(720,0,-720,0)", "End", "Indents(0,0,0,0)", "Text(after)", "End"}},
        {"a word attribute directly before \">\" applies, and the next tag's attributes stay its own",
         "<T \"a\">\n<P \"Normal\" justifycenter>\n<T \"b\">\n<P \"Normal\" rightindent:100>\n",
         {"Font(3,12)", "Indents(0,0,0,2)", "Text(a)", "End", "Indents(0,144,0,0)", "Text(b)", "End"}},
        {"an unquoted font name does not swallow the attributes after it",
         "<T \"a\">\n<P \"Normal\" face:Helvetica leftindent:500>\n<T \"b\">\n<P \"Normal\" face:\"Times New "
         "Roman\" justifyright>\n",
         {"Font(3,12)", "Indents(720,0,-720,0)", "Text(a)", "End", "Indents(0,0,0,1)", "Text(b)", "End"}},
        {"a paragraph tag that names no style keeps the settings and leaves the next line alone",
         "<P>\n<T \"x\">\n<P \"Indented\">\n",
         {"End", "Font(3,12)", "Indents(720,0,0,0)", "Text(x)", "End"}},
        {"a style name not in the sheet keeps the settings, local changes included, until a style loads",
         "<T \"a\">\n<P \"Indented\" justifycenter>\n<T \"b\">\n<P \"Missing\">\n<T \"c\">\n<P \"Indented\">\n",
         {"Font(3,12)", "Indents(720,0,0,2)", "Text(a)", "End", "Text(b)", "End", "Indents(720,0,0,0)", "Text(c)",
          "End"}},
        {"carriage returns before the line feeds",
         "<T \"a\">\r\n<P \"Normal\" leftindent:500>\r\n<T \"b\">\r\n<P \"Centered\">\r\n",
         {"Font(3,12)", "Indents(720,0,-720,0)", "Text(a)", "End", "Indents(0,0,0,2)", "Text(b)", "End"}},
    };
    return all;
}

TEST(ParagraphFlow, RecordsOfSmallDocumentsWithWholeAndShortReads) {
    for (const Scenario &s : scenarios()) {
        // The expected records are the same for every read size. Reads of 1 and 3 bytes cut tags,
        // names and numbers at many places, so a parser that relied on a whole tag being in its
        // buffer would fail here.
        for (int32_t chunk : {0, 1, 3}) {
            SCOPED_TRACE(std::string(s.what) + ", reads of " + (chunk == 0 ? "any size" : std::to_string(chunk)));
            EXPECT_EQ(runDocument(s.document, chunk), s.expected);
        }
    }
}

TEST(ParagraphFlow, TenParagraphsOfOneStyleGiveFormattingOnlyBeforeTheFirst) {
    std::string document;
    // The formatting is expected once, ahead of the loop. Records repeated for an unchanged style
    // would appear between the later paragraphs and fail the comparison.
    Records expected = {"Font(3,12)", "Indents(720,0,0,0)"};
    for (int i = 0; i < 10; ++i) {
        document += "<T \"p" + std::to_string(i) + "\">\n<P \"Indented\">\n";
        expected.push_back("Text(p" + std::to_string(i) + ")");
        expected.push_back("End");
    }
    EXPECT_EQ(runDocument(document, 0), expected);
}

TEST(ParagraphFlow, BorderEndsAtTheNextParagraphWhenTheReservedBytesWentWithAnEarlierCall) {
    // Each paragraph end closes a fill call: the reserved bytes already
    // belong to the host, so the border ends where the next paragraph starts.
    Records expected = {"Font(3,12)", "Border(0,100)", "Text(a)"};
    // The ten Filler records stand where Border(0,-1) is written when both paragraphs fall in one
    // call. Here the end of the border comes after End and before the next text.
    expected.insert(expected.end(), 10, "Filler");
    expected.insert(expected.end(), {"End", "Border(0,-1)", "Text(b)", "End"});
    EXPECT_EQ(runDocument("<T \"a\">\n<P \"Normal\" lb:20:0:Black>\n<T \"b\">\n<P \"Normal\">\n", 0, true), expected);
}

TEST(ParagraphFlow, ShadingIsRegisteredAsTheTagDescribesIt) {
    Harness h;
    addStandardSheet(h);
    h.load("<T \"a\">\n<P \"Normal\" shading:3>\n", 0);
    runParagraphs(h);
    ASSERT_EQ(h.requests().shadingPayloads.size(), 1u);
    // Refers into the harness, which must stay alive while the payload is checked.
    const ShadingDescription &s = h.requests().shadingPayloads[0];
    EXPECT_EQ(s.pattern, 0u);
    EXPECT_EQ(s.density, 45u);
    // The tag gives no colours, so these are the values used without them: foreground 0 and a
    // white background.
    EXPECT_EQ(s.foreground, 0u);
    EXPECT_EQ(s.background, 0xFFFFFFu);
}

// ---- The paragraph tag beyond the look-ahead's first stretch -------------------

// A document whose first paragraph has text lines up to stream offset
// `tagOffset`, where its tag `tag` begins; a second paragraph follows.
struct LongParagraph {
    // Ends with a centred second paragraph, so a test can also see that formatting changes again
    // after the long one.
    std::string document;
    Records texts; // the Text records of the first paragraph
};

// Fills the gap with text lines so that the tag starts exactly at tagOffset. The first line
// already takes 8 bytes, so the offset must be 8 or at least 15: with 1 to 6 bytes left, no text
// line fits and n would be negative.
LongParagraph longParagraph(int32_t tagOffset, const std::string &tag) {
    LongParagraph p;
    p.document = "<T \"a\">\n";
    p.texts.push_back("Text(a)");
    while (static_cast<int32_t>(p.document.size()) < tagOffset) {
        int32_t room = tagOffset - static_cast<int32_t>(p.document.size());
        // A text line costs its text plus 7 bytes. Full lines of 100 are used only while at least
        // 7 bytes remain after them, so the last line can always fill the gap exactly. For offset
        // 4097, 4089 bytes are left at first: 40 full lines and one with n = 82.
        int32_t n = room >= 100 + 7 ? 93 : room - 7; // "<T \"" n bytes "\">\n"
        p.document += "<T \"" + std::string(static_cast<size_t>(n), 'x') + "\">\n";
        // Texts longer than 24 characters are expected as their length only, so 93 of them read
        // Text(#93).
        p.texts.push_back(n > 24 ? "Text(#" + std::to_string(n) + ")" : "Text(" + std::string(n, 'x') + ")");
    }
    p.document += tag + "\n<T \"b\">\n<P \"Centered\">\n";
    return p;
}

TEST(ParagraphFlow, TagSplitBetweenTwoStretchesIsFound) {
    // The look-ahead starts just past the first "<T" (offset 2) and reads a
    // stretch of 4096 bytes, up to offset 4098: the tag begins `inFirst`
    // bytes before that end.
    struct Case {
        std::string tag;
        // How many bytes of the tag lie in the first stretch. With 1, the tag starts at offset
        // 4097 and only its "<" is in that stretch.
        int32_t inFirst;
    };
    // The cuts fall after "<", after "<P", after the space, and inside or just after "<para". In
    // the last case the 14 bytes of the tag lie wholly in the first stretch, which gives the plain
    // result to compare with.
    const Case cases[] = {
        {"<P \"Indented\">", 1},    {"<P \"Indented\">", 2},    {"<P \"Indented\">", 3},    {"<para \"Indented\">", 1},
        {"<para \"Indented\">", 3}, {"<para \"Indented\">", 5}, {"<para \"Indented\">", 6}, {"<P \"Indented\">", 20},
    };
    for (const Case &c : cases) {
        LongParagraph p = longParagraph(4098 - c.inFirst, c.tag);
        // The indent is expected before the first text, although the tag stands some 4000 bytes
        // later. A tag missed at the cut would show here as missing or centred formatting.
        Records expected = {"Font(3,12)", "Indents(720,0,0,0)"};
        expected.insert(expected.end(), p.texts.begin(), p.texts.end());
        expected.insert(expected.end(), {"End", "Indents(0,0,0,2)", "Text(b)", "End"});
        for (int32_t chunk : {0, 1, 3}) {
            SCOPED_TRACE(c.tag + " with " + std::to_string(c.inFirst) + " bytes in the first stretch, reads of " +
                         std::to_string(chunk));
            EXPECT_EQ(runDocument(p.document, chunk), expected);
        }
    }
}

TEST(ParagraphFlow, ParaInTheFirstStretchWinsOverAPInTheNext) {
    // The "<P" preference holds within one stretch only: a "<para" that
    // comes first, in an earlier stretch, is the paragraph's tag.
    std::string document = "<T \"a\">\n<para \"Indented\">\n";
    // The first paragraph takes the style of the "<para", and its End comes directly after
    // Text(a). Centring starts only with the second paragraph, whereas within one stretch the "<P"
    // would have centred the first as well.
    Records expected = {"Font(3,12)", "Indents(720,0,0,0)", "Text(a)", "End", "Indents(0,0,0,2)"};
    while (document.size() < 5000) {
        document += "<T \"" + std::string(93, 'y') + "\">\n";
        expected.push_back("Text(#93)");
    }
    document += "<P \"Centered\">\n";
    expected.push_back("End");
    EXPECT_EQ(runDocument(document, 0), expected);
}

} // namespace
} // namespace paratest
