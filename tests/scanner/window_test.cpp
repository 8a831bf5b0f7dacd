// The input window: refills that keep whole lines, the skips to the next
// line and to the next tag line, block reads and the look-ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "string_stream.h"

using namespace aw;
using awtest::pending;
using awtest::ScanContext;
using awtest::StringStream;

namespace {

std::string repeat(char c, size_t n) { return std::string(n, c); }

// ---- Refill --------------------------------------------------------------

TEST(Refill, CompletesTheLineTheBulkReadStoppedIn) {
    // The bulk read stops 10 bytes into the second line; the refill reads on
    // to that line's line feed and no further.
    std::string first = repeat('a', 3061) + "\n"; // 3062 bytes
    std::string second = repeat('b', 40) + "\n";  // ends at 3103
    StringStream s(first + second + "<T>\n");
    ScanContext ctx(s);

    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(ctx->readPos, 0);
    EXPECT_EQ(ctx->dataEnd, 3103);
    EXPECT_EQ(ctx->inputWindow[ctx->dataEnd - 1], '\n');
    EXPECT_EQ(s.pos, 3103);
    EXPECT_EQ(ctx->reading.parseState, kRunning);
}

TEST(Refill, NeverSplitsALineFeedFromItsLine) {
    // The last byte the bulk read may take is the one before a line feed:
    // the line feed still comes with it.
    std::string text = repeat('a', 3072) + "\n" + "next\n";
    StringStream s(text);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(ctx->dataEnd, 3073);
    EXPECT_EQ(ctx->inputWindow[3072], '\n');
}

TEST(Refill, CompletesALineAlsoAfterABulkReadEndingWithALineFeed) {
    // The bulk read's last byte is a line feed; the line completion still
    // runs and brings the whole next line.
    std::string text = repeat('a', 3071) + "\n" + "next line\n" + "more\n";
    StringStream s(text);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(pending(ctx), text.substr(0, 3072 + 10));
}

TEST(Refill, LastLineWithoutLineFeedEndsAtItsLastByteThenTheInputEnds) {
    StringStream s("<T \"a\">\n<P>");
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(pending(ctx), "<T \"a\">\n<P>");
    EXPECT_EQ(ctx->reading.parseState, kRunning);

    ctx->readPos = ctx->dataEnd;
    EXPECT_EQ(refillInputWindow(ctx), RefillResult::Failed);
    EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
}

TEST(Refill, AtTheWindowStartAppendsAfterTheKeptData) {
    StringStream s("ab\ncd\nef\n", 4); // bulk "ab\nc", completion "d\n"
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ASSERT_EQ(pending(ctx), "ab\ncd\n");
    ctx->valuePos = 3;
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(ctx->readPos, 0);
    EXPECT_EQ(ctx->valuePos, 3);
    EXPECT_EQ(pending(ctx), "ab\ncd\nef\n");
}

TEST(Refill, CompactsFromReadPosAndMovesValuePosWithTheData) {
    StringStream s("0123456789\nabc\n", 10);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ASSERT_EQ(pending(ctx), "0123456789\n");

    ctx->readPos = 4;
    ctx->valuePos = 7;
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(ctx->readPos, 0);
    EXPECT_EQ(ctx->valuePos, 3); // still on "7"
    EXPECT_EQ(pending(ctx), "456789\nabc\n");
}

TEST(Refill, ValuePosBeforeReadPosLandsOnTheWindowStart) {
    StringStream s("0123456789\nabc\n", 10);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ctx->readPos = 6;
    ctx->valuePos = 2;
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(ctx->valuePos, 0);
    EXPECT_EQ(pending(ctx), "6789\nabc\n");
}

TEST(Refill, WithReadPosAtDataEndEmptiesTheWindowFirst) {
    StringStream s("first\nsecond\n", 5);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ASSERT_EQ(pending(ctx), "first\n");
    ctx->readPos = ctx->dataEnd;
    ctx->valuePos = ctx->dataEnd;
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(ctx->readPos, 0);
    EXPECT_EQ(ctx->valuePos, 0);
    EXPECT_EQ(pending(ctx), "second\n");
}

TEST(Refill, BulkReadFailureReportsMinusOneAndKeepsTheCompactedData) {
    StringStream s("abc\ndef\n");
    s.failAt = 4;
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ASSERT_EQ(pending(ctx), "abc\n");
    ctx->readPos = 2;
    EXPECT_EQ(refillInputWindow(ctx), RefillResult::Failed);
    EXPECT_EQ(ctx->reading.parseState, kReadFailed);
    EXPECT_EQ(ctx->readPos, 0);
    EXPECT_EQ(pending(ctx), "c\n");
}

TEST(Refill, OneByteFailureLeavesTheLineOpenAndTheNextRefillReportsIt) {
    // Bulk read "abcd", the line completion meets the failure at "f".
    StringStream s("abcdef\nxyz\n", 4);
    s.failAt = 5;
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(pending(ctx), "abcde");
    EXPECT_EQ(ctx->reading.parseState, kRunning);
    EXPECT_EQ(refillInputWindow(ctx), RefillResult::Failed);
    EXPECT_EQ(ctx->reading.parseState, kReadFailed);
}

TEST(Refill, KeptDataAtWindowLimitReadsOneByteAtATime) {
    // 3100 bytes kept from readPos: no bulk read has room, the line
    // completion alone brings the rest of the line.
    std::string text = repeat('a', 3099) + "\nbc\nde\n";
    StringStream s(text, 3100);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok); // bulk 3100 bytes: the whole first line
    ASSERT_EQ(ctx->dataEnd, 3100);
    int64_t readsBefore = s.reads;
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(ctx->dataEnd, 3103);
    EXPECT_EQ(pending(ctx).substr(3100), "bc\n");
    EXPECT_EQ(s.reads - readsBefore, 3); // one byte per call
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(pending(ctx).substr(3100), "bc\nde\n");
    EXPECT_EQ(refillInputWindow(ctx), RefillResult::Failed);
    EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
}

