// The host's request callback, called as the module calls it.
#include <gtest/gtest.h>

#include <cstring>

#include "registry.h"

namespace {

using awhost::Registry;

// The callback is static and receives the registry as an opaque handle, so a call must pair it
// with the handle of the registry that is meant to answer.
int32_t ask(Registry &r, int32_t code, void *payload) { return Registry::callback()(r.handle(), code, payload); }

FontDescription font(const char *name) {
    // Zeroing the whole struct matters beyond the terminating NUL: the registry notes stray bytes
    // in the reserved part and behind the name. Copying one byte less than the array holds keeps
    // the last one 0 for long names.
    FontDescription f{};
    std::strncpy(f.name, name, sizeof f.name - 1);
    return f;
}

TEST(Registry, FontsGetHandlesAndTheSameNameTheSameHandle) {
    Registry r;
    FontDescription times = font("Times"), helvetica = font("Helvetica");
    // The answer is the handle plus one, which leaves 0 free to mean a refusal.
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &times), 1); // handle 0
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &helvetica), 2);
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &times), 1);
    EXPECT_EQ(r.fontName(0), "Times");
    EXPECT_EQ(r.fontName(1), "Helvetica");
    EXPECT_EQ(r.fontName(2), std::nullopt);
    EXPECT_EQ(r.fontName(-1), std::nullopt);
    ASSERT_EQ(r.log().size(), 3u);
    EXPECT_EQ(r.log()[2].code, AW_REQUEST_FONT);
    EXPECT_EQ(r.log()[2].detail, "Times -> 0");
    EXPECT_EQ(r.log()[2].answer, 1);
    EXPECT_TRUE(r.errors().empty());
}

TEST(Registry, RefusedFontsAreAnsweredWithZero) {
    Registry r;
    r.refuseFont("Symbol");
    FontDescription symbol = font("Symbol"), times = font("Times");
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &symbol), 0);
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &times), 1);
    r.refuseAllFonts();
    // Refusing all fonts applies even to one that already has a handle, yet its entry in fonts()
    // stays.
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, &times), 0);
    EXPECT_EQ(r.fonts(), std::vector<std::string>{"Times"});
    EXPECT_EQ(r.log()[0].detail, "Symbol refused");
}

// The payload is zero but the name: anything else is noted.
TEST(Registry, NotesFontPayloadsThatBreakTheirLayout) {
    struct Case {
        const char *name;
        void (*spoil)(FontDescription &);
        const char *expected;
    };
    // The offsets in the messages count from the start of the payload: name[10] is reported as
    // byte 38, so the name begins at byte 28. For "Times" index 10 lies well behind the NUL at
    // index 5.
    const Case cases[] = {
        {"reserved byte", [](FontDescription &f) { f.reserved[3] = 1; }, "byte 3 is not 0"},
        {"after the name", [](FontDescription &f) { f.name[10] = 'x'; }, "byte 38 after the name"},
        {"no NUL", [](FontDescription &f) { std::memset(f.name, 'a', sizeof f.name); }, "without NUL"},
    };
    for (const Case &c : cases) {
        Registry r;
        FontDescription f = font("Times");
        c.spoil(f);
        ask(r, AW_REQUEST_FONT, &f);
        ASSERT_EQ(r.errors().size(), 1u) << c.name;
        EXPECT_NE(r.errors()[0].find(c.expected), std::string::npos) << r.errors()[0];
    }
}

TEST(Registry, ShadingsAndBordersAreKeptUnderHandlesOfTheirOwn) {
    Registry r;
    ShadingDescription light{1, 50, 0x0000ff, 0xffffff};
    ShadingDescription dark{2, 90, 0, 0};
    BorderDescription box{{0xff, 1}, {0xff, 2}, {0xff, 3}, {0xff, 4}};
    int32_t first = ask(r, AW_REQUEST_SHADING, &light);
    int32_t second = ask(r, AW_REQUEST_SHADING, &dark);
    int32_t border = ask(r, AW_REQUEST_BORDER, &box);
    // Shadings and borders count up from separate bases, so a handle also tells its kind, and
    // looking it up as the other kind gives null.
    EXPECT_EQ(first, Registry::kShadingHandleBase);
    EXPECT_EQ(second, Registry::kShadingHandleBase + 1);
    EXPECT_EQ(border, Registry::kBorderHandleBase);
    ASSERT_NE(r.shading(second), nullptr);
    EXPECT_EQ(r.shading(second)->density, 90u);
    ASSERT_NE(r.border(border), nullptr);
    EXPECT_EQ(r.border(border)->bottom.lineStyle, 4u);
    EXPECT_EQ(r.shading(border), nullptr); // a border handle is no shading
    EXPECT_EQ(r.border(first), nullptr);
    EXPECT_EQ(r.shading(0), nullptr);
    EXPECT_EQ(r.border(-1), nullptr);
}

TEST(Registry, KeepsTheSubStreamTemplateAndWhenItCame) {
    Registry r;
    uint64_t reads = 3;
    // The lambda captures `reads` by reference, so the registry sees the value current at each
    // request: 3 at the first and 9 at the second.
    r.watchReads([&reads] { return reads; });
    GraphicsSubStream t{};
    t.constant0 = 3;
    t.constant1 = 5;
    t.constant2 = -1;
    EXPECT_EQ(ask(r, AW_REQUEST_SUBSTREAM, &t), 0);
    reads = 9;
    t.constant0 = 4;
    ask(r, AW_REQUEST_SUBSTREAM, &t);
    // A second request replaces the template, whereas the read count of the first request is kept.
    EXPECT_EQ(r.subStreamRequests(), 2);
    EXPECT_EQ(r.readsBeforeFirstSubStream(), 3u);
    EXPECT_EQ(r.subStreamTemplate()->constant0, 4);
    EXPECT_EQ(r.log()[1].readsBefore, 9u);

    // The address of `reads` merely serves as a distinct context pointer; the test compares it and
    // does not look through it.
    auto *ctx = reinterpret_cast<ReaderContext *>(&reads);
    // The new sub-stream takes its constants from the latest template, and its name and context
    // from the arguments.
    std::optional<GraphicsSubStream> live = r.makeSubStream("2", ctx);
    ASSERT_TRUE(live);
    EXPECT_STREQ(live->name, "2");
    EXPECT_EQ(live->context, ctx);
    EXPECT_EQ(live->constant1, 5);
}

TEST(Registry, CountsLinkColourRequestsAndNotesStrangeOnes) {
    Registry r;
    // A null payload is normal for this request, so it is counted without a note. The three calls
    // after the next check are the ones that leave errors, and all four are logged.
    EXPECT_EQ(ask(r, AW_REQUEST_LINK_COLOURS, nullptr), 0);
    EXPECT_EQ(r.linkColourRequests(), 1);
    EXPECT_EQ(ask(r, 7, nullptr), 0);
    EXPECT_EQ(ask(r, AW_REQUEST_FONT, nullptr), 0);
    EXPECT_EQ(ask(r, AW_REQUEST_BORDER, nullptr), 0);
    EXPECT_EQ(r.errors().size(), 3u);
    EXPECT_TRUE(r.borders().empty());
    ASSERT_EQ(r.log().size(), 4u);
    EXPECT_EQ(r.log()[1].code, 7);
}

} // namespace
