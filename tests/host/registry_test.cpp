// The host's answers to the module's requests, called as the module calls
// them: the plain registry a product links, and the recording one tests use
// over it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "recording_registry.h"
#include "registry.h"

namespace {

using awhost::RecordingRegistry;
using awhost::Registry;

// Goes through the static callback with the opaque handle, so both registries are reached only by
// the function pointer and handle a module would hold. The payload is untyped: the caller must
// pass the description that belongs to the code.
template <typename Answers> int32_t ask(Answers &r, int32_t code, void *payload) {
    return Answers::callback()(r.handle(), code, payload);
}

// Starts from a zeroed description and copies at most one byte less than the field, so the name
// always ends in NUL and the bytes after it stay 0. A longer name is cut silently, which is why
// the test of a completely full field writes the bytes itself.
FontDescription font(const char *name) {
    FontDescription f{};
    std::strncpy(f.name, name, sizeof f.name - 1);
    return f;
}

// Only the bottom edge is set, with line style 2. The other edges stay zero, so two borders made
// from the same colour describe the same thing.
BorderDescription border(uint32_t colour) {
    BorderDescription b{};
    b.bottom = {colour, 2};
    return b;
}

// The reader asks again for every paragraph and cell with a border or
// shading: each request gets its own handle, and each handle keeps the
// description it was asked with, however many of them are the same.
TEST(Registry, EveryRequestGetsAHandleThatStandsForItsDescription) {
    Registry r;
    std::vector<FontDescription> fonts{font("Times"), font("Helvetica"), font("Times"), font("Courier")};
    // The first, third and fourth borders are the same, so sharing of handles would show up here
    // as a repeated answer.
    std::vector<BorderDescription> borders{border(0xff), border(0xff00), border(0xff), border(0xff)};
    std::vector<ShadingDescription> shadings{{1, 50, 0, 0xffffff}, {1, 50, 0, 0xffffff}, {2, 0, 0xff, 0}};
    std::vector<int32_t> fontAnswers;
    for (FontDescription &f : fonts) {
        fontAnswers.push_back(ask(r, AW_REQUEST_FONT, &f));
    }
    // A font is answered with its handle plus one, which leaves 0 free for "no font". Unlike
    // borders and shadings, fonts share by name: the second "Times" gets 1 again and "Courier"
    // gets 3, not 4.
    EXPECT_EQ(fontAnswers, (std::vector<int32_t>{1, 2, 1, 3}));
    EXPECT_EQ(r.fonts(), (std::vector<std::string>{"Times", "Helvetica", "Courier"}));
    for (size_t i = 0; i < borders.size(); ++i) {
        EXPECT_EQ(ask(r, AW_REQUEST_BORDER, &borders[i]), Registry::kBorderHandleBase + static_cast<int32_t>(i));
    }
    for (size_t i = 0; i < shadings.size(); ++i) {
        EXPECT_EQ(ask(r, AW_REQUEST_SHADING, &shadings[i]), Registry::kShadingHandleBase + static_cast<int32_t>(i));
    }
    // The count is of requests, 4, not of the two different descriptions among them. It is
    // asserted because the lookups below rely on it.
    ASSERT_EQ(r.borderCount(), borders.size());
    for (size_t i = 0; i < borders.size(); ++i) {
        const BorderDescription *kept = r.border(Registry::kBorderHandleBase + static_cast<int32_t>(i));
        ASSERT_NE(kept, nullptr) << i;
        EXPECT_EQ(std::memcmp(kept, &borders[i], sizeof(BorderDescription)), 0) << i;
    }
    // Four borders take base + 0 to base + 3, so base + 4 is the first handle never given out, and
    // base - 1 lies just below the range. Both must give null rather than a neighbour's
    // description.
    EXPECT_EQ(r.border(Registry::kBorderHandleBase + 4), nullptr);
    EXPECT_EQ(r.border(Registry::kBorderHandleBase - 1), nullptr);
    ASSERT_NE(r.shading(Registry::kShadingHandleBase + 2), nullptr);
    EXPECT_EQ(r.shading(Registry::kShadingHandleBase + 2)->pattern, 2u);
    EXPECT_EQ(r.shading(Registry::kBorderHandleBase), nullptr); // a border's handle is no shading's
    // A font request without a payload gets 0, the answer that stands for no handle.
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, nullptr), 0);
}

