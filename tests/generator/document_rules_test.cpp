// Generated documents follow the rules of the format that the reader relies
// on, and each shape holds what it promises.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "docgen.h"
#include "markup_checker.h"

namespace {

// Options not set here, such as the line width and the colour table, keep the defaults of
// DocgenOptions.
awdocgen::DocgenOptions optionsFor(awdocgen::Shape shape, std::uint64_t seed, std::uint64_t size) {
    awdocgen::DocgenOptions options;
    options.shape = shape;
    options.seed = seed;
    options.targetBytes = size;
    return options;
}

// Passing kMaxLineBytes as the checker's line limit turns a longer line into a reported problem,
// so tests that look at the problems cover line length too.
awtest::CheckResult check(const awdocgen::DocgenOptions &options) {
    return awtest::checkDocument(awdocgen::generateDocument(options), awdocgen::kMaxLineBytes);
}

// The seed also picks the options: 1 runs with the colour table and width 80, 2 leaves the colour
// table out, 3 wraps at 40 and 4 at 200. The shape and seed in a failure message are therefore
// enough to repeat the case.
TEST(GeneratedDocuments, FollowTheRulesForEveryShapeSeedAndOption) {
    for (awdocgen::Shape shape : awdocgen::allShapes()) {
        for (std::uint64_t seed : {1, 2, 3, 4}) {
            awdocgen::DocgenOptions options = optionsFor(shape, seed, 100 * 1024);
            options.colourTable = seed != 2;
            options.lineWidth = seed == 3 ? 40 : seed == 4 ? 200 : 80;
            const awtest::CheckResult result = check(options);
            EXPECT_TRUE(result.problems.empty()) << awdocgen::shapeName(shape) << " seed " << seed << ":\n"
                                                 << awtest::describeProblems(result);
        }
    }
}

// At the smallest size a shape has the least room for its closing parts, such as last cells,
// footnote bodies and object data, and the checker reports when one is absent.
TEST(GeneratedDocuments, FollowTheRulesAtTheSmallestSize) {
    for (awdocgen::Shape shape : awdocgen::allShapes()) {
        const awtest::CheckResult result = check(optionsFor(shape, 9, awdocgen::kMinTargetBytes));
        EXPECT_TRUE(result.problems.empty()) << awdocgen::shapeName(shape) << ":\n" << awtest::describeProblems(result);
    }
}

// The test holds in both directions: LongRuns and Mixed must exceed the short limit at least once,
// and the other shapes must stay within it. The length is counted in bytes without the line feed.
TEST(GeneratedDocuments, KeepTheirLinesShortExceptInLongRuns) {
    for (awdocgen::Shape shape : awdocgen::allShapes()) {
        const awtest::CheckResult result = check(optionsFor(shape, 7, 300 * 1024));
        const std::size_t longest = result.summary.maxLineLength;
        EXPECT_LE(longest, static_cast<std::size_t>(awdocgen::kMaxLineBytes)) << awdocgen::shapeName(shape);
        if (shape == awdocgen::Shape::LongRuns || shape == awdocgen::Shape::Mixed) {
            EXPECT_GT(longest, static_cast<std::size_t>(awdocgen::kShortLineLimit)) << awdocgen::shapeName(shape);
        } else {
            EXPECT_LE(longest, static_cast<std::size_t>(awdocgen::kShortLineLimit)) << awdocgen::shapeName(shape);
        }
    }
}

// One row of the table below: holds judges the summary of a generated document, and what is
// printed when it returns false.
struct Promise {
    awdocgen::Shape shape;
    const char *what;
    std::function<bool(const awtest::DocumentSummary &)> holds;
};

// A lookup with find leaves the const map untouched and lets a tag that does not occur count as 0.
int tags(const awtest::DocumentSummary &s, const char *keyword) {
    auto it = s.tags.find(keyword);
    return it == s.tags.end() ? 0 : it->second;
}

TEST(GeneratedDocuments, EveryShapeHoldsWhatItPromises) {
    using awdocgen::Shape;
    using S = awtest::DocumentSummary;
    // The bounds are tied to the 400 * 1024 bytes requested below; a smaller target could miss
    // them without a fault in the shape. For tables, s.tables rises at an <RS> outside a table and
    // s.lastCells at a cell marked last, so equal counts mean that the tables begun were also
    // ended.
    const Promise promises[] = {
        {Shape::Prose, "styles with parents and colour definitions",
         [](const S &s) { return s.styleParents >= 10 && s.colourDefinitions >= 5; }},
        {Shape::Prose, "many paragraphs with formatted runs",
         [](const S &s) { return s.paragraphs >= 100 && s.formattedRuns >= 50; }},
        {Shape::Prose, "tabs with paragraph tab stops",
         [](const S &s) { return s.tabs >= 10 && s.localTabStops >= 5; }},
        {Shape::Prose, "Latin-1 bytes and escapes", [](const S &s) { return s.highBytes >= 50 && s.escapes >= 20; }},
        {Shape::Prose, "borders and shading", [](const S &s) { return s.borders >= 3 && s.shadings >= 3; }},
        {Shape::ShortParagraphs, "thousands of short paragraphs",
         [](const S &s) { return s.paragraphs >= 2000 && s.longestString < 200; }},
        {Shape::LongRuns, "single runs of 5 KB and more", [](const S &s) { return s.longStrings >= 8; }},
        {Shape::LongRuns, "no run above 50 KB", [](const S &s) { return s.longestString <= 50 * 1024; }},
        {Shape::LongRuns, "more tabs in one paragraph than a tab set holds",
         [](const S &s) { return s.maxTabsInParagraph > 50; }},
        {Shape::Tables, "tables ended by a last cell",
         [](const S &s) { return s.tables >= 20 && s.lastCells == s.tables && tags(s, "CE") >= 200; }},
        {Shape::Tables, "cell borders and shading", [](const S &s) { return s.borders >= 50 && s.shadings >= 5; }},
        {Shape::Fields, "dates, page numbers, hyperlinks and shown fields",
         [](const S &s) {
             // shownFields counts instruction texts that the checker recognises as no page number,
             // date or hyperlink.
             return s.dateFields >= 10 && s.pageNumberFields >= 10 && s.hyperlinks >= 20 && s.shownFields >= 5;
         }},
        {Shape::Fields, "every field closed", [](const S &s) { return tags(s, "S_F") == tags(s, "E_F"); }},
        {Shape::Footnotes, "footnote references with their bodies",
         [](const S &s) { return s.footnoteReferences.size() >= 50 && s.footnoteBodies == s.footnoteReferences; }},
        {Shape::Sections, "many sections with headers and footers",
         [](const S &s) { return s.sections >= 20 && s.headerFooterBlocks.size() >= 20; }},
        {Shape::Sections, "columns, landscape, breaks and inherited headers",
         [](const S &s) {
             // column_break and page_break have no counter of their own in the summary, so they
             // are read from the tag counts.
             return s.multiColumnSections >= 3 && s.landscapeSections >= 1 && s.inheritedHeaders >= 1 &&
                    tags(s, "column_break") >= 3 && tags(s, "page_break") >= 3;
         }},
        {Shape::Sections, "page numbers in the footers", [](const S &s) { return s.pageNumberFields >= 10; }},
        {Shape::Objects, "embedded pictures with their objects",
         [](const S &s) { return s.embeddedPictures.size() >= 20 && s.objects.size() == s.embeddedPictures.size(); }},
        {Shape::Objects, "pictures named after files", [](const S &s) { return s.filePictures.size() >= 5; }},
        {Shape::Mixed, "a bit of everything",
         [](const S &s) {
             // Mixed has low bounds because its bytes are shared out among several kinds of
             // content.
             return s.sections >= 3 && s.tables >= 3 && s.hyperlinks >= 3 && s.dateFields >= 1 &&
                    !s.footnoteReferences.empty() && !s.objects.empty() && s.longStrings >= 1 && s.tabs >= 1 &&
                    s.headerFooterBlocks.size() >= 3;
         }},
    };
    for (const Promise &promise : promises) {
        for (std::uint64_t seed : {1, 2}) {
            // Only the summary is judged here; the problems of the same check are left to the
            // tests above.
            const awtest::CheckResult result = check(optionsFor(promise.shape, seed, 400 * 1024));
            EXPECT_TRUE(promise.holds(result.summary))
                << awdocgen::shapeName(promise.shape) << " seed " << seed << ": " << promise.what;
        }
    }
}

TEST(GeneratedDocuments, NameFootnotesAndHeaderBlocksInTheOrderTheyAreWritten) {
    // The large target gives the document many names, so that a wrong order has a chance to show.
    const awtest::CheckResult result = check(optionsFor(awdocgen::Shape::Mixed, 21, 1024 * 1024));
    const awtest::DocumentSummary &s = result.summary;
    // Without this, two empty lists would compare equal below and the test would prove nothing.
    ASSERT_FALSE(s.footnoteReferences.empty());
    // These comparisons are of lists, so order counts. The checker itself compares footnotes as
    // sets and looks up pictures among the objects in any order, which makes this test stricter
    // than its rules.
    EXPECT_EQ(s.footnoteBodies, s.footnoteReferences);
    EXPECT_EQ(s.headerFooterBlocks, s.headerFooterReferences);
    EXPECT_EQ(s.objects, s.embeddedPictures);
}

} // namespace
