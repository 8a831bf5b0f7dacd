// The session: its guard over what a fill call writes and its reading
// loop, against a stand-in reader whose calls the test scripts; and its
// wiring to the module itself.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include <gtest/gtest-spi.h>

#include "awreader.h"
#include "read_document.h"
#include "test_session.h"

namespace {

using awhost::FillResult;
using awhost::ReadRule;
using awhost::TestSession;
using awhost::TestSessionOptions;

// What the stand-in's next fill call does.
struct PlannedFill {
    int32_t write;   // bytes written: value 0x42, or those of `bytes`
    int32_t report;  // stored through size
    int32_t percent; // stored through percent unless untouched
    int32_t result = AW_OK;
    bool untouched = false;
    // Copied over the start of the 0x42 bytes. Keep it no longer than write, because all of it is
    // copied whatever write says.
    std::vector<uint8_t> bytes = {};
};

// The reader's interface is a table of plain function pointers with no object behind them, so the
// script and the recorded calls are static. All tests share them, and each must start from a
// reset.
struct StandIn {
    static inline std::deque<PlannedFill> fills;
    static inline std::vector<int32_t> entrySizes;
    static inline std::vector<std::pair<int32_t, int32_t>> streams;
    static inline int32_t documentSize = -1;
    static inline uint32_t openFlags = 0;
    static inline InputStream *stream = nullptr;
    static inline int frees = 0;
    static inline int32_t openStreamResult = AW_OK;
    static inline int closes = 0;
    static inline char context[16];

    // Each static that a call or a test changes must be listed here, or its value leaks into the
    // next test.
    static void reset() {
        fills.clear();
        entrySizes.clear();
        streams.clear();
        documentSize = -1;
        openFlags = 0;
        stream = nullptr;
        frees = 0;
        openStreamResult = AW_OK;
        closes = 0;
    }

    static ReaderContext *allocate(void *, HostRequest, int32_t *flag, HostServices *, uint32_t flags) {
        openFlags = flags;
        *flag = 1;
        return reinterpret_cast<ReaderContext *>(context);
    }
    static int32_t free(ReaderContext *) { return ++frees, AW_OK; }
    static int32_t init(ReaderContext *, void *, int32_t size, InputStream *s) {
        documentSize = size;
        stream = s;
        return AW_OK;
    }
    static int32_t fill(ReaderContext *, uint8_t *buffer, int32_t *size, int32_t *percent, void *) {
        // On entry, size holds the value the session passed in. It must be recorded before the
        // report overwrites it.
        entrySizes.push_back(*size);
        // With the script used up, a call succeeds, writes nothing and reports 100 percent. That
        // ends a reading loop, so a test need not plan the final empty call.
        if (fills.empty()) {
            *size = 0;
            *percent = 100;
            return AW_OK;
        }
        // Taken as a copy, because the plan is removed from the queue before it is used.
        PlannedFill f = fills.front();
        fills.pop_front();
        // The number of bytes written is independent of the number reported, so a plan can write
        // too much. One byte beyond the largest fill is planned below, so the session's buffer
        // must have room past that size.
        std::memset(buffer, 0x42, static_cast<size_t>(f.write));
        if (!f.bytes.empty()) {
            std::memcpy(buffer, f.bytes.data(), f.bytes.size());
        }
        *size = f.report;
        if (!f.untouched) {
            *percent = f.percent;
        }
        return f.result;
    }
    static int32_t openStream(ReaderContext *, int32_t kind, int32_t number) {
        streams.emplace_back(kind, number);
        return openStreamResult;
    }
    static int32_t closeStream(ReaderContext *, int32_t) { return ++closes, AW_OK; }

