// Header and footer blocks read as secondary streams: the block's records,
// and the main flow going on exactly as if no block had been read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "awreader.h"
#include "read_document.h"
#include "records.h"
#include "test_session.h"

namespace {

using Lines = std::vector<std::string>;

// A block full of what could disturb the main flow: a table, local tab
// stops, a colour, a field, attributes, a font.
const std::string kBlocks = "<start_hdrftr \"H\">\n"
                            "<T \"Header ^aj\" bold color:\"Red\" face:\"Courier\" size:8 >\n"
                            "<P \"Normal\" localtabs rt:6000 >\n"
                            "<RS>\n<T \"cell\" italic >\n<P \"Normal\">\n<CE width:2000 shading:3 lb:20:0:Black >\n"
                            "<S_F outdated >\n<T \"date 1\">\n<FV>\n<T \"today\">\n<E_F>\n"
                            "<end_hdrftr>\n"
                            "<start_hdrftr \"E\">\n<T \"even\">\n<P \"Normal\">\n<end_hdrftr>\n";

// Builds 120 paragraphs that keep changing colour, face, size and tab stops, so that state lost or
// leaked by reading a block shows up soon afterwards. The blocks stand behind the end of the flow;
// reading one means leaving the main position and coming back to it.
std::string mainDocument() {
    std::string body;
    for (int i = 0; i < 120; ++i) {
        std::string n = std::to_string(i);
        body += "<T \"Paragraph " + n + " in a colour, \" color:\"Blue\" >\n";
        body += "<T \"then bold in another face.\" bold face:\"Garamond\" size:11 >\n";
        // Every fifth paragraph has its own tab stop, and the position 500 + i differs each time,
        // so a stop left over from an earlier paragraph cannot pass for the right one.
        body += i % 5 == 0 ? "<P \"Normal\" localtabs lt:" + std::to_string(500 + i) + " >\n" : "<P \"Normal\">\n";
        // Rows follow paragraphs 3, 13 and so on up to 113: twelve rows of three cells, the third
        // closed with "last". Fields follow 6, 16 and so on, so a row and a field never share a
        // round.
        if (i % 10 == 3) {
            body += "<RS>\n";
            for (int c = 0; c < 3; ++c) {
                body += "<T \"row cell " + std::to_string(c) + "\" underline >\n<P \"Normal\">\n";
                body += c == 2 ? "<CE width:1500 shading:2 last >\n" : "<CE width:1500 tb:20:0:Red >\n";
            }
        }
        if (i % 10 == 6) {
            // The doubled escapes leave \" in the document, so the inner quotes belong to the
            // field's text and do not end it.
            body += "<S_F fieldtype:16 >\n<T \"macro \\\"WP_HYPERLINK@\\\" -pass \\\"#p" + n + "\\\"\">\n<FV>\n";
            body += "<T \"a link\" >\n<E_F>\n";
        }
    }
    // The section names "H" for odd and "E" for even pages, the same names the two blocks carry.
    // Two blocks mean that 0 and 1 are the valid block numbers in the tests below.
    return "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n"
           "<start_styles>\n<style \"Normal\" face:\"Times\" size:12 >\n<end_styles>\n"
           "<start_flow>\n<WP400>\n" +
           body +
           "<section  pagewidth:8500 pageheight:11000 oddheader:Normal \"H\" evenheader:Normal \"E\" >\n"
           "<end_flow>\n" +
           kBlocks + "*END WORDS\n";
}

// The records as lines, fonts, borders and shadings told by what they are
// rather than by their handles: a block registers its own, and the host
// numbers them in the order it sees them.
Lines linesOf(const std::vector<uint8_t> &bytes, const awhost::RecordingRegistry &registry) {
    awhost::Decoded decoded = awhost::decodeRecords(bytes);
    // Not an ASSERT: GoogleTest's fatal checks return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(decoded.ok());
    Lines lines = awtest::recordLines(decoded.records);
    // Depends on recordLines giving one line per record in the same order, since index i is used
    // for both.
    for (size_t i = 0; i < lines.size(); ++i) {
        const awhost::Record &r = decoded.records[i];
        if (const auto *font = r.get<awhost::Font>()) {
            // A handle the registry does not know becomes "?" instead of stopping the test, so the
            // fault appears in the listing that is compared.
            lines[i] = "Font " + registry.fontName(font->handle).value_or("?") + " size=" + std::to_string(font->size);
        } else if (const auto *border = r.get<awhost::Border>(); border != nullptr && border->handle != -1) {
            // Looked up only for handles other than -1; a record with -1 keeps the line
            // recordLines gave it. Shadings do the same with 0.
            const BorderDescription *d = registry.border(border->handle);
            lines[i] = "Border scope=" + std::to_string(border->scope) +
                       " left=" + (d ? std::to_string(d->left.colour) + "/" + std::to_string(d->left.lineStyle) : "?") +
                       " top=" + (d ? std::to_string(d->top.colour) + "/" + std::to_string(d->top.lineStyle) : "?");
        } else if (const auto *shading = r.get<awhost::Shading>(); shading != nullptr && shading->handle != 0) {
            const ShadingDescription *d = registry.shading(shading->handle);
            lines[i] = "Shading scope=" + std::to_string(shading->scope) +
                       " pattern=" + (d ? std::to_string(d->pattern) + "/" + std::to_string(d->density) : "?");
        }
    }
    return lines;
}

// Where two listings part, for a readable failure.
std::string firstDifference(const Lines &a, const Lines &b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    if (i == a.size() && i == b.size()) {
        return "same";
    }
    return "line " + std::to_string(i) + ": '" + (i < a.size() ? a[i] : "(end)") + "' vs '" +
           (i < b.size() ? b[i] : "(end)") + "'";
}

// The reference reading: a session of its own in which no block is opened. Handles are resolved
// while that session's registry still exists, so the returned strings can be compared with those
// of another session.
Lines undisturbedLines(const std::string &doc) {
    awhost::TestSession session;
    EXPECT_EQ(session.open(doc), AW_OK);
    return linesOf(session.readAll().bytes, session.registry);
}

TEST(SecondaryStreams, MainFlowGoesOnAsIfNoBlockHadBeenRead) {
    const std::string doc = mainDocument();
    Lines undisturbed = undisturbedLines(doc);
    // Guards the comparison: two nearly empty listings would agree without proving anything.
    ASSERT_GT(undisturbed.size(), 400u);

    for (int32_t block : {0, 1}) {
        awhost::TestSession session;
        ASSERT_EQ(session.open(doc), AW_OK);
        std::vector<uint8_t> main;
        int calls = 0;
        // The bound keeps a main flow that never ends from hanging the test. Leaving at an empty
        // fill skips the increment, so the count is that of the fills that brought data.
        for (; calls < 1000; ++calls) {
            awhost::FillResult fill = session.fill();
            ASSERT_EQ(fill.result, AW_OK);
            ASSERT_TRUE(fill.clean());
            if (fill.size == 0) {
                break;
            }
            // Only the main flow's bytes are gathered here. The block's own bytes stay in the read
            // result and must not enter the comparison.
            main.insert(main.end(), fill.bytes.begin(), fill.bytes.end());
            // A block between every two calls of the main flow.
            awhost::StreamRead read = session.readStream(0, block);
            ASSERT_EQ(read.openResult, AW_OK);
            ASSERT_EQ(read.closeResult, AW_OK);
            // Shows that the block was read to its end, so the close is tested from there and not
            // from somewhere in the middle.
            ASSERT_EQ(read.read.lastPercent(), 100);
        }
        // With only a few fills the block would hardly have interrupted the flow, and the match
        // below would say little.
        EXPECT_GT(calls, 3);
        EXPECT_EQ(firstDifference(linesOf(main, session.registry), undisturbed), "same") << "block " << block;
        session.close();
        // Counted after the close, when neither the context nor anything set aside for the blocks
        // may remain.
        EXPECT_EQ(session.allocator.liveBlocks(), 0u);
    }
}

TEST(SecondaryStreams, TheBlockStartsAfreshWithItsOwnFont) {
    awhost::TestSession session;
    ASSERT_EQ(session.open(mainDocument()), AW_OK);
    // Moves the main flow on first, so that it already has a font in force. The block must not
    // rely on that font and has to send its own.
    ASSERT_EQ(session.fill().result, AW_OK);
    awhost::StreamRead read = session.readStream(1, 1);
    ASSERT_EQ(read.openResult, AW_OK);
    Lines lines = linesOf(read.read.bytes, session.registry);
    ASSERT_FALSE(lines.empty());
    bool fontBeforeText = false;
    // Stops at the first text run, since a font that comes later would not apply to it. rfind with
    // position 0 tests only the start of the line.
    for (const std::string &line : lines) {
        if (line.rfind("Font", 0) == 0) {
            fontBeforeText = true;
        }
        if (line.rfind("TextRun", 0) == 0) {
            break;
        }
    }
    EXPECT_TRUE(fontBeforeText);
    // The block's last tag ends a paragraph, so nothing of the main flow may follow that record.
    EXPECT_EQ(lines.back(), "ParagraphEnd");
}

TEST(SecondaryStreams, OpeningBeforeTheFirstCallKeepsTheOpeningRecordsForTheMainFlow) {
    const std::string doc = mainDocument();
    Lines undisturbed = undisturbedLines(doc);
    awhost::TestSession session;
    ASSERT_EQ(session.open(doc), AW_OK);
    // No fill has been made yet, so the main flow still owes its opening records when the block is
    // read.
    awhost::StreamRead read = session.readStream(0, 0);
    ASSERT_EQ(read.openResult, AW_OK);
    for (const std::string &line : linesOf(read.read.bytes, session.registry)) {
        // These records describe the document, not the block. If the block sent them, the main
        // flow would lack them afterwards, which the comparison at the end would also show.
        EXPECT_EQ(line.rfind("HeaderFooter", 0), std::string::npos);
        EXPECT_EQ(line.rfind("CharacterSet", 0), std::string::npos);
    }
    EXPECT_EQ(firstDifference(linesOf(session.readAll().bytes, session.registry), undisturbed), "same");
}

TEST(SecondaryStreams, AnnouncementsStillDueStayWithTheMainFlow) {
    // The first call writes only the opening records; the odd and even pairs
    // are announced after the main flow's first text, not the block's.
    const std::string doc = mainDocument();
    Lines undisturbed = undisturbedLines(doc);
    awhost::TestSession session;
    ASSERT_EQ(session.open(doc), AW_OK);
    awhost::FillResult opening = session.fill(AW_FILL_THRESHOLD);
    ASSERT_EQ(opening.result, AW_OK);
    // The listing is put together from the part before the block and the part after it. The
    // block's records are left out, as they are in the undisturbed reading.
    std::vector<uint8_t> main = opening.bytes;
    awhost::StreamRead read = session.readStream(0, 0);
    ASSERT_EQ(read.openResult, AW_OK);
    for (const std::string &line : linesOf(read.read.bytes, session.registry)) {
        EXPECT_EQ(line.rfind("HeaderFooter", 0), std::string::npos) << line;
    }
    awhost::ReadResult rest = session.readAll();
    main.insert(main.end(), rest.bytes.begin(), rest.bytes.end());
    EXPECT_EQ(firstDifference(linesOf(main, session.registry), undisturbed), "same");
}

TEST(SecondaryStreams, RequestsThatCannotBeMetChangeNothing) {
    const std::string doc = mainDocument();
    Lines undisturbed = undisturbedLines(doc);
    awhost::TestSession session;
    ASSERT_EQ(session.open(doc), AW_OK);
    std::vector<uint8_t> main = session.fill().bytes;

    // Both this open and the close of 7 return AW_OK without doing anything. That nothing was
    // opened shows in the close of 0 below, which still finds no open block.
    EXPECT_EQ(session.openStream(2, 0), AW_OK); // another kind: nothing to do
    EXPECT_EQ(session.closeStream(7), AW_OK);
    EXPECT_EQ(session.closeStream(0), AW_FAILED);   // none open
    EXPECT_EQ(session.openStream(0, 2), AW_FAILED); // no such block
    EXPECT_EQ(session.openStream(0, -1), AW_FAILED);
    EXPECT_EQ(session.openStream(0, 10000), AW_FAILED);
    ASSERT_EQ(session.openStream(0, 0), AW_OK);
    // The refusal must also leave the first block as it was: the close that follows still
    // succeeds.
    EXPECT_EQ(session.openStream(1, 1), AW_FAILED); // one block at a time
    EXPECT_EQ(session.closeStream(0), AW_OK);

    awhost::ReadResult rest = session.readAll();
    main.insert(main.end(), rest.bytes.begin(), rest.bytes.end());
    EXPECT_EQ(firstDifference(linesOf(main, session.registry), undisturbed), "same");
}

TEST(SecondaryStreams, StreamFailuresAreReportedAndTheMainFlowStaysUsable) {
    const std::string doc = mainDocument();
    Lines undisturbed = undisturbedLines(doc);

    // A tell that fails at the open: nothing is set aside, nothing changes.
    awhost::TestSession session;
    ASSERT_EQ(session.open(doc), AW_OK);
    std::vector<uint8_t> main = session.fill().bytes;
    // The calls are counted from the start of the stream's use, so one more than the present count
    // picks the next tell, the one the open makes.
    session.memoryStream()->failTellCall(session.memoryStream()->tellCalls() + 1);
    EXPECT_EQ(session.openStream(0, 0), AW_FAILED);
    // A seek that fails when the block is closed: reported, and the close
    // can be asked for again.
    ASSERT_EQ(session.openStream(0, 0), AW_OK);
    // Takes records from the block, not from the main flow, so its bytes are deliberately not
    // added to the main listing.
    ASSERT_EQ(session.fill().result, AW_OK);
    // Closing a block seeks back to where the main flow stopped. The failed close has to keep that
    // position, or the second one could not restore it.
    session.memoryStream()->failSeekCall(session.memoryStream()->seekCalls() + 1);
    EXPECT_EQ(session.closeStream(0), AW_FAILED);
    EXPECT_EQ(session.closeStream(0), AW_OK);

    awhost::ReadResult rest = session.readAll();
    main.insert(main.end(), rest.bytes.begin(), rest.bytes.end());
    EXPECT_EQ(firstDifference(linesOf(main, session.registry), undisturbed), "same");
    session.close();
    EXPECT_EQ(session.allocator.liveBlocks(), 0u);
}

TEST(SecondaryStreams, ABlockCanBeReadBeforeAnyStyleWasSelected) {
    const std::string doc = mainDocument();
    Lines undisturbed = undisturbedLines(doc);
    awhost::TestSession session;
    ASSERT_EQ(session.open(doc), AW_OK);
    ASSERT_EQ(session.context() != nullptr, true);
    // Comes before any fill, so there is no current style to set aside when the block opens or to
    // bring back when it closes.
    awhost::StreamRead read = session.readStream(0, 0);
    EXPECT_EQ(read.openResult, AW_OK);
    EXPECT_EQ(firstDifference(linesOf(session.readAll().bytes, session.registry), undisturbed), "same");
    session.close();
    EXPECT_EQ(session.allocator.liveBlocks(), 0u);
}

TEST(SecondaryStreams, AFreeWithABlockStillOpenReleasesEverything) {
    awhost::TestSession session;
    ASSERT_EQ(session.open(mainDocument()), AW_OK);
    ASSERT_EQ(session.fill().result, AW_OK);
    // Left open on purpose. Whatever the open set aside for the main flow now has to be released
    // by freeing the context, with no close of the block before it.
    ASSERT_EQ(session.openStream(0, 0), AW_OK);
    EXPECT_EQ(session.close(), AW_OK);
    EXPECT_EQ(session.allocator.liveBlocks(), 0u);
}

// The leaders of a style's own tab stops hold in a block as in the main
// flow, and whatever the main flow's paragraphs did with their own stops
// before the block was read.
TEST(SecondaryStreams, AStylesTabLeadersHoldInABlock) {
    // "Dotted" has a right stop at 4000 with a dot as leader. The main flow uses it in its first
    // paragraph and then ends with a "Normal" paragraph whose own stop has no leader. The block
    // again uses "Dotted".
    const std::string doc = "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n"
                            "<start_styles>\n<style \"Normal\" face:\"Times\" size:12 >\n"
                            "<style \"Dotted\" face:\"Times\" size:12 rt:4000:. >\n<end_styles>\n"
                            "<start_flow>\n<WP400>\n"
                            "<T \"main^ajpage\">\n<P \"Dotted\">\n"
                            "<T \"own^ajstop\">\n<P \"Normal\" localtabs lt:500 >\n"
                            "<section  pagewidth:8500 pageheight:11000 oddheader:Normal \"H\" >\n"
                            "<end_flow>\n"
                            "<start_hdrftr \"H\">\n<T \"head^ajpage\">\n<P \"Dotted\">\n<end_hdrftr>\n"
                            "*END WORDS\n";
    auto tabs = [](const std::vector<uint8_t> &bytes) {
        Lines kept;
        for (const std::string &line : awtest::recordLines(awhost::decodeRecords(bytes).records)) {
            // The blank belongs to the prefix, so that only records called exactly "Tab" are kept
            // and not those whose name merely begins that way.
            if (line.rfind("Tab ", 0) == 0) {
                kept.push_back(line);
            }
        }
        return kept;
    };
    awhost::TestSession session;
    ASSERT_EQ(session.open(doc), AW_OK);
    // Read once before the main flow has begun and once after it has ended. In the second case the
    // last paragraph seen had its own stop, which must not hide the leader of the style.
    awhost::StreamRead before = session.readStream(0, 0);
    awhost::ReadResult main = session.readAll();
    awhost::StreamRead after = session.readStream(0, 0);
    ASSERT_EQ(before.openResult, AW_OK);
    ASSERT_EQ(after.openResult, AW_OK);
    // One tab per paragraph: leader 1 from the style "Dotted", then 0 from the local stop.
    EXPECT_EQ(tabs(main.bytes), (Lines{"Tab leader=1", "Tab leader=0"}));
    EXPECT_EQ(tabs(before.read.bytes), Lines{"Tab leader=1"});
    EXPECT_EQ(tabs(after.read.bytes), Lines{"Tab leader=1"});
}

} // namespace
