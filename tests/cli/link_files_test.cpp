// What awconvert says of a link's file: whether it is missing only for a
// file inside the document's own folder, nothing for any other path, so
// that a document cannot probe the converting machine through its output.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "converter.h"
#include "document_lookups.h"
#include "held_document.h"
#include "html_page.h"
#include "synthetic_records.h"

namespace {

namespace fs = std::filesystem;
using namespace clitest;

// W/doc holds the document, present.aw, sub/inner.aw and two links: one to
// present.aw, one out of the folder to W/outside.aw.
struct Folders {
    fs::path work, doc, outside;
};

Folders makeFolders() {
    Folders f;
    f.work = fs::canonical(workDirectory());
    f.doc = f.work / "doc";
    f.outside = f.work / "outside.aw";
    fs::create_directories(f.doc / "sub");
    writeFile(f.doc / "present.aw", "x");
    writeFile(f.doc / "sub" / "inner.aw", "x");
    writeFile(f.outside, "x");
    fs::create_symlink(f.outside, f.doc / "escape.aw");
    fs::create_symlink(f.work, f.doc / "up");
    fs::create_symlink("present.aw", f.doc / "inlink.aw");
    return f;
}

TEST(LinkedFileMissing, ToldOnlyForFilesInsideTheDocumentsFolder) {
    Folders f = makeFolders();
    struct Case {
        std::string file;
        std::optional<bool> missing;
    };
    const Case cases[] = {
        {"present.aw", false},
        {"absent.aw", true},
        {"sub/inner.aw", false},
        {"sub/../absent.aw", true},
        {"./sub/absent.aw", true},
        {(f.doc / "present.aw").string(), false},
        {(f.doc / "absent.aw").string(), true},
        {"inlink.aw", false},
        // Out of the folder, whether the file is there or not.
        {"../outside.aw", std::nullopt},
        {"../absent.aw", std::nullopt},
        {"sub/../../outside.aw", std::nullopt},
        {f.outside.string(), std::nullopt},
        {(f.work / "absent.aw").string(), std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"/", std::nullopt},
        {".", std::nullopt},
        // Inside by name, out of it through a symbolic link.
        {"escape.aw", std::nullopt},
        {"up/outside.aw", std::nullopt},
        {"up/absent.aw", std::nullopt},
        // Another drive or machine.
        {"C:\\docs\\present.aw", std::nullopt},
        {"c:present.aw", std::nullopt},
        {"\\\\host\\share\\present.aw", std::nullopt},
        {"\\present.aw", std::nullopt},
        {"", std::nullopt},
    };
    // A conversion asks one folder's answers for every link it meets.
    const awconvert::FolderFiles folder(f.doc.string());
    for (const Case &c : cases) {
        EXPECT_EQ(awconvert::linkedFileMissing(c.file, f.doc.string()), c.missing) << c.file;
        EXPECT_EQ(folder.missing(c.file), c.missing) << "asked of one folder: " << c.file;
    }
    // A document without a folder (standard input) has none of its own.
    EXPECT_EQ(awconvert::linkedFileMissing("present.aw", ""), std::nullopt);
}

std::string linkingDocument(const std::vector<std::string> &files) {
    std::string text = "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<start_styles>\n"
                       "<style \"Normal\" face:\"Times New Roman\" size:12 >\n<end_styles>\n<start_flow>\n<WP400>\n";
    for (size_t i = 0; i < files.size(); ++i) {
        text += "<S_F fieldtype:16 >\n<T \"macro \\\"WP_HYPERLINK@\\\" -pass \\\"\\\" -pass \\\"" + files[i] +
                "\\\"\">\n<FV>\n<T \"link " + std::to_string(i + 1) + "\" >\n<E_F>\n";
    }
    text += "<P \"Normal\">\n<section  pagewidth:8500 pageheight:11000 >\n<end_flow>\n<end_documents>\n*END WORDS\n";
    return text;
}

nlohmann::json documentObject(const std::string &jsonLines) {
    std::istringstream lines(jsonLines);
    std::string first;
    std::getline(lines, first);
    return nlohmann::json::parse(first).at("document");
}

TEST(LinkedFileMissing, JsonAndHtmlSayNothingOfFilesElsewhere) {
    Folders f = makeFolders();
    std::vector<std::string> files{"present.aw", "absent.aw", "../outside.aw", f.outside.string(),
                                   (f.work / "absent.aw").string()};
    fs::path document = f.doc / "links.aw";
    writeFile(document, linkingDocument(files));
    // From another working directory: a relative path is the document's.
    RunResult json = runAwconvert({"--to", "json", document.string()}, {}, f.work);
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json links = documentObject(json.out).at("links");
    ASSERT_EQ(links.size(), files.size()) << links;
    const nlohmann::json expected[] = {false, true, nullptr, nullptr, nullptr};
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(links[i].at("file"), files[i]);
        EXPECT_EQ(links[i].at("fileMissing"), expected[i]) << files[i];
    }

    RunResult html = runAwconvert({"--to", "html", document.string()}, {}, f.work);
    ASSERT_EQ(html.status, 0) << html.err;
    HtmlPage page(html.out);
    ASSERT_TRUE(page.parsed());
    EXPECT_EQ(page.values("//a[contains(@class,'aw-missing')]/@data-link"), std::vector<std::string>{"2"});
    EXPECT_EQ(page.values("//a/@title"), std::vector<std::string>{"file not found: absent.aw"});
    EXPECT_EQ(page.count("//a[@href]"), files.size());
}

// What a format writes of the link lookup's answer: the whole path however
// long, a missing mark only where the file was checked.
TEST(LinkedFileMissing, FormatsWriteTheWholePathAndOnlyWhatWasChecked) {
    struct Case {
        size_t length;
        bool checked, missing;
        nlohmann::json json; // fileMissing
        bool marked;         // in HTML
    };
    const Case cases[] = {
        {20, true, true, true, true},   {20, true, false, false, false},     {20, false, false, nullptr, false},
        {471, true, true, true, true},  {600, false, false, nullptr, false}, {512, true, false, false, false},
        {4000, true, true, true, true},
    };
    for (const Case &c : cases) {
        std::string file = std::string(c.length - 3, 'f') + ".aw";
        HeldDocument d;
        d.name = {"links.aw", "links", 100, "/docs"};
        d.main = stream({linkStart(1), text("the file"), awhost::Hyperlink{}, paragraphEnd()});
        awconvert::LinkTargets link;
        link.number = 1;
        link.file = file;
        link.fileMissing = c.missing;
        link.fileChecked = c.checked;
        d.links.push_back(link);
        awconvert::RenderOptions options;

        const nlohmann::json links = documentObject(convertHeld(d, awconvert::OutputFormat::Json, options)).at("links");
        ASSERT_EQ(links.size(), 1u) << c.length;
        EXPECT_EQ(links[0].at("file"), file) << c.length;
        EXPECT_EQ(links[0].at("href"), file) << c.length;
        EXPECT_EQ(links[0].at("fileMissing"), c.json) << c.length;

        HtmlPage page(convertHeld(d, awconvert::OutputFormat::Html, options));
        ASSERT_TRUE(page.parsed()) << c.length;
        // A relative path is the author's, from the document's folder.
        EXPECT_EQ(page.first("//a/@href"), "file:///docs/" + file) << c.length;
        EXPECT_EQ(page.count("//a[contains(@class,'aw-missing')]"), c.marked ? 1u : 0u) << c.length;
        EXPECT_EQ(page.first("//a/@title"), c.marked ? "file not found: " + file : "") << c.length;
    }
}

} // namespace
