// --to docx end to end, through the built awconvert, on every example and
// every generated shape: each package passes the schema and packaging
// check, and the clients users open them with (pandoc, LibreOffice) read
// back the words of the text output, in order.  Each check skips with a
// message when its tool is not installed.
//
// The words compared: the text output's, less its header and footer lines
// (neither client puts headers and footers in its text) and less page
// numbers (the text output shows a placeholder where a word processor
// counts pages).  Notes stay where the text output has them: after the
// body.  A client may have more words (table rules, note marks).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "cli_test_support.h"
#include "docgen.h"
#include "docx_reading.h"
#include "docx_renderer.h"
#include "held_document.h"
#include "package_tools.h"

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// The model keeps a paragraph's format alive until the paragraph ends.
const awconvert::ParaFormat kPlain{};

struct Corpus {
    fs::path dir;
    std::vector<std::string> stems;

    fs::path document(const std::string &stem) const { return dir / (stem + ".aw"); }
    fs::path docx(const std::string &stem) const { return dir / "docx" / (stem + ".docx"); }
    fs::path text(const std::string &stem) const { return dir / "text" / (stem + ".txt"); }
};

// The examples and a document of each generated shape, converted to DOCX
// and to text in one batch each, in the documents' own folder.
Corpus convertCorpus() {
    Corpus c;
    c.dir = workDirectory();
    for (const auto &entry : fs::directory_iterator(fs::path(AW_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() == ".aw") {
            fs::copy_file(entry.path(), c.dir / entry.path().filename());
            c.stems.push_back(entry.path().stem().string());
        }
    }
    for (awdocgen::Shape shape : awdocgen::allShapes()) {
        awdocgen::DocgenOptions options;
        options.shape = shape;
        options.targetBytes = 8 * 1024; // the schema check takes long past a few hundred paragraphs
        options.seed = 3;
        std::string stem = "generated-" + std::string(awdocgen::shapeName(shape));
        writeFile(c.document(stem), awdocgen::generateDocument(options));
        c.stems.push_back(stem);
    }
    std::sort(c.stems.begin(), c.stems.end());
    for (const std::string format : {"docx", "text"}) {
        // Dates as the clients compute them: today's.
        std::vector<std::string> args{"--to", format, "--date", "today", "-o", format + "/"};
        for (const std::string &stem : c.stems) {
            args.push_back(stem + ".aw");
        }
        RunResult r = runAwconvert(args, {}, c.dir);
        EXPECT_EQ(r.status, 0) << format << ": " << r.err;
    }
    return c;
}

const Corpus &corpus() {
    static const Corpus c = convertCorpus();
    return c;
}

// A line with its numbers as "#": a page number shows the number the
// document stores where the text output shows "#".
std::string numbersAsHashes(const std::string &line) {
    std::string out;
    for (char c : line) {
        bool digit = (c >= '0' && c <= '9') || c == '#';
        if (!digit || out.empty() || out.back() != '#') {
            out += digit ? '#' : c;
        }
    }
    return out;
}

// Whether the package's footnotes are notes at their marks.
bool hasRealNotes(const fs::path &docx) {
    for (const auto &[name, bytes] : unzipEntries(readFile(docx))) {
        if (name == "word/document.xml") {
            return XmlPart(bytes).count("//w:footnoteReference") != 0;
        }
    }
    return false;
}

// The text of each paragraph of the package's headers and footers, as the
// text output writes a line (tabs as tabs), numbers as "#".
std::set<std::string> headerAndFooterLines(const fs::path &docx) {
    std::set<std::string> lines;
    for (const auto &[name, bytes] : unzipEntries(readFile(docx))) {
        if (!name.starts_with("word/header") && !name.starts_with("word/footer")) {
            continue;
        }
        XmlPart part(bytes);
        size_t paragraphs = part.count("//w:p");
        for (size_t i = 1; i <= paragraphs; ++i) {
            std::string line;
            std::string p = "(//w:p)[" + std::to_string(i) + "]";
            size_t pieces = part.count(p + "//w:r/*[self::w:t or self::w:tab]");
            for (size_t k = 1; k <= pieces; ++k) {
                std::string piece = "(" + p + "//w:r/*[self::w:t or self::w:tab])[" + std::to_string(k) + "]";
                line += part.first("name(" + piece + ")") == "w:tab" ? std::string("\t") : part.first(piece);
            }
            lines.insert(numbersAsHashes(line));
        }
    }
    return lines;
}

// notes: whether the client shows the notes' text (the text output has it
// after its line of hyphens, which a package does not have).
std::vector<std::string> expectedWords(const Corpus &c, const std::string &stem, bool notes = true) {
    std::set<std::string> skipped = headerAndFooterLines(c.docx(stem));
    std::string text = readFile(c.text(stem));
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(start, end - start);
        if (line == "--------------------" && !notes) {
            break;
        }
        if (skipped.count(numbersAsHashes(line)) == 0 && line != "--------------------") {
            kept += line + "\n";
        }
        start = end + 1;
    }
    std::vector<std::string> all = words(kept);
    std::erase_if(all, [](const std::string &w) { return w.find('#') != std::string::npos; });
    return all;
}

