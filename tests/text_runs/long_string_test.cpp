// Strings longer than the input window: the attributes are read ahead and
// written first, the text follows whole over as many calls as it needs,
// and the records do not depend on how the stream delivers its bytes.
#include <gtest/gtest.h>

#include "body/text_runs.h"
#include "reader_harness.h"

namespace {

using harness::Reader;
using Records = std::vector<std::string>;

std::string textRecord(const std::string &text) { return "T" + harness::quoted(text.data(), text.size()); }

// What the string table makes of a string, written out plainly: the
// records the translation must give, whatever the window does.
Records expectedRecords(const std::string &s) {
    Records out;
    std::string segment;
    auto flush = [&] {
        if (!segment.empty()) {
            out.push_back(textRecord(segment));
            segment.clear();
        }
    };
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '\\') {
            flush();
            char d = s[i + 1];
            if (d == '"' || d == '\\') {
                out.push_back(textRecord(std::string(1, d)));
                i += 2;
            } else if (d == 'n') {
                out.push_back("ParEnd");
                i += 2;
            } else if (d == '\n') {
                i += 3;
            } else if (d == '\r') {
                i += 4; // the line feed and the next line's first character go too
            } else {
                i += 1;
            }
        } else if (c == '^') {
            flush();
            char x = s[i + 1];
            if (x == '^') {
                out.push_back(textRecord("^"));
                i += 2;
            } else if (x == 'a') {
                if (s[i + 2] == 'j') {
                    out.push_back("Tab(0)");
                }
                i += 3;
            } else {
                char byte = static_cast<char>(((x - 1) & 0x0F) * 16 + ((s[i + 2] - 1) & 0x0F));
                out.push_back(textRecord(std::string(1, byte)));
                i += 3;
            }
        } else {
            segment += c;
            ++i;
        }
    }
    flush();
    return out;
}

// A paragraph of about `size` bytes of markup in one string, wrapped with
// continuation lines and sprinkled with escapes and caret forms.
std::string longParagraph(size_t size) {
    static const char *const pieces[] = {"Lorem ipsum dolor sit amet, ",
                                         "consectetur \\\"adipiscing\\\" elit, ",
                                         "sed do caf^oj eiusmod ",
                                         "tempor^ajincididunt ",
                                         "ut labore\\nnew line ",
                                         "et dolore 50^^ magna ",
                                         "aliqua \\\\ back ",
                                         "raw\nline feed "};
    std::string text;
    size_t line = 0;
    for (size_t i = 0; text.size() < size; ++i) {
        const char *piece = pieces[i % (sizeof pieces / sizeof pieces[0])];
        text += piece;
        line += std::strlen(piece);
        if (line > 70) {
            text += "\\\n "; // the blank after the line feed is dropped
            line = 0;
        }
    }
    return text;
}

struct Delivery {
    Records records;
    int calls = 0;
    aw::TagResult result = aw::TagResult::Failed; // set by the first translation
};

// Translates the document's first tag and, while the string continues,
// makes further calls until it is delivered; checks every call's bounds.
Delivery deliverFirstTag(Reader &r) {
    Delivery d;
    r.newCall();
    EXPECT_EQ(r.matchNextTag(), aw::kTagT);
    d.result = aw::translateTextRun(r.ctx);
    for (;;) {
        d.calls += 1;
        EXPECT_LE(r.written(), static_cast<size_t>(AW_MAX_FILL_BYTES));
        EXPECT_FALSE(r.ctx->outOverflow);
        EXPECT_EQ(r.ctx->outUsed, static_cast<int32_t>(r.written()));
        Records part = r.records();
        d.records.insert(d.records.end(), part.begin(), part.end());
        if (!r.ctx->reading.textContinuation.active || d.calls > 1000) {
            break;
        }
        // A call stops inside the string only once its output is full.
        EXPECT_GE(r.ctx->outUsed, aw::kOutputThreshold);
        r.newCall();
        d.result = aw::continueTextRun(r.ctx);
    }
    return d;
}

const std::string kAttributes = " bold face:\"Helvetica Narrow\" size:14>\n<P \"Normal\">\n";

// The records of a text tag with kAttributes: bold and the font first, the
// text, bold switched off after it.
Records recordsWithAttributes(const std::string &markup) {
    Records expected{"Attr(8001)", "Font(0,14)"};
    Records text = expectedRecords(markup);
    expected.insert(expected.end(), text.begin(), text.end());
    expected.push_back("Attr(1)");
    return expected;
}