TEST(Refill, AWindowFullOfKeptDataFailsCleanly) {
    StringStream s(repeat('x', 5000), 4096);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok); // bulk 3072 then the line completion to the window's end
    ASSERT_EQ(ctx->dataEnd, kInputWindowSize);
    EXPECT_EQ(refillInputWindow(ctx), RefillResult::Failed);
    EXPECT_EQ(ctx->reading.parseState, kReadFailed);
    EXPECT_EQ(ctx->dataEnd, kInputWindowSize);
    EXPECT_EQ(s.pos, kInputWindowSize);
}

TEST(Refill, ALineLongerThanTheRoomIsCutAtTheWindowsEndAndGoesOnNextTime) {
    std::string text = repeat('y', 6000) + "\nz\n";
    StringStream s(text);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(ctx->dataEnd, kInputWindowSize);
    ctx->readPos = 4000;
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(pending(ctx), repeat('y', 96 + 1904) + "\n" + "z\n");
}

// ---- skipLine ------------------------------------------------------------

TEST(SkipLine, ReturnsThePositionAfterTheLineFeed) {
    StringStream s("abc\ndef\n");
    ScanContext ctx(s);
    EXPECT_EQ(skipLine(ctx, 0), 4); // refills an empty window first
    EXPECT_EQ(skipLine(ctx, 3), 4); // on the line feed
    EXPECT_EQ(skipLine(ctx, 4), 8);
}

TEST(SkipLine, FollowsTheLineAcrossRefills) {
    StringStream s("abcdefghij\nk\nlm\n", 3);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ASSERT_EQ(pending(ctx), "abcdefghij\n");
    ctx->readPos = ctx->dataEnd;
    int32_t next = skipLine(ctx, ctx->dataEnd);
    ASSERT_NE(next, kNoPosition);
    EXPECT_EQ(pending(ctx, next), "lm\n");
}

TEST(SkipLine, LastLineWithoutLineFeedGivesNone) {
    StringStream s("<T>\nlast");
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ctx->readPos = 4;
    EXPECT_EQ(skipLine(ctx, 5), kNoPosition);
    EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
}

TEST(SkipLine, PassesALineLongerThanTheWindow) {
    StringStream s(repeat('q', 20000) + "\n<T>\n");
    ScanContext ctx(s);
    int32_t next = skipLine(ctx, 0);
    ASSERT_NE(next, kNoPosition);
    EXPECT_EQ(awtest::offsetOf(ctx, s, next), 20001);
    EXPECT_EQ(ctx->reading.parseState, kRunning);
    ctx->readPos = next;
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(pending(ctx), "<T>\n");
}

