// Whole documents walked with streams that hand out a few bytes per read
// give, step for step, what whole reads give.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "document_walk.h"

using awtest::StringStream;
using awtest::walkDocument;

namespace {

// Walks each document twice, once with whole reads and once with a cap on the bytes per read, and
// demands the same log and final state from both. The whole-read walk is the reference, so it has
// to finish with its window intact before the comparison means anything. A last plain test looks
// into the log of the first document, since two walks that both missed a tag would still agree.
struct Document {
    const char *name;
    std::string text;
};

std::string longLine(size_t n) { return std::string(n, 'w'); }

// The first entry has to stay first: the last test takes kDocuments[0] and searches its log for
// values from this text.
const Document kDocuments[] = {
    {"HeaderAndBody", "*BEGIN WORDS VERSION=430/0 ENCODING=7BIT\n"
                      "<Globals levelindent:250 facingpages>\n"
                      "<start_styles>\n"
                      "<style \"Normal\" face:\"Times New Roman\" size:12 bold>\n"
                      "  <style \"Heading 1\" parent \"Normal\" size:18 lt:500:\"..\">\n"
                      "<color \"Light Blue\" 0 0 255>\n"
                      "<end_styles>\n"
                      "<start_flow>\n"
                      "<WP400>\n"
                      "<section pagewidth:8500 oddheader:Normal \"Head A\">\n"
                      "<start_hdrftr \"Head A\">\n"
                      "<T \"page header\">\n"
                      "<end_hdrftr>\n"
                      "<T \"He said \\\"yes\\\" and \\\n left\">\n"
                      "<P leftindent:-250>\n"
                      "plain text line\n"
                      "*END\n"
                      "<end_flow>\n"
                      "<end_documents>\n"
                      "*END\n"},
    {"StartLineEndingWithTheVersion", "*BEGIN WORDS VERSION=412/2\n<start_styles>\n<end_styles>\n"},
    {"StartLineWithoutWords", "*BEGIN\n<Globals levelindent:250>\n<P>\n"},
    {"CarriageReturns", "*START WORDS VERSION=400\r\n<T \"a\\\r\nbc\">\r\n<P>\r\n*END\r\n<P x:1>\r\n"},
    {"NoFinalLineFeed", "<T \"one\">\n<P>\n<T \"unfinished"},
    {"NoFinalLineFeedAfterATag", "<T \"one\">\n<P bold>"},
    {"LongValues",
     "<T \"" + std::string(255, 'a') + "\" x:" + std::string(256, 'b') + " y:" + std::string(300, 'c') + ">\n<P>\n"},
    {"LongLines", "<T \"" + longLine(5000) + "\">\n" + longLine(9000) + "\n<" + longLine(4500) + ">\n<P>\n"},
    {"ValueOverTheWindow", "<T a:" + longLine(6000) + " b:2>\n<P c:3>\n"},
    {"BlankRuns", std::string(5000, ' ') + "<para>\n" + std::string(3000, ' ') + "x\n<P>\n"},
    {"EscapesAtEveryPlace",
     "<T \"\\\\\\\"\\\n\\\r\n\\\rX\\q\" a:\\\"b\\ c>\n<start_hdrftr \"Foot\\\"er\">\n<P \"q\">\n"},
};

void PrintTo(const Document &c, std::ostream *os) { *os << c.name; }

// At 1 byte per read, a backslash and the character it escapes, or a carriage return and its line
// feed, arrive in separate reads.
const int32_t kShortReadSizes[] = {1, 2, 3, 7, 64, 1023, 3071, 3073, 4097};

class ShortReads : public testing::TestWithParam<std::tuple<Document, int32_t>> {};

TEST_P(ShortReads, GiveWhatWholeReadsGive) {
    const auto &[doc, perRead] = GetParam();
    StringStream whole(doc.text);
    awtest::Walk expected = walkDocument(whole);
    // These are ASSERTs because agreeing with a reference walk that broke off would prove nothing.
    ASSERT_TRUE(expected.finished);
    ASSERT_TRUE(expected.intact);
    ASSERT_FALSE(whole.budgetExceeded);

    StringStream pieces(doc.text, perRead);
    awtest::Walk got = walkDocument(pieces);
    EXPECT_TRUE(got.finished);
    EXPECT_TRUE(got.intact);
    // A spent budget makes the stream report the end of input, which could pass for a normal
    // finish.
    EXPECT_FALSE(pieces.budgetExceeded);
    EXPECT_EQ(got.parseState, expected.parseState);
    EXPECT_EQ(got.log, expected.log);
}

INSTANTIATE_TEST_SUITE_P(Documents, ShortReads,
                         testing::Combine(testing::ValuesIn(kDocuments), testing::ValuesIn(kShortReadSizes)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_By" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The walk itself reads what it should: a check on the driver of the
// comparison above, on the first document.
TEST(ShortReads, TheWalkSeesTheDocumentsTags) {
    StringStream s(kDocuments[0].text);
    awtest::Walk walk = walkDocument(s);
    EXPECT_NE(walk.log.find("[1:VERSION=430/0@"), std::string::npos) << walk.log;
    EXPECT_NE(walk.log.find("[1:face:\"Times New Roman\"@"), std::string::npos) << walk.log;
    // After "and " the text has a backslash, a line feed and a blank. All three are dropped, and
    // the blank before the backslash is the one that still parts the words.
    EXPECT_NE(walk.log.find("[1:He said \"yes\" and left@"), std::string::npos) << walk.log;
    EXPECT_NE(walk.log.find("[1:Head A@"), std::string::npos) << walk.log;
    EXPECT_NE(walk.log.find("[1:leftindent:-250@"), std::string::npos) << walk.log;
    // "*END" lines are passed over by the line skip, never matched.
    EXPECT_EQ(walk.log.find("tag 33"), std::string::npos) << walk.log;
    // Row 28 is end_flow, which stands right behind the first "*END" line, so finding it shows
    // that the walk went on past that line. 28 and 33 are rows of the tag table and shift if a row
    // is put in above them.
    EXPECT_NE(walk.log.find("tag 28"), std::string::npos) << walk.log;
    EXPECT_EQ(walk.parseState, aw::kEndOfInput);
}

} // namespace
