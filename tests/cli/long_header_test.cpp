// A header or footer block far longer than what is kept in memory comes
// out whole where its section shows it, in text and HTML alike.
#include <gtest/gtest.h>

#include <string>

#include "cli_test_support.h"
#include "html_page.h"

namespace {

using namespace clitest;

// A section with the header and footer given, each one paragraph.
std::string longBlocks(const std::string &header, const std::string &footer) {
    return "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<start_styles>\n"
           "<style \"Normal\" face:\"Times New Roman\" size:12 >\n<end_styles>\n<start_flow>\n<WP400>\n"
           "<T \"The body.\">\n<P \"Normal\">\n"
           "<section  pagewidth:8500 pageheight:11000 oddheader:Normal \"Head\" oddfooter:Normal \"Foot\" >\n"
           "<end_flow>\n<start_hdrftr \"Head\">\n<T \"" +
           header + "\">\n<P \"Normal\">\n<end_hdrftr>\n<start_hdrftr \"Foot\">\n<T \"" + footer +
           "\">\n<P \"Normal\">\n<end_hdrftr>\n<end_documents>\n*END WORDS\n";
}

std::string words(const std::string &word, size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        text += word + " " + std::to_string(i) + " ";
    }
    return text + "end";
}

size_t occurrences(const std::string &text, const std::string &part) {
    size_t count = 0;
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
    EXPECT_TRUE(text.out == header + "\n\nThe body.\n\n" + footer + "\n") << text.out.substr(0, 200);

    RunResult html = runAwconvert({"--to", "html", document.string()});
    ASSERT_EQ(html.status, 0) << html.err;
    HtmlPage page(html.out);
    ASSERT_TRUE(page.parsed());
    EXPECT_EQ(occurrences(html.out, header), 1u);
    EXPECT_EQ(occurrences(html.out, footer), 1u);
    EXPECT_TRUE(page.first("//div[contains(@class,'aw-header')]/p") == header);
    EXPECT_TRUE(page.first("//div[contains(@class,'aw-footer')]/p") == footer);
    EXPECT_LT(html.out.find(header), html.out.find("The body."));
    EXPECT_LT(html.out.find("The body."), html.out.find(footer));
}

} // namespace
