// Pages laid out and printed by a real browser (headless Chromium), for
// what only layout shows: a contents line whose number stands at the
// right margin, a price list aligned on its stops, and a document of
// sections printed on as many pages.  Skipped where no Chromium is
// installed; each test leaves its page, a screenshot and its measures in
// its work folder for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>

#include "cli_test_support.h"
#include "held_document.h"
#include "html_page.h"
#include "synthetic_records.h"

namespace {

using namespace clitest;
using awconvert::OutputFormat;
namespace fs = std::filesystem;

std::string chromium() {
    for (const char *name : {"chromium", "chromium-browser", "google-chrome"}) {
        std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            return name;
        }
    }
    return {};
}

// Runs the browser on a page with the arguments given; its output (the
// DOM, when asked for) is returned.
std::string runBrowser(const std::string &browser, const fs::path &page, const std::string &arguments) {
    fs::path out = page.parent_path() / (page.stem().string() + ".browser-out");
    std::string command = browser + " --headless --no-sandbox --disable-gpu --hide-scrollbars " + arguments +
                          " 'file://" + page.string() + "' >'" + out.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readFile(out);
}

awconvert::RenderOptions options() {
    awconvert::RenderOptions o;
    o.date = {2026, 3, 5};
    o.version = "9.9";
    return o;
}

// Where, in points from the start of its paragraph's content, the text at
// each stop ends (right and decimal stops: the point follows) or the text
// after a left stop begins, and each paragraph's height.
constexpr std::string_view kMeasure = R"(<script>
const pt = px => Math.round(px * 0.75 * 10) / 10;
const paragraphs = [];
for (const p of document.querySelectorAll('.aw-body > p')) {
  const left = p.getBoundingClientRect().left;
  const m = {height: pt(p.getBoundingClientRect().height), right: [], decimal: [], left: []};
  for (const s of p.querySelectorAll('.aw-stop-right > span')) m.right.push(pt(s.getBoundingClientRect().right - left));
  for (const s of p.querySelectorAll('.aw-stop-decimal > span')) m.decimal.push(pt(s.getBoundingClientRect().right - left));
  for (const s of p.querySelectorAll('.aw-to-stop')) m.left.push(pt(s.getBoundingClientRect().right - left));
  paragraphs.push(m);
}
document.body.setAttribute('data-measure', JSON.stringify(paragraphs));
</script>
)";

// A contents page and a price list on a page 612pt wide with one-inch
// margins: 468pt of line.
HeldDocument contentsAndPrices() {
    HeldDocument d;
    d.fontNames = {"DejaVu Serif"};
    awhost::TabStops contents{{{1, 9360}}};
    awhost::TabStops prices{{{0, 2880}, {3, 5760}, {1, 8640}}};
    d.main = stream({announce(2, -1, -1),
                     awhost::Font{0, 12},
                     contents,
                     text("Chapter One: The Harbour at Dawn"),
                     awhost::Tab{1},
                     text("12"),
                     paragraphEnd(),
                     text("Chapter Two: Tides"),
                     awhost::Tab{1},
                     text("137"),
                     paragraphEnd(),
                     prices,
                     text("Apples"),
                     awhost::Tab{0},
                     text("fresh"),
                     awhost::Tab{0},
                     text("2.50"),
                     awhost::Tab{0},
                     text("12 kg"),
                     paragraphEnd(),
                     text("Pears"),
                     awhost::Tab{0},
                     text("ripe"),
                     awhost::Tab{0},
                     text("112.75"),
                     awhost::Tab{0},
                     text("3 kg"),
                     paragraphEnd(),
                     awhost::ParagraphIndents{},
                     text("One line"),
                     paragraphEnd(),
                     awhost::TabStops{{{0, 12000}}},
                     text("Past"),
                     awhost::Tab{0},
                     text("the margin"),
                     paragraphEnd()});
    return d;
}