// The text of pandoc's HTML: block elements end a line, inline ones go
// (so that "x<sup>2</sup>" reads "x2", as in the text output), the five
// entities are decoded.  Its plain text would not do: it writes a table
// with cells of several lines line by line across the cells.
std::string htmlText(const std::string &html) {
    static const std::set<std::string> blocks = {"p",  "div", "td", "th", "tr",    "li",      "br", "h1", "h2",   "h3",
                                                 "h4", "h5",  "h6", "hr", "table", "section", "ol", "ul", "aside"};
    std::string text;
    for (size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            size_t end = html.find('>', i);
            size_t nameStart = html[i + 1] == '/' ? i + 2 : i + 1;
            size_t nameEnd = html.find_first_of(" />", nameStart);
            text += blocks.count(html.substr(nameStart, nameEnd - nameStart)) != 0 ? "\n" : "";
            i = end == std::string::npos ? html.size() : end + 1;
            continue;
        }
        static const std::pair<std::string_view, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
        bool decoded = false;
        for (const auto &[entity, c] : entities) {
            if (std::string_view(html).substr(i).starts_with(entity)) {
                text += c;
                i += entity.size();
                decoded = true;
                break;
            }
        }
        if (!decoded) {
            text += html[i++];
        }
    }
    return text;
}

// LibreOffice's text begins with a byte order mark.
std::string withoutMark(std::string text) {
    if (text.starts_with("\xef\xbb\xbf")) {
        text.erase(0, 3);
    }
    return text;
}

std::string firstOf(const std::vector<std::string> &missing) {
    std::string out;
    for (size_t i = 0; i < missing.size() && i < 12; ++i) {
        out += missing[i] + " ";
    }
    return out;
}

TEST(DocxPackage, EveryExampleAndGeneratedShapePassesThePackageCheck) {
    std::optional<fs::path> validator = packageValidator();
    if (!validator) {
        GTEST_SKIP() << *missingTool("validate-package");
    }
    const Corpus &c = corpus();
    std::vector<std::string> args{validator->string()};
    for (const std::string &stem : c.stems) {
        args.push_back(c.docx(stem).string());
    }
    ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    for (const std::string &stem : c.stems) {
        EXPECT_NE(run.out.find(c.docx(stem).string() + ": valid"), std::string::npos) << stem;
    }
}

