// Input the window cannot hold, and input that stops anywhere: the scanner
// stays inside the window, always comes to an end and reports it cleanly.
// (The sanitizer build turns any access outside a buffer into a failure.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document_walk.h"

using namespace aw;
using awtest::ScanContext;
using awtest::StringStream;
using awtest::walkDocument;

namespace {

// Mixes what the walker reads in different ways: the words of the *BEGIN line, a quoted block
// name, attributes, an escaped quote and an escaped line feed inside a string, an indented tag and
// a plain text line.
const std::string kDocument = "*BEGIN WORDS VERSION=430 X\n"
                              "<Globals levelindent:250>\n"
                              "<style \"Normal\" face:\"Times\" size:12>\n"
                              "<start_hdrftr \"Head\">\n"
                              "<T \"a \\\"b\\\" c\\\nd\" bold>\n"
                              "   <P leftindent:-250>\n"
                              "text line\n"
                              "<end_flow>\n"
                              "*END\n";

// Walks the text and wants four things: an end within 10000 steps, window positions that held
// throughout, a stream not read beyond its budget, and the given final parse state. failAt is -1
// for a run without a read failure.
void expectCleanEnd(const std::string &text, int32_t perRead, int32_t failAt, int32_t parseState) {
    StringStream s(text, perRead);
    s.failAt = failAt;
    awtest::Walk walk = walkDocument(s, 10000);
    EXPECT_TRUE(walk.finished) << walk.log;
    EXPECT_TRUE(walk.intact) << walk.log;
    EXPECT_FALSE(s.budgetExceeded);
    EXPECT_EQ(walk.parseState, parseState) << walk.log;
}

// A cut of 0 is the empty document and a cut of the full size the whole one; both, and every cut
// between, must finish as kEndOfInput and not as a read failure.
TEST(Hardening, InputEndingAnywhereEndsTheWalkCleanly) {
    for (size_t cut = 0; cut <= kDocument.size(); ++cut) {
        SCOPED_TRACE(cut);
        for (int32_t perRead : {awtest::kWholeReads, 1, 3}) {
            expectCleanEnd(kDocument.substr(0, cut), perRead, -1, kEndOfInput);
        }
    }
}

// Stops before the full size, so the failure lies on a byte of the document and must be reported
// instead of the end of input.
TEST(Hardening, AReadFailureAnywhereEndsTheWalkWithMinusOne) {
    for (int32_t at = 0; at < static_cast<int32_t>(kDocument.size()); ++at) {
        SCOPED_TRACE(at);
        for (int32_t perRead : {awtest::kWholeReads, 3}) {
            expectCleanEnd(kDocument, perRead, at, kReadFailed);
        }
    }
}

TEST(Hardening, LinesAroundTheWindowsSizesArePassedOver) {
    for (size_t length : {3070u, 3071u, 3072u, 3073u, 4094u, 4095u, 4096u, 4097u, 5000u, 8192u, 20000u}) {
        SCOPED_TRACE(length);
        const std::string body(length, 'x');
        const std::string documents[] = {
            "<T \"" + body + "\">\n<P>\n",                      // a string
            "<T a:" + body + " b:1>\n<P>\n",                    // an attribute
            "<" + body + ">\n<P>\n",                            // a keyword
            body + "\n<P>\n",                                   // a text line
            std::string(length, ' ') + "<P>\n",                 // blanks before a tag
            "<T \"" + std::string(length, '\\') + "\">\n<P>\n", // escapes only
        };
        for (const std::string &text : documents) {
            for (int32_t perRead : {awtest::kWholeReads, 1}) {
                StringStream s(text, perRead);
                awtest::Walk walk = walkDocument(s, 100);
                EXPECT_TRUE(walk.finished);
                EXPECT_TRUE(walk.intact);
                EXPECT_FALSE(s.budgetExceeded);
                EXPECT_EQ(walk.parseState, kEndOfInput);
                // Each document has a <P> after its long part. The log must show that tag, so a
                // walk that survives by dropping the rest of the input fails too.
                EXPECT_NE(walk.log.find("tag 16"), std::string::npos) << walk.log.substr(0, 300);
            }
        }
    }
}

TEST(Hardening, OverLongLinesWithoutALineFeedEndAtTheEndOfInput) {
    for (size_t length : {5000u, 20000u}) {
        SCOPED_TRACE(length);
        const std::string body(length, 'y');
        for (const std::string &text : {body, "<T \"" + body, "<T a:" + body, "<" + body, std::string(length, ' ')}) {
            expectCleanEnd(text, awtest::kWholeReads, -1, kEndOfInput);
            expectCleanEnd(text, 7, -1, kEndOfInput);
        }
    }
}

TEST(Hardening, EachOperationOnAnOverLongLine) {
    const std::string text(20000, 'z');
    {
        StringStream s(text);
        ScanContext ctx(s);
        EXPECT_EQ(skipLine(ctx, 0), kNoPosition);
        EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
    }
    {
        StringStream s(text);
        ScanContext ctx(s);
        EXPECT_FALSE(skipToTagLine(ctx));
        EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
    }
    {
        StringStream s("<" + text);
        ScanContext ctx(s);
        int32_t out = 0;
        // A keyword that is too long is no match, but not the end either: the state stays running,
        // and the caller has to move on by itself, as the walker does with skipLine.
        EXPECT_EQ(matchTag(ctx, &out), -1);
        EXPECT_EQ(ctx->reading.parseState, kRunning);
        EXPECT_LE(out, ctx->dataEnd);
    }
    {
        StringStream s(text + " tail>\n");
        ScanContext ctx(s);
        // Preset so the test can see that a value too long to hold is passed over without touching
        // the buffer, although the result is Ok. A caller can't tell this from Ok alone. readPos
        // ends on the blank at 20000.
        char value[kValueCapacity] = "kept";
        EXPECT_EQ(readValue(ctx, value, ' ', false), ReadResult::Ok);
        EXPECT_STREQ(value, "kept");
        EXPECT_EQ(awtest::offsetOf(ctx, s, ctx->readPos), 20000);
    }
    {
        StringStream s(text);
        ScanContext ctx(s);
        char value[kValueCapacity] = "kept";
        EXPECT_EQ(readValue(ctx, value, ' ', false), ReadResult::EndOfInput);
        EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
    }
}

TEST(Hardening, AFullBlockWithoutAnEndIsReadCleanly) {
    StringStream s(std::string(kInputWindowSize, 'b'));
    ScanContext ctx(s);
    ASSERT_EQ(readChunkAndPosition(ctx), kInputWindowSize);
    // The window's last byte is a 'b', which could begin "bc"; the search must not look behind the
    // data for the 'c'.
    EXPECT_EQ(findInInputWindow(ctx, 0, "bc"), kNoPosition);
    EXPECT_EQ(skipLine(ctx, 100), kNoPosition);

    StringStream t(std::string(kInputWindowSize, 'b') + " c>\n");
    ScanContext block(t);
    ASSERT_EQ(readChunkAndPosition(block), kInputWindowSize);
    char value[kValueCapacity] = "kept";
    // The block's data holds no end of the value and fills the window: the
    // reader goes past it to the blank after it.
    EXPECT_EQ(readValue(block, value, ' ', false), ReadResult::Ok);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(awtest::offsetOf(block, t, block->readPos), kInputWindowSize);
}

TEST(Hardening, KeptDataAtTheWindowLimitNeverLoopsWithoutReading) {
    // readPos held at the window start while a scan asks for more and more:
    // every refill adds a byte or reports the end.
    std::string text(3500, 'k');
    text += "\nrest\n";
    StringStream s(text, 5);
    ScanContext ctx(s);
    int refills = 0;
    // The end of input also comes back as Failed; parseState tells it from a read error.
    while (refillInputWindow(ctx) != RefillResult::Failed) {
        ASSERT_LT(++refills, 10000);
        ASSERT_LE(ctx->dataEnd, kInputWindowSize);
    }
    EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
    EXPECT_EQ(ctx->dataEnd, static_cast<int32_t>(text.size()));
}

TEST(Hardening, ABulkLimitBeyondTheWindowReadsNoFurtherThanItsEnd) {
    StringStream s(std::string(10000, 'l'));
    ScanContext ctx(s);
    // Far more than the window holds; with 10000 bytes on offer, a refill that went by this limit
    // alone would write past the buffer.
    ctx->inputWindowLimit = 100000;
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(ctx->dataEnd, kInputWindowSize);
    EXPECT_TRUE(ctx.intact());
}

TEST(Hardening, AStreamThatClaimsTooMuchIsAFailure) {
    // Claims one byte more than asked for and writes none. The claim must be taken as a read
    // failure, with dataEnd left at 0, not as data to be scanned.
    struct Liar {
        InputStream base{};
        static int32_t read(InputStream *, void *, int32_t count) { return count + 1; }
    } liar;
    liar.base.read = &Liar::read;
    // Set up by hand because ScanContext takes a StringStream; stream, running state and window
    // reset come before the first refill.
    auto *ctx = static_cast<ReaderContext *>(std::calloc(1, sizeof(ReaderContext)));
    ctx->inputStream = &liar.base;
    ctx->reading.parseState = kRunning;
    resetInputWindow(ctx);
    EXPECT_EQ(refillInputWindow(ctx), RefillResult::Failed);
    EXPECT_EQ(ctx->reading.parseState, kReadFailed);
    EXPECT_EQ(ctx->dataEnd, 0);
    EXPECT_EQ(readChunk(ctx), -1);
    std::free(ctx);
}

} // namespace