    static const ReaderInterface *table() {
        // Built once by a lambda that is called on the spot. Slots not assigned stay null, so a
        // session that used another slot would need it added here.
        static ReaderInterface t = [] {
            ReaderInterface r{};
            r.allocateContext = allocate;
            r.freeContext = free;
            r.initDoc = init;
            r.fillBuffer = fill;
            r.openStream = openStream;
            r.closeStream = closeStream;
            return r;
        }();
        return &t;
    }
};

class SessionTest : public testing::Test {
protected:
    void SetUp() override { StandIn::reset(); }
    TestSessionOptions standIn() {
        TestSessionOptions o;
        o.reader = StandIn::table();
        return o;
    }
};

TEST_F(SessionTest, OpenHandsTheDocumentOverAsAStream) {
    TestSession s(standIn());
    EXPECT_EQ(s.open(std::string_view("abcdef")), AW_OK);
    EXPECT_EQ(StandIn::documentSize, 6);
    EXPECT_EQ(StandIn::stream, s.memoryStream()->stream());
    EXPECT_EQ(s.flag(), 1);
    EXPECT_EQ(s.close(), AW_OK);
    // The second close succeeds without reaching the reader: the count of frees stays at 1.
    EXPECT_EQ(s.close(), AW_OK); // only one free
    EXPECT_EQ(StandIn::frees, 1);
}

// The opt-ins a host asks for reach the reader as they are, through a
// stream opened by hand as well as over text.
TEST_F(SessionTest, OpenPassesTheOpenFlagsOn) {
    for (uint32_t flags : {0u, AW_OPEN_NOTE_RECORDS, AW_OPEN_FIELD_TEXT | AW_OPEN_LINK_COLOUR}) {
        StandIn::reset();
        TestSession text(standIn());
        EXPECT_EQ(text.open(std::string_view("abc"), flags), AW_OK);
        EXPECT_EQ(StandIn::openFlags, flags);
        // Puts in a value that is none of the flags tested. Without it the check below would pass
        // on what the first open left behind.
        StandIn::openFlags = 0xdead;
        awhost::TestStream bytes("abcd");
        TestSession stream(standIn());
        EXPECT_EQ(stream.open(bytes.stream(), bytes.size(), flags), AW_OK);
        EXPECT_EQ(StandIn::openFlags, flags);
    }
}

TEST_F(SessionTest, FillNoticesWritesBeyondTheReportedSize) {
    struct Case {
        const char *name;
        PlannedFill fill;
        // Offset of the first byte written past the reported size. With 10 bytes written and 5
        // reported, bytes 5 to 9 are stray and the first is at 5.
        std::optional<size_t> strayAt;
        bool sizeInRange;
        size_t bytes;
    };
    // Each plan reads as written, reported, percent. A report outside 0 to AW_MAX_FILL_BYTES
    // counts as out of range and yields no bytes; stray bytes are left out of the result, so 10
    // written and 5 reported gives 5.
    const Case cases[] = {
        {"exact", {100, 100, 40}, std::nullopt, true, 100},
        {"nothing", {0, 0, 100}, std::nullopt, true, 0},
        {"beyond the report", {10, 5, 40}, 5, true, 5},
        {"into the guard zone",
         {AW_MAX_FILL_BYTES + 1, AW_MAX_FILL_BYTES, 40},
         AW_MAX_FILL_BYTES,
         true,
         AW_MAX_FILL_BYTES},
        {"negative size", {0, -1, 40}, std::nullopt, false, 0},
        {"size too large", {0, AW_MAX_FILL_BYTES + 1, 40}, std::nullopt, false, 0},
    };
    for (const Case &c : cases) {
        TestSession s(standIn());
        StandIn::fills = {c.fill};
        FillResult r = s.fill();
        EXPECT_EQ(r.strayWriteAt, c.strayAt) << c.name;
        EXPECT_EQ(r.sizeInRange, c.sizeInRange) << c.name;
        EXPECT_EQ(r.clean(), !c.strayAt && c.sizeInRange) << c.name;
        EXPECT_EQ(r.bytes, std::vector<uint8_t>(c.bytes, 0x42)) << c.name;
        EXPECT_EQ(r.percent, c.fill.percent) << c.name;
    }
}

TEST_F(SessionTest, FillPassesTheStartSizeAndTellsAnUntouchedPercent) {
    TestSession s(standIn());
    StandIn::fills = {{5, 5, 0, AW_OK, true}};
    FillResult r = s.fill(3072);
    EXPECT_EQ(StandIn::entrySizes, std::vector<int32_t>{3072});
    EXPECT_EQ(r.percent, FillResult::kPercentUntouched);
}

TEST_F(SessionTest, ReadAllGoesOnUntilNothingIsWrittenOrACallFails) {
    struct Case {
        const char *name;
        std::vector<PlannedFill> fills;
        ReadRule rule;
        size_t calls;
        size_t bytes;
        bool failed;
    };
    // Output goes on after 100 percent is reported, and the third call leaves percent untouched.
    // Read to the empty call this is 100 + 200 + 30 = 330 bytes in four calls; stopping at 100
    // percent gives 300 in two.
    const std::vector<PlannedFill> withAppendix = {
        {100, 100, 50}, {200, 200, 100}, {30, 30, 0, AW_OK, true}, {0, 0, 100}};
    // The failing call's bytes still count: 100 + 20 = 120. The third plan of that case is never
    // run.
    const Case cases[] = {
        {"past 100 percent", withAppendix, {}, 4, 330, false},
        {"stop at 100 percent", withAppendix, {.stopAtHundred = true}, 2, 300, false},
        {"at most two calls", withAppendix, {.maxCalls = 2}, 2, 300, false},
        {"failing call", {{100, 100, 50}, {20, 20, 60, AW_FAILED}, {5, 5, 70}}, {}, 2, 120, true},
    };
    for (const Case &c : cases) {
        TestSession s(standIn());
        StandIn::fills.assign(c.fills.begin(), c.fills.end());
        awhost::ReadResult r = s.readAll(c.rule);
        EXPECT_EQ(r.calls.size(), c.calls) << c.name;
        EXPECT_EQ(r.bytes.size(), c.bytes) << c.name;
        EXPECT_EQ(r.failed(), c.failed) << c.name;
        // A failed call is still clean, because clean speaks only of stray writes and the size
        // range.
        EXPECT_TRUE(r.clean()) << c.name;
    }
}

TEST_F(SessionTest, ReadAllKeepsEveryCallsFigures) {
    TestSession s(standIn());
    StandIn::fills = {{100, 100, 50}, {10, 5, 100}};
    awhost::ReadResult r = s.readAll();
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0].percent, 50);
    EXPECT_TRUE(r.calls[0].clean);
    EXPECT_EQ(r.calls[1].size, 5);
    EXPECT_FALSE(r.calls[1].clean);
    EXPECT_FALSE(r.clean());
    EXPECT_EQ(r.lastPercent(), 100);
}