// ---- The line skip ---------------------------------------------------------

struct LineSkipCase {
    const char *name;
    std::string text;
    int32_t startAt;   // readPos after the first refill (on the first line)
    bool result;       // a line was skipped and reading goes on
    int32_t readPosAt; // document offset of readPos afterwards
    int32_t parseState;
};

void PrintTo(const LineSkipCase &c, std::ostream *os) { *os << c.name; }

class LineSkip : public testing::TestWithParam<std::tuple<LineSkipCase, int32_t>> {};

TEST_P(LineSkip, StopsOnlyAtALineBeginningWithTheTagBracket) {
    const auto &[c, perRead] = GetParam();
    StringStream s(c.text, perRead);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ctx->readPos = c.startAt;
    EXPECT_EQ(skipToTagLine(ctx), c.result);
    EXPECT_EQ(awtest::offsetOf(ctx, s, ctx->readPos), c.readPosAt);
    EXPECT_EQ(ctx->reading.parseState, c.parseState);
}

const LineSkipCase kLineSkipCases[] = {
    {"OnTagBracket", "<T>\n<P>\n", 0, false, 0, kRunning},
    {"PastTheBracketOfAnUnusedTag", "<T>\n<P>\n", 1, true, 4, kRunning},
    {"BlankThenBracket", "x\n <T>\n<P>\n", 0, true, 7, kRunning},
    {"TextAndStarLines", "<a>\ntext <T>\n*END\n<P>\n", 1, true, 18, kRunning},
    {"EmptyLines", "<a>\n\n\n<P>\n", 1, true, 6, kRunning},
    {"NoFurtherTagLine", "<a>\nplain\n", 1, false, 10, kEndOfInput},
    {"LastLineWithoutLineFeed", "<a>\nplain", 1, false, 4, kEndOfInput},
};

INSTANTIATE_TEST_SUITE_P(Cases, LineSkip,
                         testing::Combine(testing::ValuesIn(kLineSkipCases), testing::ValuesIn(awtest::kReadSizes)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    awtest::readSizeName(std::get<1>(info.param));
                         });

TEST(LineSkip, DoesNothingWhenReadingHasStopped) {
    StringStream s("<a>\n<b>\n");
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ctx->readPos = 1;
    ctx->reading.parseState = kEndOfFlow;
    EXPECT_FALSE(skipToTagLine(ctx));
    EXPECT_EQ(ctx->readPos, 1);
}

TEST(LineSkip, RefillsAnEmptyWindowAndFindsTheTagLineAcrossReads) {
    StringStream s("some text that is not a tag\nmore\n<P>\n", 5);
    ScanContext ctx(s);
    EXPECT_TRUE(skipToTagLine(ctx));
    EXPECT_EQ(pending(ctx), "<P>\n");
}

TEST(LineSkip, ReadFailureGivesZero) {
    StringStream s("<a>\nplain text\n<P>\n");
    s.failAt = 6;
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ctx->readPos = 1;
    EXPECT_FALSE(skipToTagLine(ctx));
    EXPECT_EQ(ctx->reading.parseState, kReadFailed);
}

// ---- Block reads -----------------------------------------------------------

TEST(ReadBlock, ZeroesTheWindowAndLeavesThePositions) {
    StringStream s("short");
    ScanContext ctx(s);
    std::memset(ctx->inputWindow, 'Z', kInputWindowSize);
    ctx->readPos = 7;
    ctx->dataEnd = 9;
    ctx->valuePos = 8;
    EXPECT_EQ(readChunk(ctx), 5);
    EXPECT_EQ(std::string(ctx->inputWindow, 5), "short");
    for (int32_t i = 5; i < kInputWindowSize; ++i) {
        ASSERT_EQ(ctx->inputWindow[i], 0) << i;
    }
    EXPECT_EQ(ctx->readPos, 7);
    EXPECT_EQ(ctx->dataEnd, 9);
    EXPECT_EQ(ctx->valuePos, 8);

    EXPECT_EQ(readChunk(ctx), 0);
    EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
}

