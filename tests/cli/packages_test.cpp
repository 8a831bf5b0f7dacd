// The word-processing packages as their users open them: every example
// and one document of each generated shape, converted by the built
// awconvert, must pass the package checker (schemas and packaging rules)
// and give LibreOffice and pandoc the words of the text output, in order.
//
// What each client is expected to leave out or show otherwise, so that it
// is not counted as lost:
//   - headers and footers: neither client's text has them; the lines of the
//     text output that are a header or footer paragraph are not expected;
//   - fields: a date is what the client computes, a page number the page's
//     own; words holding a field's value are not expected;
//   - pictures: the text output's "[picture NAME]" is a frame in a package;
//   - the line that sets off unpaired footnotes in the text output is a
//     rule in a package;
//   - notes at their marks: LibreOffice's text export leaves their text out
//     (pandoc puts it at the end, where the text output has it).
// A client may have more words (note marks, frame captions) but not fewer
// and not in another order.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "cli_test_support.h"
#include "docgen.h"
#include "field_text.h"
#include "html_page.h"
#include "odt_package_reader.h"
#include "package_tools.h"

namespace {

using namespace clitest;
namespace fs = std::filesystem;

struct PackageFormat {
    std::string name;         // as --to names it
    std::string extension;    // of the file -o infers it from
    std::string pandocReader; // pandoc -f
    bool validates = false;   // the package checker knows it
};

void PrintTo(const PackageFormat &format, std::ostream *out) { *out << format.name; }

const PackageFormat kPackageFormats[] = {
    {"odt", ".odt", "odt", true},
};

struct Converted {
    std::string name; // the document's file name, without its extension
    fs::path package; // what awconvert wrote
    std::string text; // awconvert --to text of the same document
};

std::string withoutSpace(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            out += c;
        }
    }
    return out;
}

// The date the text output's date fields are given, so that what they show
// is known (the package shows what the document stores).
constexpr const char *kTextDate = "1987-11-29";

// What a field of the text output can show: a date in any of the forms,
// or the page number's placeholder.
std::vector<std::string> textFieldValues() {
    std::vector<std::string> values{"#"};
    awconvert::CivilDate date = *awconvert::parseIsoDate(kTextDate);
    for (uint8_t code = 0; code < 16; ++code) {
        std::string shown = withoutSpace(awconvert::formatDate(date, code));
        if (!shown.empty()) {
            values.push_back(shown);
        }
    }
    // The longest first, so that a form is not cut up by a shorter one.
    std::sort(values.begin(), values.end(), [](const auto &a, const auto &b) { return a.size() > b.size(); });
    return values;
}

// A line without white space and without what fields show in it.
std::string withoutFields(std::string text, const std::vector<std::string> &values) {
    for (const std::string &value : values) {
        for (size_t at = text.find(value); at != std::string::npos; at = text.find(value, at)) {
            text.erase(at, value.size());
        }
    }
    return text;
}

// The paragraphs of a package's headers and footers without their fields,
// and the words of its fields (an ODT package; other formats bring their
// own reading).
struct PackageFacts {
    std::set<std::string> headerLines; // without white space and fields
    std::vector<std::string> fieldWords;
    bool realNotes = false; // footnotes are notes at their marks, not an appendix
};

PackageFacts packageFacts(const PackageFormat &format, const std::string &archive) {
    PackageFacts facts;
    if (format.name != "odt") {
        return facts;
    }
    OdfXml styles(packagePart(archive, "styles.xml"));
    size_t lines = styles.count("//style:master-page//text:p");
    for (size_t i = 1; i <= lines; ++i) {
        std::string line;
        for (const std::string &piece :
             styles.values("(//style:master-page//text:p)[" + std::to_string(i) +
                           "]//text()[not(ancestor::text:date) and not(ancestor::text:page-number)]")) {
            line += piece;
        }
        facts.headerLines.insert(withoutSpace(line));
    }
    for (const char *part : {"content.xml", "styles.xml"}) {
        OdfXml xml(packagePart(archive, part));
        facts.realNotes = facts.realNotes || xml.count("//text:note") != 0;
        for (const std::string &field : xml.values("//text:date | //text:page-number")) {
            for (const std::string &word : words(field)) {
                facts.fieldWords.push_back(word);
            }
        }
    }
    return facts;
}

