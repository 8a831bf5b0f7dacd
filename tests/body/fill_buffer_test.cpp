// Fill calls: the opening records, the threshold, progress, the end of the
// document, read failures, long strings over several calls and the bound
// on what one call writes.
#include <gtest/gtest.h>

#include "flow_harness.h"

namespace {

using flow_harness::Call;
using flow_harness::concat;
using flow_harness::Flow;
using flow_harness::joined;
using flow_harness::Records;

// The number makes each text unique, so a tag lost or repeated between two calls shows up when the
// records are compared.
std::string textTag(int i) { return "<T \"paragraph text number " + std::to_string(i) + " with some words\">\n"; }

std::string manyTextTags(int n) {
    std::string doc;
    for (int i = 0; i < n; ++i) {
        doc += textTag(i);
    }
    return doc + "<P \"Normal\">\n<end_flow>\n";
}

// The harness skips the document open, so the pending flag is set by hand. The announcement comes
// first, then Columns if there is more than one column, then CharSet, and the text last.
TEST(FillBuffer, FirstCallBeginsWithTheOpeningRecords) {
    for (int32_t columns : {1, 2}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        Flow f("<T \"a\">\n<end_flow>\n", INT32_MAX, columns);
        f.ctx->reading.openingRecordsPending = true;
        Records columnsRecord = columns > 1 ? Records{"Columns(2,0,720)"} : Records{};
        Records expected = concat({flow_harness::announced(f.ctx->currentSection, aw::Announcement::Opening),
                                   columnsRecord,
                                   {"CharSet(7)", "T\"a\""}});
        Call c = f.fill();
        EXPECT_EQ(c.result, AW_OK);
        EXPECT_EQ(c.records, expected);
        ASSERT_FALSE(c.records.empty());
        // The expected list is built by calling the announcement code itself, so this literal is
        // what pins the first record independently of that code.
        EXPECT_EQ(c.records.front(), "HeaderFooter(2,-1,-1)");
        EXPECT_FALSE(f.ctx->reading.openingRecordsPending);
        EXPECT_EQ(f.ctx->reading.columnsOpen, columns > 1 ? 1 : 0);
        EXPECT_EQ(f.ctx->reading.currentColumn, 0);
    }
}

// The size passed in counts against the threshold, yet the records are still written from the
// start of the buffer. The opening records are exempt from the threshold; the text has to wait for
// the second call.
TEST(FillBuffer, CallThatStartsFullWritesOnlyTheOpeningRecords) {
    Flow f("<T \"a\">\n<end_flow>\n");
    f.ctx->reading.openingRecordsPending = true;
    Call first = f.fill(aw::kOutputThreshold);
    EXPECT_EQ(first.result, AW_OK);
    EXPECT_EQ(first.records,
              concat({flow_harness::announced(f.ctx->currentSection, aw::Announcement::Opening), {"CharSet(7)"}}));
    Call second = f.fill();
    EXPECT_EQ(second.records, Records{"T\"a\""});
    EXPECT_EQ(second.percent, 100);
}

TEST(FillBuffer, CallsStopAtTheThresholdAndTheDocumentEndsAt100Percent) {
    const int tags = 300;
    Flow f(manyTextTags(tags));
    std::vector<Call> calls = f.fillToEnd();
    ASSERT_GE(calls.size(), 4u);
    int32_t lastPercent = 0;
    // The last two calls are left out: the one before last reaches the end of the document and may
    // be short, and the last one is empty.
    for (size_t i = 0; i + 2 < calls.size(); ++i) {
        // Each full call ends with the tag that carried it past the threshold.
        EXPECT_GE(calls[i].size, aw::kOutputThreshold);
        // One of these records takes 9 bytes plus 39 to 41 characters, 50 at most. A call that
        // stops right after the tag crossing the threshold therefore overshoots it by less than
        // 60.
        EXPECT_LT(calls[i].size, aw::kOutputThreshold + 60);
        EXPECT_GE(calls[i].percent, lastPercent);
        EXPECT_LT(calls[i].percent, 100);
        lastPercent = calls[i].percent;
    }
    EXPECT_EQ(calls[calls.size() - 2].percent, 100);
    // The exhausted document: nothing, and 100 percent again.
    EXPECT_EQ(calls.back().size, 0);
    EXPECT_EQ(calls.back().result, AW_OK);
    EXPECT_EQ(calls.back().percent, 100);

    Records expected;
    for (int i = 0; i < tags; ++i) {
        expected.push_back("T\"paragraph text number " + std::to_string(i) + " with some words\"");
    }
    expected.push_back("ParEnd");
    // Joining the calls must give every text once and in order, so no tag is dropped or read twice
    // where one call ends and the next begins.
    EXPECT_EQ(joined(calls), expected);
}

// Progress is the stream position less the unread part of the window, over the document size: (600
// - 100) / 1000 gives 50. A size of 0 must give 0 rather than a division by zero, and 1900000000
// times 100 would not fit in 32 bits, so the last case fails if the sum is done in int32_t.
TEST(FillBuffer, ProgressCountsWhatIsStillUnreadInTheWindow) {
    struct Case {
        int32_t documentSize;
        int32_t tell;
        int32_t unread;
        int32_t percent;
    };
    for (const Case &c : {Case{1000, 600, 100, 50}, Case{1000, 1000, 0, 100}, Case{0, 600, 100, 0},
                          Case{2000000000, 1900000000, 0, 95}}) {
        SCOPED_TRACE(std::to_string(c.documentSize) + " " + std::to_string(c.tell));
        Flow f(std::string(1000, '\n'));
        f.ctx->documentSize = c.documentSize;
        ASSERT_EQ(aw::refillInputWindow(f.ctx), aw::RefillResult::Ok);
        // Moving readPos leaves exactly the wanted number of bytes unread in the window that was
        // just filled.
        f.ctx->readPos = f.ctx->dataEnd - c.unread;
        f.stream.fakeTell = c.tell;
        Call call = f.fill(aw::kOutputThreshold); // the body loop reads nothing
        EXPECT_EQ(call.result, AW_OK);
        EXPECT_EQ(call.percent, c.percent);
    }
}

// A stream that cannot tell its position fails the call, and the progress
// the host has stays as it was.
TEST(FillBuffer, ProgressWithoutATellFailsTheCall) {
    Flow f(std::string(1000, '\n'));
    f.ctx->documentSize = 1000;
    ASSERT_EQ(aw::refillInputWindow(f.ctx), aw::RefillResult::Ok);
    f.stream.fakeTell = -1;
    Call call = f.fill(aw::kOutputThreshold);
    EXPECT_EQ(call.result, AW_FAILED);
    EXPECT_EQ(call.percent, -7); // what the harness put there
}

// Running out of input counts as the end of the flow and not as an error, so the result is AW_OK
// and a further call repeats 100 percent with no output.
TEST(FillBuffer, EndOfInputWithoutEndFlowEndsTheDocument) {
    Flow f("<T \"a\">\n<P \"Normal\">\n");
    Call c = f.fill();
    EXPECT_EQ(c.result, AW_OK);
    EXPECT_EQ(c.records, (Records{"T\"a\"", "ParEnd"}));
    EXPECT_EQ(c.percent, 100);
    Call after = f.fill();
    EXPECT_EQ(after.result, AW_OK);
    EXPECT_EQ(after.size, 0);
    EXPECT_EQ(after.percent, 100);
}

// Whatever tag the input ends after, the flow ends there: the call succeeds
// with what it wrote, and the next one finds nothing more.
TEST(FillBuffer, EndOfInputAfterAnyTagEndsTheDocument) {
    struct Case {
        const char *document;
        Records records;
    };
    // Row carries the number of cells closed when the input ends: 0 without a CE tag, 1 after one.
    // A CE marked last gives TableEnd instead of CellEnd. The date field writes its Field record
    // and 80 reserved bytes, but its stored value "1 May" does not appear as text.
    const Case cases[] = {
        {"<T \"a\">\n<P \"Normal\">\n", {"T\"a\"", "ParEnd"}},
        {"<T \"a\">\n<page_break>\n", {"T\"a\"", "PageBreak"}},
        {"<T \"a\">\n<section>\n", {"T\"a\""}},
        {"<RS>\n", {"Row(0)"}},
        {"<RS>\n<T \"a\">\n<CE width:500 last>\n", {"Row(1)", "T\"a\"", "TableEnd"}},
        {"<RS>\n<T \"a\">\n<CE width:500>\n", {"Row(1)", "T\"a\"", "CellEnd"}},
        {"<S_F>\n<T \"instruction\">\n<FV>\n", {}},
        {"<S_F outdated >\n<T \"date 2\">\n<FV>\n<T \"1 May\">\n", {"Field(5,2)", "Filler*80"}},
        {"<T \"a\">\n<E_F>\n", {"T\"a\""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.document);
        Flow f(c.document);
        Call first = f.fill();
        EXPECT_EQ(first.result, AW_OK);
        EXPECT_EQ(first.records, c.records);
        EXPECT_EQ(first.percent, 100);
        Call after = f.fill();
        EXPECT_EQ(after.result, AW_OK);
        EXPECT_EQ(after.size, 0);
    }
}

TEST(FillBuffer, ReadFailureFailsThisAndEveryLaterCall) {
    Flow f(manyTextTags(400));
    // The document is about 19000 bytes long (46 to 48 per tag), so a failure at 9000 falls well
    // before its end and some calls may succeed first. The loop below is bounded in case the
    // failure never comes.
    f.stream.failAt = 9000;
    std::vector<Call> calls;
    for (int i = 0; i < 20; ++i) {
        calls.push_back(f.fill());
        if (calls.back().result != AW_OK) {
            break;
        }
    }
    ASSERT_EQ(calls.back().result, AW_FAILED);
    EXPECT_EQ(f.ctx->reading.parseState, aw::kReadFailed);
    for (int i = 0; i < 3; ++i) {
        Call later = f.fill();
        EXPECT_EQ(later.result, AW_FAILED);
        EXPECT_EQ(later.size, 0);
    }
}

// Both conditions are set by hand. The read failure must win over the unfinished appendix: were
// the appendix continued, the text "a" would be written and the call would succeed.
TEST(FillBuffer, ReadFailureDuringTheFootnoteAppendixFailsLaterCalls) {
    Flow f("<T \"a\">\n<end_footnote>\n");
    f.ctx->reading.appendixInProgress = true;
    f.ctx->reading.parseState = aw::kReadFailed;
    Call c = f.fill();
    EXPECT_EQ(c.result, AW_FAILED);
    EXPECT_EQ(c.size, 0);
}

TEST(FillBuffer, LongParagraphInOneTextTagComesWholeOverSeveralCalls) {
    std::string text;
    // Every fourth phrase ends in a backslash, a line end and a space, which continue the string
    // on the next line and are not part of the text. The first such join comes after "word3 and
    // more words".
    for (int i = 0; text.size() < 150000; ++i) {
        text += "word" + std::to_string(i) + " and more words";
        text += i % 4 == 3 ? "\\\n " : " ";
    }
    std::string document = "<T \"" + text + "\" bold color:Red face:Garamond size:11>\n<P \"Normal\">\n<end_flow>\n";

    Records reference;
    // The whole-document reading fills the reference; the reading of one byte at a time must then
    // match it record for record.
    for (int32_t chunk : {INT32_MAX, 1}) {
        SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
        Flow f(document, chunk);
        f.ctx->reading.openingRecordsPending = true;
        f.ctx->reading.oddAnnouncementPending = true;
        std::vector<Call> calls = f.fillToEnd();
        ASSERT_GE(calls.size(), 3u);
        for (const Call &c : calls) {
            EXPECT_EQ(c.result, AW_OK);
        }
        Records all = joined(calls);
        // The tag's formatting comes before its text.
        Records head = concat({flow_harness::announced(f.ctx->currentSection, aw::Announcement::Opening),
                               {"CharSet(7)", "Attr(8001)"},
                               {"Colour(ff)", "Font(0,11)"}});
        ASSERT_GT(all.size(), head.size());
        EXPECT_EQ(Records(all.begin(), all.begin() + static_cast<long>(head.size())), head);
        std::string expectedText;
        for (size_t i = 0; i < text.size(); ++i) {
            // Steps over the three characters of a continuation, two here and one by the loop, so
            // "words" and "word4" meet without a space between them.
            if (text.compare(i, 3, "\\\n ") == 0) {
                i += 2;
            } else {
                expectedText += text[i];
            }
        }
        EXPECT_EQ(harness::joinedText(all), expectedText);
        // At the end of the text the bold is switched off first, then the pending announcement is
        // written, and ParEnd closes the paragraph.
        Records tail = concat(
            {{"Attr(1)"}, flow_harness::announced(f.ctx->currentSection, aw::Announcement::AllPages), {"ParEnd"}});
        EXPECT_EQ(Records(all.end() - static_cast<long>(tail.size()), all.end()), tail);
        EXPECT_FALSE(f.ctx->reading.oddAnnouncementPending);
        if (reference.empty()) {
            reference = all;
        } else {
            EXPECT_EQ(all, reference);
        }
    }
}

// The text is too long for one call, so the first call leaves textContinuation active. An
// announcement written at that point would land in the middle of the text; it stays pending until
// the last piece is out.
TEST(FillBuffer, AnnouncementAfterALongTextWaitsForItsEnd) {
    Flow f("<T \"" + std::string(100000, 'z') + "\">\n<end_flow>\n");
    f.ctx->reading.oddAnnouncementPending = true;
    Call first = f.fill();
    EXPECT_TRUE(f.ctx->reading.textContinuation.active);
    EXPECT_TRUE(f.ctx->reading.oddAnnouncementPending);
    f.fillToEnd();
    EXPECT_FALSE(f.ctx->reading.oddAnnouncementPending);
    EXPECT_EQ(f.ctx->reading.parseState, aw::kEndOfFlow);
}

// The string goes into the tag as it stands, so quotes in it must already be escaped, and the
// attributes must bring their own leading space.
std::string repeatedTags(int tags, const std::string &stringMarkup, const std::string &attributes) {
    std::string doc;
    for (int i = 0; i < tags; ++i) {
        doc += "<T \"" + stringMarkup + "\"" + attributes + ">\n";
    }
    return doc + "<P \"Normal\">\n<end_flow>\n";
}

std::string repeat(const std::string &piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) {
        s += piece;
    }
    return s;
}

// The inputs put many escapes, attributes or continued lines into single tags, where one tag can
// yield far more output than the threshold check between tags allows for. Reads of 13 bytes also
// cut through the escapes.
TEST(FillBuffer, NoCallWritesMoreThanTheLimit) {
    struct Case {
        const char *name;
        std::string document;
    };
    std::string manyBolds = repeat(" bold", 2000);
    const Case cases[] = {
        {"escaped quotes filling windows", repeatedTags(12, repeat("x\\\"", 1330), "")},
        {"caret pairs filling windows", repeatedTags(12, repeat("a^^", 1330), " italic")},
        {"thousands of attributes", repeatedTags(40, "x", manyBolds)},
        {"one long string of escaped quotes", repeatedTags(1, repeat("x\\\"\\\n ", 30000), " underline")},
        {"long strings between short ones",
         repeatedTags(3, repeat("ab\\\"c^ia^aj\\n\\\n ", 3000), "") + repeatedTags(5, "short", " size:12")},
    };
    for (const Case &c : cases) {
        for (int32_t chunk : {INT32_MAX, 13}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk));
            Flow f(c.document, chunk);
            std::vector<Call> calls = f.fillToEnd();
            ASSERT_FALSE(calls.empty());
            for (const Call &call : calls) {
                EXPECT_EQ(call.result, AW_OK);
                EXPECT_LE(call.size, AW_MAX_FILL_BYTES);
            }
            // Staying within the size limit is not enough: the overflow flag must be clear too,
            // and the state below must show that the document was read to its end.
            EXPECT_FALSE(f.ctx->outOverflow);
            EXPECT_EQ(calls.back().size, 0);
            EXPECT_EQ(f.ctx->reading.parseState, aw::kEndOfFlow);
        }
    }
}

// Mixes escapes, continued lines, a page break and a column break, so that short reads split each
// kind of construct somewhere. Reads of one byte split all of them.
TEST(FillBuffer, RecordsDoNotDependOnHowTheStreamDeliversItsBytes) {
    std::string document = textTag(1) + "<T \"caf^oj \\\"quoted\\\" tab^ajend\\nnext\" italic size:9>\n" +
                           "<page_break>\n<T \"" + repeat("a long line of text that wraps \\\n ", 300) +
                           "\" underline>\n<column_break>\n" + manyTextTags(150);
    Records reference;
    for (int32_t chunk : {INT32_MAX, 1, 5, 700}) {
        SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
        Flow f(document, chunk, 2);
        std::vector<Call> calls = f.fillToEnd();
        EXPECT_GE(calls.size(), 5u);
        Records all = joined(calls);
        EXPECT_EQ(calls.back().size, 0);
        if (reference.empty()) {
            reference = all;
        } else {
            EXPECT_EQ(all, reference);
        }
    }
}

} // namespace
