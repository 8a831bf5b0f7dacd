// The decoder of the output record stream: every record form, filler runs,
// and the precise report of malformed data.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "byte_builder.h"
#include "record_cases.h"
#include "records.h"

namespace {

using awhost::Decoded;
using awhost::decodeRecords;
using awhost::Fault;
using awtest::ByteBuilder;

// Hand-built or tabled byte streams go through decodeRecords, and the tests check the records,
// problems and decodedBytes that come back. Well-formed cases come from awtest::recordCases(), run
// one at a time through this fixture and then joined into one stream. Malformed ones come from a
// table in which each case is placed between good records, so that a test can tell a fault that
// stops decoding from a bad value that does not. The later tests cover the opt-in kinds in both
// directions, the opcode names and the printed listing.
class DecodeForm : public testing::TestWithParam<awtest::RecordCase> {};

// Each case is decoded alone, so the record must start at offset 0 and its length must equal the
// whole input. The opcode is compared with the first byte, where every form keeps it.
TEST_P(DecodeForm, DecodesTheWritersBytes) {
    const awtest::RecordCase &c = GetParam();
    Decoded d = decodeRecords(c.bytes);
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // the empty problem list of a good decoding.
    ASSERT_TRUE(d.ok()) << awhost::toString(d.problems.front());
    ASSERT_EQ(d.records.size(), 1u);
    const awhost::Record &r = d.records[0];
    EXPECT_EQ(r.opcode, c.bytes[0]);
    EXPECT_EQ(r.length, c.bytes.size());
    EXPECT_EQ(r.offset, 0u);
    EXPECT_EQ(r.data, c.decoded);
    EXPECT_EQ(awhost::toString(r), c.text);
    EXPECT_EQ(d.decodedBytes, c.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(EveryForm, DecodeForm, testing::ValuesIn(awtest::recordCases()),
                         [](const testing::TestParamInfo<awtest::RecordCase> &info) { return info.param.name; });

// Joins all the forms to show that each record's length leads exactly to the next one. Filler
// collapses by default, so two filler cases side by side in recordCases() would merge into one
// record and break the count checked here.
TEST(Decoder, DecodesAStreamOfEveryFormInOrder) {
    ByteBuilder stream;
    std::vector<size_t> offsets;
    for (const auto &c : awtest::recordCases()) {
        // The offset is the builder's size before the case is appended; taken afterwards, it would
        // be the start of the next record.
        offsets.push_back(stream.size());
        stream.raw(c.bytes);
    }
    Decoded d = decodeRecords(stream);
    ASSERT_TRUE(d.ok()) << awhost::toString(d.problems.front());
    // This has to be fatal: the loop below indexes recordCases() and offsets by the position of
    // the decoded record.
    ASSERT_EQ(d.records.size(), awtest::recordCases().size());
    for (size_t i = 0; i < d.records.size(); ++i) {
        EXPECT_EQ(d.records[i].offset, offsets[i]) << awtest::recordCases()[i].name;
        EXPECT_EQ(d.records[i].data, awtest::recordCases()[i].decoded) << awtest::recordCases()[i].name;
    }
    EXPECT_EQ(d.decodedBytes, stream.size());
}

TEST(Decoder, FillerRunsCollapseOrStayOneRecordPerByte) {
    ByteBuilder b;
    // Filler is a bare 0x0b byte with no head, while head() writes five bytes, the opcode and a
    // 32-bit length, which is all a ParagraphEnd has. So the fillers lie at 0, 1 and 2, the
    // ParagraphEnd at 3 to 7 and the last filler at 8.
    b.repeat(0x0b, 3).head(0x0d, 5).repeat(0x0b, 1);

    Decoded runs = decodeRecords(b);
    ASSERT_TRUE(runs.ok());
    ASSERT_EQ(runs.records.size(), 3u);
    EXPECT_EQ(runs.records[0].data, awhost::RecordData(awhost::Filler{3}));
    EXPECT_EQ(runs.records[0].length, 3u);
    EXPECT_EQ(runs.records[1].offset, 3u);
    EXPECT_TRUE(runs.records[1].is<awhost::ParagraphEnd>());
    EXPECT_EQ(runs.records[2].data, awhost::RecordData(awhost::Filler{1}));
    EXPECT_EQ(runs.records[2].offset, 8u);

    // Without collapsing, the same nine bytes give five records: three fillers, the ParagraphEnd
    // and one more filler.
    Decoded bytes = decodeRecords(b, {.collapseFiller = false});
    ASSERT_TRUE(bytes.ok());
    ASSERT_EQ(bytes.records.size(), 5u);
    // Index 3 is left out because it is the ParagraphEnd.
    for (size_t i : {0u, 1u, 2u, 4u}) {
        EXPECT_EQ(bytes.records[i].data, awhost::RecordData(awhost::Filler{1}));
        EXPECT_EQ(bytes.records[i].length, 1u);
    }
    EXPECT_EQ(bytes.records[2].offset, 2u);
    EXPECT_EQ(bytes.records[4].offset, 8u);
}

// Faults of structure: decoding stops at the record at fault.
struct Malformed {
    // Also becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char *name;
    std::vector<uint8_t> bytes; // after a well-formed ParagraphEnd at offset 0
    Fault fault;
    // Needed where the five bytes of a following ParagraphEnd would fill the gap. FontRunsPastEnd
    // claims 13 bytes and has 9; with 5 more it would have 14 and no longer be truncated.
    // TextRunPastEnd claims 20 and has 12, so it stays short even with 17.
    bool last = false; // the bytes end the stream; otherwise a ParagraphEnd follows
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter;
// otherwise it would dump the raw bytes of the struct.
void PrintTo(const Malformed &c, std::ostream *os) { *os << c.name; }

// Returns a vector of its own, since the builders passed in are mostly temporaries that end with
// the expression.
std::vector<uint8_t> bytesOf(const ByteBuilder &b) { return b.bytes(); }

// Builds a picture record of exactly the length its head claims, so that only the name can be at
// fault. Without the NUL the padding is 'x', leaving no zero byte after the head to end the name.
// With it the padding is zeros, and a name of "a" ends too early for a length of 86.
std::vector<uint8_t> pictureWithName(std::string_view name, uint32_t length, bool nul) {
    ByteBuilder b;
    b.head(0x14, length).text(name);
    if (nul) {
        b.u8(0);
    }
    while (b.size() < length) {
        b.u8(nul ? 0 : 'x');
    }
    return b.bytes();
}

// Each entry should break one rule only, or the expected fault would depend on the order of the
// decoder's checks. TextRunHugeLength, for example, has a count that agrees with its length
// (0xffffffff - 9 = 0xfffffff6), so what is left is that the bytes are not there; added to an
// offset in 32 bits, that length would wrap round. TextRunCountLong has a length of 14, which
// leaves 5 bytes of text after the 9 of head and count, but counts 6.
const std::vector<Malformed> &malformedCases() {
    static const std::vector<Malformed> cases = {
        {"Opcode09", bytesOf(ByteBuilder().head(0x09, 5)), Fault::UnknownOpcode},
        {"Opcode0E", bytesOf(ByteBuilder().head(0x0e, 5)), Fault::UnknownOpcode},
        {"Opcode15", bytesOf(ByteBuilder().head(0x15, 5)), Fault::UnknownOpcode},
        {"Opcode16", bytesOf(ByteBuilder().head(0x16, 5)), Fault::UnknownOpcode},
        {"Opcode19", bytesOf(ByteBuilder().head(0x19, 5)), Fault::UnknownOpcode},
        {"Opcode1A", bytesOf(ByteBuilder().head(0x1a, 5)), Fault::UnknownOpcode},
        {"Opcode1C", bytesOf(ByteBuilder().head(0x1c, 5)), Fault::UnknownOpcode},
        {"OpcodeFF", bytesOf(ByteBuilder().u8(0xff)), Fault::UnknownOpcode},
        {"HeadCutShort", bytesOf(ByteBuilder().u8(0x0f).u8(13).u8(0)), Fault::Truncated, true},
        {"FontRunsPastEnd", bytesOf(ByteBuilder().head(0x0f, 13).i32(1)), Fault::Truncated, true},
        {"TextRunHugeLength", bytesOf(ByteBuilder().head(0x00, 0xffffffffu).u32(0xfffffff6u)), Fault::Truncated},
        {"TextRunPastEnd", bytesOf(ByteBuilder().head(0x00, 20).u32(11).text("abc")), Fault::Truncated},
        {"FontLength12", bytesOf(ByteBuilder().head(0x0f, 12).i32(1).u8(0).u8(0).u8(0)), Fault::BadLength},
        {"CharAttributeLength13", bytesOf(ByteBuilder().head(0x04, 13).i32(1).i32(0)), Fault::BadLength},
        {"EndLengthZero", bytesOf(ByteBuilder().head(0x0d, 0)), Fault::BadLength},
        {"ColumnsLength10", bytesOf(ByteBuilder().head(0x07, 10).i32(0).u8(0)), Fault::BadLength},
        {"HyperlinkLength21", bytesOf(ByteBuilder().head(0x11, 21).repeat(0, 16)), Fault::BadLength},
        {"TextColourLength9", bytesOf(ByteBuilder().head(0x13, 9).repeat(0, 4)), Fault::BadLength},
        {"TableRowLength20", bytesOf(ByteBuilder().head(0x06, 20).repeat(0, 15)), Fault::BadLength},
        {"TableRowLength31", bytesOf(ByteBuilder().head(0x06, 31).repeat(0, 26)), Fault::BadLength},
        {"TabStopsLength12", bytesOf(ByteBuilder().head(0x02, 12).u32(0).repeat(0, 3)), Fault::BadLength},
        {"PictureLength82", bytesOf(ByteBuilder().head(0x14, 82).repeat(0, 77)), Fault::BadLength},
        {"TextRunCountLong", bytesOf(ByteBuilder().head(0x00, 14).u32(6).text("abcde")), Fault::CountMismatch},
        {"TextRunCountShort", bytesOf(ByteBuilder().head(0x00, 14).u32(4).text("abcde")), Fault::CountMismatch},
        {"TabStopsCount", bytesOf(ByteBuilder().head(0x02, 19).u32(1).repeat(0, 10)), Fault::CountMismatch},
        {"TableRowCount", bytesOf(ByteBuilder().head(0x06, 38).u32(3).repeat(0, 29)), Fault::CountMismatch},
        {"TableEndCount", bytesOf(ByteBuilder().head(0x06, 9).u32(1)), Fault::CountMismatch},
        {"PictureNoNul", pictureWithName("abc", 86, false), Fault::MissingNul},
        {"PictureNameShort", pictureWithName("a", 86, true), Fault::CountMismatch},
        {"Opcode22", bytesOf(ByteBuilder().head(0x22, 5)), Fault::UnknownOpcode},
        {"NoteLength9", bytesOf(ByteBuilder().head(0x20, 9).i32(1)), Fault::BadLength},
        {"NoteLength11", bytesOf(ByteBuilder().head(0x20, 11).u8(0).i32(1).u8(0)), Fault::BadLength},
        {"NoteRunsPastEnd", bytesOf(ByteBuilder().head(0x20, 10).u8(0)), Fault::Truncated, true},
        {"FieldTextLength8", bytesOf(ByteBuilder().head(0x21, 8).repeat(0, 3)), Fault::BadLength},
        {"FieldTextCountLong", bytesOf(ByteBuilder().head(0x21, 12).u32(4).text("abc")), Fault::CountMismatch},
        {"FieldTextCountShort", bytesOf(ByteBuilder().head(0x21, 12).u32(2).text("abc")), Fault::CountMismatch},
        {"FieldTextPastEnd", bytesOf(ByteBuilder().head(0x21, 20).u32(11).text("abc")), Fault::Truncated},
    };
    return cases;
}

class DecodeMalformed : public testing::TestWithParam<Malformed> {};

// The good record in front puts the fault at offset 5, so a decoder that always reported 0 would
// fail. The ParagraphEnd behind most cases must not turn up: decoding does not look for a place to
// resume, and decodedBytes counts only what came before the fault.
TEST_P(DecodeMalformed, ReportsTheFaultAtItsRecord) {
    const Malformed &c = GetParam();
    ByteBuilder stream;
    stream.head(0x0d, 5).raw(c.bytes);
    if (!c.last) {
        stream.head(0x0d, 5);
    }
    Decoded d = decodeRecords(stream);
    ASSERT_EQ(d.problems.size(), 1u);
    EXPECT_EQ(d.problems[0].fault, c.fault) << awhost::toString(d.problems[0]);
    EXPECT_EQ(d.problems[0].offset, 5u);
    EXPECT_FALSE(d.problems[0].message.empty());
    ASSERT_EQ(d.records.size(), 1u); // the ParagraphEnd before it, nothing after
    EXPECT_EQ(d.decodedBytes, 5u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeMalformed, testing::ValuesIn(malformedCases()),
                         [](const testing::TestParamInfo<Malformed> &info) { return info.param.name; });

// A field outside its kind's values is reported, but the record stands and
// decoding goes on.
TEST(Decoder, BadValuesAreReportedAndDecodingGoesOn) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    const auto &all = awtest::recordCases();
    auto named = std::find_if(all.begin(), all.end(), [](const auto &rc) { return rc.name == "Picture"; });
    // Must come before named is dereferenced, in case no form is called "Picture".
    ASSERT_NE(named, all.end());
    const std::vector<uint8_t> &picture = named->bytes; // name "12"
    std::vector<uint8_t> pictureBad = picture;
    // Counts past the head (5), the name "12" with its NUL (3), 12 more bytes and the flag (4),
    // which makes index 24. A change to the tabled picture's name would shift it.
    pictureBad[5 + 3 + 12 + 4] = 99; // the first 100 after the flag
    std::vector<uint8_t> pictureNoFF = picture;
    pictureNoFF[picture.size() - 5] = 0;

    // Lengths and counts are consistent here, so that a value is the only thing wrong.
    // HyperlinkStartMarker0 has the 22-byte start form with the wrong marker, and
    // HyperlinkEndMarker1 the 6-byte end form. FieldTextTooLong carries as many characters as it
    // counts, one more than AW_FIELD_TEXT_MAX.
    const Case cases[] = {
        {"CharacterSet8", bytesOf(ByteBuilder().head(0x1b, 9).i32(8))},
        {"HyperlinkStartMarker0", bytesOf(ByteBuilder().head(0x11, 22).u8(0).i32(1).u32(0).i32(0).i32(0))},
        {"HyperlinkEndMarker1", bytesOf(ByteBuilder().head(0x11, 6).u8(1))},
        {"TextColourMarker2", bytesOf(ByteBuilder().head(0x13, 10).u8(2).u32(0xff))},
        {"TextColourHighByte", bytesOf(ByteBuilder().head(0x13, 10).u8(0).u32(0x01000000))},
        {"TableRowFlag", bytesOf(ByteBuilder().head(0x06, 30).u32(0).repeat(0, 20).u8(1))},
        {"AlignmentFour", bytesOf(ByteBuilder().head(0x01, 18).repeat(0, 12).u8(4))},
        {"LineSpacingThree", bytesOf(ByteBuilder().head(0x12, 6).u8(3))},
        {"BorderScopeTwo", bytesOf(ByteBuilder().head(0x18, 10).u8(2).i32(-1))},
        {"CharAttributeTwoBits", bytesOf(ByteBuilder().head(0x04, 9).i32(0x8003))},
        {"PictureConstant", pictureBad},
        {"PictureNoFF", pictureNoFF},
        {"NoteKindFour", bytesOf(ByteBuilder().head(0x20, 10).u8(4).i32(1))},
        {"FieldTextTooLong", bytesOf(ByteBuilder()
                                         .head(0x21, 9 + AW_FIELD_TEXT_MAX + 1)
                                         .u32(AW_FIELD_TEXT_MAX + 1)
                                         .text(std::string(AW_FIELD_TEXT_MAX + 1, 'y')))},
    };
    for (const Case &c : cases) {
        ByteBuilder stream;
        // The ParagraphEnd behind the bad record shows that decoding went on; decodedBytes then
        // covers the whole stream, the bad record included.
        stream.raw(c.bytes).head(0x0d, 5);
        Decoded d = decodeRecords(stream);
        ASSERT_EQ(d.problems.size(), 1u) << c.name;
        EXPECT_EQ(d.problems[0].fault, Fault::BadValue) << c.name;
        EXPECT_EQ(d.problems[0].offset, 0u) << c.name;
        ASSERT_EQ(d.records.size(), 2u) << c.name;
        EXPECT_TRUE(d.records[1].is<awhost::ParagraphEnd>()) << c.name;
        EXPECT_EQ(d.decodedBytes, stream.size()) << c.name;
    }
}

// The kinds written only to a host that asks for them, made by hand: the
// reader's writers for them live elsewhere.  Each decodes, reads back as
// text, and encodes to the same bytes.
TEST(Decoder, DecodesAndEncodesTheOptInKinds) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        awhost::RecordData decoded;
        // Null where the printed form is not checked.
        const char *text;
    };
    // Exactly the permitted maximum, which must decode without a problem; one character more is
    // the BadValue case of the test above.
    const std::string longest(AW_FIELD_TEXT_MAX, 'x');
    // 0x01020304 has four different bytes, so a wrong byte order would show: it must print as
    // 16909060. In the FieldText case the '!' ends the \xe9 escape, which would otherwise take in
    // the 9 as a further hex digit.
    const Case cases[] = {
        {"NoteMarkBegin", bytesOf(ByteBuilder().head(0x20, 10).u8(AW_NOTE_MARK_BEGIN).i32(1)),
         awhost::Note{AW_NOTE_MARK_BEGIN, 1}, "Note mark-begin #1"},
        {"NoteMarkEnd", bytesOf(ByteBuilder().head(0x20, 10).u8(AW_NOTE_MARK_END).i32(1)),
         awhost::Note{AW_NOTE_MARK_END, 1}, "Note mark-end #1"},
        {"NoteBodyBegin", bytesOf(ByteBuilder().head(0x20, 10).u8(AW_NOTE_BODY_BEGIN).i32(0x01020304)),
         awhost::Note{AW_NOTE_BODY_BEGIN, 0x01020304}, "Note body-begin #16909060"},
        {"NoteBodyEnd", bytesOf(ByteBuilder().head(0x20, 10).u8(AW_NOTE_BODY_END).i32(-2)),
         awhost::Note{AW_NOTE_BODY_END, -2}, "Note body-end #-2"},
        {"FieldText", bytesOf(ByteBuilder().head(0x21, 17).u32(8).text("12.3.\xe9!9")),
         awhost::FieldText{"12.3.\xe9!9"}, "FieldText \"12.3.\\xe9!9\""},
        {"FieldTextEmpty", bytesOf(ByteBuilder().head(0x21, 9).u32(0)), awhost::FieldText{""}, "FieldText \"\""},
        {"FieldTextLongest",
         bytesOf(ByteBuilder().head(0x21, 9 + AW_FIELD_TEXT_MAX).u32(AW_FIELD_TEXT_MAX).text(longest)),
         awhost::FieldText{longest}, nullptr},
    };
    for (const Case &c : cases) {
        Decoded d = decodeRecords(c.bytes);
        ASSERT_TRUE(d.ok()) << c.name << ": " << awhost::toString(d.problems.front());
        ASSERT_EQ(d.records.size(), 1u) << c.name;
        EXPECT_EQ(d.records[0].opcode, c.bytes[0]) << c.name;
        EXPECT_EQ(d.records[0].length, c.bytes.size()) << c.name;
        EXPECT_EQ(d.records[0].data, c.decoded) << c.name;
        if (c.text != nullptr) {
            EXPECT_EQ(awhost::toString(d.records[0]), c.text) << c.name;
        }
        // Compared with the handmade bytes rather than by decoding again, so that matching
        // mistakes in encoder and decoder cannot cancel out.
        EXPECT_EQ(awhost::encodeRecord(c.decoded), c.bytes) << c.name;
        EXPECT_EQ(awhost::opcodeOf(c.decoded), c.bytes[0]) << c.name;
    }
}

TEST(Decoder, NamesEveryOpcode) {
    // Indexed by opcode, six to a row, so the rows begin at 0x00, 0x06, 0x0c, 0x12, 0x18 and 0x1e.
    // A new opcode at the end needs the array size, the loop bound and the first check after the
    // loop moved together.
    const char *names[0x22] = {
        "TextRun",     "ParagraphIndents", "TabStops", "Tab",          "CharAttribute", "ParagraphSpacing",
        "TableRow",    "Columns",          "CellEnd",  "Unknown",      "Field",         "Filler",
        "PageBreak",   "ParagraphEnd",     "Unknown",  "Font",         "HeaderFooter",  "Hyperlink",
        "LineSpacing", "TextColour",       "Picture",  "Unknown",      "Unknown",       "Shading",
        "Border",      "Unknown",          "Unknown",  "CharacterSet", "Unknown",       "Unknown",
        "Unknown",     "Unknown",          "Note",     "FieldText"};
    for (int op = 0; op < 0x22; ++op) {
        EXPECT_EQ(awhost::opcodeName(static_cast<uint8_t>(op)), names[op]) << op;
    }
    EXPECT_EQ(awhost::opcodeName(0x22), "Unknown");
    EXPECT_EQ(awhost::opcodeName(0xff), "Unknown");
}

TEST(Decoder, ListingShowsOffsetsThenProblems) {
    ByteBuilder b;
    // The records take 9, 11 and 2 bytes, so they start at 0, 9 and 20, and the stray 0x09 is at
    // 22. The listing prints offsets in hexadecimal, hence 000014 and 0x0016. The last byte has no
    // length after it and still counts as an unknown opcode, not as a truncated head.
    b.head(0x1b, 9).i32(7).head(0x00, 11).u32(2).text("Hi").repeat(0x0b, 2).u8(0x09);
    EXPECT_EQ(awhost::formatListing(decodeRecords(b)), "000000 CharacterSet code=7\n"
                                                       "000009 TextRun \"Hi\"\n"
                                                       "000014 Filler x2\n"
                                                       "error @0x0016 UnknownOpcode: opcode 0x09 is never written\n");
}

} // namespace
