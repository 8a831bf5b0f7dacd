// Whole documents through the interface: the body loop with the real
// paragraphs, tables, fields and footnotes around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "body/text_runs.h"
#include "core/context.h"
#include "document_builder.h"
#include "read_document.h"
#include "records.h"
#include "test_session.h"
#include "test_stream.h"

namespace {

using Lines = std::vector<std::string>;

// One complete reading: the result of the open, the calls with their bytes, and the records
// decoded from those bytes. The lines are rendered anew each time lines() is called.
struct Output {
    int32_t openResult = 0;
    awhost::ReadResult read;
    awhost::Decoded decoded;
    Lines lines() const { return awtest::recordLines(decoded.records); }
};

// Reads the document to its end with reads of at most `chunk` bytes (0: as
// many as asked for), with the checks every whole read wants.
Output readWith(const std::string &document, int32_t chunk) {
    Output out;
    awhost::TestSession session;
    awhost::TestStream stream(document);
    stream.setMaxBytesPerRead(chunk);
    out.openResult = session.open(stream.stream(), stream.size());
    out.read = session.readAll();
    out.decoded = awhost::decodeRecords(out.read.bytes);
    session.close();
    EXPECT_EQ(out.openResult, AW_OK);
    EXPECT_TRUE(out.read.clean());
    EXPECT_FALSE(out.read.failed());
    for (const awhost::Problem &p : out.decoded.problems) {
        ADD_FAILURE() << awhost::toString(p);
    }
    EXPECT_EQ(session.allocator.liveBlocks(), 0u);
    return out;
}

// Keeps the lines that begin with one of the kinds, in their order. The match is a plain prefix,
// so "Tab " needs its space: "Tab" alone would take the "TableRow" lines too.
Lines only(const Lines &lines, std::initializer_list<const char *> kinds) {
    Lines kept;
    for (const std::string &line : lines) {
        for (const char *kind : kinds) {
            if (line.rfind(kind, 0) == 0) {
                kept.push_back(line);
                // A line that begins with two of the kinds is still kept only once.
                break;
            }
        }
    }
    return kept;
}

// Joins the runs with nothing between them, so the result does not depend on how a text is split
// into runs. Paragraph ends leave no trace in it either.
std::string text(const awhost::Decoded &decoded) {
    std::string all;
    for (const awhost::Record &r : decoded.records) {
        if (const auto *run = r.get<awhost::TextRun>()) {
            all += run->text;
        }
    }
    return all;
}

// A colour, two styles and the flow's start.  A section tag closes its
// section, so each document adds its own after the body.
awtest::DocumentBuilder header() {
    // The flow is left open on return: the caller adds the body, its section tag and flowEnd()
    // before build(). The bodies below refer to these styles and to the colour by name.
    awtest::DocumentBuilder b;
    b.tag("color \"Red\":0:255:255:0")
        .tag("start_styles")
        .tag("style \"Normal\" face:Times size:12")
        .tag("style \"Boxed\" face:Times size:12 lb:20:0:Red")
        .tag("end_styles")
        .flowStart();
    return b;
}

TEST(WholeDocuments, TabsCountFromTheFirstStopInEveryParagraph) {
    std::string doc = header()
                          .text("x^ajy^ajz")
                          .paragraph("\"Normal\" localtabs lt:500 lt:1000:.")
                          .text("p^ajq^ajr")
                          .paragraph("\"Normal\" localtabs lt:500 lt:1000:.")
                          .section()
                          .flowEnd()
                          .build();
    Output out = readWith(doc, 0);
    EXPECT_EQ(only(out.lines(), {"Tab "}), (Lines{"Tab leader=0", "Tab leader=1", "Tab leader=0", "Tab leader=1"}));
}

TEST(WholeDocuments, ParagraphsOfATableCell) {
    std::string doc = header()
                          .line("<RS>")
                          .text("a")
                          .paragraph("\"Normal\"")
                          .text("b")
                          .paragraph("\"Normal\"")
                          .line("<CE width:500 last>")
                          .text("after")
                          .paragraph("\"Normal\"")
                          .section()
                          .flowEnd()
                          .build();
    // The cell's width of 500 is expected as 720 in the row record, a factor of 1.44.
    Output out = readWith(doc, 0);
    // The first paragraph ends when the second begins; the cell's last
    // paragraph ends with the table.
    EXPECT_EQ(only(out.lines(), {"TableRow", "TextRun", "ParagraphEnd"}),
              (Lines{"TableRow cells=[720] margins=0,0,0,0", "TextRun \"a\"", "ParagraphEnd", "TextRun \"b\"",
                     "TableRow end", "TextRun \"after\"", "ParagraphEnd"}));
}

TEST(WholeDocuments, BorderedParagraphEndsItsBorderInTheReservedBytes) {
    std::string doc = header()
                          .text("boxed")
                          .paragraph("\"Boxed\" lb:20:0:Red")
                          .text("plain")
                          .paragraph("\"Normal\"")
                          .section()
                          .flowEnd()
                          .build();
    Lines lines = readWith(doc, 0).lines();
    Lines kept = only(lines, {"TextRun", "ParagraphEnd", "Border", "Filler"});
    // The slice below takes the second to the fourth kept line, so that many must exist. The first
    // one comes ahead of the text and is not compared.
    ASSERT_GE(kept.size(), 5u);
    // The ten bytes reserved before the first paragraph's end hold the
    // record that ends its border.
    EXPECT_EQ(Lines(kept.begin() + 1, kept.begin() + 4),
              (Lines{"TextRun \"boxed\"", "Border paragraph handle=-1", "ParagraphEnd"}));
}

// The size counts markup, not text, and is a lower bound: whole sentences are added until it is
// reached. Sentences 2, 5, 8 and so on end in a backslash, a newline and a space, the others in a
// single space. The running number makes a lost or repeated piece show up in a comparison.
std::string longText(size_t size) {
    std::string s;
    for (int i = 0; s.size() < size; ++i) {
        s += "sentence " + std::to_string(i) + " of a long paragraph, \\\"quoted\\\" and caf^oj;";
        s += i % 3 == 2 ? "\\\n " : " ";
    }
    return s;
}

// The text that longText's markup stands for.
std::string plainText(const std::string &markup) {
    // Knows just the escapes that longText writes; any other markup, such as a doubled caret, is
    // copied as it stands.
    std::string plain;
    for (size_t i = 0; i < markup.size(); ++i) {
        // The continuation stands for no text at all, not even a space: two of its three
        // characters are skipped here and the third by the loop, so "sentence 3" follows directly
        // on the semicolon before it.
        if (markup.compare(i, 3, "\\\n ") == 0) {
            i += 2;
        } else if (markup.compare(i, 2, "\\\"") == 0) {
            plain += '"';
            i += 1;
        } else if (markup.compare(i, 3, "^oj") == 0) {
            // Three characters of markup become one byte, 0xE9, which is an e with an acute accent
            // in Latin-1 and Windows-1252.
            plain += '\xe9';
            i += 2;
        } else {
            plain += markup[i];
        }
    }
    return plain;
}

TEST(WholeDocuments, LongParagraphInOneTextTagComesWholeWithItsFormattingFirst) {
    std::string markup = longText(150000);
    std::string doc = header()
                          .line("<T \"" + markup + "\" bold color:Red face:\"Helvetica Narrow\" size:14>")
                          .paragraph("\"Normal\"")
                          .text("next paragraph")
                          .paragraph("\"Normal\"")
                          .section()
                          .flowEnd()
                          .build();
    Lines reference;
    for (int32_t chunk : {0, 1, 9}) {
        SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
        Output out = readWith(doc, chunk);
        EXPECT_GE(out.read.calls.size(), 3u);
        for (const auto &call : out.read.calls) {
            EXPECT_LE(call.size, AW_MAX_FILL_BYTES);
        }
        Lines lines = out.lines();
        size_t firstText = 0;
        while (firstText < lines.size() && lines[firstText].rfind("TextRun", 0) != 0) {
            ++firstText;
        }
        Lines before(lines.begin(), lines.begin() + static_cast<long>(firstText));
        EXPECT_EQ(only(before, {"CharAttribute", "TextColour"}),
                  (Lines{"CharAttribute bold on", "TextColour 0x0000ff"}));
        EXPECT_EQ(before.back(), "Font handle=1 size=14");
        EXPECT_EQ(text(out.decoded), plainText(markup) + "next paragraph");
        if (reference.empty()) {
            reference = lines;
        } else {
            EXPECT_EQ(lines, reference);
        }
    }
}

TEST(WholeDocuments, HeaderBlockReadInTheMiddleOfALongTextLeavesItWhole) {
    std::string doc = header()
                          .line("<T \"" + longText(80000) + "\" bold face:Garamond>")
                          .paragraph("\"Normal\"")
                          .line("<section  oddheader:Normal \"H\">")
                          .flowEnd()
                          .line("<start_hdrftr \"H\">")
                          .text("header text", "italic")
                          .paragraph("\"Normal\"")
                          .tag("end_hdrftr")
                          .build();
    Output plain = readWith(doc, 0);

    awhost::TestSession session;
    ASSERT_EQ(session.open(doc), AW_OK);
    awhost::FillResult first = session.fill();
    ASSERT_EQ(first.result, AW_OK);
    ASSERT_EQ(session.context()->reading.textContinuation.active, 1);
    awhost::StreamRead block = session.readStream(0, 0);
    EXPECT_EQ(block.openResult, AW_OK);
    EXPECT_EQ(block.closeResult, AW_OK);
    // The block's text starts afresh: its own font, its own attributes.
    EXPECT_EQ(only(awtest::recordLines(awhost::decodeRecords(block.read.bytes).records),
                   {"TextRun", "CharAttribute", "Font"}),
              (Lines{"CharAttribute italic on", "Font handle=0 size=12", "TextRun \"header text\"",
                     "CharAttribute italic off"}));
    awhost::ReadResult rest = session.readAll();
    std::vector<uint8_t> all = first.bytes;
    all.insert(all.end(), rest.bytes.begin(), rest.bytes.end());
    EXPECT_EQ(awtest::recordLines(awhost::decodeRecords(all).records), plain.lines());
}

std::string repeat(const std::string &piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) {
        s += piece;
    }
    return s;
}