TEST(HtmlInABrowser, AContentsLineAndAPriceListStandOnTheirStops) {
    std::string browser = chromium();
    if (browser.empty()) {
        GTEST_SKIP() << "no Chromium installed";
    }
    HeldDocument d = contentsAndPrices();
    std::string html = convertHeld(d, OutputFormat::Html, options());
    fs::path dir = workDirectory();
    writeFile(dir / "stops.html", html);
    runBrowser(browser, dir / "stops.html",
               "--window-size=900,600 --screenshot='" + (dir / "stops.png").string() + "'");
    std::string measured = html;
    measured.insert(measured.rfind("</body>"), kMeasure);
    writeFile(dir / "stops-measured.html", measured);
    HtmlPage dom(runBrowser(browser, dir / "stops-measured.html", "--window-size=900,600 --dump-dom"));
    std::string json = dom.first("//body/@data-measure");
    writeFile(dir / "measures.json", json);
    ASSERT_FALSE(json.empty());
    auto m = nlohmann::json::parse(json);
    ASSERT_EQ(m.size(), 6u);
    // A stop past the margin: the text after it goes on at the margin.
    EXPECT_NEAR(m[5].at("left")[0].get<double>(), 468.0, 1.0) << json;
    double line = m[4].at("height").get<double>();
    for (int i : {0, 1}) {
        // The number ends at the margin, on the contents line's own line.
        EXPECT_NEAR(m[i].at("right")[0].get<double>(), 468.0, 1.0) << json;
        EXPECT_NEAR(m[i].at("height").get<double>(), line, 0.5) << json;
    }
    for (int i : {2, 3}) {
        EXPECT_NEAR(m[i].at("left").back().get<double>(), 144.0, 1.0) << json; // the first, left stop
        EXPECT_NEAR(m[i].at("decimal")[0].get<double>(), 288.0, 1.0) << json;
        EXPECT_NEAR(m[i].at("right")[0].get<double>(), 432.0, 1.0) << json;
        EXPECT_NEAR(m[i].at("height").get<double>(), line, 0.5) << json;
    }
}

size_t printedPages(const std::string &pdf) {
    std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<size_t>(
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// Printed, each section is its pages, its footer on its last one: a page
// box of the page's full height does not spill onto another page.
TEST(HtmlInABrowser, SectionsPrintOnTheirOwnPages) {
    std::string browser = chromium();
    if (browser.empty()) {
        GTEST_SKIP() << "no Chromium installed";
    }
    struct Case {
        const char *name;
        int sections;
        bool footnotes; // they follow the last section on its page
    };
    for (const Case &c : {Case{"one", 1, false}, Case{"three", 3, false}, Case{"noted", 1, true}}) {
        std::vector<awhost::RecordData> records;
        for (int s = 0; s < c.sections; ++s) {
            records.push_back(announce(2, -1, 0));
            records.push_back(awhost::TextRun{"Section " + std::to_string(s + 1)});
            records.push_back(paragraphEnd());
            records.push_back(awhost::PageBreak{});
        }
        if (c.footnotes) {
            auto separator = footnoteSeparator();
            records.insert(records.end(), separator.begin(), separator.end());
            records.insert(records.end(), {text("A note."), paragraphEnd()});
        }
        HeldDocument d;
        d.main = stream(records);
        d.blocks[0] = stream({text("Footer line"), paragraphEnd()});
        fs::path dir = workDirectory();
        fs::path page = dir / (std::string(c.name) + ".html");
        writeFile(page, convertHeld(d, OutputFormat::Html, options()));
        fs::path pdf = dir / (std::string(c.name) + ".pdf");
        runBrowser(browser, page, "--no-pdf-header-footer --print-to-pdf='" + pdf.string() + "'");
        EXPECT_EQ(printedPages(readFile(pdf)), static_cast<size_t>(c.sections)) << c.name;
    }
}

} // namespace