// The name index over thousands of fonts (its table grows many times on
// the way): each new name the next handle, each name asked again the
// handle it got, names that differ in a byte or in length kept apart, and
// a name that fills the field without a NUL kept whole.
TEST(Registry, ThousandsOfFontNamesKeepTheirHandles) {
    Registry r;
    // Neighbouring numbers give names that differ only in the case of the first letter: 14 is
    // "Face 7" and 15 is "face 7". An index that ignored case would merge them.
    auto nameOf = [](int i) { return (i % 2 == 0 ? "Face " : "face ") + std::to_string(i / 2); };
    const int count = 5000;
    // The first round adds the names and the second only looks them up. Both expect i + 1, so a
    // name lost or moved while the table grew fails in round 1.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i) {
            FontDescription f = font(nameOf(i).c_str());
            ASSERT_EQ(ask(r, AW_REQUEST_FONT, &f), i + 1) << nameOf(i) << ", round " << round;
        }
    }
    ASSERT_EQ(r.fonts().size(), static_cast<size_t>(count));
    for (int i : {0, 1, 2, 15, 16, 17, 4095, 4999}) {
        // The lookup takes the handle itself, which is the answer minus one: name 0 was answered
        // with 1.
        ASSERT_NE(r.fontName(i), nullptr) << i;
        EXPECT_EQ(*r.fontName(i), nameOf(i));
    }
    FontDescription full{};
    // With every byte set there is no NUL in the field, so the length has to come from the field's
    // size. The next name is the same run of x one byte shorter, and the two must get different
    // handles.
    std::memset(full.name, 'x', sizeof full.name);
    FontDescription shorter = font(std::string(sizeof full.name - 1, 'x').c_str());
    FontDescription empty = font("");
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &full), count + 1);
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &shorter), count + 2);
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &empty), count + 3);
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &full), count + 1);
    // The full name was answered with count + 1, so its handle is count. It must come back with
    // all of its bytes.
    EXPECT_EQ(*r.fontName(count), std::string(sizeof full.name, 'x'));
    // Clearing must empty the name index as well as the list: "face 3" had been answered with 8
    // and now starts again at 1.
    r.clear();
    FontDescription again = font(nameOf(7).c_str());
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &again), 1);
}

// Past 255 different descriptions the kept indices widen; every handle
// still finds its own.
TEST(Registry, ManyDifferentDescriptionsKeepTheirHandles) {
    Registry r;
    for (uint32_t i = 0; i < 600; ++i) {
        // Colours repeat after 300 requests, so request 300 describes the same border as request 0
        // and still gets its own handle, base + 300.
        BorderDescription b = border(i % 300);
        EXPECT_EQ(ask(r, AW_REQUEST_BORDER, &b), Registry::kBorderHandleBase + static_cast<int32_t>(i));
    }
    // These handles lie on both sides of 255 and of the point where the colours start over. Handle
    // 555 must lead to colour 255 and handle 599 to colour 299.
    for (uint32_t i : {0u, 254u, 255u, 256u, 299u, 300u, 555u, 599u}) {
        const BorderDescription *kept = r.border(Registry::kBorderHandleBase + static_cast<int32_t>(i));
        ASSERT_NE(kept, nullptr) << i;
        EXPECT_EQ(kept->bottom.colour, i % 300) << i;
    }
}

TEST(RecordingRegistry, FontsGetHandlesAndTheSameNameTheSameHandle) {
    RecordingRegistry r;
    FontDescription times = font("Times"), helvetica = font("Helvetica");
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &times), 1); // handle 0
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &helvetica), 2);
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &times), 1);
    EXPECT_EQ(r.fontName(0), "Times");
    EXPECT_EQ(r.fontName(1), "Helvetica");
    // Here a name comes back as an optional value, so a handle never given out, or a negative one,
    // is an empty optional and not a null pointer.
    EXPECT_EQ(r.fontName(2), std::nullopt);
    EXPECT_EQ(r.fontName(-1), std::nullopt);
    // The repeated request is logged too, although it made no new handle.
    ASSERT_EQ(r.log().size(), 3u);
    EXPECT_EQ(r.log()[2].code, AW_REQUEST_FONT);
    // The detail shows the handle, 0, while the answer shows what the module received, 1.
    EXPECT_EQ(r.log()[2].detail, "Times -> 0");
    EXPECT_EQ(r.log()[2].answer, 1);
    EXPECT_TRUE(r.errors().empty());
}

TEST(RecordingRegistry, RefusedFontsAreAnsweredWithZero) {
    RecordingRegistry r;
    r.refuseFont("Symbol");
    FontDescription symbol = font("Symbol"), times = font("Times");
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &symbol), 0);
    // The refused name took no handle, so "Times" is still the first font and is answered with 1.
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &times), 1);
    r.refuseAllFonts();
    // Refusing all fonts also covers a name that already has a handle. The list of fonts keeps it,
    // since only the answer changes.
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &times), 0);
    EXPECT_EQ(r.fonts(), std::vector<std::string>{"Times"});
    EXPECT_EQ(r.log()[0].detail, "Symbol refused");
}