// A document with the records that make one call's output big: windows full
// of escaped quotes, tags with thousands of attributes, fifty tab stops in
// each paragraph, rows of many cells.
std::string heavyDocument() {
    awtest::DocumentBuilder b = header();
    std::string tabs = "\"Normal\" localtabs";
    for (int i = 0; i < 50; ++i) {
        // The stops rise strictly, 100, 111, 120, 131 and so on up to 591, in steps of 11 and 9 by
        // turns, so no two are equal.
        tabs += " lt:" + std::to_string(100 + i * 10 + (i % 2));
    }
    std::string row = "<RS>";
    // The first cell begins with the row tag in place of a text, so its paragraph is empty. The
    // seventieth carries "last", which closes the row, and has no border.
    for (int i = 0; i < 70; ++i) {
        b.line(i == 0 ? row : "<T \"cell\">").paragraph("\"Normal\"");
        b.line(i == 69 ? "<CE width:10 shading:3 last>" : "<CE width:10 shading:3 lb:20:0:Red>");
    }
    for (int p = 0; p < 6; ++p) {
        // Three bytes of markup 1300 times, 3900 in all, with an escape in every piece.
        b.line("<T \"" + repeat("x\\\"", 1300) + "\">").paragraph(tabs);
        // One letter of text with 1200 attribute words in the same tag: here the output comes from
        // the attributes and not from the text.
        b.line("<T \"y\"" + repeat(" bold italic", 600) + ">").paragraph("\"Boxed\" lb:20:0:Red");
        // Six bytes 8000 times make 48000 bytes of markup in a single tag, with a line
        // continuation in each piece.
        b.line("<T \"" + repeat("a^^\\\n ", 8000) + "\" underline>").paragraph(tabs + " rt:9000");
    }
    return b.section().flowEnd().build();
}

