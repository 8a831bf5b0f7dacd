// Fields seen tag by tag, the way the body loop hands them over: the start
// tag's attributes, the instruction, the value tag and the end.
#include <gtest/gtest.h>

#include <string>

#include "body/fields.h"
#include "internal_context.h"
#include "scanner/tags.h"
#include "scanner/window.h"

namespace {

using awtest::InternalContext;

// Runs a field from its start tag to its value tag as the body loop would:
// start tag, then every instruction tag examined, then the value tag.
void runField(InternalContext &t) {
    // A failed ASSERT in this helper returns from the helper alone, and the calling test carries
    // on. The helper must also return void for these macros to compile.
    ReaderContext *ctx = t.ctx;
    int32_t tag = t.nextTag();
    ASSERT_TRUE(tag == aw::kTagSF || tag == aw::kTagStartField);
    // nextTag leaves the read position right behind the tag name, so a '>' here means a start tag
    // without attributes. Its kind can then be told only from the instruction on the next tag
    // line.
    if (ctx->inputWindow[ctx->readPos] == '>') {
        ASSERT_TRUE(aw::skipToTagLine(ctx));
        aw::checkPageNumberInstruction(ctx);
    } else {
        ASSERT_EQ(aw::readFieldAttributes(ctx), aw::TagResult::Handled);
    }
    // Set from the start tag until the value tag, and cleared again before the value is emitted,
    // so the instruction text in between does not count as document text.
    ctx->reading.flow.fieldSkip = true;
    ASSERT_TRUE(aw::skipToTagLine(ctx));
    // Bounds the search, so a test document lacking a value tag ends in the failure below instead
    // of an endless loop.
    for (int guard = 0; guard < 100; ++guard) {
        tag = t.nextTag();
        if (tag == aw::kTagFV || tag == aw::kTagFieldValue) {
            ctx->reading.flow.fieldSkip = false;
            ASSERT_EQ(aw::emitFieldValue(ctx), aw::TagResult::Handled);
            return;
        }
        // Ordinary fields have their instruction lines passed over unread; the other kinds need
        // the instruction to decide what the field is.
        if (ctx->reading.fieldKind != aw::FieldKind::Ordinary) {
            ASSERT_EQ(aw::examineFieldInstruction(ctx), aw::TagResult::Handled);
        } else {
            ASSERT_TRUE(aw::skipToTagLine(ctx));
        }
    }
    FAIL() << "no value tag";
}

// Builds a whole date field followed by the text "after", which lets a test see exactly where
// reading resumes.
std::string dateField(const std::string &instruction) {
    return "<S_F outdated >\n<T \"" + instruction + "\">\n<FV>\n<T \"22.12.2026\">\n<E_F>\n<T \"after\">\n";
}

struct DateCase {
    const char *instruction;
    int format; // -1: not a date
};

class DateFields : public ::testing::TestWithParam<DateCase> {};

// A recognised date is emitted as a field record and its shown value is swallowed. Anything else
// emits nothing and leaves the shown value to be read as ordinary text.
TEST_P(DateFields, InstructionChoosesTheFormatOrLetsTheValueThrough) {
    const DateCase &c = GetParam();
    InternalContext t(dateField(c.instruction));
    runField(t);
    if (c.format < 0) {
        EXPECT_EQ(t.outputLines(), std::vector<std::string>{});
        EXPECT_EQ(t.nextTag(), aw::kTagT); // the shown value comes out as text
        return;
    }
    auto decoded = t.decodedOutput();
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded.records.size(), 2u);
    ASSERT_TRUE(decoded.records[0].is<awhost::Field>());
    // Kind 5 is the date field; the field record is followed by a filler record with a count of
    // 80.
    EXPECT_EQ(decoded.records[0].get<awhost::Field>()->kind, 5);
    EXPECT_EQ(decoded.records[0].get<awhost::Field>()->format, c.format);
    ASSERT_TRUE(decoded.records[1].is<awhost::Filler>());
    EXPECT_EQ(decoded.records[1].get<awhost::Filler>()->count, 80);
    // The shown value and its end tag are consumed; reading goes on after them.
    EXPECT_EQ(t.nextTag(), aw::kTagT);
    // The nine characters are the space, the quoted word and the closing '>', which proves that
    // the text after the field is next and not the shown value.
    EXPECT_EQ(std::string(t.ctx->inputWindow + t.ctx->readPos, 9), " \"after\">");
}