// The payload is zero but the name: anything else is noted.
TEST(RecordingRegistry, NotesFontPayloadsThatBreakTheirLayout) {
    // Each case starts from a valid "Times" payload and spoils it in one way. The lambdas capture
    // nothing, so they convert to plain function pointers.
    struct Case {
        const char *name;
        void (*spoil)(FontDescription &);
        const char *expected;
    };
    // "Times" and its NUL take the first six bytes of the name, so name[10] lies after the end of
    // the text. It is expected as byte 38, because the number counts from the start of the payload
    // and not of the name.
    const Case cases[] = {
        {"reserved byte", [](FontDescription &f) { f.reserved[3] = 1; }, "byte 3 is not 0"},
        {"after the name", [](FontDescription &f) { f.name[10] = 'x'; }, "byte 38 after the name"},
        {"no NUL", [](FontDescription &f) { std::memset(f.name, 'a', sizeof f.name); }, "without NUL"},
    };
    for (const Case &c : cases) {
        RecordingRegistry r;
        FontDescription f = font("Times");
        c.spoil(f);
        ask(r, AW_REQUEST_FONT, &f);
        // One fault must give exactly one note. The assertion also protects the access to the
        // first note below.
        ASSERT_EQ(r.errors().size(), 1u) << c.name;
        EXPECT_NE(r.errors()[0].find(c.expected), std::string::npos) << r.errors()[0];
    }
}

TEST(RecordingRegistry, ShadingsAndBordersAreKeptUnderHandlesOfTheirOwn) {
    RecordingRegistry r;
    ShadingDescription light{1, 50, 0x0000ff, 0xffffff};
    ShadingDescription dark{2, 90, 0, 0};
    // The edges are given in declaration order with line styles 1 to 4. The bottom edge comes
    // last, which is why it is checked for style 4 below.
    BorderDescription box{{0xff, 1}, {0xff, 2}, {0xff, 3}, {0xff, 4}};
    int32_t first = ask(r, AW_REQUEST_SHADING, &light);
    int32_t second = ask(r, AW_REQUEST_SHADING, &dark);
    int32_t border = ask(r, AW_REQUEST_BORDER, &box);
    EXPECT_EQ(first, Registry::kShadingHandleBase);
    EXPECT_EQ(second, Registry::kShadingHandleBase + 1);
    // Two shadings came before it, yet the border gets the first border handle: each kind counts
    // from its own base.
    EXPECT_EQ(border, Registry::kBorderHandleBase);
    ASSERT_NE(r.shading(second), nullptr);
    EXPECT_EQ(r.shading(second)->density, 90u);
    ASSERT_NE(r.border(border), nullptr);
    EXPECT_EQ(r.border(border)->bottom.lineStyle, 4u);
    EXPECT_EQ(r.shading(border), nullptr); // a border handle is no shading
    EXPECT_EQ(r.border(first), nullptr);
    // Neither 0 nor a negative number is in a handle range, so both lookups must give null.
    EXPECT_EQ(r.shading(0), nullptr);
    EXPECT_EQ(r.border(-1), nullptr);
}

TEST(RecordingRegistry, KeepsTheSubStreamTemplateAndWhenItCame) {
    RecordingRegistry r;
    uint64_t reads = 3;
    // The lambda refers to the local counter, so a change to reads shows in the next log entry.
    // The counter must outlive the registry's use of it.
    r.watchReads([&reads] { return reads; });
    GraphicsSubStream t{};
    t.constant0 = 3;
    t.constant1 = 5;
    t.constant2 = -1;
    EXPECT_EQ(ask(r, AW_REQUEST_SUBSTREAM, &t), 0);
    reads = 9;
    t.constant0 = 4;
    ask(r, AW_REQUEST_SUBSTREAM, &t);
    EXPECT_EQ(r.subStreamRequests(), 2);
    // The count before the first request stays at 3, while the template is replaced by the latest
    // request and so has 4 in its first constant. The second request's own count, 9, is found in
    // the log.
    EXPECT_EQ(r.readsBeforeFirstSubStream(), 3u);
    EXPECT_EQ(r.subStreamTemplate()->constant0, 4);
    EXPECT_EQ(r.log()[1].readsBefore, 9u);

    // Any distinct address will do as the context, since the test only checks that the same
    // pointer comes back.
    auto *ctx = reinterpret_cast<ReaderContext *>(&reads);
    std::optional<GraphicsSubStream> live = r.makeSubStream("2", ctx);
    ASSERT_TRUE(live);
    EXPECT_STREQ(live->name, "2");
    EXPECT_EQ(live->context, ctx);
    // The 5 was set in the template the module sent, so a sub-stream made by the host carries the
    // module's constants along with the new name and context.
    EXPECT_EQ(live->constant1, 5);
}

TEST(RecordingRegistry, CountsLinkColourRequestsAndNotesStrangeOnes) {
    RecordingRegistry r;
    EXPECT_EQ(ask(r, AW_REQUEST_LINK_COLOURS, nullptr), 0);
    EXPECT_EQ(r.linkColourRequests(), 1);
    EXPECT_EQ(ask(r, 7, nullptr), 0);
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, nullptr), 0);
    EXPECT_EQ(ask(r, AW_REQUEST_BORDER, nullptr), 0);
    // The three notes are for the unknown code 7 and the font and border requests without payload.
    // The link colour request also has a null payload, but that is its normal form and it is not
    // noted.
    EXPECT_EQ(r.errors().size(), 3u);
    EXPECT_TRUE(r.borders().empty());
    // Strange requests are logged like the others, so all four calls appear in order.
    ASSERT_EQ(r.log().size(), 4u);
    EXPECT_EQ(r.log()[1].code, 7);
}

} // namespace
