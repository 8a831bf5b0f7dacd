// A header or footer block far longer than what is kept in memory comes
// out whole where its section shows it, in text, HTML and DOCX alike.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cli_test_support.h"
#include "docx_reading.h"
#include "html_page.h"

namespace {

using namespace clitest;

// A section with the header and footer given, each one paragraph.
std::string longBlocks(const std::string &header, const std::string &footer) {
    // The section only names its blocks, "Head" and "Foot"; their text follows after <end_flow>,
    // so the reference is met before the block it stands for. Both texts go into a quoted <T
    // "..."> as they are, so they must hold no quotes.
    return "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<start_styles>\n"
           "<style \"Normal\" face:\"Times New Roman\" size:12 >\n<end_styles>\n<start_flow>\n<WP400>\n"
           "<T \"The body.\">\n<P \"Normal\">\n"
           "<section  pagewidth:8500 pageheight:11000 oddheader:Normal \"Head\" oddfooter:Normal \"Foot\" >\n"
           "<end_flow>\n<start_hdrftr \"Head\">\n<T \"" +
           header + "\">\n<P \"Normal\">\n<end_hdrftr>\n<start_hdrftr \"Foot\">\n<T \"" + footer +
           "\">\n<P \"Normal\">\n<end_hdrftr>\n<end_documents>\n*END WORDS\n";
}

// Each word carries its own number, so that a piece lost, doubled or out of place changes the
// text. The size is the least length: words("header", 10) gives "header 0 header 1 end". The
// closing "end" leaves no blank at the edge for a format to trim.
std::string words(const std::string &word, size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        text += word + " " + std::to_string(i) + " ";
    }
    return text + "end";
}

size_t occurrences(const std::string &text, const std::string &part) {
    size_t count = 0;
    // The search goes on past each match, so matches do not overlap: "aa" is found twice in
    // "aaaa". The part must not be empty, or the search would stay where it is.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

TEST(LongHeader, ComesOutWhole) {
    const std::string header = words("header", 400 * 1024), footer = words("footer", 200 * 1024);
    std::filesystem::path document = workDirectory() / "long-blocks.aw";
    writeFile(document, longBlocks(header, footer));

    RunResult text = runAwconvert({"--to", "text", document.string()});
    ASSERT_EQ(text.status, 0) << text.err;
    // Compared inside EXPECT_TRUE, so that a failure prints the first 200 bytes and not both
    // strings of over 600 KB.
    EXPECT_TRUE(text.out == header + "\n\nThe body.\n\n" + footer + "\n") << text.out.substr(0, 200);

    RunResult html = runAwconvert({"--to", "html", document.string()});
    ASSERT_EQ(html.status, 0) << html.err;
    HtmlPage page(html.out);
    ASSERT_TRUE(page.parsed());
    // The count on the raw page shows that the block is written once and unbroken; the paths below
    // show in which element it stands.
    EXPECT_EQ(occurrences(html.out, header), 1u);
    EXPECT_EQ(occurrences(html.out, footer), 1u);
    EXPECT_TRUE(page.first("//div[contains(@class,'aw-header')]/p") == header);
    EXPECT_TRUE(page.first("//div[contains(@class,'aw-footer')]/p") == footer);
    EXPECT_LT(html.out.find(header), html.out.find("The body."));
    EXPECT_LT(html.out.find("The body."), html.out.find(footer));
}

// In DOCX the header is a part of its own, written from where the long
// rendering waits; a link at its far end still gives the part its list of
// relationships.
TEST(LongHeader, DocxPartHoldsItWholeWithItsLink) {
    const std::string header = words("header", 400 * 1024), footer = words("footer", 200 * 1024);
    std::string linked = "<S_F fieldtype:16 >\n<T \"macro \\\"WP_HYPERLINK@\\\" -pass "
                         "\\\"https://example.org/tides\\\" -pass \\\"\\\"\">\n<FV>\n<T \" tides\">\n<E_F>\n";
    std::string markup = longBlocks(header, footer);
    // The first paragraph end that is directly followed by <end_hdrftr> is the header's, since
    // "Head" comes before "Foot" and the body's paragraph is followed by <section. The link put in
    // here becomes the last text of the header's paragraph.
    size_t headerEnd = markup.find("<P \"Normal\">\n<end_hdrftr>");
    ASSERT_NE(headerEnd, std::string::npos);
    markup.insert(headerEnd, linked);
    std::filesystem::path document = workDirectory() / "long-linked-header.aw";
    std::filesystem::path output = workDirectory() / "long-linked-header.docx";
    writeFile(document, markup);

    RunResult docx = runAwconvert({"--to", "docx", "-o", output.string(), document.string()});
    ASSERT_EQ(docx.status, 0) << docx.err;
    std::map<std::string, std::string> parts = unzipEntries(readFile(output));
    XmlPart body(parts["word/document.xml"]);
    XmlPart rels(parts["word/_rels/document.xml.rels"]);
    ASSERT_TRUE(body.parsed());
    // The section holds only a relationship id; the document's own list of relationships turns it
    // into the name of the header's or footer's part.
    auto target = [&](const std::string &element) {
        std::string id = body.first("//w:sectPr/w:" + element + "[@w:type='default']/@r:id");
        return rels.first("//rel:Relationship[@Id='" + id + "']/@Target");
    };
    std::string headerPart = target("headerReference"), footerPart = target("footerReference");
    XmlPart head(parts["word/" + headerPart]), foot(parts["word/" + footerPart]);
    ASSERT_TRUE(head.parsed()) << headerPart;
    EXPECT_TRUE(head.first("/*/w:p") == header + " tides");
    EXPECT_TRUE(foot.first("/*/w:p") == footer);
    XmlPart headerRels(parts["word/_rels/" + headerPart + ".rels"]);
    // An id counts only within the part that uses it, so the link's id is looked up in the
    // header's list and not in the document's.
    EXPECT_EQ(headerRels.first("//rel:Relationship[@Id='" + head.first("//w:hyperlink/@r:id") + "']/@Target"),
              "https://example.org/tides");
    // Asked with count(), because parts[...] would add the entry it is asked for.
    EXPECT_EQ(parts.count("word/_rels/" + footerPart + ".rels"), 0u) << "the footer names no relationship";
}

} // namespace