TEST(WholeDocuments, NoCallWritesMoreThanTheLimit) {
    std::string doc = heavyDocument();
    for (int32_t chunk : {0, 1, 50}) {
        SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
        Output out = readWith(doc, chunk);
        ASSERT_GE(out.read.calls.size(), 10u);
        // The heavy tags' records come whole when they fit into one call,
        // and a text element that does not is cut before the limit.
        const int32_t bound = AW_MAX_FILL_BYTES;
        for (const auto &call : out.read.calls) {
            EXPECT_EQ(call.result, AW_OK);
            EXPECT_LE(call.size, bound);
        }
        EXPECT_GT(out.read.bytes.size(), 600000u); // the heavy tags did come through
    }
}

// A footnote long enough to span several calls of the appendix.
std::string footnoteMarkup() { return "the footnote's text: " + longText(12000); }

// Brings together fields, a link, a footnote, a bordered long paragraph, a table row and two
// sections, so that one comparison of records covers the passages from each to the next. With crlf
// the builder is asked for the other line ending and the content stays the same.
std::string mixedDocument(bool crlf = false) {
    awtest::DocumentBuilder b = header();
    b.crlf(crlf);
    b.text("Title", "bold size:20").paragraph("\"Normal\" justifycenter");
    b.line("<S_F outdated >").text("date 1").line("<FV>").text("22.12.2026").line("<E_F>").paragraph("\"Normal\"");
    b.line("<S_F fieldtype:16 >")
        .line("<T \"macro \\\"WP_HYPERLINK@\\\" -pass \\\"#top\\\" -pass \\\"\\\"\">")
        .line("<FV>")
        .text("a link")
        .line("<E_F>")
        .paragraph("\"Normal\"");
    b.text("see note").line("<S_F footnote \"n1\" >").line("<FV>").text("1").line("<E_F>").paragraph("\"Normal\"");
    b.line("<T \"" + longText(9000) + "\" italic>").paragraph("\"Boxed\" lb:20:0:Red");
    b.line("<RS>").text("c1").paragraph("\"Normal\"").line("<CE width:500>");
    b.text("c2").paragraph("\"Normal\"").line("<CE width:700 last>");
    b.section(); // the first section ends, the second has two columns on a new page
    b.text("left column").paragraph("\"Normal\"").tag("column_break").text("right column").paragraph("\"Normal\"");
    b.tag("page_break").text("end").paragraph("\"Normal\"");
    // As a section tag closes its section, the two columns apply to what was written before this
    // line, from "left column" on.
    b.line("<section  columns:2 gutterwidth:500 next_page>");
    b.flowEnd();
    // The name "n1" ties this block to the reference in the flow. The block itself stands after
    // the flow's end.
    b.line("<start_footnote \"n1\">").line("<T \"" + footnoteMarkup() + "\">").paragraph("\"Normal\"");
    b.tag("end_footnote");
    return b.build();
}