TEST(ReadBlock, FillsTheWholeBlockFromAStreamThatReadsInPieces) {
    std::string text;
    for (int i = 0; text.size() < 9000; ++i) {
        text += "<T \"" + std::to_string(i) + "\">\n";
    }
    StringStream s(text, 3);
    ScanContext ctx(s);
    EXPECT_EQ(readChunkAndPosition(ctx), kInputWindowSize);
    EXPECT_EQ(ctx->dataEnd, kInputWindowSize);
    EXPECT_EQ(std::string(ctx->inputWindow, kInputWindowSize), text.substr(0, kInputWindowSize));
    EXPECT_EQ(readChunkAndPosition(ctx), kInputWindowSize);
    EXPECT_EQ(readChunkAndPosition(ctx), static_cast<int32_t>(text.size()) - 2 * kInputWindowSize);
    EXPECT_EQ(ctx->reading.parseState, kRunning);
    EXPECT_EQ(readChunkAndPosition(ctx), 0);
    EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
}

TEST(ReadBlock, FailureSetsMinusOne) {
    StringStream s("abc");
    s.failAt = 0;
    ScanContext ctx(s);
    EXPECT_EQ(readChunk(ctx), -1);
    EXPECT_EQ(ctx->reading.parseState, kReadFailed);
}

TEST(ReadBlock, AFullBlockHasNoZeroAfterItAndSearchesStopAtDataEnd) {
    std::string text = repeat('a', kInputWindowSize - 2) + "<s" + "ection>";
    StringStream s(text);
    ScanContext ctx(s);
    ASSERT_EQ(readChunkAndPosition(ctx), kInputWindowSize);
    EXPECT_EQ(findInInputWindow(ctx, 0, "<section"), kNoPosition);
    EXPECT_EQ(findInInputWindow(ctx, 0, "<s"), kInputWindowSize - 2);
    EXPECT_EQ(findInInputWindow(ctx, kInputWindowSize, "a"), kNoPosition);

    // Keeping the marker's length less one finds it across the boundary.
    ASSERT_EQ(readNextChunkKeeping(ctx, 7), 7);
    EXPECT_EQ(ctx->dataEnd, 14);
    EXPECT_EQ(findInInputWindow(ctx, 0, "<section"), 5);
    EXPECT_EQ(readNextChunkKeeping(ctx, 7), 0);
    EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
}

TEST(ReadBlock, KeepingMoreThanTheDataKeepsAllOfIt) {
    StringStream s("abcdef");
    ScanContext ctx(s);
    ctx->dataEnd = 0;
    ASSERT_EQ(readNextChunkKeeping(ctx, 50), 6);
    EXPECT_EQ(pending(ctx), "abcdef");
    ASSERT_EQ(readNextChunkKeeping(ctx, 2), 0);
    EXPECT_EQ(pending(ctx), "ef");
}

// ---- Look-ahead --------------------------------------------------------------

std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "<T \"line " + std::to_string(i) + "\">\n";
    }
    return text;
}

TEST(LookAhead, ReadingToTheEndAndRestoringLeavesEverythingAsItWas) {
    std::string text = numberedLines(900); // well over two windows
    StringStream s(text, 700);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ctx->readPos = 37;
    ctx->valuePos = 41;
    std::vector<char> window(ctx->inputWindow, ctx->inputWindow + kInputWindowSize);
    int32_t dataEnd = ctx->dataEnd;
    int32_t streamPos = s.pos;

    ASSERT_TRUE(beginLookAhead(ctx));
    EXPECT_EQ(ctx->lookAheadPos, streamPos);
    ASSERT_TRUE(lookAheadFrom(ctx, ctx->readPos));
    // The block starts at readPos's byte of the document.
    EXPECT_EQ(std::string(ctx->inputWindow, 40), text.substr(static_cast<size_t>(streamPos - dataEnd + 37), 40));
    int blocks = 0;
    while (ctx->reading.parseState == kRunning && blocks < 100) {
        readChunkAndPosition(ctx);
        ++blocks;
    }
    ASSERT_LT(blocks, 100);
    EXPECT_EQ(ctx->reading.parseState, kEndOfInput);
    ASSERT_TRUE(endLookAhead(ctx));

    EXPECT_EQ(std::vector<char>(ctx->inputWindow, ctx->inputWindow + kInputWindowSize), window);
    EXPECT_EQ(ctx->readPos, 37);
    EXPECT_EQ(ctx->dataEnd, dataEnd);
    EXPECT_EQ(ctx->valuePos, 41);
    EXPECT_EQ(s.pos, streamPos);

    // The next refill carries on right after the old dataEnd.
    ctx->reading.parseState = kRunning;
    ctx->readPos = ctx->dataEnd;
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    EXPECT_EQ(pending(ctx), text.substr(static_cast<size_t>(streamPos), static_cast<size_t>(ctx->dataEnd)));
}