// The number is mapped, not copied: 1 gives format 6 and 3 gives format 0. Upper case works too.
// The bare word "Date" is no date, while "date x" is one and gives the same format as "date 0".
INSTANTIATE_TEST_SUITE_P(Formats, DateFields,
                         ::testing::Values(DateCase{"date 0", 9}, DateCase{"date 1", 6}, DateCase{"date 2", 2},
                                           DateCase{"date 3", 0}, DateCase{"date 4", 4}, DateCase{"date 7", 7},
                                           DateCase{"DATE 1", 6}, DateCase{"Date", -1}, DateCase{"date x", 9},
                                           DateCase{"time 1", -1}));

// While a date's shown value is skipped, <E_F> ends it but <end_field> does not, so the text line
// between the two is swallowed as well.
TEST(Fields, LongFormEndTagDoesNotEndADate) {
    InternalContext t("<S_F outdated >\n<T \"date 1\">\n<FV>\n<T \"x\">\n<end_field>\n<T \"still shown value\">\n"
                      "<E_F>\n<T \"after\">\n");
    runField(t);
    EXPECT_EQ(t.nextTag(), aw::kTagT);
    EXPECT_EQ(std::string(t.ctx->inputWindow + t.ctx->readPos, 9), " \"after\">");
}

TEST(Fields, ShownValueLongerThanTheWindowIsSkippedWhole) {
    std::string value;
    // The 400 lines come to 10,690 bytes, so the window has to be refilled while the value is
    // being skipped.
    for (int i = 0; i < 400; ++i) {
        value += "<T \"shown value line " + std::to_string(i) + "\">\n";
    }
    InternalContext t("<S_F outdated >\n<T \"date 2\">\n<FV>\n" + value + "<E_F>\n<T \"after\">\n", 3);
    runField(t);
    EXPECT_EQ(t.nextTag(), aw::kTagT);
    EXPECT_EQ(std::string(t.ctx->inputWindow + t.ctx->readPos, 9), " \"after\">");
    // The skip must end at <E_F>; running on to the end of the input would change this state.
    EXPECT_EQ(t.ctx->reading.parseState, aw::kRunning);
}

// Type 19 alone makes the page number, whatever the instruction says; the record is followed by a
// filler of 20.
TEST(Fields, TypedFieldNineteenIsAPageNumber) {
    InternalContext t("<S_F fieldtype:19 >\n<T \"anything\">\n<FV>\n<T \"7\">\n<E_F>\n");
    runField(t);
    EXPECT_EQ(t.outputLines(), (std::vector<std::string>{"Field page-number format=0", "Filler x20"}));
}

// Type 16 with an instruction that is no hyperlink macro emits no record, and the next tag read is
// the shown value's.
TEST(Fields, OtherTypedFieldsShowTheirValue) {
    InternalContext t("<S_F fieldtype:16 >\n<T \"anything\">\n<FV>\n<T \"shown\">\n<E_F>\n");
    runField(t);
    EXPECT_TRUE(t.output().empty());
    EXPECT_EQ(t.nextTag(), aw::kTagT);
}

// Without attributes the instruction text decides. The page number is only marked as pending here,
// unlike type 19, which emits its record at the value tag.
TEST(Fields, AttributelessStartWithPageNumberInstruction) {
    InternalContext t("<S_F>\n<T \"page_number\">\n<FV>\n<T \"1\">\n<E_F>\n");
    runField(t);
    EXPECT_TRUE(t.ctx->reading.pageNumberPending);
    EXPECT_TRUE(t.output().empty()); // the page number comes with the next text tag
}

// One extra letter is enough to reject the instruction: the whole word must match, not just its
// beginning.
TEST(Fields, AttributelessStartWithOtherInstruction) {
    InternalContext t("<S_F>\n<T \"page_numbers\">\n<FV>\n<T \"1\">\n<E_F>\n");
    runField(t);
    EXPECT_FALSE(t.ctx->reading.pageNumberPending);
}

// The later "outdated" replaces the field kind, but the number read from fieldtype stays stored.
// Code that looks at fieldType must therefore not take it as proof of the kind.
TEST(Fields, LaterAttributesOverrideEarlierOnes) {
    InternalContext t("<S_F fieldtype:19 outdated >\n<FV>\n");
    ASSERT_EQ(t.nextTag(), aw::kTagSF);
    ASSERT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Handled);
    EXPECT_EQ(t.ctx->reading.fieldKind, aw::FieldKind::DateCandidate);
    EXPECT_EQ(t.ctx->reading.fieldType, 19);
}