TEST(LongStrings, ParagraphInOneStringIsDeliveredWholeOverSeveralCalls) {
    std::string markup = longParagraph(200000);
    Records expected = recordsWithAttributes(markup);

    for (int32_t chunk : {INT32_MAX, 1, 7, 1000}) {
        SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
        Reader r("<T \"" + markup + "\"" + kAttributes, chunk);
        Delivery d = deliverFirstTag(r);
        EXPECT_EQ(d.result, aw::TagResult::Handled);
        EXPECT_GE(d.calls, 3);
        EXPECT_EQ(d.records, expected);
        EXPECT_EQ(r.host.fontRequests, std::vector<std::string>{"Helvetica-Narrow"});
        // The tag is consumed to its end, the paragraph tag comes next.
        EXPECT_EQ(r.matchNextTag(), aw::kTagP);
        EXPECT_EQ(r.ctx->reading.attributesInForce, 0u);
    }
}

TEST(LongStrings, QuotesTakenInByEscapesDoNotEndALongString) {
    // Every double quote inside the string is taken in by what stands before
    // it: an escape, an escaped backslash and an escape, a caret pair and an
    // escape, a continuation line whose first character it is (after a line
    // feed or a carriage return).  Stretches of varying length put them on
    // every offset of the windows and blocks the string is read in; the
    // string itself ends after an escaped backslash.
    static const char *const pieces[] = {"a\\\"b ", "\\\\\\\"c ", "end\\\n\"d ", "cr\\\r\n\"e ", "^^\\\"f "};
    std::string markup;
    for (size_t i = 0; markup.size() < 30000; ++i) {
        markup += pieces[i % (sizeof pieces / sizeof pieces[0])];
        markup += std::string(i % 37, 'x');
        if (i % 3 == 2) {
            markup += "\\\n ";
        }
    }
    markup += "\\\\";
    Records expected = recordsWithAttributes(markup);

    for (int32_t chunk : {INT32_MAX, 1, 7, 1000}) {
        SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
        Reader r("<T \"" + markup + "\"" + kAttributes, chunk);
        Delivery d = deliverFirstTag(r);
        EXPECT_EQ(d.result, aw::TagResult::Handled);
        EXPECT_EQ(d.records, expected);
        EXPECT_EQ(r.matchNextTag(), aw::kTagP);
    }
}

TEST(LongStrings, StringThatFitsGivesTheSameRecordsWhenTheWindowHoldsOnlyALine) {
    // With whole reads the tag's lines are all in the window; read a byte at
    // a time, the window holds one line and the string is read ahead.
    // Tabs whose stops alternate with and without leaders: each tab must be
    // counted once, however often the string is looked at.
    std::string markup = "^ajfirst^aj" + longParagraph(1500);
    std::string document = "<T \"" + markup + "\" italic size:9>\n<P>\n";
    Reader whole(document);
    Reader bytes(document, 1);
    for (int32_t i = 0; i < aw::kMaxTabStops; ++i) {
        whole.ctx->reading.paragraphTabs.leaders[i] = i % 2 == 1;
        bytes.ctx->reading.paragraphTabs.leaders[i] = i % 2 == 1;
    }
    Delivery a = deliverFirstTag(whole);
    Delivery b = deliverFirstTag(bytes);
    Records tabs;
    for (const std::string &record : b.records) {
        if (record.rfind("Tab(", 0) == 0) {
            tabs.push_back(record);
        }
    }
    ASSERT_GE(tabs.size(), 5u);
    for (size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(tabs[i], i % 2 == 0 ? "Tab(0)" : "Tab(1)") << "tab " << i;
    }
    EXPECT_EQ(whole.stream.seeks, 0);
    EXPECT_GT(bytes.stream.seeks, 0);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(a.records, b.records);
    EXPECT_EQ(a.records.front(), "Attr(8002)");
    EXPECT_EQ(a.records.back(), "Attr(2)");
    EXPECT_EQ(whole.matchNextTag(), aw::kTagP);
    EXPECT_EQ(bytes.matchNextTag(), aw::kTagP);
}

TEST(LongStrings, TextWithoutEscapesComesInPiecesOfAtMostAWindow) {
    std::string markup(10000, 'a');
    for (int32_t chunk : {INT32_MAX, 3}) {
        Reader r("<T \"" + markup + "\">\n", chunk);
        Delivery d = deliverFirstTag(r);
        EXPECT_EQ(d.records, (Records{textRecord(std::string(4096, 'a')), textRecord(std::string(4096, 'a')),
                                      textRecord(std::string(1808, 'a'))}));
    }
}