TEST(DocxPackage, PandocReadsTheWordsOfTheTextOutput) {
    if (std::optional<std::string> missing = missingTool("pandoc")) {
        GTEST_SKIP() << *missing;
    }
    const Corpus &c = corpus();
    for (const std::string &stem : c.stems) {
        ToolRun run = runTool({"pandoc", "-f", "docx", "-t", "html", c.docx(stem).string()});
        ASSERT_EQ(run.status, 0) << stem << ": " << run.err;
        // The notes end with a link back to their marks.
        std::string html = run.out;
        for (size_t at = html.find("\u21a9\ufe0e"); at != std::string::npos; at = html.find("\u21a9\ufe0e", at)) {
            html.erase(at, std::string_view("\u21a9\ufe0e").size());
        }
        std::vector<std::string> missing = wordsMissingInOrder(expectedWords(c, stem), words(htmlText(html)));
        EXPECT_TRUE(missing.empty()) << stem << ": " << missing.size() << " words missing, from " << firstOf(missing);
    }
}

TEST(DocxPackage, LibreOfficeReadsTheWordsOfTheTextOutput) {
    if (std::optional<std::string> missing = missingTool("soffice")) {
        GTEST_SKIP() << *missing;
    }
    const Corpus &c = corpus();
    fs::path scratch = c.dir / "office"; // a second workDirectory() would empty the corpus
    // One office run for every package: starting it is most of the cost.
    std::vector<std::string> args{"soffice",
                                  "-env:UserInstallation=file://" + fs::absolute(scratch / "profile").string(),
                                  "--headless",
                                  "--convert-to",
                                  "txt:Text (encoded):UTF8",
                                  "--outdir",
                                  scratch.string()};
    for (const std::string &stem : c.stems) {
        args.push_back(c.docx(stem).string());
    }
    ToolRun run = runTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string &stem : c.stems) {
        fs::path text = scratch / (stem + ".txt");
        ASSERT_TRUE(fs::exists(text)) << stem << ": " << run.out << run.err;
        std::vector<std::string> missing = wordsMissingInOrder(expectedWords(c, stem, !hasRealNotes(c.docx(stem))),
                                                               words(withoutMark(readFile(text))));
        EXPECT_TRUE(missing.empty()) << stem << ": " << missing.size() << " words missing, from " << firstOf(missing);
    }
}