// The '>' directly after 201 must still be seen as the end of the tag. If the number reader
// consumed it, the fieldtype:19 of the next line would be read as part of this tag; fieldType
// staying at -1 shows that it was not.
TEST(Fields, DigitBeforeTheTagEndDoesNotSwallowTheNextLine) {
    InternalContext t("<S_F doctype:201>\n<S_F fieldtype:19 >\n");
    ASSERT_EQ(t.nextTag(), aw::kTagSF);
    ASSERT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Handled);
    EXPECT_TRUE(t.ctx->reading.pictureEnabled);
    EXPECT_TRUE(t.ctx->reading.pictureIsObject);
    EXPECT_EQ(t.ctx->reading.fieldType, -1);
    ASSERT_TRUE(aw::skipToTagLine(t.ctx));
    // The second start tag is still there to be found, so the first one did not use up its line.
    EXPECT_EQ(t.nextTag(), aw::kTagSF);
}

TEST(Fields, DoctypeDecidesWhetherPicturesAreTranslated) {
    struct Case {
        int doctype;
        bool enabled;
        bool isObject;
    };
    // 200 and 203 switch picture translation off, 201 keeps it on and marks the picture as an
    // object, and another number such as 5 keeps it on without that mark.
    for (Case c : {Case{200, false, false}, Case{203, false, false}, Case{201, true, true}, Case{5, true, false}}) {
        InternalContext t("<S_F doctype:" + std::to_string(c.doctype) + " >\n");
        ASSERT_EQ(t.nextTag(), aw::kTagSF);
        ASSERT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Handled);
        EXPECT_EQ(t.ctx->reading.pictureEnabled, c.enabled) << c.doctype;
        EXPECT_EQ(t.ctx->reading.pictureIsObject, c.isObject) << c.doctype;
    }
}

// The attributes on the first line count and the fieldtype:19 on the second does not, so the type
// stays at -1. The inner <x> belongs to the start tag and must not come out as a tag of its own.
TEST(Fields, StartTagOverTwoLinesAppliesOnlyTheFirstLine) {
    for (int32_t chunk : {0, 1, 3}) {
        InternalContext t("<S_F outdated\n fieldtype:19 <x> >\n<T \"next\">\n", chunk);
        ASSERT_EQ(t.nextTag(), aw::kTagSF);
        ASSERT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Handled);
        EXPECT_EQ(t.ctx->reading.fieldKind, aw::FieldKind::DateCandidate) << chunk;
        EXPECT_EQ(t.ctx->reading.fieldType, -1) << chunk;
        // Reading goes on right after the tag's closing ">".
        ASSERT_TRUE(aw::skipToTagLine(t.ctx)) << chunk;
        EXPECT_EQ(t.nextTag(), aw::kTagT) << chunk;
    }
}

// The result is Handled even though the input ran out, so a caller has to check parseState as well
// as the result.
TEST(Fields, StartTagThatNeverClosesEndsTheInput) {
    InternalContext t("<S_F outdated\n <<< no end\n");
    ASSERT_EQ(t.nextTag(), aw::kTagSF);
    EXPECT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Handled);
    EXPECT_EQ(t.ctx->reading.parseState, aw::kEndOfInput);
}

// A start tag that runs over several lines needs the stream's position; when the stream cannot
// give it, the failure must reach the caller.
TEST(Fields, StartTagOverLinesFailsWhenTheStreamCannotTell) {
    InternalContext t("<S_F outdated\n fieldtype:19 >\n");
    t.stream->failTellCall(1, true);
    ASSERT_EQ(t.nextTag(), aw::kTagSF);
    EXPECT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Failed);
}

// ---- Hyperlinks ---------------------------------------------------------------

std::string hyperlink(const std::string &passes, const std::string &shown) {
    // After the C++ escapes are resolved, the document itself holds a backslash before each inner
    // quote, which is how a quote is written inside a <T> string. The field type is 16, so the
    // macro name in the instruction is what makes this a link.
    return "<S_F fieldtype:16 >\n<T \"macro \\\"WP_HYPERLINK@\\\" " + passes + "\">\n<FV>\n<T \"" + shown +
           "\">\n<E_F>\n";
}

