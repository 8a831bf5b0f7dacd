// The decoding of the reader's output call by call: the fast decoder reads
// what the host kit's decoder reads and hands it whatever is wrong, and a
// stream cut into calls anywhere decodes as the whole stream does.
#include <gtest/gtest.h>

#include <cstring>

#include "docgen.h"
#include "record_decoder.h"
#include "record_view.h"
#include "session.h"
#include "stream_decoder.h"

namespace {

using awconvert::RecordDecoder;
using awconvert::StreamDecoder;

bool sameRecord(const awhost::Record &a, const awhost::Record &b) {
    // The offset counts as well, so a record decoded correctly but placed at the wrong point of
    // the stream does not match.
    return a.opcode == b.opcode && a.length == b.length && a.offset == b.offset && a.data == b.data;
}

void expectSame(const std::vector<awhost::Record> &got, const std::vector<awhost::Record> &want,
                const std::string &what) {
    // A fatal check, since the loop below indexes both lists by the same i. It leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(sameRecord(got[i], want[i]))
            << what << ", record " << i << ": " << awhost::toString(got[i]) << " / " << awhost::toString(want[i]);
    }
}

// Turns the decoder's views into the host kit's own record type, so that both sides of a
// comparison have the same form.
std::vector<awhost::Record> owned(const std::vector<awconvert::RecordView> &views) {
    std::vector<awhost::Record> records;
    for (const awconvert::RecordView &view : views) {
        records.push_back(awconvert::toRecord(view));
    }
    return records;
}

// The host kit counts offsets from the start of the bytes it is given, while the decoder under
// test adds a base. Moving a copy of the expected records by that base makes the two comparable: a
// record at 5 is expected at 105 for a base of 100.
std::vector<awhost::Record> shifted(std::vector<awhost::Record> records, size_t base) {
    for (awhost::Record &r : records) {
        r.offset += base;
    }
    return records;
}

// The bytes of each fill call of a generated document's main flow.
std::vector<std::vector<uint8_t>> fillCalls(awdocgen::Shape shape) {
    awdocgen::DocgenOptions options;
    options.shape = shape;
    options.targetBytes = 48 * 1024;
    options.seed = 3;
    awhost::Session session;
    // EXPECT rather than ASSERT, because gtest's fatal checks work only in functions returning
    // void.
    EXPECT_EQ(session.open(awdocgen::generateDocument(options)), AW_OK);
    std::vector<std::vector<uint8_t>> calls;
    for (;;) {
        awhost::FillResult call = session.fill();
        // An empty call or a result other than AW_OK ends the list; the calls gathered before it
        // are kept.
        if (call.result != AW_OK || call.size == 0) {
            break;
        }
        calls.push_back(call.bytes);
    }
    return calls;
}

TEST(RecordDecoder, ReadsTheReadersCallsAsTheHostKitDoesWithoutAskingIt) {
    for (awdocgen::Shape shape : awdocgen::allShapes()) {
        size_t base = 0;
        // One decoder serves all calls of a shape, so this also checks that records and problems
        // of one call do not linger into the next.
        RecordDecoder decoder;
        for (const std::vector<uint8_t> &call : fillCalls(shape)) {
            decoder.decode(call, base, true);
            EXPECT_FALSE(decoder.askedTheHostKit()) << awdocgen::shapeName(shape);
            EXPECT_TRUE(decoder.problems().empty());
            // Each call is used up to its last byte, so no record of the reader straddles two
            // calls and the host kit can decode each call by itself for the comparison.
            EXPECT_EQ(decoder.consumed(), call.size());
            expectSame(owned(decoder.records()), shifted(awhost::decodeRecords(call).records, base),
                       std::string(awdocgen::shapeName(shape)));
            base += call.size();
        }
    }
}

// Little-endian helpers for records made byte by byte.
void put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: 720, which is 0x2D0, goes out as D0 02 00 00.
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void head(std::vector<uint8_t> &out, uint8_t opcode, uint32_t length) {
    out.push_back(opcode);
    put32(out, length);
}