TEST(WholeDocuments, RecordsDoNotDependOnHowTheStreamDeliversItsBytes) {
    std::string doc = mixedDocument();
    Lines reference = readWith(doc, 0).lines();
    // Makes sure that the fields, the link and the columns are in the reference at all; two
    // readings that both dropped them would still be equal.
    EXPECT_EQ(only(reference, {"Field", "Hyperlink", "Columns"}).size(), 5u);
    std::string all = text(readWith(doc, 0).decoded);
    std::string note = plainText(footnoteMarkup());
    // A text shorter than the note would make the subtraction below wrap around, so the test stops
    // here in that case.
    ASSERT_GE(all.size(), note.size());
    // The footnote's text comes last in the output, whole, although its reference stands near the
    // start.
    EXPECT_EQ(all.substr(all.size() - note.size()), note);
    for (int32_t chunk : {1, 2, 7, 64, 1000}) {
        SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
        EXPECT_EQ(readWith(doc, chunk).lines(), reference);
    }
}

TEST(WholeDocuments, LinesEndingInCarriageReturnAndLineFeedGiveTheSameRecords) {
    Lines reference = readWith(mixedDocument(), 0).lines();
    // At one byte a time the carriage return and its line feed arrive in different reads, so the
    // pair has to be recognised across them.
    for (int32_t chunk : {0, 1}) {
        SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
        EXPECT_EQ(readWith(mixedDocument(true), chunk).lines(), reference);
    }
}

} // namespace

namespace {

// Blocks that no reference names may stand before and between the
// referenced ones: every referenced text is still found, in the order of
// the references.  The search stops once every name has its block.
TEST(WholeDocuments, FootnoteBlocksThatNoReferenceNamesAreSearchedPast) {
    awtest::DocumentBuilder b = header();
    for (const char *name : {"a", "b", "a"}) {
        b.text("see").line(std::string("<S_F footnote \"") + name + "\" >").line("<FV>").text("*").line("<E_F>");
        b.paragraph("\"Normal\"");
    }
    b.section().flowEnd();
    const std::pair<const char *, const char *> blocks[] = {{"spare", "unused"}, {"a", "note a"}, {"other", "unused"},
                                                            {"more", "unused"},  {"b", "note b"}, {"a", "late"}};
    for (const auto &[name, note] : blocks) {
        b.line(std::string("<start_footnote \"") + name + "\">").text(note);
        b.paragraph("\"Normal\"").tag("end_footnote");
    }
    Output out = readWith(b.build(), 0);
    EXPECT_EQ(text(out.decoded), "see*see*see*--------------------note anote b");
}

} // namespace