TEST(LookAhead, RereadingFromASavedPositionAfterOtherBlocksStillFindsIt) {
    std::string text = numberedLines(900);
    StringStream s(text);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    ctx->readPos = 100;
    int32_t offset = s.pos - (ctx->dataEnd - 100);

    ASSERT_TRUE(beginLookAhead(ctx));
    ASSERT_TRUE(lookAheadFrom(ctx, ctx->readPos));
    readChunkAndPosition(ctx);
    readChunkAndPosition(ctx);
    ASSERT_TRUE(lookAheadFrom(ctx, ctx->savedInputWindow.readPos));
    EXPECT_EQ(std::string(ctx->inputWindow, 30), text.substr(static_cast<size_t>(offset), 30));
    ASSERT_TRUE(endLookAhead(ctx));
    EXPECT_EQ(ctx->readPos, 100);
}

TEST(LookAhead, ASecondSaveReplacesTheFirst) {
    StringStream s("first window\n");
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    saveInputWindow(ctx);
    std::memcpy(ctx->inputWindow, "second", 6);
    ctx->readPos = 2;
    ctx->valuePos = 3;
    saveInputWindow(ctx);
    std::memcpy(ctx->inputWindow, "third!", 6);
    ctx->readPos = 5;
    restoreInputWindow(ctx);
    EXPECT_EQ(std::string(ctx->inputWindow, 6), "second");
    EXPECT_EQ(ctx->readPos, 2);
    EXPECT_EQ(ctx->valuePos, 3);
}

TEST(LookAhead, FailsWhenTheStreamCannotTellOrSeek) {
    StringStream s(numberedLines(20));
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok);
    s.tellFails = true;
    EXPECT_FALSE(beginLookAhead(ctx));

    s.tellFails = false;
    ASSERT_TRUE(beginLookAhead(ctx));
    s.seekFails = true;
    EXPECT_FALSE(lookAheadFrom(ctx, 0));
    EXPECT_FALSE(endLookAhead(ctx));
    EXPECT_EQ(ctx->readPos, ctx->savedInputWindow.readPos); // restored even so
}

TEST(StreamOffset, CountsBackFromTheStreamsOffsetAtDataEnd) {
    StringStream s("abc\ndef\nghi\n", 5);
    ScanContext ctx(s);
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok); // "abc\ndef\n"
    EXPECT_EQ(streamOffsetOf(ctx, 4, s.pos), 4);
    ctx->readPos = 4;
    ASSERT_EQ(refillInputWindow(ctx), RefillResult::Ok); // "def\nghi\n"
    EXPECT_EQ(streamOffsetOf(ctx, 4, s.pos), 8);
}

// ---- Reading a long stretch a window at a time -----------------------------

// The windows of a walk that uses each window up before the next, and where
// the stream stands after each.
struct Walk {
    std::vector<std::string> windows;
    std::vector<int32_t> streamAt;
    int32_t parseState = kRunning;
};

template <typename Refill> Walk walk(StringStream &s, Refill refill) {
    ScanContext ctx(s);
    Walk w;
    while (w.windows.size() < 1000) {
        ctx->readPos = ctx->dataEnd;
        if (refill(ctx.ctx) == RefillResult::Failed) {
            break;
        }
        EXPECT_TRUE(ctx.intact());
        w.windows.push_back(pending(ctx));
        w.streamAt.push_back(s.pos);
    }
    w.parseState = ctx->reading.parseState;
    return w;
}

Walk walkRefilling(StringStream &s) {
    return walk(s, [](ReaderContext *ctx) { return refillInputWindow(ctx); });
}

Walk walkReadingAhead(StringStream &s) {
    InputWindowReadAhead ahead;
    return walk(s, [&ahead](ReaderContext *ctx) { return refillReadingAhead(ctx, ahead); });
}