// The length covers the whole record: one opcode byte, four of length, four of count, then the
// text, hence the 9. "ab" gives 11. The count is passed separately so that a test can make it
// disagree with the text.
std::vector<uint8_t> textRun(const std::string &text, uint32_t count) {
    std::vector<uint8_t> out;
    head(out, AW_RECORD_TEXT_RUN, 9 + static_cast<uint32_t>(text.size()));
    put32(out, count);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

std::vector<uint8_t> paragraphEnd() {
    std::vector<uint8_t> out;
    head(out, AW_RECORD_PARAGRAPH_END, AW_LENGTH_PARAGRAPH_END);
    return out;
}

std::vector<uint8_t> indents(uint8_t alignment) {
    std::vector<uint8_t> out;
    head(out, AW_RECORD_PARAGRAPH_INDENTS, AW_LENGTH_PARAGRAPH_INDENTS);
    put32(out, 720);
    put32(out, 0);
    put32(out, 0);
    out.push_back(alignment);
    return out;
}

// A filler is a lone opcode byte with no length after it, so n fillers take n bytes.
std::vector<uint8_t> fillers(size_t n) { return std::vector<uint8_t>(n, AW_RECORD_FILLER); }

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(RecordDecoder, WhatIsWrongIsFoundAndWordedByTheHostKit) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    // Lengths and counts are wrong by small, exact amounts. textRun("abc", 2) declares 12 bytes
    // where a count of 2 calls for 11; the cut-off run declares 20 bytes but has 7; the font head
    // stops after 2 of its 5 bytes.
    const Case cases[] = {
        {"a value out of range keeps its record", joined({textRun("ab", 2), indents(7), paragraphEnd()})},
        {"an opcode never written ends the decoding", joined({textRun("ab", 2), {0x7f, 1, 2, 3}, paragraphEnd()})},
        {"a count that disagrees with the length", joined({paragraphEnd(), textRun("abc", 2), paragraphEnd()})},
        {"a length that does not fit the kind", joined({paragraphEnd(), {AW_RECORD_PARAGRAPH_END, 6, 0, 0, 0, 0}})},
        {"a record cut off at the end", joined({paragraphEnd(), {AW_RECORD_TEXT_RUN, 20, 0, 0, 0, 11, 0}})},
        {"a head cut off at the end", joined({paragraphEnd(), {AW_RECORD_FONT, 13}})},
    };
    for (const Case &c : cases) {
        RecordDecoder decoder;
        // A base other than zero shows whether the offsets of records and problems are both moved
        // when the host kit's answer is taken over.
        decoder.decode(c.bytes, 100, true);
        awhost::Decoded expected = awhost::decodeRecords(c.bytes);
        EXPECT_TRUE(decoder.askedTheHostKit()) << c.name;
        EXPECT_FALSE(expected.problems.empty()) << c.name;
        expectSame(owned(decoder.records()), shifted(expected.records, 100), c.name);
        ASSERT_EQ(decoder.problems().size(), expected.problems.size()) << c.name;
        for (size_t i = 0; i < expected.problems.size(); ++i) {
            EXPECT_EQ(decoder.problems()[i].offset, expected.problems[i].offset + 100) << c.name;
            EXPECT_EQ(decoder.problems()[i].fault, expected.problems[i].fault) << c.name;
            EXPECT_EQ(decoder.problems()[i].message, expected.problems[i].message) << c.name;
        }
        // Structure counts as broken just when the host kit stopped before the last byte; a fault
        // it could decode past leaves this false.
        EXPECT_EQ(decoder.structureBroken(), expected.decodedBytes < c.bytes.size()) << c.name;
    }
}

// Feeds the stream to a StreamDecoder in calls of the sizes given, as the
// reader would write them, and gathers what it decodes.
struct Decoded {
    std::vector<awhost::Record> records;
    std::vector<awhost::Problem> problems;
};

