// The records a host asks for with the open flags: Note records that pair
// each footnote's reference mark with its body, and FieldText records with
// the value the document stores for a field.  Without the flags the stream
// is the one a host has always had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "awreader.h"
#include "test_session.h"
#include "test_stream.h"

namespace {

using Lines = std::vector<std::string>;

// Copies the bytes instead of casting the pointer, since a record can start at any offset and the
// value may be unaligned. The caller has to make sure that four bytes are there.
uint32_t u32At(const std::vector<uint8_t> &bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// One line per record, written here rather than by the host kit's decoder,
// which knows only the default kinds.  A run of Filler bytes is one line.
Lines describe(const std::vector<uint8_t> &bytes) {
    Lines lines;
    size_t p = 0;
    while (p < bytes.size()) {
        uint8_t opcode = bytes[p];
        // Filler is a single byte without a length field, so it has to be handled before the
        // header is read. A run is counted as a whole: 80 reserved bytes become the one line
        // "Filler x80".
        if (opcode == AW_RECORD_FILLER) {
            size_t run = 0;
            while (p < bytes.size() && bytes[p] == AW_RECORD_FILLER) {
                ++p;
                ++run;
            }
            lines.push_back("Filler x" + std::to_string(run));
            continue;
        }
        // Other records start with one opcode byte and a four-byte length. With fewer than 5 bytes
        // left there is no full header to read.
        if (p + 5 > bytes.size()) {
            lines.push_back("truncated");
            break;
        }
        uint32_t length = u32At(bytes, p + 1);
        // The length includes the 5 header bytes. A smaller value is refused because a length of 0
        // would leave p where it is and the loop would not end; a larger one than the remaining
        // bytes would run past the buffer.
        if (length < 5 || p + length > bytes.size()) {
            lines.push_back("bad length");
            break;
        }
        // Text records hold a second count at offset 5 and the characters from offset 9. The two
        // must agree: "See" has a count of 3 and a length of 12. A mismatch becomes a visible
        // line, which makes the comparison fail.
        auto counted = [&] {
            uint32_t n = u32At(bytes, p + 5);
            return n + 9 == length ? std::string(bytes.begin() + static_cast<std::ptrdiff_t>(p + 9),
                                                 bytes.begin() + static_cast<std::ptrdiff_t>(p + 9 + n))
                                   : std::string("<count disagrees with length>");
        };
        switch (opcode) {
        case AW_RECORD_TEXT_RUN: lines.push_back("TextRun \"" + counted() + "\""); break;
        case AW_RECORD_FIELD_TEXT: lines.push_back("FieldText \"" + counted() + "\""); break;
        case AW_RECORD_FIELD:
            lines.push_back("Field kind=" + std::to_string(bytes[p + 5]) + " format=" + std::to_string(bytes[p + 6]));
            break;
        case AW_RECORD_NOTE:
            // The kind is at offset 5 and the number at offset 6, and they are read only if the
            // record has the one length a Note may have.
            lines.push_back(length != AW_LENGTH_NOTE ? std::string("Note of a wrong length")
                                                     : "Note kind=" + std::to_string(bytes[p + 5]) +
                                                           " number=" + std::to_string(u32At(bytes, p + 6)));
            break;
        case AW_RECORD_PARAGRAPH_END: lines.push_back("ParagraphEnd"); break;
        // Kinds not handled above still get a line with their opcode, and p moves on by their
        // length, so the records after them stay in step.
        default: lines.push_back("op " + std::to_string(opcode)); break;
        }
        p += length;
    }
    return lines;
}

// The sizes hold one entry per fill call, the empty last one included, and they add up to the
// length of bytes. callBytes relies on that to cut the stream apart again.
struct Reading {
    std::vector<uint8_t> bytes;
    std::vector<int32_t> sizes;
    Lines lines;
};

// Reads a whole document with the given open flags. Every test that uses it also checks that no
// call exceeds the limit and that the reading ends without failure.
Reading readWithFlags(const std::string &document, uint32_t flags, int32_t chunk = 0) {
    Reading r;
    awhost::TestSession session;
    awhost::TestStream stream(document);
    stream.setMaxBytesPerRead(chunk);
    EXPECT_EQ(session.open(stream.stream(), stream.size(), flags), AW_OK);
    awhost::ReadResult read = session.readAll();
    EXPECT_FALSE(read.failed());
    EXPECT_TRUE(read.clean());
    for (const auto &call : read.calls) {
        EXPECT_LE(call.size, AW_MAX_FILL_BYTES);
        r.sizes.push_back(call.size);
    }
    r.bytes = read.bytes;
    r.lines = describe(read.bytes);
    session.close();
    // Counted after close, because the session still holds its memory until then; any block left
    // over now was not released by the reader.
    EXPECT_EQ(session.allocator.liveBlocks(), 0u);
    return r;
}

// Only the lines of the kinds the tests look at.
Lines only(const Lines &lines, std::initializer_list<const char *> kinds) {
    Lines kept;
    for (const std::string &line : lines) {
        for (const char *kind : kinds) {
            // A prefix test, so "Field" also keeps the FieldText lines. The break keeps a line
            // from being added twice when two of the kinds match it.
            if (line.rfind(kind, 0) == 0) {
                kept.push_back(line);
                break;
            }
        }
    }
    return kept;
}

// Drops the opt-in records from a stream, leaving the bytes around them.
std::vector<uint8_t> withoutOptIns(const std::vector<uint8_t> &bytes) {
    std::vector<uint8_t> kept;
    size_t p = 0;
    while (p < bytes.size()) {
        // Filler bytes are copied one at a time because they have no length. A tail too short for
        // a header is kept as well, so damaged output still differs from the plain stream instead
        // of being dropped here.
        if (bytes[p] == AW_RECORD_FILLER || p + 5 > bytes.size()) {
            kept.push_back(bytes[p++]);
            continue;
        }
        size_t length = u32At(bytes, p + 1);
        // With an unusable length the next record cannot be found, so the rest is copied unchanged
        // and the comparison by the caller shows the damage.
        if (length < 5 || p + length > bytes.size()) {
            kept.insert(kept.end(), bytes.begin() + static_cast<std::ptrdiff_t>(p), bytes.end());
            break;
        }
        // Records are skipped or copied whole by their length. A text character that happens to
        // equal an opt-in opcode is therefore not mistaken for a record.
        if (bytes[p] != AW_RECORD_NOTE && bytes[p] != AW_RECORD_FIELD_TEXT) {
            kept.insert(kept.end(), bytes.begin() + static_cast<std::ptrdiff_t>(p),
                        bytes.begin() + static_cast<std::ptrdiff_t>(p + length));
        }
        p += length;
    }
    return kept;
}

// Two footnote references, the first block unreferenced, and a date field
// whose shown value the document stores.
const std::string kNotesAndDate = "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n"
                                  "<start_flow>\n"
                                  "<WP400>\n"
                                  "<T \"See\">\n"
                                  "<S_F footnote \"b\">\n"
                                  "<T \"instruction\">\n"
                                  "<FV>\n"
                                  "<T \"1\">\n"
                                  "<E_F>\n"
                                  "<T \" and \">\n"
                                  "<S_F footnote \"a\">\n"
                                  "<FV>\n"
                                  "<T \"*\">\n"
                                  "<E_F>\n"
                                  "<T \", dated \">\n"
                                  "<S_F outdated>\n"
                                  "<T \"date 1\">\n"
                                  "<FV>\n"
                                  "<T \"Dec^ajember \\\"31\\\" caf^oj\">\n"
                                  "<T \" 2026\">\n"
                                  "<E_F>\n"
                                  "<P \"Normal\">\n"
                                  "<section pagewidth:8500 pageheight:11000>\n"
                                  "<end_flow>\n"
                                  "<start_footnote \"spare\">\n"
                                  "<T \"never referenced\">\n"
                                  "<P \"Normal\">\n"
                                  "<end_footnote>\n"
                                  "<start_footnote \"a\">\n"
                                  "<T \"note a\">\n"
                                  "<P \"Normal\">\n"
                                  "<end_footnote>\n"
                                  "<start_footnote \"b\">\n"
                                  "<T \"note b\">\n"
                                  "<P \"Normal\">\n"
                                  "<end_footnote>\n"
                                  "*END WORDS\n";

// "Field" covers the FieldText lines too. Filler and layout records are left out, so the expected
// lists show just the text, the fields, the notes and the paragraph ends.
Lines interesting(const Reading &r) { return only(r.lines, {"TextRun", "Note", "Field", "ParagraphEnd"}); }

// Notes are numbered in the order of their references, not of their blocks: "b" is referenced
// first and gets 1, although block "a" stands before it in the document. The appendix follows the
// same order, and the block "spare", which has no reference, does not appear.
TEST(OptInRecords, MarksAndBodiesCarryTheSameNumberAndFieldsTheirStoredValue) {
    // Each flag adds its own records and nothing else.
    const std::string note1 = "Note kind=" + std::to_string(AW_NOTE_MARK_BEGIN) + " number=1";
    const std::string date = "Field kind=5 format=6";
    // The stored value comes from two text tags but makes one record. Its escapes are resolved as
    // in ordinary text: ^aj becomes a tab and ^oj the byte e9, and the escaped quotes lose their
    // backslashes.
    const std::string dateText = "FieldText \"Dec\tember \"31\" caf\xe9 2026\"";
    struct Case {
        const char *name;
        uint32_t flags;
        Lines expected;
    };
    // Without flags the date's stored value is absent, and the marks "1" and "*" are plain text
    // with nothing to tie them to the bodies after the dashed line. The other lists are this one
    // with lines added.
    const Lines plain = {"TextRun \"See\"",      "TextRun \"1\"",
                         "TextRun \" and \"",    "TextRun \"*\"",
                         "TextRun \", dated \"", date,
                         "ParagraphEnd",         "ParagraphEnd",
                         "ParagraphEnd",         "TextRun \"--------------------\"",
                         "ParagraphEnd",         "TextRun \"note b\"",
                         "ParagraphEnd",         "ParagraphEnd",
                         "TextRun \"note a\"",   "ParagraphEnd",
                         "ParagraphEnd"};
    // In the notes case kinds 0 and 1 enclose a reference mark, and kinds 2 and 3 enclose the body
    // in the appendix. The number is the same on all four, so mark 2 ("*") pairs with the body
    // "note a".
    std::vector<Case> cases = {
        {"no opt-in", 0, plain},
        {"notes", AW_OPEN_NOTE_RECORDS, {"TextRun \"See\"",      note1,
                                         "TextRun \"1\"",        "Note kind=1 number=1",
                                         "TextRun \" and \"",    "Note kind=0 number=2",
                                         "TextRun \"*\"",        "Note kind=1 number=2",
                                         "TextRun \", dated \"", date,
                                         "ParagraphEnd",         "ParagraphEnd",
                                         "ParagraphEnd",         "TextRun \"--------------------\"",
                                         "ParagraphEnd",         "Note kind=2 number=1",
                                         "TextRun \"note b\"",   "ParagraphEnd",
                                         "ParagraphEnd",         "Note kind=3 number=1",
                                         "Note kind=2 number=2", "TextRun \"note a\"",
                                         "ParagraphEnd",         "ParagraphEnd",
                                         "Note kind=3 number=2"}},
        {"field text",
         AW_OPEN_FIELD_TEXT,
         {"TextRun \"See\"", "TextRun \"1\"", "TextRun \" and \"", "TextRun \"*\"", "TextRun \", dated \"", date,
          dateText, "ParagraphEnd", "ParagraphEnd", "ParagraphEnd", "TextRun \"--------------------\"", "ParagraphEnd",
          "TextRun \"note b\"", "ParagraphEnd", "ParagraphEnd", "TextRun \"note a\"", "ParagraphEnd", "ParagraphEnd"}},
    };
    // Built from the notes case by position, so entry 1 has to remain that case if the list is
    // reordered. The FieldText line goes directly behind the date's Field line, which occurs once.
    Lines both = cases[1].expected;
    both.insert(std::find(both.begin(), both.end(), date) + 1, dateText);
    cases.push_back({"both", AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT, both});
    const Reading none = readWithFlags(kNotesAndDate, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t chunk : {0, 1}) {
            Reading r = readWithFlags(kNotesAndDate, c.flags, chunk);
            EXPECT_EQ(interesting(r), c.expected);
            // Compares bytes and not described lines: once the added records are taken out, the
            // stream must equal the one read without flags, reserved bytes included.
            EXPECT_EQ(withoutOptIns(r.bytes), none.bytes);
        }
    }
    // The date's 80 reserved bytes stand between its Field and FieldText.
    Reading fields = readWithFlags(kNotesAndDate, AW_OPEN_FIELD_TEXT);
    auto at = std::find(fields.lines.begin(), fields.lines.end(), date);
    ASSERT_LT(at + 2, fields.lines.end());
    EXPECT_EQ(*(at + 1), "Filler x80");
    EXPECT_EQ(*(at + 2), dateText);
}

// Wraps the lines in the least a document needs around them: the version line, a flow and a
// closing paragraph and section. It contains no footnote blocks, so references in these documents
// have no body.
std::string bodyOf(const std::string &lines) {
    return "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<start_flow>\n<WP400>\n" + lines +
           "<P \"Normal\">\n<section pagewidth:8500 pageheight:11000 pagenumfmt:2>\n<end_flow>\n*END WORDS\n";
}

TEST(OptInRecords, EveryFieldRecordIsFollowedByItsStoredValue) {
    struct Case {
        const char *name;
        std::string body;
        Lines expected; // Field, Filler and FieldText lines
    };
    // At 300 characters the value is longer than a FieldText record takes; the last case expects
    // the first 255 and no second record for the other 45.
    const std::string longValue(300, 'v');
    // The record follows the field even if nothing is stored, and is then empty. Text tags within
    // one value are joined, "1" and "2" to "12", and a continued line loses its backslash, line
    // end and leading space, which gives "31.12.".
    const std::vector<Case> cases = {
        {"page number by instruction",
         "<S_F>\n<T \"page_number\">\n<FV>\n<T \"7\">\n<E_F>\n",
         {"Field kind=3 format=1", "Filler x20", "FieldText \"7\""}},
        {"page number by field type",
         "<S_F fieldtype:19>\n<T \"whatever\">\n<FV>\n<T \"1\">\n<T \"2\">\n<E_F>\n",
         {"Field kind=3 format=0", "Filler x20", "FieldText \"12\""}},
        {"date on a continued line",
         "<S_F outdated>\n<T \"date 3\">\n<FV>\n  <T \"31.\\\n 12.\">\n<E_F>\n",
         {"Field kind=5 format=0", "Filler x80", "FieldText \"31.12.\""}},
        {"date without a stored value",
         "<S_F outdated>\n<T \"date 0\">\n<FV>\n<E_F>\n",
         {"Field kind=5 format=9", "Filler x80", "FieldText \"\""}},
        {"value longer than a record carries",
         "<S_F outdated>\n<T \"date 4\">\n<FV>\n<T \"" + longValue + "\">\n<E_F>\n",
         {"Field kind=5 format=4", "Filler x80", "FieldText \"" + longValue.substr(0, 255) + "\""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document = bodyOf("<T \"at \">\n" + c.body);
        const Reading none = readWithFlags(document, 0);
        for (int32_t chunk : {0, 1}) {
            // Reading one byte at a time makes the value arrive in pieces, also in the middle of a
            // continued line, and must not change the record.
            Reading r = readWithFlags(document, AW_OPEN_FIELD_TEXT, chunk);
            EXPECT_EQ(only(r.lines, {"Field", "Filler"}), c.expected);
            EXPECT_EQ(withoutOptIns(r.bytes), none.bytes);
        }
    }
}

TEST(OptInRecords, MarkWithoutABodyAndMarkWithoutAnEnd) {
    // A reference whose block is missing gets its mark and no body; a mark
    // whose field never ends is closed with the main flow, before the
    // appendix.
    struct Case {
        const char *name;
        std::string document;
        Lines expected;
    };
    // In the second case the field end belongs to the inner field, so "v" still comes before the
    // end of mark 1. In the third, mark 2 is opened inside body 1 and has to be closed before that
    // body's own end record. The dashed line is written even when the one referenced block does
    // not exist.
    const std::vector<Case> cases = {
        {"no block",
         bodyOf("<T \"x\">\n<S_F footnote \"gone\">\n<FV>\n<T \"1\">\n<E_F>\n"),
         {"Note kind=0 number=1", "TextRun \"1\"", "Note kind=1 number=1", "TextRun \"--------------------\""}},
        {"another field before the end",
         bodyOf("<T \"x\">\n<S_F footnote \"gone\">\n<FV>\n<T \"1\">\n<S_F fieldtype:16>\n<T \"instr\">\n<FV>\n"
                "<T \"v\">\n<E_F>\n"),
         {"Note kind=0 number=1", "TextRun \"1\"", "TextRun \"v\"", "Note kind=1 number=1",
          "TextRun \"--------------------\""}},
        {"no field end in a body",
         "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<start_flow>\n<WP400>\n<T \"x\">\n"
         "<S_F footnote \"n\">\n<FV>\n<T \"1\">\n<E_F>\n<P \"Normal\">\n"
         "<section pagewidth:8500 pageheight:11000>\n<end_flow>\n<start_footnote \"n\">\n<T \"body\">\n"
         "<S_F footnote \"m\">\n<FV>\n<T \"2\">\n<end_footnote>\n",
         {"Note kind=0 number=1", "TextRun \"1\"", "Note kind=1 number=1", "TextRun \"--------------------\"",
          "Note kind=2 number=1", "TextRun \"body\"", "Note kind=0 number=2", "TextRun \"2\"", "Note kind=1 number=2",
          "Note kind=3 number=1"}},
        {"no field end",
         "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<start_flow>\n<WP400>\n<T \"x\">\n"
         "<S_F footnote \"n\">\n<FV>\n<T \"2\">\n<P \"Normal\">\n<section pagewidth:8500 pageheight:11000>\n"
         "<end_flow>\n<start_footnote \"n\">\n<T \"body\">\n<end_footnote>\n",
         {"Note kind=0 number=1", "TextRun \"2\"", "Note kind=1 number=1", "TextRun \"--------------------\"",
          "Note kind=2 number=1", "TextRun \"body\"", "Note kind=3 number=1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reading r = readWithFlags(c.document, AW_OPEN_NOTE_RECORDS);
        Lines kept = only(r.lines, {"Note", "TextRun"});
        // The erase below needs a first element; on an empty list it would be undefined.
        ASSERT_FALSE(kept.empty());
        kept.erase(kept.begin()); // "x"
        EXPECT_EQ(kept, c.expected);
    }
}

} // namespace

namespace {

// Examples with fields and footnotes.
TEST(OptInRecords, ExampleDocumentsReadAlikeApartFromTheOptInRecords) {
    for (const char *name : {"sample", "fields-and-links", "footnotes"}) {
        SCOPED_TRACE(name);
        // Opened in binary mode so that line ends reach the reader exactly as they are stored.
        std::ifstream in(std::string(AW_SOURCE_DIR) + "/examples/" + name + ".aw", std::ios::binary);
        ASSERT_TRUE(in.good());
        std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Reading none = readWithFlags(document, 0);
        const Reading both = readWithFlags(document, AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT);
        EXPECT_EQ(withoutOptIns(both.bytes), none.bytes);
        // Guards against an empty success: if an example had nothing to report, the check above
        // would hold without testing anything.
        EXPECT_NE(both.bytes, none.bytes) << "the example has no field or footnote";
    }
}

} // namespace

namespace {

// The calls of a reading, each call's bytes apart.
std::vector<std::vector<uint8_t>> callBytes(const Reading &r) {
    std::vector<std::vector<uint8_t>> calls;
    size_t at = 0;
    for (int32_t size : r.sizes) {
        // Each call's bytes begin where the previous call's ended. The final call of size 0 gives
        // an empty entry, so the number of entries equals the number of calls.
        auto from = r.bytes.begin() + static_cast<std::ptrdiff_t>(at);
        calls.emplace_back(from, from + size);
        at += static_cast<size_t>(size);
    }
    return calls;
}

TEST(OptInRecords, CallsEndWhereTheyEndWithoutThem) {
    // Many references and dates over many calls, and a bordered paragraph
    // whose reserved bytes take the next paragraph's Border record only when
    // both fall into one call.
    std::string lines;
    std::string blocks;
    // Every round adds a reference, a date and its own footnote block, so both flags have
    // something to add throughout the stream. Every third paragraph has a left border, which
    // brings in the reserved bytes.
    for (int i = 0; i < 400; ++i) {
        std::string name = "n" + std::to_string(i);
        lines += "<T \"paragraph " + std::to_string(i) + " with some words before its note\">\n";
        lines += "<S_F footnote \"" + name + "\">\n<FV>\n<T \"" + std::to_string(i + 1) + "\">\n<E_F>\n";
        lines += "<S_F outdated>\n<T \"date 1\">\n<FV>\n<T \"stored date value " + std::to_string(i) + "\">\n<E_F>\n";
        lines += i % 3 == 0 ? "<P \"Normal\" lb:20:0:Black>\n" : "<P \"Normal\">\n";
        blocks += "<start_footnote \"" + name + "\">\n<T \"note " + name + "\">\n<P \"Normal\">\n<end_footnote>\n";
    }
    const std::string document = "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<color \"Black\":0:0:0:255>\n"
                                 "<start_flow>\n<WP400>\n" +
                                 lines + "<section pagewidth:8500 pageheight:11000>\n<end_flow>\n" + blocks +
                                 "*END WORDS\n";
    const Reading none = readWithFlags(document, 0);
    const std::vector<std::vector<uint8_t>> plainCalls = callBytes(none);
    // More than 20 calls give enough boundaries for a shifted one to show.
    ASSERT_GT(plainCalls.size(), 20u);
    for (uint32_t flags : {AW_OPEN_NOTE_RECORDS, AW_OPEN_FIELD_TEXT, AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        Reading r = readWithFlags(document, flags);
        std::vector<std::vector<uint8_t>> calls = callBytes(r);
        // An ASSERT, since the loop below indexes both lists with the same i.
        ASSERT_EQ(calls.size(), plainCalls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            // Compared call by call: if the added bytes counted towards the threshold, a call
            // would end early and push default records into the next one. The joined stream would
            // still match, but these pieces would not.
            EXPECT_EQ(withoutOptIns(calls[i]), plainCalls[i]) << "call " << i;
        }
        EXPECT_GT(r.bytes.size(), none.bytes.size());
    }
}

} // namespace

namespace {

// All 6000 references name the same block, and each still gets its own number and two Note
// records, 12000 in total. The document has no such block, so no body records follow.
// readWithFlags checks that none of the calls exceeds the limit.
TEST(OptInRecords, MarksWithNothingBetweenThemStillFitTheCalls) {
    // The default stream writes nothing for these fields, so only the room
    // kept for opt-in records ends the calls.
    std::string lines = "<T \"x\">\n";
    for (int i = 0; i < 6000; ++i) {
        lines += "<S_F footnote \"n\">\n<FV>\n<E_F>\n";
    }
    Reading r = readWithFlags(bodyOf(lines), AW_OPEN_NOTE_RECORDS);
    ASSERT_GT(r.sizes.size(), 2u);
    Lines marks = only(r.lines, {"Note"});
    ASSERT_EQ(marks.size(), 2u * 6000u);
    EXPECT_EQ(marks[0], "Note kind=0 number=1");
    EXPECT_EQ(marks.back(), "Note kind=1 number=6000");
}

} // namespace

namespace {

// Opening the block sets the main flow's footnote entries aside and closing it drops those the
// block added. The mark "1" therefore remains as plain text without Note records around it.
TEST(OptInRecords, HeaderBlocksCarryFieldTextButNoNoteRecords) {
    // A block's footnote references never reach the appendix: a mark there
    // would pair with nothing.  Its page number still has its value.
    const std::string document = "*BEGIN WORDS VERSION=430\n<start_flow>\n<WP400>\n<T \"main\">\n<P \"Normal\">\n"
                                 "<section pagewidth:8500 pageheight:11000 oddheader:Normal \"H\" >\n<end_flow>\n"
                                 "<start_hdrftr \"H\">\n<T \"head\">\n<S_F footnote \"h1\">\n<FV>\n<T \"1\">\n<E_F>\n"
                                 "<S_F fieldtype:19>\n<FV>\n<T \"9\">\n<E_F>\n<P \"Normal\">\n<end_hdrftr>\n"
                                 "<start_footnote \"h1\">\n<T \"note\">\n<P \"Normal\">\n<end_footnote>\n";
    awhost::TestSession session;
    ASSERT_EQ(session.open(document, AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT), AW_OK);
    // Reads kind 0, block number 0, as a secondary stream while the main flow is set aside.
    awhost::StreamRead block = session.readStream(0, 0);
    ASSERT_EQ(block.openResult, AW_OK);
    EXPECT_EQ(only(describe(block.read.bytes), {"TextRun", "Note", "Field"}),
              (Lines{"TextRun \"head\"", "TextRun \"1\"", "Field kind=3 format=0", "FieldText \"9\""}));
}

} // namespace
namespace {

// The text of 3200 characters makes a record of 3209 bytes. Kind 3 is therefore missing from the
// expected notes, unlike in the cases above where the input goes on to an end_footnote tag.
TEST(OptInRecords, ABodyCutShortByTheInputEndsWithTheReading) {
    // The body fills its call; the next call meets the end of the input and
    // has nothing else to write, so the body's end record is left out
    // rather than making a call of its own.
    const std::string document = "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n<start_flow>\n<WP400>\n<T \"x\">\n"
                                 "<S_F footnote \"n\">\n<FV>\n<T \"1\">\n<E_F>\n<P \"Normal\">\n"
                                 "<section pagewidth:8500 pageheight:11000>\n<end_flow>\n<start_footnote \"n\">\n"
                                 "<T \"" +
                                 std::string(3200, 'b') + "\">\n";
    const Reading none = readWithFlags(document, 0);
    const Reading notes = readWithFlags(document, AW_OPEN_NOTE_RECORDS);
    // The same number of calls with and without the flag shows that the open body does not cost
    // the host an extra one.
    ASSERT_EQ(notes.sizes.size(), none.sizes.size());
    EXPECT_EQ(notes.sizes.back(), 0);
    EXPECT_EQ(only(notes.lines, {"Note"}),
              (Lines{"Note kind=0 number=1", "Note kind=1 number=1", "Note kind=2 number=1"}));
}

} // namespace