// Lines of every kind the line completion meets: short ones, one whose line
// feed is the bulk read's last byte or the first after it, lines longer than
// the window, and a last line without a line feed.
std::string linesOfEveryLength() {
    std::string text;
    for (size_t n : {10u, 3061u, 40u, 3071u, 5u, 3072u, 7u, 5000u, 1u, 9000u, 100u, 4095u, 2u, 4096u, 300u}) {
        text += repeat(static_cast<char>('a' + text.size() % 26), n) + "\n";
    }
    return text + repeat('z', 2500);
}

TEST(ReadAhead, GivesTheWindowsAndStreamPositionsOfTheRefills) {
    // Also with streams that hand out fewer bytes than asked: the bulk read
    // is the same read, and the line ends where the byte-by-byte completion
    // ends it.
    std::string text = linesOfEveryLength();
    for (int32_t size : {awtest::kWholeReads, 1, 7, 1000, 3500}) {
        SCOPED_TRACE(awtest::readSizeName(size));
        StringStream plain(text, size);
        Walk expected = walkRefilling(plain);
        ASSERT_GE(expected.windows.size(), 10u);
        StringStream ahead(text, size);
        Walk w = walkReadingAhead(ahead);
        EXPECT_EQ(w.windows, expected.windows);
        EXPECT_EQ(w.streamAt, expected.streamAt);
        EXPECT_EQ(w.parseState, kEndOfInput);
    }
}

// A stream whose read fails as a whole when it would deliver the byte at
// failAt (the string stream's own reads stop short before it instead).
int32_t readFailingWhole(InputStream *stream, void *buffer, int32_t count) {
    StringStream &s = StringStream::of(stream);
    int64_t end = std::min<int64_t>(static_cast<int64_t>(s.pos) + count, static_cast<int64_t>(s.data.size()));
    if (s.failAt >= s.pos && s.failAt < end) {
        return -1;
    }
    int32_t failAt = s.failAt;
    s.failAt = -1;
    int32_t got = StringStream::read(stream, buffer, count);
    s.failAt = failAt;
    return got;
}

TEST(ReadAhead, AReadFailureShowsWhereTheRefillsMeetIt) {
    // Reading on in large pieces asks for bytes the byte-by-byte completion
    // would not read yet: a failure there must not cut the line short, and
    // one the refills do meet fails the same refill.
    std::string text = linesOfEveryLength();
    for (bool whole : {false, true}) {
        for (int32_t failAt : {0, 1, 3000, 3072, 3103, 4095, 4096, 4097, 7000, 12000, 20000, 30000}) {
            SCOPED_TRACE((whole ? "reads fail as a whole at byte " : "reads stop before byte ") +
                         std::to_string(failAt));
            StringStream plain(text);
            StringStream ahead(text);
            for (StringStream *s : {&plain, &ahead}) {
                s->failAt = failAt;
                if (whole) {
                    s->base.read = &readFailingWhole;
                }
            }
            Walk expected = walkRefilling(plain);
            Walk w = walkReadingAhead(ahead);
            EXPECT_EQ(w.windows, expected.windows);
            EXPECT_EQ(w.streamAt, expected.streamAt);
            EXPECT_EQ(w.parseState, expected.parseState);
        }
    }
}

TEST(ReadAhead, AStreamWithoutSeekIsReadByteByByte) {
    std::string text = linesOfEveryLength();
    StringStream plain(text);
    Walk expected = walkRefilling(plain);
    StringStream noSeek(text);
    noSeek.base.seek = nullptr;
    Walk w = walkReadingAhead(noSeek);
    EXPECT_EQ(w.windows, expected.windows);
    EXPECT_EQ(w.streamAt, expected.streamAt);
    EXPECT_EQ(w.parseState, kEndOfInput);
}

TEST(ReadAhead, AStreamThatCannotGoBackFailsTheRefill) {
    StringStream s(linesOfEveryLength());
    s.seekFails = true;
    ScanContext ctx(s);
    InputWindowReadAhead ahead;
    // The first window ends at a line feed well before the window's end, so
    // the stream must go back over what was read beyond it.
    EXPECT_EQ(refillReadingAhead(ctx, ahead), RefillResult::Failed);
    EXPECT_EQ(ctx->reading.parseState, kReadFailed);
}

} // namespace