TEST(LongStrings, WorstCaseMarkupNeverExceedsTheCallsLimit) {
    std::string markup;
    for (int i = 0; i < 40000; ++i) {
        markup += "x\\\"";
        if (i % 20 == 19) {
            markup += "\\\n ";
        }
    }
    Reader r("<T \"" + markup + "\">\n");
    Delivery d = deliverFirstTag(r);
    EXPECT_EQ(d.result, aw::TagResult::Handled);
    EXPECT_GT(d.calls, 10);
    EXPECT_EQ(d.records.size(), 80000u);
}

TEST(LongStrings, StringWithoutClosingQuoteEndsWithTheInput) {
    std::string markup = longParagraph(9000);
    Reader r("<T \"" + markup);
    Delivery d = deliverFirstTag(r);
    EXPECT_EQ(d.result, aw::TagResult::Failed);
    EXPECT_EQ(d.records, expectedRecords(markup));
    EXPECT_FALSE(r.ctx->reading.textContinuation.active);
}

// The records of the first call that reads the first tag; a long string
// then goes on in later calls.
Records firstCallOfFirstTag(Reader &r) {
    r.newCall();
    r.matchNextTag();
    aw::translateTextRun(r.ctx);
    return r.records();
}

TEST(LongStrings, ContinuationDoesNotNeedTheScratchBetweenCalls) {
    std::string markup = longParagraph(80000);
    std::string document = "<T \"" + markup + "\" underline>\n";
    Reader plain(document);
    Delivery expected = deliverFirstTag(plain);

    Reader r(document);
    Records got = firstCallOfFirstTag(r);
    ASSERT_TRUE(r.ctx->reading.textContinuation.active);
    while (r.ctx->reading.textContinuation.active) {
        std::memset(r.ctx->textScratch, 0x5a, static_cast<size_t>(r.ctx->textScratchSize));
        r.newCall();
        aw::continueTextRun(r.ctx);
        Records part = r.records();
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected.records);
}

// What a header or footer block read in between must set aside and bring
// back: the window, the stream's place, the character state and the
// continuation.
struct SetAside {
    aw::SavedInputWindow inputWindow;
    int32_t streamPos;
    aw::TextContinuation continuation;
    uint32_t attributesInForce;
    aw::RunPosition positionState;
    aw::RunFont fontInForce;
};

TEST(LongStrings, ContinuationSetAsideForAnotherTextComesBackIntact) {
    std::string markup = longParagraph(80000);
    std::string other = "<T \"in between\" italic face:Other>\n";
    std::string document = "<T \"" + markup + "\" underline face:Main>\n<P>\n" + other;
    Reader plain(document);
    Delivery expected = deliverFirstTag(plain);

    Reader r(document);
    Records got = firstCallOfFirstTag(r);
    ASSERT_TRUE(r.ctx->reading.textContinuation.active);

    auto saved = std::make_unique<SetAside>();
    aw::saveInputWindow(r.ctx);
    saved->inputWindow = r.ctx->savedInputWindow;
    saved->streamPos = r.stream.pos;
    saved->continuation = r.ctx->reading.textContinuation;
    saved->attributesInForce = r.ctx->reading.attributesInForce;
    saved->positionState = r.ctx->reading.positionState;
    saved->fontInForce = r.ctx->reading.fontInForce;

    // Another text element, read from elsewhere in the stream.
    r.ctx->reading.textContinuation = aw::TextContinuation{};
    r.ctx->reading.attributesInForce = 0;
    r.ctx->reading.requestedAttributes = 0;
    r.ctx->reading.fontInForce = aw::RunFont{};
    r.ctx->reading.requestedFont = aw::RunFont{};
    r.stream.pos = static_cast<int32_t>(document.size() - other.size());
    aw::resetInputWindow(r.ctx);
    r.newCall();
    EXPECT_EQ(r.matchNextTag(), aw::kTagT);
    EXPECT_EQ(aw::translateTextRun(r.ctx), aw::TagResult::Handled);
    EXPECT_EQ(r.records(), (Records{"Attr(8002)", "Font(1,0)", "T\"in between\"", "Attr(2)"}));

    r.ctx->savedInputWindow = saved->inputWindow;
    aw::restoreInputWindow(r.ctx);
    r.stream.pos = saved->streamPos;
    r.ctx->reading.textContinuation = saved->continuation;
    r.ctx->reading.attributesInForce = saved->attributesInForce;
    r.ctx->reading.positionState = saved->positionState;
    r.ctx->reading.fontInForce = saved->fontInForce;
    while (r.ctx->reading.textContinuation.active) {
        r.newCall();
        aw::continueTextRun(r.ctx);
        Records part = r.records();
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected.records);
    EXPECT_EQ(r.matchNextTag(), aw::kTagP);
}

} // namespace