namespace {

// A face named by a style and by text tags is one font: one registration,
// one handle, whatever digits or substitution its name has.
TEST(WholeDocuments, AFaceNamedByAStyleAndATextTagIsOneFont) {
    std::string doc = awtest::DocumentBuilder()
                          .tag("start_styles")
                          .tag("style \"Univers\" face:\"Univers 55\" size:10")
                          .tag("style \"Dingbats\" face:\"ITC Zapf Dingbats (D1)\" size:10")
                          .tag("end_styles")
                          .flowStart()
                          .text("a", "face:\"Univers 55\"")
                          .paragraph("\"Univers\"")
                          .text("b", "face:\"ITC Zapf Dingbats (D1)\"")
                          .paragraph("\"Dingbats\" face:\"ITC Zapf Dingbats (D1)\" justifycenter")
                          .text("c", "face:\"Univers 55\"")
                          .text("d")
                          .paragraph("\"Univers\" face:\"Univers 55\"")
                          .section()
                          .flowEnd()
                          .build();
    awhost::TestSession session;
    ASSERT_EQ(session.open(doc), AW_OK);
    awhost::ReadResult read = session.readAll();
    ASSERT_FALSE(read.failed());
    EXPECT_EQ(session.registry.fonts(), (std::vector<std::string>{"Univers 55", "ITC Zapf Dingbats"}));
    EXPECT_EQ(
        only(awtest::recordLines(awhost::decodeRecords(read.bytes).records), {"Font", "TextRun", "ParagraphIndents"}),
        (Lines{"Font handle=0 size=10", "Font handle=0 size=10", "TextRun \"a\"", "Font handle=1 size=10",
               "ParagraphIndents left=0 right=0 first=0 align=centred", "Font handle=1 size=10", "TextRun \"b\"",
               "Font handle=0 size=10", "ParagraphIndents left=0 right=0 first=0 align=left", "Font handle=0 size=10",
               "TextRun \"c\"", "TextRun \"d\""}));
}

} // namespace

// The records of each call, in the order the calls wrote them.
std::vector<Lines> linesByCall(const Output &out) {
    Lines all = out.lines();
    std::vector<Lines> calls;
    size_t end = 0;
    size_t record = 0;
    for (const auto &call : out.read.calls) {
        end += static_cast<size_t>(call.size);
        calls.emplace_back();
        while (record < all.size() && out.decoded.records[record].offset < end) {
            calls.back().push_back(all[record++]);
        }
    }
    return calls;
}