// The words of the text output a client must give back.
// notes: whether the client shows the notes' text (the text output has it
// after the line of hyphens).
std::vector<std::string> expectedWords(const Converted &c, const PackageFacts &facts, bool notes = true) {
    static const std::regex picture(R"(\[(graphic|picture) [^\]]*\])");
    static const std::vector<std::string> shown = textFieldValues();
    std::vector<std::string> expected;
    size_t start = 0;
    while (start < c.text.size()) {
        size_t end = c.text.find('\n', start);
        if (end == std::string::npos) {
            end = c.text.size();
        }
        std::string line = c.text.substr(start, end - start);
        start = end + 1;
        std::string bare = withoutSpace(line);
        if (!notes && bare == "--------------------") {
            break;
        }
        if (bare.empty() || facts.headerLines.count(withoutFields(bare, shown)) != 0 ||
            bare == "--------------------") {
            continue;
        }
        for (const std::string &word : words(std::regex_replace(line, picture, " "))) {
            auto holds = [&](const std::string &f) { return word.find(f) != std::string::npos; };
            auto within = [&](const std::string &v) { return v.find(word) != std::string::npos; };
            bool field = std::any_of(facts.fieldWords.begin(), facts.fieldWords.end(), holds) ||
                         withoutFields(word, shown).size() < word.size() ||
                         std::any_of(shown.begin(), shown.end(), within);
            if (!field) {
                expected.push_back(word);
            }
        }
    }
    return expected;
}

// Every example and one document of each generated shape, converted once
// per format for all the tests of that format that one process runs.
const std::vector<Converted> &converted(const PackageFormat &format) {
    static std::map<std::string, std::vector<Converted>> byFormat;
    auto found = byFormat.find(format.name);
    if (found != byFormat.end()) {
        return found->second;
    }
    // A folder of the first test that asks: the tests may run at the same
    // time, each in a process of its own.
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string owner = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(owner.begin(), owner.end(), '/', '_');
    fs::path dir = fs::path(AW_CLI_WORK) / (owner + "-documents");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> documents;
    for (const fs::directory_entry &entry : fs::directory_iterator(fs::path(AW_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() == ".aw") {
            fs::copy_file(entry.path(), dir / entry.path().filename());
            documents.push_back(entry.path().stem().string());
        }
    }
    for (awdocgen::Shape shape : awdocgen::allShapes()) {
        awdocgen::DocgenOptions options;
        options.shape = shape;
        options.targetBytes = 40 * 1024;
        options.seed = 5;
        std::string name = "generated-" + std::string(awdocgen::shapeName(shape));
        writeFile(dir / (name + ".aw"), awdocgen::generateDocument(options));
        documents.push_back(name);
    }
    std::sort(documents.begin(), documents.end());
    std::vector<Converted> all;
    for (const std::string &name : documents) {
        RunResult package = runAwconvert({"-o", name + format.extension, name + ".aw"}, {}, dir);
        EXPECT_EQ(package.status, 0) << name << ": " << package.err;
        RunResult text = runAwconvert({"--to", "text", "--date", kTextDate, name + ".aw"}, {}, dir);
        EXPECT_EQ(text.status, 0) << name << ": " << text.err;
        all.push_back({name, dir / (name + format.extension), text.out});
    }
    return byFormat.emplace(format.name, std::move(all)).first->second;
}

class Packages : public ::testing::TestWithParam<PackageFormat> {};

TEST_P(Packages, EveryOnePassesThePackageChecker) {
    const PackageFormat &format = GetParam();
    std::optional<fs::path> validator = packageValidator();
    if (!format.validates || !validator) {
        GTEST_SKIP() << (format.validates ? *missingTool("validate-package") : "no checker for " + format.name);
    }
    std::vector<std::string> argv{validator->string()};
    for (const Converted &c : converted(format)) {
        argv.push_back(c.package.string());
    }
    ToolRun check = runTool(argv);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    for (const Converted &c : converted(format)) {
        EXPECT_NE(check.out.find(c.package.string() + ": valid"), std::string::npos) << c.name;
    }
}

TEST_P(Packages, LibreOfficeReadsTheWordsOfTheTextOutput) {
    const PackageFormat &format = GetParam();
    if (std::optional<std::string> missing = missingTool("soffice")) {
        GTEST_SKIP() << *missing;
    }
    fs::path scratch = workDirectory();
    // One run for every package: starting the office is what takes long.
    std::vector<std::string> argv{"soffice",
                                  "-env:UserInstallation=file://" + fs::absolute(scratch / "profile").string(),
                                  "--headless",
                                  "--convert-to",
                                  "txt:Text (encoded):UTF8",
                                  "--outdir",
                                  scratch.string()};
    for (const Converted &c : converted(format)) {
        argv.push_back(c.package.string());
    }
    ToolRun run = runTool(argv);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const Converted &c : converted(format)) {
        fs::path text = scratch / (c.name + ".txt");
        ASSERT_TRUE(fs::exists(text)) << c.name << ": LibreOffice wrote no text\n" << run.out << run.err;
        // Its text export leaves out notes at their marks (it keeps the marks).
        PackageFacts facts = packageFacts(format, readFile(c.package));
        std::vector<std::string> expected = expectedWords(c, facts, !facts.realNotes);
        std::string client = readFile(text);
        if (client.starts_with("\xEF\xBB\xBF")) { // the byte order mark its text export begins with
            client.erase(0, 3);
        }
        std::vector<std::string> missing = wordsMissingInOrder(expected, words(client));
        EXPECT_TRUE(missing.empty()) << c.name << ": " << missing.size() << " of " << expected.size()
                                     << " words missing, the first: " << ::testing::PrintToString(missing);
    }
}