// The first -pass argument becomes the jump target and the second the file target. The document
// holds c:\\docs\\a.aw with doubled backslashes, and the stored target has single ones.
TEST(Hyperlinks, TargetsLoseTheirEscapes) {
    InternalContext t(hyperlink("-pass \\\"#intro\\\" -pass \\\"c:\\\\docs\\\\a.aw\\\"", "see"));
    runField(t);
    ASSERT_EQ(t.ctx->linkCount, 1);
    ASSERT_NE(t.ctx->links[0].jumpTarget, nullptr);
    EXPECT_STREQ(t.ctx->links[0].jumpTarget, "#intro");
    ASSERT_NE(t.ctx->links[0].fileTarget, nullptr);
    EXPECT_STREQ(t.ctx->links[0].fileTarget, "c:\\docs\\a.aw");
    // The link is still open after the value tag, and only its start record has been written.
    EXPECT_TRUE(t.ctx->reading.linkOpen);
    auto lines = t.outputLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Hyperlink start #1 colour=0x000000 style=0");
}

// Arguments count by position, so an empty first one still holds its place and "f.aw" lands in the
// file target. A link with no arguments at all is still recorded, with both targets null.
TEST(Hyperlinks, EmptyOrMissingArgumentsLeaveTargetsNull) {
    struct Case {
        const char *passes;
        const char *jump;
        const char *file;
    };
    for (Case c : {Case{"-pass \\\"#a\\\" -pass \\\"\\\"", "#a", nullptr},
                   Case{"-pass \\\"\\\" -pass \\\"f.aw\\\"", nullptr, "f.aw"},
                   Case{"-pass \\\"#only\\\"", "#only", nullptr}, Case{"", nullptr, nullptr}}) {
        InternalContext t(hyperlink(c.passes, "x"));
        runField(t);
        ASSERT_EQ(t.ctx->linkCount, 1) << c.passes;
        const aw::HyperlinkEntry &link = t.ctx->links[0];
        if (c.jump == nullptr) {
            EXPECT_EQ(link.jumpTarget, nullptr) << c.passes;
        } else {
            ASSERT_NE(link.jumpTarget, nullptr) << c.passes;
            EXPECT_STREQ(link.jumpTarget, c.jump);
        }
        if (c.file == nullptr) {
            EXPECT_EQ(link.fileTarget, nullptr) << c.passes;
        } else {
            ASSERT_NE(link.fileTarget, nullptr) << c.passes;
            EXPECT_STREQ(link.fileTarget, c.file);
        }
    }
}

TEST(Hyperlinks, NumberedInDocumentOrderWithTheOpenFlagsColour) {
    std::string doc =
        hyperlink("-pass \\\"#one\\\" -pass \\\"\\\"", "first") + hyperlink("-pass \\\"#two\\\"", "second");
    InternalContext t(doc);
    // Set directly because no open flags are involved here; each link start record must carry this
    // colour.
    t.ctx->hyperlinkColour = 0x990000;
    runField(t);
    // runField stops at the value tag and does not handle the end of the field, so the test closes
    // the first link itself, then moves past <E_F> to reach the second start tag.
    t.ctx->reading.linkOpen = false;
    ASSERT_TRUE(t.advanceTo(aw::kTagEF));
    ASSERT_TRUE(aw::skipToTagLine(t.ctx));
    runField(t);
    ASSERT_EQ(t.ctx->linkCount, 2);
    EXPECT_STREQ(t.ctx->links[1].jumpTarget, "#two");
    EXPECT_EQ(t.outputLines(), (std::vector<std::string>{"Hyperlink start #1 colour=0x990000 style=0",
                                                         "Hyperlink start #2 colour=0x990000 style=0"}));
}

// The -pass argument looks like a jump target, but the macro name does not match, so no link is
// recorded and nothing is emitted.
TEST(Hyperlinks, OtherMacrosAreNotLinks) {
    InternalContext t(
        "<S_F fieldtype:16 >\n<T \"macro \\\"WP_OTHER@\\\" -pass \\\"#x\\\"\">\n<FV>\n<T \"x\">\n<E_F>\n");
    runField(t);
    EXPECT_EQ(t.ctx->linkCount, 0);
    EXPECT_TRUE(t.output().empty());
}