TEST(WholeDocuments, CallsEndBetweenTagsWhenEveryTagFitsIntoACall) {
    // Call 1 ends after the long text of the first paragraph; call 2 takes
    // its paragraph end and a bordered paragraph of short text tags.  The
    // tag that carries call 2 past the threshold is written whole and ends
    // it, wherever in that tag the threshold falls.
    struct Case {
        const char *name;
        std::string lastText;
        const char *lastAttributes;
        Lines endOfCall2;
        Lines startOfCall3;
    };
    const std::vector<Case> cases = {
        // The paragraph tag carries the call over: the next paragraph's
        // Border record cannot go into the bytes reserved in an earlier call.
        {"paragraph tag",
         std::string(90, 'b'),
         "",
         {"Filler x10", "ParagraphEnd"},
         {"Border paragraph handle=-1", "TextRun \"c\""}},
        {"paragraph tag, later",
         std::string(104, 'b'),
         "",
         {"Filler x10", "ParagraphEnd"},
         {"Border paragraph handle=-1", "TextRun \"c\""}},
        // The text's first record carries it over: the rest of the tag, its
        // switch-off included, still comes in the call.
        {"text tag",
         std::string(120, 'b') + "^ajtail",
         "bold",
         {"TextRun \"" + std::string(120, 'b') + "\"", "Tab leader=0", "TextRun \"tail\"", "CharAttribute bold off"},
         {"Border paragraph handle=-1", "ParagraphEnd"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        awtest::DocumentBuilder b = header();
        b.text(std::string(3100, 'a')).paragraph("\"Normal\"");
        for (int i = 0; i < 27; ++i) {
            b.text(std::string(100, 'b'));
        }
        b.text(c.lastText, c.lastAttributes)
            .paragraph("\"Boxed\" lb:20:0:Red")
            .text("c")
            .paragraph("\"Normal\"")
            .section()
            .flowEnd();
        for (int32_t chunk : {0, 1}) {
            Output out = readWith(b.build(), chunk);
            std::vector<Lines> calls = linesByCall(out);
            ASSERT_GE(calls.size(), 3u);
            ASSERT_GE(calls[1].size(), c.endOfCall2.size());
            ASSERT_GE(calls[2].size(), c.startOfCall3.size());
            EXPECT_EQ(Lines(calls[1].end() - static_cast<std::ptrdiff_t>(c.endOfCall2.size()), calls[1].end()),
                      c.endOfCall2);
            EXPECT_EQ(Lines(calls[2].begin(), calls[2].begin() + static_cast<std::ptrdiff_t>(c.startOfCall3.size())),
                      c.startOfCall3);
            EXPECT_GE(out.read.calls[1].size, AW_FILL_THRESHOLD);
        }
    }
}

TEST(WholeDocuments, RowLookAheadSeesTheCellEndsTheBodySees) {
    // After a text tag the body reads the next line with the tag matcher,
    // which passes blanks; after any other tag the line skip passes over a
    // line that does not begin with "<".  The row's layout must count the
    // same tags.
    struct Case {
        const char *name;
        Lines body;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"indented cell end after text",
         {"<RS>", "<T \"a\">", "  <CE width:500>", "<T \"b\">", "<P \"Normal\">", "<CE width:250 last>"},
         {"TableRow cells=[720,360] margins=0,0,0,0", "TextRun \"a\"", "CellEnd", "TextRun \"b\"", "TableRow end"}},
        {"indented row after text",
         {"<RS>", "<T \"a\">", "<CE width:500>", "<T \"b\">", "   <RS>", "<T \"c\">", "<P \"Normal\">",
          "<CE width:250 last>"},
         {"TableRow cells=[720] margins=0,0,0,0", "TextRun \"a\"", "CellEnd", "TextRun \"b\"",
          "TableRow cells=[360] margins=0,0,0,0", "TextRun \"c\"", "TableRow end"}},
        {"indented cell end after a paragraph tag",
         {"<RS>", "<T \"a\">", "<P \"Normal\">", "  <CE width:500>", "<T \"b\">", "<P \"Normal\">",
          "<CE width:250 last>"},
         {"TableRow cells=[360] margins=0,0,0,0", "TextRun \"a\"", "TextRun \"b\"", "TableRow end"}},
        {"indented cell end in a continued string",
         {"<RS>", "<T \"a\\", "  <CE width:500>\">", "<P \"Normal\">", "<CE width:250 last>"},
         {"TableRow cells=[360] margins=0,0,0,0", "TextRun \"a\"", "TextRun \" <CE width:500>\"", "TableRow end"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        awtest::DocumentBuilder b = header();
        for (const std::string &line : c.body) {
            b.line(line);
        }
        std::string doc = b.line("<T \"after\">").paragraph("\"Normal\"").section().flowEnd().build();
        for (int32_t chunk : {0, 1}) {
            Output out = readWith(doc, chunk);
            Lines kept = only(out.lines(), {"TableRow", "TextRun", "CellEnd"});
            ASSERT_FALSE(kept.empty());
            kept.pop_back(); // "after"
            EXPECT_EQ(kept, c.expected);
        }
    }
}

TEST(WholeDocuments, EveryTextTagOnALineIsTranslated) {
    // Skipping the rest of the line after a text tag's ">" would lose the
    // text of the tags that follow it there.
    struct Case {
        const char *line;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"<T \"one\"><T \"two\">", {"TextRun \"one\"", "TextRun \"two\""}},
        {"<T \"one\" bold>  <T \"two\" italic>",
         {"CharAttribute bold on", "TextRun \"one\"", "CharAttribute bold off", "CharAttribute italic on",
          "TextRun \"two\"", "CharAttribute italic off"}},
        {"<T \"a\"> <text \"b\"> <T \"c\">", {"TextRun \"a\"", "TextRun \"b\"", "TextRun \"c\""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::string doc = header().line(c.line).paragraph("\"Normal\"").section().flowEnd().build();
        for (int32_t chunk : {0, 1}) {
            EXPECT_EQ(only(readWith(doc, chunk).lines(), {"TextRun", "CharAttribute"}), c.expected);
        }
    }
}