// pandoc's plain text marks raised and lowered runs up; its HTML does not:
// the text of each block is read from that.
TEST_P(Packages, PandocReadsTheWordsOfTheTextOutput) {
    const PackageFormat &format = GetParam();
    if (std::optional<std::string> missing = missingTool("pandoc")) {
        GTEST_SKIP() << *missing;
    }
    for (const Converted &c : converted(format)) {
        ToolRun run = runTool({"pandoc", "-f", format.pandocReader, "-t", "html", c.package.string()});
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        HtmlPage page("<html><body>" + run.out + "</body></html>");
        std::vector<std::string> actual;
        for (const std::string &block : page.values("//body//*[self::p or self::h1 or self::h2 or self::h3 or "
                                                    "self::h4 or self::h5 or self::h6 or self::li or self::td or "
                                                    "self::th or self::pre]")) {
            for (std::string &word : words(block)) {
                actual.push_back(std::move(word));
            }
        }
        std::vector<std::string> expected = expectedWords(c, packageFacts(format, readFile(c.package)));
        std::vector<std::string> missing = wordsMissingInOrder(expected, actual);
        EXPECT_TRUE(missing.empty()) << c.name << ": " << missing.size() << " of " << expected.size()
                                     << " words missing, the first: " << ::testing::PrintToString(missing);
    }
}

// A document that cannot be read leaves no package behind, alone or in a
// batch, and the others of the batch are written.
TEST_P(Packages, ADocumentThatFailsLeavesNoPackage) {
    const PackageFormat &format = GetParam();
    fs::path dir = workDirectory();
    writeFile(dir / "bad.aw", "garbage\n");
    std::string sample = readFile(fs::path(AW_SOURCE_DIR) / "examples" / "sample.aw");
    writeFile(dir / "cut.aw", sample.substr(0, sample.size() / 2));
    fs::copy_file(fs::path(AW_SOURCE_DIR) / "examples" / "tables.aw", dir / "good.aw");
    RunResult bad = runAwconvert({"-o", std::string("bad") + format.extension, "bad.aw"}, {}, dir);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.aw"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(dir / (std::string("bad") + format.extension)));
    // A document cut off is converted as far as it goes (status 3), but
    // --strict fails it, and then no package is left either.
    RunResult strict = runAwconvert({"--strict", "-o", std::string("cut") + format.extension, "cut.aw"}, {}, dir);
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find("cut.aw"), std::string::npos) << strict.err;
    EXPECT_FALSE(fs::exists(dir / (std::string("cut") + format.extension)));
    RunResult cut = runAwconvert({"-o", std::string("cut") + format.extension, "cut.aw"}, {}, dir);
    EXPECT_EQ(cut.status, 3) << cut.err;
    EXPECT_TRUE(fs::exists(dir / (std::string("cut") + format.extension)));
    RunResult batch = runAwconvert({"--to", format.name, "-o", "out/", "bad.aw", "good.aw"}, {}, dir);
    EXPECT_NE(batch.status, 0);
    EXPECT_EQ(listDirectory(dir / "out"), (std::vector<std::string>{"good" + format.extension}));
}

INSTANTIATE_TEST_SUITE_P(Formats, Packages, ::testing::ValuesIn(kPackageFormats),
                         [](const auto &info) { return info.param.name; });

} // namespace