Decoded inCalls(const std::vector<uint8_t> &stream, const std::vector<size_t> &sizes) {
    StreamDecoder decoder;
    Decoded out;
    // Appends what one call yielded. It runs after each decode and once more after finish, so the
    // gathered order is that of the stream.
    auto take = [&](const RecordDecoder &d) {
        for (const awconvert::RecordView &view : d.records()) {
            out.records.push_back(awconvert::toRecord(view));
        }
        out.problems.insert(out.problems.end(), d.problems().begin(), d.problems().end());
    };
    size_t at = 0;
    for (size_t size : sizes) {
        uint8_t *area = decoder.fillArea();
        std::memcpy(area, stream.data() + at, size);
        // The order is that of a real fill: get the area, write into it, check that the write kept
        // to its size, then decode.
        EXPECT_TRUE(decoder.keptTo(static_cast<int32_t>(size)));
        take(decoder.decode(static_cast<int32_t>(size)));
        at += size;
    }
    // A record still incomplete after the last call is reported only here, as a problem.
    take(decoder.finish());
    return out;
}

TEST(StreamDecoder, AStreamCutIntoCallsAnywhereDecodesAsAWhole) {
    std::vector<uint8_t> stream = joined({textRun("Hello there", 11), fillers(5), paragraphEnd(), indents(2),
                                          fillers(1), textRun(std::string(300, 'x'), 300), paragraphEnd()});
    awhost::Decoded whole = awhost::decodeRecords(stream);
    ASSERT_TRUE(whole.ok());
    // Both ends are included, so the first or the second call may be empty. The stream is 363
    // bytes long, which makes 364 cuts, through heads, counts, text and fillers alike.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        Decoded parts = inCalls(stream, {cut, stream.size() - cut});
        expectSame(parts.records, whole.records, "cut at " + std::to_string(cut));
        EXPECT_TRUE(parts.problems.empty()) << cut;
    }
    // Three calls, the middle one inside the long text run.
    expectSame(inCalls(stream, {30, 100, stream.size() - 130}).records, whole.records, "three calls");
}

TEST(StreamDecoder, NothingAfterAFaultOfStructureIsDecodedAndAnUnfinishedRecordIsTruncatedAtTheEnd) {
    std::vector<uint8_t> broken = joined({paragraphEnd(), {0x7f}, paragraphEnd()});
    // The unknown opcode sits at offset 5 of the first call. Neither the paragraph end behind it
    // nor the one in the second call may add a record or a problem.
    Decoded parts = inCalls(joined({broken, paragraphEnd()}), {broken.size(), 5});
    ASSERT_EQ(parts.records.size(), 1u);
    ASSERT_EQ(parts.problems.size(), 1u);
    EXPECT_EQ(parts.problems[0].fault, awhost::Fault::UnknownOpcode);
    EXPECT_EQ(parts.problems[0].offset, 5u);

    std::vector<uint8_t> cut = joined({paragraphEnd(), {AW_RECORD_TEXT_RUN, 20, 0, 0, 0, 11}});
    // The first call stops after two bytes of the text run's head, and the second brings four more
    // of the 20 declared.
    Decoded unfinished = inCalls(cut, {7, cut.size() - 7});
    awhost::Decoded whole = awhost::decodeRecords(cut);
    ASSERT_EQ(unfinished.problems.size(), 1u);
    EXPECT_EQ(unfinished.problems[0].fault, awhost::Fault::Truncated);
    EXPECT_EQ(unfinished.problems[0].message, whole.problems[0].message);
}

TEST(StreamDecoder, NoticesACallThatWritesPastTheSizeItReports) {
    StreamDecoder decoder;
    uint8_t *area = decoder.fillArea();
    std::vector<uint8_t> end = paragraphEnd();
    std::memcpy(area, end.data(), end.size());
    area[end.size() + 100] = 0; // a stray byte after the record
    // The stray byte is at index 105, so a reported size of 5 leaves it outside and a size of 106
    // just covers it.
    EXPECT_FALSE(decoder.keptTo(static_cast<int32_t>(end.size())));
    EXPECT_TRUE(decoder.keptTo(static_cast<int32_t>(end.size() + 101)));
    EXPECT_FALSE(decoder.keptTo(-1));
    EXPECT_FALSE(decoder.keptTo(AW_MAX_FILL_BYTES + 1));
    decoder.decode(static_cast<int32_t>(end.size() + 101));
    // The next call finds the buffer as it was before the first.
    decoder.fillArea();
    // With a size of 0 the whole area must look untouched, so this fails if the paragraph end or
    // the stray byte is still there.
    EXPECT_TRUE(decoder.keptTo(0));
}

} // namespace
