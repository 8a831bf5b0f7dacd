// The Markdown output: the writer driven with the model's events, what two
// Markdown readers (pandoc and cmark-gfm, when installed) make of it, and
// awconvert --to markdown on every example and generated shape.  Also the
// HTML page's note marks, which only the same events make links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <unistd.h>

#include "cli_test_support.h"
#include "docgen.h"
#include "held_document.h"
#include "html_page.h"
#include "html_renderer.h"
#include "markdown_renderer.h"
#include "package_tools.h"

namespace {

using namespace clitest;
namespace fs = std::filesystem;
using awconvert::CharFormat;
using awconvert::FlowSink;

// A fixed date and version, so that what is expected, such as "03/05/2026" for a date field, does
// not depend on the day the tests run.
awconvert::RenderOptions options() {
    awconvert::RenderOptions o;
    o.date = {2026, 3, 5};
    o.version = "9.9";
    return o;
}

CharFormat plain() { return {}; }
CharFormat bold() {
    CharFormat f;
    f.bold = true;
    return f;
}
CharFormat italic() {
    CharFormat f;
    f.italic = true;
    return f;
}
CharFormat boldItalic() {
    CharFormat f = bold();
    f.italic = true;
    return f;
}
CharFormat struck() {
    CharFormat f;
    f.strike = true;
    return f;
}
CharFormat underlined() {
    CharFormat f;
    f.underline = true;
    return f;
}
// Links are numbered from 1: linked(1) stands for the first entry of the document's links, and 0
// is text without a link.
CharFormat linked(int32_t number, CharFormat f = {}) {
    f.link = number;
    return f;
}

using Events = std::function<void(FlowSink &)>;

// The options are taken by value, so they live until the function returns; the writer refers to
// them up to finish(). The output is read only after finish(), which may still add to it, such as
// the definition of a mark whose note never came.
std::string markdown(const Events &events, HeldDocument &document, awconvert::RenderOptions renderOptions = options()) {
    awconvert::StringSink out;
    auto writer = awconvert::makeMarkdownEventWriter(out, document.name, document, renderOptions);
    events(writer->events());
    writer->finish();
    return out.text;
}
// For events that need nothing from the document: it has no links and no extracted graphics.
std::string markdown(const Events &events) {
    HeldDocument document;
    return markdown(events, document);
}

struct TextRun {
    std::string text;
    CharFormat format;
};

// One paragraph of the runs given.
Events paragraph(std::vector<TextRun> runs) {
    // The runs are captured by value, so the events can be kept in a table of cases and played
    // long after the argument is gone. With no runs the paragraph is begun and ended with nothing
    // in it.
    return [runs](FlowSink &sink) {
        sink.beginParagraph({});
        for (const TextRun &run : runs) {
            sink.text(run.format, run.text);
        }
        sink.endParagraph();
    };
}

// A table of rows of one-paragraph cells.
Events table(std::vector<std::vector<std::string>> rows) {
    return [rows](FlowSink &sink) {
        for (const auto &cells : rows) {
            awconvert::RowStart start;
            // Each row gives its own list of widths, one for each of its cells, so rows of one
            // table may differ in their count of cells, as {"a", "b"} and {"c", "d", "e"} do
            // below.
            start.widths.assign(cells.size(), 1440);
            sink.beginRow(start);
            for (size_t i = 0; i < cells.size(); ++i) {
                sink.beginCell({i, -1, 0});
                sink.beginParagraph({});
                sink.text({}, cells[i]);
                sink.endParagraph();
                sink.endCell();
            }
            sink.endRow();
        }
        // A row's end does not end the table, since another row may follow; it takes this event to
        // part the table from what comes next.
        sink.endTable();
    };
}

// What a Markdown reader makes of the text, when it is installed.
struct Reader {
    std::string name;
    std::vector<std::string> htmlCommand, plainCommand; // the file goes last
};

// Both commands of a reader take the same Markdown; the HTML shows the structure, the plain form
// the bare text. cmark-gfm has to be told each extension by name, where pandoc's gfm brings them
// along. Without --wrap=none pandoc would break long paragraphs into lines of its own.
std::vector<Reader> readers() {
    return {
        {"pandoc",
         {"pandoc", "-f", "gfm", "-t", "html", "--wrap=none"},
         {"pandoc", "-f", "gfm", "-t", "plain", "--wrap=none"}},
        {"cmark-gfm",
         {"cmark-gfm", "-e", "table", "-e", "strikethrough", "-e", "footnotes", "-e", "autolink", "-t", "html"},
         {"cmark-gfm", "-e", "table", "-e", "strikethrough", "-e", "footnotes", "-e", "autolink", "-t", "plaintext"}}};
}

// The text goes through a file of the process's own beside the tests' work
// directories, so that reading leaves the running test's directory alone.
std::string readWith(std::vector<std::string> command, const std::string &text) {
    // The process id in the name keeps test processes that run side by side from reading each
    // other's text. Within one process each call writes over the last one's file.
    fs::path file = fs::path(AW_CLI_WORK) / "markdown-reads" / ("read-" + std::to_string(::getpid()) + ".md");
    fs::create_directories(file.parent_path());
    writeFile(file, text);
    command.push_back(file.string());
    ToolRun run = runTool(command);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that gives one back.
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// HTML without comments (pandoc passes them on, cmark-gfm omits them with
// a comment of its own) and the line ends.
std::string withoutComments(std::string html) {
    // The search starts again from the front after each removal, until no comment is left: "a<!--
    // x -->b" loses the ten bytes from offset 1 and becomes "ab".
    for (size_t at; (at = html.find("<!--")) != std::string::npos;) {
        html.erase(at, html.find("-->", at) + 3 - at);
    }
    std::erase(html, '\n');
    return html;
}

// ---- Emphasis ------------------------------------------------------------

struct EmphasisCase {
    // The name becomes part of the test's name, so it must be unique among the cases and made of
    // letters, digits and underscores only.
    std::string name;
    std::vector<TextRun> runs;
    // What the writer must give to the byte; this is checked even where no reader is installed.
    std::string markdown;
    std::string html; // what a reader shows, as HTML
};

// CommonMark decides by the neighbouring characters whether stars open or close emphasis. In
// "a**(b)**c" the first stars stand between a letter and a bracket and cannot open, so the
// brackets go outside: "a(**b**)c". Blanks at a run's edges go outside too, because stars followed
// by a blank do not open. A run of punctuation alone is left with nothing to emphasise and gets no
// stars.
std::vector<EmphasisCase> emphasisCases() {
    // Where bold meets italic, "**foo**" and "*bar*" would join into one run of three stars and be
    // paired otherwise, so an empty comment parts them. Tildes beside stars need none, being
    // another character. A colon that could open an emoji name is escaped even when the name is
    // spread over two runs, while the colon in "12:25" stays. Bytes such as \xe9 and \x93 are
    // Windows-1252: the first is a letter, the second a quotation mark that stands outside the
    // stars.
    return {
        {"PunctuationInsideABoldRunStandsOutside",
         {{"a", plain()}, {"(b)", bold()}, {"c", plain()}},
         "a(**b**)c\n",
         "<p>a(<strong>b</strong>)c</p>"},
        {"ColonAfterBoldWord",
         {{"Note:", bold()}, {" the rest", plain()}},
         "**Note**: the rest\n",
         "<p><strong>Note</strong>: the rest</p>"},
        {"BlanksAtTheEdgesStandOutside",
         {{"x", plain()}, {" spaced ", bold()}, {"y", plain()}},
         "x **spaced** y\n",
         "<p>x <strong>spaced</strong> y</p>"},
        {"BoldThenItalicInsideAWord",
         {{"foo", bold()}, {"bar", italic()}},
         "**foo**<!-- -->*bar*\n",
         "<p><strong>foo</strong><em>bar</em></p>"},
        {"ItalicThenBoldInsideAWord",
         {{"foo", italic()}, {"bar", bold()}},
         "*foo*<!-- -->**bar**\n",
         "<p><em>foo</em><strong>bar</strong></p>"},
        {"ItalicInsideBold",
         {{"foo", bold()}, {"bar", boldItalic()}, {"baz", bold()}},
         "**foo*bar*baz**\n",
         "<p><strong>foo<em>bar</em>baz</strong></p>"},
        {"BoldItalicThenBold",
         {{"foo", boldItalic()}, {"bar", bold()}},
         "***foo*bar**\n",
         "<p><strong><em>foo</em>bar</strong></p>"},
        {"BoldItalicThenItalicInsideAWord",
         {{"foo", boldItalic()}, {"bar", italic()}},
         "***foo***<!-- -->*bar*\n",
         "<p><em><strong>foo</strong></em><em>bar</em></p>"},
        {"StruckThenBold",
         {{"old", struck()}, {"new", bold()}},
         "~~old~~**new**\n",
         "<p><del>old</del><strong>new</strong></p>"},
        {"StruckTwiceInsideAWord",
         {{"a", struck()}, {"b", boldItalic()}, {"c", struck()}},
         "~~a~~***b***~~c~~\n",
         "<p><del>a</del><em><strong>b</strong></em><del>c</del></p>"},
        {"BoldAcrossAPlainBlank",
         {{"a", bold()}, {" ", plain()}, {"b", bold()}},
         "**a b**\n",
         "<p><strong>a b</strong></p>"},
        {"PunctuationOnlyHasNoDelimiters", {{"x ", plain()}, {"...", bold()}}, "x ...\n", "<p>x ...</p>"},
        {"EscapedStarsInsideBold", {{"*a*", bold()}}, "\\***a**\\*\n", "<p>*<strong>a</strong>*</p>"},
        {"EmojiNameAcrossRuns", {{"a :smi", plain()}, {"le: b", plain()}}, "a \\:smile: b\n", "<p>a :smile: b</p>"},
        {"EmojiNameIntoBold",
         {{"x :smi", plain()}, {"le:", bold()}},
         "x \\:smi**le**:\n",
         "<p>x :smi<strong>le</strong>:</p>"},
        {"TimeEndsAParagraph", {{"at 12:25", plain()}}, "at 12:25\n", "<p>at 12:25</p>"},
        {"UnderlineHasNoForm", {{"under", underlined()}, {"line", plain()}}, "underline\n", "<p>underline</p>"},
        {"AccentedLettersAreWordCharacters",
         {{"caf", plain()}, {"\xe9", bold()}, {"s", plain()}},
         "caf**\xc3\xa9**s\n",
         "<p>caf<strong>\xc3\xa9</strong>s</p>"},
        {"QuotesAreNot",
         {{"say ", plain()}, {"\x93hi\x94", italic()}, {"!", plain()}},
         "say \xe2\x80\x9c*hi*\xe2\x80\x9d!\n",
         "<p>say \xe2\x80\x9c<em>hi</em>\xe2\x80\x9d!</p>"},
    };
}

// GoogleTest finds this by the argument's type and prints the case's name in its messages, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const EmphasisCase &c, std::ostream *out) { *out << c.name; }

// The cases are registered under "Cases/MarkdownEmphasis", so the plain TEST of the same suite
// name further down does not clash with this fixture.
class MarkdownEmphasis : public ::testing::TestWithParam<EmphasisCase> {};

TEST_P(MarkdownEmphasis, DelimitersEveryReaderTakesAsMeant) {
    const EmphasisCase &c = GetParam();
    std::string md = markdown(paragraph(c.runs));
    EXPECT_EQ(md, c.markdown);
    for (const Reader &reader : readers()) {
        // A reader that is not installed is named in the output and passed over; the test does not
        // become a skipped one, because the exact comparison above has been made already.
        if (std::optional<std::string> missing = missingTool(reader.htmlCommand[0])) {
            std::cout << "not read with " << reader.name << ": " << *missing << "\n";
            continue;
        }
        EXPECT_EQ(withoutComments(readWith(reader.htmlCommand, md)), c.html) << reader.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkdownEmphasis, ::testing::ValuesIn(emphasisCases()),
                         [](const auto &info) { return info.param.name; });

// Text as a reader shows it, each byte with the emphasis it shows in
// (kStrike, kBold, kItalic bits as the runs have them).
struct Shown {
    // Both grow and shrink together, one entry of emphasis for each byte of text, so that
    // emphasis[i] belongs to text[i].
    std::string text;
    std::vector<uint8_t> emphasis;

    void add(char c, uint8_t e) {
        // White space runs together and leaves the ends, in HTML as in Markdown.
        bool blank = c == ' ' || c == '\n' || c == '\t';
        // Blanks are stored as a space whatever they were, so looking for a space at the end is
        // enough: "a \n\tb" becomes "a b". The blank kept has the emphasis of the first in its
        // stretch.
        if (blank && (text.empty() || text.back() == ' ')) {
            return;
        }
        text += blank ? ' ' : c;
        emphasis.push_back(e);
    }
    void trim() {
        // One blank is the most there can be at the end, since add() never stores two in a row.
        if (!text.empty() && text.back() == ' ') {
            text.pop_back();
            emphasis.pop_back();
        }
    }
};
// One bit each, so that they combine in a byte: bold text in a link is 2 + 8 = 10.
constexpr uint8_t kStruck = 1, kStrong = 2, kEmphasised = 4, kLinked = 8;

uint8_t emphasisOf(const CharFormat &f) {
    // Underlining is left out, having no form in Markdown. The link bit tells only that there is a
    // link, not which one.
    return static_cast<uint8_t>((f.strike ? kStruck : 0) | (f.bold ? kStrong : 0) | (f.italic ? kEmphasised : 0) |
                                (f.link != 0 ? kLinked : 0));
}

// The paragraphs of a reader's HTML, their tags read for emphasis only.
std::vector<Shown> paragraphsOf(const std::string &html) {
    std::vector<Shown> paragraphs;
    // Depths rather than flags, so that with nested tags of one kind the emphasis lasts until the
    // outermost is closed.
    int strike = 0, strong = 0, em = 0, link = 0;
    bool inParagraph = false;
    for (size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (c == '<') {
            size_t end = html.find('>', i);
            std::string tag = html.substr(i + 1, end - i - 1);
            // This stops on the ">", and the loop's own step moves past it. Each "<" met here
            // begins a tag, since one in the text comes as "&lt;".
            i = end;
            bool closing = tag.starts_with("/");
            // The name ends at a blank or a slash: "a href=..." gives "a", "br /" gives "br". For
            // "/strong" the search starts behind the slash and finds no end, so the length is huge
            // and substr() takes all that is left, "strong".
            std::string name =
                tag.substr(closing ? 1 : 0, tag.find_first_of(" /", closing ? 1 : 0) - (closing ? 1 : 0));
            int step = closing ? -1 : 1;
            if (name == "p") {
                inParagraph = !closing;
                if (!closing) {
                    paragraphs.emplace_back();
                } else {
                    paragraphs.back().trim();
                }
            } else if (name == "del") {
                strike += step;
            } else if (name == "strong") {
                strong += step;
            } else if (name == "em") {
                em += step;
            } else if (name == "a") {
                link += step;
            } else if (name == "br" && inParagraph) {
                // A line break counts as a blank, and add() merges it with the newline a reader
                // may write after the tag. Its emphasis of 0 is not compared, since only letters
                // and digits are.
                paragraphs.back().add(' ', 0);
            }
            continue;
        }
        // Between paragraphs there are only the reader's line ends, which belong to no text.
        if (!inParagraph) {
            continue;
        }
        if (c == '&') {
            size_t end = html.find(';', i);
            std::string entity = html.substr(i + 1, end - i - 1);
            i = end;
            // An entity not listed becomes "?", which the random alphabets do not contain, so it
            // shows up as a difference in the text.
            c = entity == "amp" ? '&' : entity == "lt" ? '<' : entity == "gt" ? '>' : entity == "quot" ? '"' : '?';
        }
        paragraphs.back().add(c, static_cast<uint8_t>((strike > 0 ? kStruck : 0) | (strong > 0 ? kStrong : 0) |
                                                      (em > 0 ? kEmphasised : 0) | (link > 0 ? kLinked : 0)));
    }
    return paragraphs;
}

// Paragraphs of runs made at random of letters, blanks, line breaks and
// every character Markdown gives a meaning, each run with emphasis of its
// own and some in links: every reader shows each paragraph's text as it
// was, and each letter with its run's emphasis and link.
TEST(MarkdownEmphasis, RandomRunsReadBackWithTheirEmphasis) {
    // The space stands here twice and so is drawn twice as often as any other character.
    static constexpr std::string_view kAlphabet = "abc1  \t\n*_~[]()<>#|\\:!.-+=&`^$";
    static const std::vector<CharFormat> kFormats = {plain(), bold(), italic(), boldItalic(), struck(), underlined()};
    // The seed is fixed, and the standard lays down what mt19937 yields from it. Taking remainders
    // instead of using a library distribution, whose results may differ between libraries, gives
    // the same paragraphs everywhere, so a failure can be repeated.
    std::mt19937 random(20261231);
    std::vector<std::vector<TextRun>> paragraphs(5000);
    for (auto &runs : paragraphs) {
        size_t count = 1 + random() % 5;
        runs.push_back({"x", plain()}); // a start that no syntax can take
        for (size_t r = 0; r < count; ++r) {
            TextRun run{{}, kFormats[random() % kFormats.size()]};
            // Three of the five entries are 0, so about two runs in five are links, to the first
            // or the second entry of the document's links.
            static constexpr int32_t kLinks[] = {0, 0, 0, 1, 2};
            run.format.link = kLinks[random() % std::size(kLinks)];
            for (size_t length = 1 + random() % 6; length > 0; --length) {
                run.text += kAlphabet[random() % kAlphabet.size()];
            }
            runs.push_back(run);
        }
        // A plain letter at the end keeps the last run's blanks and line breaks inside the
        // paragraph. With the "x" in front it also means that no paragraph is empty, so the count
        // of paragraphs can be compared.
        runs.push_back({"z", plain()});
    }
    HeldDocument document;
    awconvert::LinkTargets url, file;
    // Both targets hold what would end or spoil a link's destination if written bare: blanks,
    // round and square brackets, a backslash.
    url.jump = "https://example.org/a b(c)";
    file.file = "notes\\x [y].aw";
    document.links = {url, file};
    std::string md = markdown(
        [&](FlowSink &sink) {
            // All the paragraphs go into one document, so each reader is started once and not 5000
            // times. Syntax that leaks out of one paragraph may then also disturb the next.
            for (const auto &runs : paragraphs) {
                paragraph(runs)(sink);
            }
        },
        document);
    // What is expected goes through the same add() and trim() as the reader's text, so blanks are
    // run together alike on both sides.
    std::vector<Shown> expected;
    for (const auto &runs : paragraphs) {
        Shown shown;
        for (const TextRun &run : runs) {
            for (char c : run.text) {
                shown.add(c, emphasisOf(run.format));
            }
        }
        shown.trim();
        expected.push_back(shown);
    }
    bool read = false;
    for (const Reader &reader : readers()) {
        if (missingTool(reader.htmlCommand[0])) {
            continue;
        }
        read = true;
        std::vector<Shown> found = paragraphsOf(readWith(reader.htmlCommand, md));
        // This must stop the test on a difference, because the loop below indexes what was found
        // by the count expected. The comparison of the texts there does the same for the emphasis.
        ASSERT_EQ(found.size(), expected.size()) << reader.name << " on\n" << md;
        for (size_t p = 0; p < expected.size(); ++p) {
            ASSERT_EQ(found[p].text, expected[p].text) << reader.name << ", paragraph " << p;
            for (size_t i = 0; i < expected[p].text.size(); ++i) {
                // Punctuation and blanks are passed over, because the writer may move them out of
                // the delimiters, as in "a(**b**)c"; their emphasis can rightly differ from their
                // run's.
                if (std::isalnum(static_cast<unsigned char>(expected[p].text[i]))) {
                    EXPECT_EQ(found[p].emphasis[i], expected[p].emphasis[i])
                        << reader.name << ", paragraph " << p << " \"" << expected[p].text << "\" at " << i;
                }
            }
        }
    }
    // With no reader at all nothing was compared, so the test counts as skipped and not as passed.
    // Then pandoc was missing too, so there is a message to print.
    if (!read) {
        GTEST_SKIP() << *missingTool("pandoc");
    }
}

// ---- Text that reads as syntax ---------------------------------------------

struct EscapeCase {
    std::string name;
    std::string text;
};

// The cases hold text that would be taken for syntax, and also some that only looks like it: a
// list number has at most nine digits in CommonMark, so "1234567890." starts no list, and "10:45"
// holds no emoji name. What is compared is the text read back, so the cases do not lay down which
// characters are escaped.
std::vector<EscapeCase> escapeCases() {
    return {
        {"Stars", "*not emphasis* and 5 * 3 * 2"},
        {"Underscores", "_under_score_ a_b_c __init__"},
        {"Heading", "# not a heading"},
        {"HeadingMark", "#"},
        {"Pipes", "| a | b |"},
        {"Markup", "<b>not html</b> <http://x.y> <!-- no comment -->"},
        {"LinkSyntax", "[not](a link) ![not](an image) [^1] [ref]: /url"},
        {"Backslashes", "back\\slash \\* and a trailing one\\"},
        {"Bullet", "- not a list"},
        {"Plus", "+ not a list"},
        {"Number", "1. not a list"},
        {"NumberParen", "12) nor this"},
        {"LongNumberStaysAsItIs", "1234567890. is too long for a list"},
        {"Quote", "> not a quote"},
        {"Backticks", "`not code` and ``` fences"},
        {"Tildes", "~~not struck~~ ~~~"},
        {"Rule", "---"},
        {"Underline", "==="},
        {"Entities", "a & b &amp; c &#42;"},
        {"Emoji", ":smile: face at 10:45"},
        {"Dollars", "$x$ and $$y$$"},
        {"TaskBox", "[ ] not a task"},
        {"LeadingBlanks", "    not code"},
    };
}

void PrintTo(const EscapeCase &c, std::ostream *out) { *out << c.name; }

class MarkdownEscapes : public ::testing::TestWithParam<EscapeCase> {};

// The document's text comes back as it was written from every reader.
TEST_P(MarkdownEscapes, TextComesBackAsWritten) {
    const EscapeCase &c = GetParam();
    // One plain run, so that delimiters play no part and only the escaping is tested.
    std::string md = markdown(paragraph({{c.text, plain()}}));
    std::string expected = c.text;
    // Four leading blanks would make the line a code block, so the writer drops them: "    not
    // code" is expected back as "not code".
    expected.erase(0, expected.find_first_not_of(' ')); // a paragraph's leading blanks have no form
    bool read = false;
    for (const Reader &reader : readers()) {
        if (missingTool(reader.plainCommand[0])) {
            continue;
        }
        read = true;
        EXPECT_EQ(readWith(reader.plainCommand, md), expected + "\n") << reader.name << " read " << md;
    }
    // Nothing but the readers judges these cases, so without one the test is skipped.
    if (!read) {
        GTEST_SKIP() << *missingTool("pandoc");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkdownEscapes, ::testing::ValuesIn(escapeCases()),
                         [](const auto &info) { return info.param.name; });

// ---- Blocks ----------------------------------------------------------------

struct BlockCase {
    std::string name;
    Events events;
    std::string markdown;
};

std::vector<BlockCase> blockCases() {
    // Plays one set of events after another into the same writer; nested calls chain three or
    // more. Both are captured by value, so the result does not depend on the arguments living on.
    auto then = [](Events a, Events b) {
        return [a, b](FlowSink &sink) {
            a(sink);
            b(sink);
        };
    };
    // A line break inside a paragraph is a backslash at the line's end, and the next line is
    // escaped like a paragraph's start, since "- b" would begin a list there. Emphasis is closed
    // before the break and opened again after it. A GFM table must have a header and readers drop
    // cells beyond its columns, so the first row serves as the header and a surplus cell "e" joins
    // the last column as "d <br>e".
    return {
        {"ParagraphsSetOffByBlankLines", then(paragraph({{"one", plain()}}), paragraph({{"two", plain()}})),
         "one\n\ntwo\n"},
        {"EmptyParagraphsVanish", then(paragraph({}), then(paragraph({{"  ", plain()}}), paragraph({{"x", plain()}}))),
         "x\n"},
        {"PageBreakIsAThematicBreak",
         then(paragraph({{"a", plain()}}), then([](FlowSink &s) { s.pageBreak(); }, paragraph({{"b", plain()}}))),
         "a\n\n---\n\nb\n"},
        {"LineBreakInAParagraph", paragraph({{"a\n- b", plain()}}), "a\\\n\\- b\n"},
        {"LineBreakAtTheEndIsDropped", paragraph({{"a\r\n", plain()}}), "a\n"},
        {"LineBreakEndsEmphasis", paragraph({{"a\nb", bold()}}), "**a**\\\n**b**\n"},
        {"Tabs",
         [](FlowSink &s) {
             // Tabs at the start of the paragraph and after the line break are dropped, as a blank
             // there has no form; only the one between "left" and "right" is written.
             s.beginParagraph({});
             s.tab({}, {});
             s.text({}, "left");
             s.tab({}, {});
             s.text({}, "right\n");
             s.tab({}, {});
             s.text({}, "next line");
             s.endParagraph();
         },
         "left\tright\\\nnext line\n"},
        {"ColumnsAreFlattened",
         [](FlowSink &s) {
             // The column events leave no trace: the break comes out as the blank line that two
             // paragraphs have between them anyway.
             s.columnsStart({2, 720});
             paragraph({{"first", plain()}})(s);
             s.columnBreak();
             paragraph({{"second", plain()}})(s);
             s.columnsEnd();
         },
         "first\n\nsecond\n"},
        {"TableFirstRowIsTheHeader", table({{"a", "b"}, {"c", "d"}}), "| a | b |\n| --- | --- |\n| c | d |\n"},
        {"CellsPastTheHeaderJoinTheLastColumn", table({{"a", "b"}, {"c", "d", "e"}}),
         "| a | b |\n| --- | --- |\n| c | d <br>e |\n"},
        {"ShortRowsArePadded", table({{"a", "b", "c"}, {"d"}}), "| a | b | c |\n| --- | --- | --- |\n| d |  |  |\n"},
        {"PipesInCellsAreEscaped", table({{"a|b"}}), "| a\\|b |\n| --- |\n"},
        {"CellLineBreaksAndParagraphs",
         [](FlowSink &s) {
             // A table row is a single line of Markdown, so inside the cell the line break and the
             // end of a paragraph both become <br>. The empty paragraph between the two others
             // adds none.
             s.beginRow({{1440}, {}});
             s.beginCell({0, -1, 0});
             paragraph({{"one\ntwo", plain()}})(s);
             paragraph({})(s);
             paragraph({{"three", bold()}})(s);
             s.endCell();
             s.endRow();
             s.endTable();
         },
         "| one <br>two <br>**three** |\n| --- |\n"},
        {"TableBetweenParagraphs",
         then(paragraph({{"before", plain()}}), then(table({{"x"}}), paragraph({{"after", plain()}}))),
         "before\n\n| x |\n| --- |\n\nafter\n"},
    };
}

void PrintTo(const BlockCase &c, std::ostream *out) { *out << c.name; }

class MarkdownBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(MarkdownBlocks, WrittenAsMarkdownBlocks) { EXPECT_EQ(markdown(GetParam().events), GetParam().markdown); }

INSTANTIATE_TEST_SUITE_P(Cases, MarkdownBlocks, ::testing::ValuesIn(blockCases()),
                         [](const auto &info) { return info.param.name; });

// The tables of a reader's HTML: each cell's text, tags left out, white
// space run together.
using CellTexts = std::vector<std::vector<std::string>>;
// Works like paragraphsOf() but without emphasis. A row goes to the last table begun and a cell to
// its last row, so table, row and cell tags must come nested in that order.
std::vector<CellTexts> tablesOf(const std::string &html) {
    std::vector<CellTexts> tables;
    Shown cell;
    bool inCell = false;
    for (size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (c == '<') {
            size_t end = html.find('>', i);
            std::string tag = html.substr(i + 1, end - i - 1);
            i = end;
            // The search begins at offset 1, so a closing tag keeps its slash: "/td" stays "/td",
            // while "br /" gives "br" and a td with attributes gives "td".
            std::string name = tag.substr(0, tag.find_first_of(" />", 1));
            if (name == "table") {
                tables.emplace_back();
            } else if (name == "tr") {
                tables.back().emplace_back();
            } else if (name == "td" || name == "th") {
                inCell = true;
                cell = {};
            } else if ((name == "/td" || name == "/th") && inCell) {
                cell.trim();
                tables.back().back().push_back(cell.text);
                inCell = false;
            } else if (name == "br" && inCell) {
                // The line breaks and paragraphs of a cell arrive as <br>; each counts as one
                // blank, merged with any beside it.
                cell.add(' ', 0);
            }
            continue;
        }
        if (!inCell) {
            continue;
        }
        if (c == '&') {
            size_t end = html.find(';', i);
            std::string entity = html.substr(i + 1, end - i - 1);
            i = end;
            c = entity == "amp" ? '&' : entity == "lt" ? '<' : entity == "gt" ? '>' : entity == "quot" ? '"' : '?';
        }
        cell.add(c, 0);
    }
    return tables;
}

// Tables of random shape, their cells of random paragraphs with every
// character Markdown gives a meaning (pipes and line breaks among them):
// every reader finds each table with its first row's columns, each cell's
// text as written, the cells past the first row's count in its last.
TEST(MarkdownTables, RandomTablesReadBackCellByCell) {
    static constexpr std::string_view kAlphabet = "ab1 \t\n|*_~[]<>#\\:!-";
    std::mt19937 random(1231);
    auto text = [&](size_t longest) {
        std::string t;
        // The length runs from 0 to the longest, so text(6) also gives empty paragraphs, and some
        // cells and whole rows come out empty.
        for (size_t length = random() % (longest + 1); length > 0; --length) {
            t += kAlphabet[random() % kAlphabet.size()];
        }
        return t;
    };
    auto normalised = [](const std::string &t) {
        Shown shown;
        for (char c : t) {
            shown.add(c, 0);
        }
        shown.trim();
        return shown.text;
    };
    std::vector<std::vector<std::vector<std::vector<std::string>>>> tables(200); // rows, cells, paragraphs
    std::vector<CellTexts> expected;
    for (auto &rows : tables) {
        rows.resize(1 + random() % 4);
        // The rows of a table draw their counts of cells separately, from 1 to 4, so there are
        // both shorter and longer rows than the first.
        for (auto &cells : rows) {
            cells.resize(1 + random() % 4);
            for (auto &paragraphs : cells) {
                paragraphs.resize(1 + random() % 2);
                for (std::string &p : paragraphs) {
                    p = text(6);
                }
            }
        }
        CellTexts shown;
        size_t columns = rows.front().size();
        for (const auto &cells : rows) {
            std::vector<std::string> row;
            for (const auto &paragraphs : cells) {
                std::string cell;
                for (const std::string &p : paragraphs) {
                    std::string n = normalised(p);
                    // A blank goes only between two parts that both show something, which is what
                    // add() and trim() make of the <br> between paragraphs: "a", "" and "b" give
                    // "a b".
                    cell += !cell.empty() && !n.empty() ? " " + n : n;
                }
                if (row.size() < columns) {
                    row.push_back(cell);
                } else {
                    // Under a first row of two cells, a row of "c", "d", "e" is expected as "c"
                    // and "d e". There is a last cell to add to, because the first row has at
                    // least one.
                    std::string &last = row.back();
                    last += !last.empty() && !cell.empty() ? " " + cell : cell;
                }
            }
            // A row shorter than the first is filled up with empty cells, as the writer pads it.
            row.resize(columns);
            shown.push_back(row);
        }
        expected.push_back(shown);
    }
    std::string md = markdown([&](FlowSink &sink) {
        for (const auto &rows : tables) {
            for (const auto &cells : rows) {
                awconvert::RowStart start;
                start.widths.assign(cells.size(), 1440);
                sink.beginRow(start);
                for (size_t i = 0; i < cells.size(); ++i) {
                    sink.beginCell({i, -1, 0});
                    for (const std::string &p : cells[i]) {
                        // About a third of the paragraphs are bold. The text expected does not say
                        // so: the delimiters must vanish in reading, even beside pipes and breaks.
                        paragraph({{p, random() % 3 == 0 ? bold() : plain()}})(sink);
                    }
                    sink.endCell();
                }
                sink.endRow();
            }
            sink.endTable();
            // A GFM table ends at a blank line. If none were written, this paragraph would be read
            // as one more row and the tables would differ.
            paragraph({{"between", plain()}})(sink);
        }
    });
    bool read = false;
    for (const Reader &reader : readers()) {
        if (missingTool(reader.htmlCommand[0])) {
            continue;
        }
        read = true;
        std::vector<CellTexts> found = tablesOf(readWith(reader.htmlCommand, md));
        ASSERT_EQ(found.size(), expected.size()) << reader.name;
        for (size_t t = 0; t < expected.size(); ++t) {
            CellTexts want = expected[t];
            // A header row of empty cells is no header to pandoc: it leaves
            // the row out.
            bool emptyHeader = std::all_of(want.front().begin(), want.front().end(),
                                           [](const std::string &cell) { return cell.empty(); });
            // The row is taken off only when the reader's table is exactly one row short, so a
            // reader that keeps an empty header is still compared in full.
            if (emptyHeader && found[t].size() + 1 == want.size()) {
                want.erase(want.begin());
            }
            EXPECT_EQ(found[t], want) << reader.name << ", table " << t;
        }
    }
    if (!read) {
        GTEST_SKIP() << *missingTool("pandoc");
    }
}

// A row is written as its cells come, not held until it ends, and a
// note's text as it comes.
TEST(MarkdownStreaming, LongRowsAndNotesGoOutAsTheyCome) {
    HeldDocument document;
    awconvert::StringSink out;
    awconvert::RenderOptions renderOptions = options(); // the writer keeps a reference
    auto writer = awconvert::makeMarkdownEventWriter(out, document.name, document, renderOptions);
    FlowSink &s = writer->events();
    std::string big(100 * 1024, 'x');
    s.beginRow({{1440, 1440}, {}});
    s.beginCell({0, -1, 0});
    paragraph({{big, plain()}})(s);
    s.endCell();
    // Looked at while the row is still open: all 100 KB of the first cell must be out before the
    // second cell begins.
    EXPECT_GE(out.text.size(), big.size()) << "the row's first cell is held";
    s.beginCell({1, -1, 0});
    s.endCell();
    s.endRow();
    s.endTable();

    // The mark comes first, because only a note whose mark was seen is written as a footnote; one
    // without a mark takes another way out.
    s.beginParagraph({});
    s.beginNoteMark(1);
    s.text({}, "1");
    s.endNoteMark();
    s.endParagraph();
    s.beginFootnotes();
    s.beginNote(1);
    // Taken after the note is begun and before its text, so the growth measured next is the note's
    // paragraph, with endNote() still to come.
    size_t before = out.text.size();
    paragraph({{big, plain()}})(s);
    EXPECT_GE(out.text.size(), before + big.size()) << "the note's text is held";
    s.endNote();
    writer->finish();
}

// ---- Notes -----------------------------------------------------------------

Events markedParagraph(int32_t note, const std::string &before, const std::string &after) {
    // Between beginNoteMark() and endNoteMark() stands the raised number that other formats show.
    // The Markdown writer puts "[^1]" in its place, so the digit does not appear a second time.
    return [=](FlowSink &s) {
        s.beginParagraph({});
        s.text({}, before);
        s.beginNoteMark(note);
        CharFormat raised;
        raised.position = awconvert::Position::Raised;
        s.text(raised, std::to_string(note));
        s.endNoteMark();
        s.text({}, after);
        s.endParagraph();
    };
}

// With an empty list the note is begun and ended with no text in it, which is a case of its own
// below.
Events note(int32_t number, std::vector<std::string> paragraphs) {
    return [=](FlowSink &s) {
        s.beginNote(number);
        for (const std::string &p : paragraphs) {
            paragraph({{p, plain()}})(s);
        }
        s.endNote();
    };
}

TEST(MarkdownNotes, PairedNotesAreFootnotesDefinedAsTheirTextComes) {
    // The definitions come after the body in the order of the notes. A note's second paragraph is
    // indented by four blanks, without which a reader would end the note before it.
    std::string md = markdown([](FlowSink &s) {
        markedParagraph(1, "Lit in 1836", ".")(s);
        markedParagraph(2, "Two winters", " in the war.")(s);
        s.beginFootnotes();
        note(1, {"By the keeper."})(s);
        note(2, {"1940 to 1942.", "The second paragraph."})(s);
    });
    EXPECT_EQ(md, "Lit in 1836[^1].\n\nTwo winters[^2] in the war.\n\n[^1]: By the keeper.\n\n"
                  "[^2]: 1940 to 1942.\n\n    The second paragraph.\n");
    for (const Reader &reader : readers()) {
        if (missingTool(reader.htmlCommand[0])) {
            continue;
        }
        HtmlPage page("<html><body>" + readWith(reader.htmlCommand, md) + "</body></html>");
        // Readers name their anchors differently, so it is enough that the paragraph holds a link
        // whose target has a 1 in it. The last check of the loop finds any "[^" that a reader left
        // standing as plain text.
        EXPECT_EQ(page.count("//p[contains(., 'Lit in 1836')]//a[contains(@href, '1')]"), 1u) << reader.name;
        EXPECT_EQ(page.count("//section//li[contains(., '1940 to 1942.') and contains(., 'second paragraph')]"), 1u)
            << reader.name;
        EXPECT_EQ(page.count("//*[contains(text(), '[^')]"), 0u) << reader.name;
    }
}

// Every block of a note's text stays in the note: a table, a rule, a
// paragraph's second line.
TEST(MarkdownNotes, EveryBlockOfANoteStaysInIt) {
    // The first block begins on the label's own line, and all that follows is indented by four
    // blanks: the table's other rows, the rule made of the page break, and the line after the
    // break, whose "#" is escaped. The paragraph after endNote() is at the margin again, behind a
    // rule, so that it is not read as part of the note.
    std::string md = markdown([](FlowSink &s) {
        markedParagraph(1, "Tides", "")(s);
        s.beginFootnotes();
        s.beginNote(1);
        table({{"high", "low"}, {"6:10", "12:25"}})(s);
        s.pageBreak();
        paragraph({{"first line\n# second line", plain()}})(s);
        s.endNote();
        paragraph({{"after the note", plain()}})(s);
    });
    EXPECT_EQ(md, "Tides[^1]\n\n[^1]: | high | low |\n    | --- | --- |\n    | 6:10 | 12:25 |\n\n    ---\n\n"
                  "    first line\\\n    \\# second line\n\n---\n\nafter the note\n");
    for (const Reader &reader : readers()) {
        if (missingTool(reader.htmlCommand[0])) {
            continue;
        }
        HtmlPage page("<html><body>" + readWith(reader.htmlCommand, md) + "</body></html>");
        EXPECT_EQ(page.count("//section//li[.//td[. = '12:25'] and .//hr and contains(., '# second line')]"), 1u)
            << reader.name;
        // Both readers gather the notes in a section element, so a paragraph with no such ancestor
        // is outside the notes.
        EXPECT_EQ(page.count("//p[. = 'after the note'][not(ancestor::section)]"), 1u) << reader.name;
    }
}

// A reader shows "[^3]" as bare text unless it is defined, so a mark whose note never comes gets a
// definition at the end, made of the mark's own text "3". The empty note 4 gets "&nbsp;" to have
// some content. Note 9 has no mark and the second note 4 has its label used up, so both come out
// as plain paragraphs behind a rule.
TEST(MarkdownNotes, MarksAndNotesThatDoNotPair) {
    std::string md = markdown([](FlowSink &s) {
        markedParagraph(3, "a mark whose note never comes", "")(s);
        markedParagraph(4, "an empty note", "")(s);
        s.beginFootnotes();
        note(4, {})(s);
        note(9, {"a note no mark names"})(s);
        note(4, {"a second note 4"})(s);
    });
    EXPECT_EQ(md, "a mark whose note never comes[^3]\n\nan empty note[^4]\n\n[^4]: &nbsp;\n\n---\n\n"
                  "a note no mark names\n\na second note 4\n\n[^3]: 3\n");
}

// Without the model's note events, the appendix follows the body as the
// text output has it, set off by a rule.
TEST(MarkdownNotes, WithoutNoteEventsTheAppendixFollowsAsParagraphs) {
    // No mark or note is announced here, so "light1" keeps its digit and the note's number stays
    // ordinary text.
    std::string md = markdown([](FlowSink &s) {
        paragraph({{"The light1", plain()}})(s);
        s.beginFootnotes();
        paragraph({{"1 By the keeper.", plain()}})(s);
    });
    EXPECT_EQ(md, "The light1\n\n---\n\n1 By the keeper.\n");
}

// ---- Links, pictures, fields -------------------------------------------------

TEST(MarkdownPieces, LinksPicturesAndFields) {
    fs::path dir = workDirectory();
    // The bytes decide what is an image, not the name: this one has the PNG signature and the next
    // only the ending .png, so "fake.png" is expected as text in brackets. The length is given, so
    // that exactly the signature's eight bytes go in front of "rest".
    writeFile(dir / "boats.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
    writeFile(dir / "fake.png", "not an image");
    writeFile(dir / "photo 1.jpg", std::string("\xff\xd8\xff\xe0", 4));
    HeldDocument document;
    // The last member is the document's folder; the pictures named below are looked for there, and
    // not in the directory the test runs in.
    document.name = {"letter.aw", "letter", 10, dir.string()};
    awconvert::LinkTargets tides;
    tides.jump = "https://example.org/a b(c)";
    awconvert::LinkTargets minutes;
    minutes.file = "minutes folder\\minutes.aw";
    document.links = {tides, minutes};
    // Only graphic "0" has an extracted file to link to; "1" is not in the map and is expected as
    // bare text in brackets.
    document.graphicLinks["0"] = "letter-graphics/0.wmf";

    struct Case {
        std::string name;
        Events events;
        std::string markdown;
    };
    auto picture = [](std::string name, bool embedded, CharFormat f = {}) {
        return [=](FlowSink &s) {
            s.beginParagraph({});
            s.picture(f, {name, 1000, 1000, embedded});
            s.endParagraph();
        };
    };
    auto field = [](uint8_t kind, std::string stored) {
        return [=](FlowSink &s) {
            s.beginParagraph({});
            // With a stored text the field shows that. Without one, kind 5 shows the date of the
            // options, 03/05/2026, and kind 3 shows "#", which is escaped at the start of a line
            // because "# and on" would be a heading.
            s.field({}, {kind, 6, stored});
            s.text({}, " and on");
            s.endParagraph();
        };
    };
    // Runs with the same link number make one link, with emphasis inside it. In the target blanks
    // and round brackets are written as %20, %28 and %29, and a backslash becomes a slash. A link
    // cannot reach over a blank line in Markdown, so one that goes on in the next paragraph is
    // closed and written again.
    std::vector<Case> cases{
        {"LinkWithEmphasisInside",
         paragraph({{"see ", plain()}, {"the ", linked(1)}, {"tides", linked(1, bold())}, {" now", plain()}}),
         "see [the **tides**](<https://example.org/a%20b%28c%29>) now\n"},
        {"FileLink", paragraph({{"the minutes", linked(2)}}), "[the minutes](<minutes%20folder/minutes.aw>)\n"},
        {"LinkGoesOnInTheNextParagraph",
         [](FlowSink &s) {
             paragraph({{"one", linked(2)}})(s);
             paragraph({{"two", linked(2)}})(s);
         },
         "[one](<minutes%20folder/minutes.aw>)\n\n[two](<minutes%20folder/minutes.aw>)\n"},
        {"ImageBesideTheDocument", picture("boats.png", false), "![boats.png](<boats.png>)\n"},
        {"ImageNameWithABlank", picture("photo 1.jpg", false), "![photo 1.jpg](<photo%201.jpg>)\n"},
        {"NotAnImage", picture("fake.png", false), "\\[picture fake.png\\]\n"},
        {"MissingImage", picture("gone.png", false), "\\[picture gone.png\\]\n"},
        {"AnotherMachine", picture("//harbour/boats.png", false), "\\[picture //harbour/boats.png\\]\n"},
        {"ExtractedGraphic", picture("0", true), "[\\[graphic 0\\]](<letter-graphics/0.wmf>)\n"},
        {"GraphicNotExtracted", picture("1", true, bold()), "\\[**graphic 1**\\]\n"},
        {"StoredDate", field(5, "12/31/1998"), "12/31/1998 and on\n"},
        {"DateOfTheConversion", field(5, ""), "03/05/2026 and on\n"},
        {"PageNumberStartsALine", field(3, ""), "\\# and on\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(markdown(c.events, document), c.markdown) << c.name;
    }
}

TEST(MarkdownPieces, TextInTheEncodingAsked) {
    struct Case {
        awconvert::Encoding encoding;
        std::string markdown;
    };
    // The bytes \x93 and \x94 are curly quotation marks in Windows-1252 but control characters in
    // Latin-1, where U+FFFD is expected for them. \xe9 is the same letter in both.
    for (const Case &c : {Case{awconvert::Encoding::Windows1252, "\xe2\x80\x9cqu\xc3\xa9\xe2\x80\x9d\n"},
                          Case{awconvert::Encoding::Latin1, "\xef\xbf\xbdqu\xc3\xa9\xef\xbf\xbd\n"}}) {
        HeldDocument document;
        awconvert::RenderOptions o = options();
        o.encoding = c.encoding;
        EXPECT_EQ(markdown(paragraph({{"\x93qu\xe9\x94", plain()}}), document, o), c.markdown);
    }
}

// A date the user gives on the command line wins over the stored one; a
// stored page number does not depend on it.
TEST(MarkdownPieces, DatesGivenReplaceStoredDates) {
    HeldDocument document;
    awconvert::RenderOptions o = options();
    // The same stored date gives "12/31/1998" in the cases above, where this is not set.
    o.datesGiven = true;
    auto field = [](uint8_t kind, std::string stored) {
        return [=](FlowSink &s) {
            s.beginParagraph({});
            s.field({}, {kind, 6, stored});
            s.endParagraph();
        };
    };
    EXPECT_EQ(markdown(field(5, "12/31/1998"), document, o), "03/05/2026\n");
    EXPECT_EQ(markdown(field(3, "7"), document, o), "7\n");
}

// --date accepts "today" beside a day, and nothing else.
TEST(MarkdownFormat, DateOptionTakesTodayOrADay) {
    fs::path dir = workDirectory();
    writeFile(dir / "a.aw", readFile(fs::path(AW_SOURCE_DIR) / "examples" / "fields-and-links.aw"));
    EXPECT_EQ(runAwconvert({"--date", "today", "-t", "markdown", "a.aw"}, {}, dir).status, 0);
    EXPECT_EQ(runAwconvert({"--date", "2001-02-03", "-t", "markdown", "a.aw"}, {}, dir).status, 0);
    RunResult bad = runAwconvert({"--date", "tomorrow", "-t", "markdown", "a.aw"}, {}, dir);
    EXPECT_EQ(bad.status, 2);
    // The message has to repeat the option with the value given, so that the user sees which
    // argument was refused.
    EXPECT_NE(bad.err.find("--date tomorrow"), std::string::npos) << bad.err;
}

// Headers and footers are left out; the body stays.
TEST(MarkdownFormat, HeadersAndFootersAreLeftOut) {
    // Each stream has a text of its own, so "Body" alone shows that neither block reached the
    // output.
    HeldDocument d;
    d.main = stream({announce(2, 0, 1), text("Body"), paragraphEnd()});
    d.blocks[0] = stream({text("Head"), paragraphEnd()});
    d.blocks[1] = stream({text("Foot"), paragraphEnd()});
    EXPECT_EQ(convertHeld(d, awconvert::OutputFormat::Markdown, options()), "Body\n");
}

// ---- awconvert on whole documents ------------------------------------------

// A word with its numbers as "#": a page-number field shows the number the
// document stores where the text output shows "#", and a note's mark,
// written "[1]" or "[^1]" by a reader, is the raised "1" of the text output.
std::string numbersAsHashes(const std::string &word) {
    // Digits and "#" in a row shrink to one "#", so "12:25" becomes "#:#". The text output runs a
    // note's number into the word before it, as in "18361.", where a reader gives "1836[^1].";
    // both end up as "#.".
    std::string out;
    for (char c : word) {
        bool digit = (c >= '0' && c <= '9') || c == '#';
        if (!digit || out.empty() || out.back() != '#') {
            out += digit ? '#' : c;
        }
    }
    // A note's label before its text, which the text output does not have.
    if (out == "[#]" || out == "[^#]" || out == "[^#]:") {
        return {};
    }
    for (const char *mark : {"[^#]", "[#]"}) {
        // The mark is cut out and a "#" put in its place, unless one stands there already:
        // "winters[^#]" becomes "winters#" and "#[^#]." becomes "#.".
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at)) {
            out.erase(at, std::string_view(mark).size());
            if (at == 0 || out[at - 1] != '#') {
                out.insert(at, "#");
            }
        }
    }
    return out;
}

// The words a reader gives back, without what stands for layout: rules and
// table borders (runs of dashes and pipes), strike-through's tildes (the
// same taken off the text output's words, for a fair comparison), and with
// their numbers as "#".
std::vector<std::string> contentWords(std::string text) {
    // Applied alike to the text output and to what a reader gives back. A word of dashes alone
    // that belongs to the document is dropped too, but on both sides, so the comparison still
    // holds.
    std::vector<std::string> kept;
    for (std::string &word : words(text)) {
        std::erase(word, '~');
        word = numbersAsHashes(word);
        if (word.empty()) {
            continue;
        }
        if (!word.empty() && word.find_first_not_of("-|=") != std::string::npos) {
            kept.push_back(std::move(word));
        }
    }
    return kept;
}

// The words of the headers and footers the text output shows, as the
// page shows them (those of other pages than the first too).
size_t headerFooterWords(const fs::path &document, const fs::path &dir) {
    RunResult html = runAwconvert({"--date", "2026-03-05", "-t", "html", document.string()}, {}, dir);
    EXPECT_EQ(html.status, 0) << html.err;
    HtmlPage page(html.out);
    size_t count = 0;
    // The blanks added around the class list make the test match a whole class name; a longer name
    // that only begins with aw-header is not counted.
    for (const std::string &block : page.values("//div[contains(concat(' ', @class, ' '), ' aw-header ') or "
                                                "contains(concat(' ', @class, ' '), ' aw-footer ')]")) {
        count += contentWords(block).size();
    }
    return count;
}

// Every word a reader finds is a word of the text output, in order, and
// the only words of the text output it lacks are those of the headers and
// footers.
void expectWordsOfTheText(const fs::path &document, const fs::path &dir) {
    // The same date is given in all the runs, so that date fields show the same words even if
    // midnight falls between them.
    RunResult text = runAwconvert({"--date", "2026-03-05", "-t", "text", document.string()}, {}, dir);
    RunResult md = runAwconvert({"--date", "2026-03-05", "-t", "markdown", document.string()}, {}, dir);
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_EQ(md.status, 0) << md.err;
    EXPECT_EQ(md.err, "");
    std::vector<std::string> expected = contentWords(text.out);
    size_t leftOut = headerFooterWords(document, dir);
    for (const Reader &reader : readers()) {
        if (missingTool(reader.plainCommand[0])) {
            continue;
        }
        std::vector<std::string> found = contentWords(readWith(reader.plainCommand, md.out));
        std::vector<std::string> invented = wordsMissingInOrder(found, expected);
        // The message is put together only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(invented.empty()) << reader.name << " on " << document << ": " << invented.size()
                                      << " words not in the text output, the first " << invented.front();
        // If the text output has 100 words and the page shows 8 in its headers and footers, a
        // reader must find at least 92. The page may count more of them than the text shows, so
        // this is a lower bound and not an equality.
        EXPECT_LE(expected.size(), found.size() + leftOut)
            << reader.name << " on " << document << " lacks words of the body";
    }
}

TEST(MarkdownDocuments, EveryExampleReadsAsItsText) {
    // One reader is enough to run the test; expectWordsOfTheText() passes over the other.
    if (missingTool("pandoc") && missingTool("cmark-gfm")) {
        GTEST_SKIP() << *missingTool("pandoc");
    }
    for (const auto &entry : fs::directory_iterator(fs::path(AW_SOURCE_DIR) / "examples")) {
        // The path is made absolute because awconvert is run from the test's work directory.
        if (entry.path().extension() == ".aw") {
            expectWordsOfTheText(fs::absolute(entry.path()), workDirectory());
        }
    }
}

TEST(MarkdownDocuments, EveryGeneratedShapeReadsAsItsText) {
    if (missingTool("pandoc") && missingTool("cmark-gfm")) {
        GTEST_SKIP() << *missingTool("pandoc");
    }
    fs::path dir = workDirectory();
    for (awdocgen::Shape shape : awdocgen::allShapes()) {
        awdocgen::DocgenOptions o;
        // Size and seed are fixed, so each shape yields the same document on every run; naming it
        // after its shape keeps the documents apart in the one directory.
        o.shape = shape;
        o.targetBytes = 40 * 1024;
        o.seed = 5;
        fs::path document = dir / (std::string(awdocgen::shapeName(shape)) + ".aw");
        writeFile(document, awdocgen::generateDocument(o));
        expectWordsOfTheText(document, dir);
    }
}

// A document that cannot be read leaves no Markdown file behind.
TEST(MarkdownDocuments, UnreadableDocumentLeavesNothing) {
    fs::path dir = workDirectory();
    writeFile(dir / "bad.aw", "this is not a document\n");
    // No format is given, so the name "bad.md" is all that asks for Markdown here. The message
    // must name the document, and no empty or partial output may stay behind.
    RunResult r = runAwconvert({"-o", "bad.md", "bad.aw"}, {}, dir);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("bad.aw"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "bad.md"));
}

// ---- HTML note marks ---------------------------------------------------------

TEST(HtmlNotes, MarksLinkToTheirNotesAndBack) {
    HeldDocument document;
    awconvert::LinkTargets link;
    link.jump = "https://example.org/";
    document.links = {link};
    awconvert::StringSink out;
    awconvert::RenderOptions renderOptions = options(); // the page keeps a reference
    auto page = awconvert::makeHtmlEventPage(out, document.name, document, renderOptions);
    FlowSink &s = page->events();
    awconvert::Section section;
    s.beginSection(section);
    s.sectionSettled(section);
    s.beginParagraph({});
    s.text(bold(), "Lit in 1836");
    s.beginNoteMark(1);
    // The raised digit keeps the bold of the text around it, as a mark in a real document would.
    CharFormat raised = bold();
    raised.position = awconvert::Position::Raised;
    s.text(raised, "1");
    s.endNoteMark();
    s.text(bold(), " and again");
    // A second mark for the same note, this time on text that is also a link to another page.
    // Links cannot be nested in HTML, and the checks below expect the link to the note to be the
    // one written.
    s.beginNoteMark(1);
    s.text(linked(1, raised), "1");
    s.endNoteMark();
    s.endParagraph();
    s.endSection(section);
    s.beginFootnotes();
    note(1, {"By the keeper."})(s);
    note(2, {"No mark names this one."})(s);
    page->finish();

    HtmlPage html(out.text);
    ASSERT_TRUE(html.parsed());
    EXPECT_TRUE(html.errors().empty()) << html.errors().front();
    // An id must be unique in a page, so only the first of the two marks has "fnref-1", and it is
    // there that the note's link back leads.
    EXPECT_EQ(html.values("//a[@href='#fn-1'][@id='fnref-1']"), std::vector<std::string>{"1"});
    EXPECT_EQ(html.count("//a[@href='#fn-1']"), 2u);
    EXPECT_EQ(html.count("//a//a"), 0u) << "a mark in a link nests links";
    EXPECT_EQ(html.first("//div[@id='fn-1']/p[1]"), "By the keeper.");
    EXPECT_EQ(html.count("//div[@id='fn-1']//a[@href='#fnref-1']"), 1u);
    // The second note has no mark to lead to it or to return to, so it gets no id, but its text
    // must still be on the page.
    EXPECT_EQ(html.count("//*[@id='fn-2']"), 0u);
    EXPECT_EQ(html.count("//p[contains(., 'No mark names this one.')]"), 1u);
    // The digit of each mark stays in the text where it stood: "Lit in 1836" and "1", then " and
    // again" and "1".
    EXPECT_EQ(html.first("//div[@class='aw-body']/p"), "Lit in 18361 and again1");
}

} // namespace
