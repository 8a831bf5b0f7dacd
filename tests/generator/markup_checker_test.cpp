// The markup checker passes a well-formed document and finds each fault we
// guard against, one broken copy of that document at a time.
#include "markup_checker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The faults below edit the first match of some text in this document, so a construct added or
// moved here can change the place they hit and shifts the exact counts the first test expects. The
// names have to keep agreeing: "Header 1" in the section tag with its start_hdrftr block, "fn1"
// with its footnote body, and "obj1" in the picture with the object after the flow.
constexpr std::string_view kWellFormed =
    "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n"
    "<Applix Words>\n"
    "<color \"Black\":0:0:0:255>\n"
    "<color \"White\":0:0:0:0>\n"
    "<start_styles>\n"
    "<style \"Normal\" face:\"Times New Roman\" size:11 >\n"
    "<style \"Heading\" parent \"Normal\" bold size:14 >\n"
    "<end_styles>\n"
    "<start_flow>\n"
    "<WP400>\n"
    "<T \"Title\" bold >\n"
    "<P \"Heading\">\n"
    "<T \"Today is \">\n"
    "<S_F outdated >\n"
    "<T \"date 1\">\n"
    "<FV>\n"
    "<T \"1 May 2020\">\n"
    "<E_F>\n"
    "<T \", see \\\n"
    " the notes\">\n"
    "<S_F footnote \"fn1\">\n"
    "<FV>\n"
    "<T \"1\" position:3 >\n"
    "<E_F>\n"
    "<T \" or \">\n"
    "<S_F fieldtype:16 >\n"
    "<T \"macro \\\"WP_HYPERLINK@\\\" -pass \\\"#notes\\\" -pass \\\"notes.aw\\\"\">\n"
    "<FV>\n"
    "<T \"the notes\" underline \\\n"
    " italic >\n"
    "<E_F>\n"
    "<P \"Normal\">\n"
    "<RS>\n"
    "<T \"cell\">\n"
    "<P \"Normal\">\n"
    "<CE width:2000 \\\n"
    " lb:10:0:Black >\n"
    "<T \"last cell\">\n"
    "<P \"Normal\">\n"
    "<CE width:2000 last >\n"
    "<T \"Figure \">\n"
    "<S_F doctype:201 >\n"
    "<FV>\n"
    "<picture \"obj1\" width:500 height:250 xScale:0.5 >\n"
    "<E_F>\n"
    "<P \"Normal\">\n"
    "<section  pagewidth:8500 pageheight:11000 oddheader:Normal \"Header 1\">\n"
    "<end_flow>\n"
    "<start_hdrftr \"Header 1\">\n"
    "<T \"Page \">\n"
    "<S_F>\n"
    "<T \"page_number\">\n"
    "<FV>\n"
    "<T \"1\">\n"
    "<E_F>\n"
    "<P \"Normal\">\n"
    "<end_hdrftr>\n"
    "<start_footnote \"fn1\">\n"
    "<T \"A note.\">\n"
    "<P \"Normal\">\n"
    "<end_footnote>\n"
    "<object \"obj1\":201 x>\n"
    "*START GRAPHICS VERSION=430/320 ENCODING=7BIT\n"
    "AG_PAGESIZE 850 990\n"
    "<end_data>\n"
    "<end_documents>\n"
    "*END WORDS\n";

TEST(MarkupChecker, PassesAWellFormedDocumentAndSummarisesIt) {
    // The longest line is the section tag with 70 bytes, so a limit of 896 keeps line length out
    // of this test.
    const awtest::CheckResult result = awtest::checkDocument(kWellFormed, 896);
    EXPECT_TRUE(result.problems.empty()) << awtest::describeProblems(result);
    const awtest::DocumentSummary &s = result.summary;
    EXPECT_EQ(s.dateFields, 1);
    EXPECT_EQ(s.pageNumberFields, 1);
    // Comes from the field whose macro text hands "#notes" and "notes.aw" to WP_HYPERLINK@.
    EXPECT_EQ(s.hyperlinks, 1);
    // Two CE tags make one table, because the second cell carries "last" and so ends it.
    EXPECT_EQ(s.tables, 1);
    EXPECT_EQ(s.sections, 1);
    EXPECT_EQ(s.styleParents, 1);
    EXPECT_EQ(s.footnoteReferences, std::vector<std::string>{"fn1"});
    EXPECT_EQ(s.headerFooterBlocks, std::vector<std::string>{"Header 1"});
    // The picture stands in a doctype:201 field, so its name belongs here and not in filePictures.
    EXPECT_EQ(s.embeddedPictures, std::vector<std::string>{"obj1"});
    EXPECT_EQ(s.borders, 1);            // the cell's, on its continuation line
    EXPECT_EQ(s.mostRunAttributes, 2u); // underline and italic, the second on a continuation line
}

// The views point at string literals, which outlive the test.
struct Fault {
    std::string_view from; // replaced, first occurrence
    std::string_view to;
    // Being only a fragment, it leaves the rest of the message and its line number free to change.
    std::string_view reported; // part of the problem we expect
};