// Refuses each of three allocations in turn while the instruction is examined. The steps are
// written out because runField expects every call to be handled.
TEST(Hyperlinks, RefusedAllocationsLeaveNothingBehind) {
    const std::string doc = hyperlink("-pass \\\"#intro\\\" -pass \\\"file.aw\\\"", "see");
    for (uint64_t n = 1; n <= 3; ++n) {
        InternalContext t(doc);
        // The allocator counts calls from its start, so those already made for the set-up are
        // added to n.
        t.allocator.failCall(t.allocator.allocationCalls() + n);
        ASSERT_EQ(t.nextTag(), aw::kTagSF);
        ASSERT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Handled);
        ASSERT_TRUE(aw::skipToTagLine(t.ctx));
        ASSERT_EQ(t.nextTag(), aw::kTagT);
        EXPECT_EQ(aw::examineFieldInstruction(t.ctx), aw::TagResult::Failed) << n;
        // Holds for the last refusal too, when earlier allocations had succeeded: a link is
        // counted only once it is complete.
        EXPECT_EQ(t.ctx->linkCount, 0) << n;
        EXPECT_TRUE(t.output().empty()) << n;
        EXPECT_TRUE(t.releaseAll()) << n;
    }
}

// ---- Footnote references --------------------------------------------------------

TEST(FootnoteReferences, NamesAreRecordedInBodyOrder) {
    std::string doc;
    for (int i = 0; i < 12; ++i) {
        doc += "<S_F footnote \"note" + std::to_string(i) + "\" >\n<FV>\n<T \"" + std::to_string(i) + "\">\n<E_F>\n";
    }
    InternalContext t(doc);
    // Handles the start tags alone; advanceTo passes over the value and end tags in between.
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(t.advanceTo(aw::kTagSF));
        ASSERT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Handled);
    }
    ASSERT_EQ(t.ctx->footnoteCount, 12);
    EXPECT_EQ(t.ctx->pendingFootnotes, 12);
    // Twelve references leave a list with room for 20.
    EXPECT_EQ(t.ctx->footnoteCapacity, 20);
    EXPECT_STREQ(t.ctx->footnotes[0].name, "note0");
    EXPECT_STREQ(t.ctx->footnotes[11].name, "note11");
    EXPECT_EQ(t.ctx->footnotes[11].bodyOffset, 0);
}

// The unquoted word after the first "footnote" is no name, so nothing is recorded for it. The long
// name is cut to its first 15 characters, "a-very-long-foo".
TEST(FootnoteReferences, CountOnlyWithAQuotedNameAndKeepFifteenCharacters) {
    InternalContext t("<S_F footnote other >\n<S_F footnote \"a-very-long-footnote-name\" >\n");
    ASSERT_EQ(t.nextTag(), aw::kTagSF);
    ASSERT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Handled);
    EXPECT_EQ(t.ctx->footnoteCount, 0);
    ASSERT_TRUE(aw::skipToTagLine(t.ctx));
    ASSERT_EQ(t.nextTag(), aw::kTagSF);
    ASSERT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Handled);
    ASSERT_EQ(t.ctx->footnoteCount, 1);
    EXPECT_STREQ(t.ctx->footnotes[0].name, "a-very-long-foo");
}

// Unlike a hyperlink, a footnote reference that cannot be stored does not fail the tag: the result
// is Handled and the reference is simply left out.
TEST(FootnoteReferences, ARefusedListDropsTheReferenceAndGoesOn) {
    InternalContext t("<S_F footnote \"n\" outdated >\n");
    t.allocator.failCall(t.allocator.allocationCalls() + 1);
    ASSERT_EQ(t.nextTag(), aw::kTagSF);
    EXPECT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Handled);
    EXPECT_EQ(t.ctx->footnoteCount, 0);
    EXPECT_EQ(t.ctx->reading.fieldKind, aw::FieldKind::DateCandidate); // the attributes after it still count
}

} // namespace

namespace {

TEST(FootnoteReferences, CountWhereverTheLineIsCutByTheWindow) {
    // A start tag longer than the window: its line is cut at the window's
    // end, and the reference's quote may lie beyond the cut.
    for (size_t padding = 4060; padding <= 4110; ++padding) {
        for (int32_t chunk : {0, 1}) {
            awtest::InternalContext t("<S_F " + std::string(padding, 'a') + " footnote \"n\" >\n", chunk);
            ASSERT_EQ(t.nextTag(), aw::kTagSF);
            ASSERT_EQ(aw::readFieldAttributes(t.ctx), aw::TagResult::Handled) << padding << " " << chunk;
            // Exactly one: a line handled in two pieces must neither lose the reference nor record
            // it twice.
            ASSERT_EQ(t.ctx->footnoteCount, 1) << padding << " " << chunk;
            EXPECT_STREQ(t.ctx->footnotes[0].name, "n");
        }
    }
}

} // namespace