// A package made from events the converter does not send yet (paired
// notes, stored field values), with every other construct beside them,
// passes the check too.
TEST(DocxPackage, APackageWithNotesPicturesLinksAndTablesPassesThePackageCheck) {
    std::optional<fs::path> validator = packageValidator();
    if (!validator) {
        GTEST_SKIP() << *missingTool("validate-package");
    }
    fs::path dir = workDirectory();
    writeFile(dir / "boats.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x20\0\0\0\x10", 24));
    HeldDocument lookups;
    lookups.name = {"all.aw", "all", 0, dir.string()};
    lookups.fontNames = {"Arial"};
    awconvert::LinkTargets url, place;
    url.jump = "https://example.org/?a=1&b=2";
    place.jump = "#top";
    lookups.links = {url, place};
    lookups.graphicLinks["0"] = "graphics/all-0.bin";
    BorderDescription border{};
    border.left = {0, 3};
    lookups.borders[awconvert::DocumentLookups::kBorderHandleBase] = border;
    lookups.shadings[awconvert::DocumentLookups::kShadingHandleBase] = ShadingDescription{0, 20, 0xFF, 0xFFFFFF};

    awconvert::StringSink out;
    awconvert::RenderOptions options;
    auto writer = awconvert::makeDocxEventWriter(out, lookups.name, lookups, options);
    awconvert::FlowSink &flow = writer->flow();
    awconvert::Section s;
    s.page = {12240, 15840, 1440, 1440, 1440, 1440};
    flow.beginSection(s);
    flow.sectionSettled(s);
    awconvert::ParaFormat f;
    f.tabs = {{awconvert::TabKind::Decimal, 2880}};
    f.border = awconvert::DocumentLookups::kBorderHandleBase;
    f.shading = awconvert::DocumentLookups::kShadingHandleBase;
    awconvert::CharFormat bold;
    bold.bold = true;
    bold.font = 0;
    bold.link = 1;
    awconvert::CharFormat toPlace;
    toPlace.link = 2;
    flow.beginParagraph(f);
    flow.text(bold, "link");
    flow.tab({}, {true, 0});
    flow.text(toPlace, "back");
    flow.beginNoteMark(1);
    flow.text({}, "1");
    flow.endNoteMark();
    flow.field({}, {5, 8, "Tuesday, March 3, 1998"});
    flow.field({}, {3, 0, {}});
    flow.picture({}, {"boats.png", 1000, 500, false});
    flow.picture({}, {"0", 1440, 720, true});
    flow.picture({}, {"//host/boats.png", 1000, 500, false});
    flow.endParagraph();
    flow.beginRow({{2000, 2000}, {10, 10, 10, 10}});
    flow.beginCell({0, awconvert::DocumentLookups::kBorderHandleBase, awconvert::DocumentLookups::kShadingHandleBase});
    flow.beginParagraph(kPlain);
    flow.text(bold, "in a cell");
    flow.endParagraph();
    flow.endCell();
    flow.beginCell({1, -1, 0});
    flow.endCell();
    flow.endRow();
    flow.endTable();
    flow.columnsStart({2, 720});
    flow.beginParagraph(kPlain);
    flow.text({}, "two columns");
    flow.endParagraph();
    flow.columnBreak();
    flow.columnsEnd();
    flow.pageBreak();
    flow.endSection(s);
    flow.beginFootnotes();
    flow.beginNote(1);
    flow.beginParagraph(kPlain);
    flow.text(bold, "the note, linked");
    flow.endParagraph();
    flow.endNote();
    writer->finish();
    writeFile(dir / "all.docx", out.text);

    ToolRun run = runTool({validator->string(), (dir / "all.docx").string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST(DocxPackage, TheExtensionChoosesTheFormatAndAFailedDocumentLeavesNoPackage) {
    fs::path dir = workDirectory();
    fs::copy_file(fs::path(AW_SOURCE_DIR) / "examples" / "sample.aw", dir / "sample.aw");
    writeFile(dir / "broken.aw", "this is not a document\n");
    RunResult one = runAwconvert({"-o", "letter.docx", "sample.aw"}, {}, dir);
    ASSERT_EQ(one.status, 0) << one.err;
    std::map<std::string, std::string> entries = unzipEntries(readFile(dir / "letter.docx"));
    EXPECT_EQ(entries.count("word/document.xml"), 1u);

    fs::create_directories(dir / "out");
    RunResult batch = runAwconvert({"-t", "docx", "-o", "out/", "broken.aw", "sample.aw"}, {}, dir);
    EXPECT_NE(batch.status, 0);
    EXPECT_NE(batch.err.find("broken.aw"), std::string::npos) << batch.err;
    EXPECT_EQ(listDirectory(dir / "out"), (std::vector<std::string>{"sample.docx"}));
}

} // namespace

namespace {

// A picture's file is looked for beside the document, wherever awconvert
// runs and writes, and embedded; the package stays valid with it.
TEST(DocxPackage, APictureBesideTheDocumentIsEmbedded) {
    fs::path dir = workDirectory();
    fs::create_directories(dir / "docs");
    fs::create_directories(dir / "out");
    fs::copy_file(fs::path(AW_SOURCE_DIR) / "examples" / "objects.aw", dir / "docs" / "objects.aw");
    const std::string gif("GIF89a\x10\0\x08\0rest of the picture", 28);
    writeFile(dir / "docs" / "boats.gif", gif);
    RunResult r = runAwconvert({"-t", "docx", "-o", "out/objects.docx", "docs/objects.aw"}, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> entries = unzipEntries(readFile(dir / "out" / "objects.docx"));
    EXPECT_EQ(entries["word/media/image1.gif"], gif);
    XmlPart document(entries["word/document.xml"]);
    EXPECT_EQ(document.count("//w:drawing"), 1u);
    EXPECT_EQ(document.count("//w:t[contains(., 'boats.gif')]"), 0u);
    if (std::optional<fs::path> validator = packageValidator()) {
        ToolRun run = runTool({validator->string(), (dir / "out" / "objects.docx").string()});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
}

} // namespace