TEST_F(SessionTest, ReadStreamReadsTheBlockToItsEndAndCloses) {
    TestSession s(standIn());
    StandIn::fills = {{40, 40, 100}, {7, 7, 100}};
    awhost::StreamRead r = s.readStream(1, 3);
    EXPECT_EQ(r.openResult, AW_OK);
    // A block ends at 100 percent, so the second plan stays unused. A plain readAll would have
    // gone on to the empty call.
    EXPECT_EQ(r.read.calls.size(), 1u);
    EXPECT_EQ(r.read.bytes.size(), 40u);
    EXPECT_EQ(StandIn::closes, 1);
    ASSERT_EQ(StandIn::streams.size(), 1u);
    EXPECT_EQ(StandIn::streams[0], std::make_pair(1, 3));

    StandIn::openStreamResult = AW_FAILED;
    awhost::StreamRead failed = s.readStream(0, 9);
    EXPECT_EQ(failed.openResult, AW_FAILED);
    // One plan is still waiting, so an empty list of calls shows that no fill was tried after the
    // failed open.
    EXPECT_TRUE(failed.read.calls.empty());
    EXPECT_EQ(StandIn::closes, 2); // closed all the same
}

// readDocument on the stand-in, its one fill call writing `write` bytes
// that begin with `bytes` and reporting `report`.
awtest::DocumentOutput readPlanned(std::vector<uint8_t> bytes, int32_t write, int32_t report) {
    // The reset comes first so that the script holds only this plan and the count of frees
    // afterwards belongs to this reading alone.
    StandIn::reset();
    TestSessionOptions options;
    options.reader = StandIn::table();
    TestSession s(options);
    StandIn::fills = {{write, report, 100, AW_OK, false, std::move(bytes)}};
    return awtest::readDocument(s, "doc");
}

const std::vector<uint8_t> kEnd = {AW_RECORD_PARAGRAPH_END, 5, 0, 0, 0};

// Six bytes are written and five reported, so the record itself is whole and only the sixth byte
// is stray.
void readStrayWrite() { readPlanned(kEnd, 6, 5); }
void readUnknownOpcode() { readPlanned({0x09}, 1, 1); }

TEST_F(SessionTest, ReadDocumentDecodesAndChecksTheOutput) {
    awtest::DocumentOutput out = readPlanned(kEnd, 5, 5);
    EXPECT_EQ(out.lines(), std::vector<std::string>{"ParagraphEnd"});
    EXPECT_EQ(StandIn::frees, 1);
    // The macro passes only if the statement raises exactly one non-fatal failure whose message
    // contains the text. It turns the checks inside readDocument into something a passing test can
    // verify.
    EXPECT_NONFATAL_FAILURE(readStrayWrite(), "wrote beyond");
    EXPECT_NONFATAL_FAILURE(readUnknownOpcode(), "UnknownOpcode");
}

// The same session drives the module itself.
TEST(SessionWithModule, GivesTheModuleItsPartsOrNullOnes) {
    TestSession full;
    ASSERT_TRUE(full.allocate());
    EXPECT_NE(full.services()->window, nullptr);
    EXPECT_NE(full.services()->jump, nullptr);
    // The one live block is there after allocating and gone after closing, so the context went
    // through the session's allocator and was given back.
    EXPECT_EQ(full.allocator.liveBlocks(), 1u);
    EXPECT_EQ(full.close(), AW_OK);
    EXPECT_EQ(full.allocator.liveBlocks(), 0u);

    TestSession bare(TestSessionOptions{.window = false, .jump = false});
    ASSERT_TRUE(bare.allocate());
    EXPECT_EQ(bare.services()->window, nullptr);
    EXPECT_EQ(bare.services()->jump, nullptr);
    EXPECT_NE(bare.services()->allocate, nullptr);
}

TEST(SessionWithModule, RefusedContextFailsTheOpen) {
    TestSession s;
    // Refuses the first allocation, which is the context's, so the open fails before a single
    // request reaches the registry.
    s.allocator.failCall(1);
    EXPECT_EQ(s.open(std::string_view("*BEGIN WORDS VERSION=430/320\n")), AW_FAILED);
    EXPECT_EQ(s.context(), nullptr);
    EXPECT_EQ(s.flag(), 1);
    EXPECT_EQ(s.registry.log().size(), 0u);
    // Without a context a fill answers with failure, and its result still counts as clean.
    FillResult r = s.fill();
    EXPECT_EQ(r.result, AW_FAILED);
    EXPECT_TRUE(r.clean());
}

} // namespace