TEST(MarkupChecker, FindsEachFault) {
    // Where a short text would match too early, the replaced text spans a line feed to pin the
    // place: the tag <P "Normal"> alone would hit the paragraph before <RS>, while the same tag
    // followed by <section reaches the last one of the flow.
    const Fault faults[] = {
        {"<T \"Title\" bold >", "<T \"Title\" bold>", "does not end with"},
        {"<P \"Heading\">", "<P \"Heading\" justifycenter>", "do not end with a blank"},
        {"<section  ", "<section ", "two blanks"},
        {"<start_hdrftr \"Header 1\">", "<start_hdrftr \"Header 2\">", "order"},
        {"<P \"Normal\">\n<RS>", "<RS>", "paragraph tag before <RS>"},
        {"<CE width:2000 last >", "<CE width:2000 >", "inside a table"},
        {"<start_footnote \"fn1\">", "<start_footnote \"fn2\">", "footnote references and bodies"},
        {"<object \"obj1\"", "<object \"obj2\"", "embedded picture without its object"},
        {"<T \"page_number\">", "<T \"page_\\\n number\">", "wrapped"},
        {"<T \"Title\" bold >", "<T \"Title\" color:\"Grey\" >", "cannot find"},
        {"face:\"Times New Roman\"", "face:\"Times 2\"", "digits"},
        {" the notes\">", " the <notes>\">", "raw \"<\""},
        {"\\\n the notes", "\\\nthe notes", "does not begin with a blank"},
        {"\\\n italic", "\\\nitalic", "does not begin with a blank"},
        {"\\\n lb:10", "\\\nlb:10", "does not begin with a blank"},
        {"\"Heading\" parent \"Normal\" bold", "\"Heading\" bold parent \"Normal\"", "\"parent\" after"},
        {"<P \"Heading\">", "<P \"Head\">", "not defined"},
        {"<E_F>\n<T \", see", "<end_field>\n<T \", see", "not written <E_F>"},
        {"<end_data>\n", "", "<end_data>"},
        {"AG_PAGESIZE 850 990\n", "", "AG_PAGESIZE"},
        {"<start_flow>\n<WP400>", "<WP400>\n<start_flow>", "before <start_flow>"},
        {"Today is ", "Today ^zz is ", "letters outside"},
        {"Today is ", "Today\tis ", "raw tab"},
        {"*END WORDS\n", "*END WORDS", "no line feed"},
        {"notes.aw", "notes-2.aw", "target with"},
        {"WP_HYPERLINK@", "WP_LINK@", "not of the form"},
        {"<P \"Normal\">\n<section", "<section", "paragraph tag before <section>"},
        {"<S_F footnote \"fn1\">", "<S_F footnote \"a-very-long-footnote-name\">", "longer than 15"},
        {"<picture \"obj1\"", "<picture  \"obj1\"", "after one blank"},
        {"xScale:0.5", "xscale:0.5", "capital S"},
        {"<FV>\n<T \"1 May", "<T \"1 May", "<E_F> without <FV>"},
        {"VERSION=430/320", "VERSION 430", "VERSION="},
    };
    for (const Fault &fault : faults) {
        // A fresh copy for each fault, so that no report can come from an earlier edit.
        std::string broken(kWellFormed);
        const std::size_t at = broken.find(fault.from);
        // Stops the whole test when an entry no longer matches the document, since replace() would
        // throw on npos.
        ASSERT_NE(at, std::string::npos) << fault.from;
        broken.replace(at, fault.from.size(), fault.to);
        const awtest::CheckResult result = awtest::checkDocument(broken, 896);
        // The limit is raised from the default 20 so that the expected report is not cut off when
        // one edit sets off several.
        const std::string problems = awtest::describeProblems(result, 100);
        // Other reports are allowed beside the expected one, as a single edit may break more than
        // one rule.
        EXPECT_NE(problems.find(fault.reported), std::string::npos)
            << "replacing [" << fault.from << "] should report [" << fault.reported << "], got:\n"
            << problems;
    }
}

TEST(MarkupChecker, FindsLinesOverTheLimit) {
    std::string document(kWellFormed);
    // The nine letters of "last cell" become 60, and with the four bytes before them and the two
    // after them the line is 66 bytes long, line feed excluded.
    document.replace(document.find("last cell"), 9, std::string(60, 'x'));
    // Shows first that the longer text is no fault in itself, so that the limit alone makes the
    // difference below.
    EXPECT_TRUE(awtest::checkDocument(document, 896).problems.empty());
    // The hyperlink and section lines, with 65 and 70 bytes, are over 60 as well, which is why the
    // check asks for the 66 of the changed line.
    const awtest::CheckResult result = awtest::checkDocument(document, 60);
    EXPECT_NE(awtest::describeProblems(result).find("a line of 66 bytes"), std::string::npos)
        << awtest::describeProblems(result);
}

} // namespace
