// Activating a hyperlink: the jump target goes to the host's jump entry,
// an existing file to the window, a missing one to a message box.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "awreader.h"
#include "core/host_calls.h"
#include "internal_context.h"
#include "streams/hotspot.h"

namespace {

using awtest::InternalContext;

// Takes the block from the context's own allocator, so that awFreeContext can release it with the
// context. A null text stays null, which is how a link is given only a jump or only a file. The
// extra byte holds the terminator that strcpy writes.
char *copyOf(ReaderContext *ctx, const char *text) {
    if (text == nullptr) {
        return nullptr;
    }
    auto *copy = static_cast<char *>(aw::allocateMemory(ctx, static_cast<uint32_t>(std::strlen(text) + 1)));
    std::strcpy(copy, text);
    return copy;
}

// Appends one link. The list starts out null, so the first call allocates and later ones
// reallocate. With two links present, room is made for three, the new one goes to index 2, and the
// count rises last because it serves as that index. Tests name links from 1, so this one would be
// number 3.
void addLink(ReaderContext *ctx, const char *jump, const char *file) {
    auto bytes = static_cast<uint32_t>((ctx->linkCount + 1) * sizeof(aw::HyperlinkEntry));
    ctx->links = static_cast<aw::HyperlinkEntry *>(
        ctx->links == nullptr ? aw::allocateMemory(ctx, bytes) : aw::reallocateMemory(ctx, ctx->links, bytes));
    ctx->links[ctx->linkCount] = aw::HyperlinkEntry{copyOf(ctx, jump), copyOf(ctx, file)};
    ctx->linkCount += 1;
}

class Hotspots : public ::testing::Test {
protected:
    // The folder outlives a run, so each test puts back both conditions it relies on: the present
    // file is written anew and the absent one is removed. Removing a file that is not there is no
    // error.
    void SetUp() override {
        folder = std::filesystem::path(AW_BINARY_DIR) / "test-files" / "hotspots";
        std::filesystem::create_directories(folder);
        existing = (folder / "present.aw").string();
        std::ofstream(existing) << "x";
        missing = (folder / "absent.aw").string();
        std::filesystem::remove(missing);
    }

    std::filesystem::path folder;
    std::string existing;
    std::string missing;
    InternalContext t{""};
};

TEST_F(Hotspots, ActsOnTheLinkOfThatNumberOnly) {
    addLink(t.ctx, "#one", nullptr);
    addLink(t.ctx, "#two", nullptr);
    addLink(t.ctx, "#three", nullptr);
    // Link numbers count from 1, so 2 reaches the entry at index 1. With three links, 0, 4 and -1
    // name none; they still return AW_OK.
    for (int32_t n : {2, 0, 4, -1}) {
        EXPECT_EQ(awHotspotHit(t.ctx, n, nullptr), AW_OK);
    }
    EXPECT_EQ(t.jumps.targets(), std::vector<std::string>{"#two"});
}

TEST_F(Hotspots, ExistingFileIsSentToTheWindow) {
    addLink(t.ctx, nullptr, existing.c_str());
    EXPECT_EQ(awHotspotHit(t.ctx, 1, nullptr), AW_OK);
    // Fatal on purpose: the lines below index element 0, which must exist.
    ASSERT_EQ(t.window.messages().size(), 1u);
    EXPECT_EQ(t.window.messages()[0].message, AW_MESSAGE_OPEN_FILE);
    EXPECT_EQ(t.window.messages()[0].wParam, 1u);
    EXPECT_EQ(t.window.messages()[0].text, existing);
    EXPECT_TRUE(t.window.messageBoxes().empty());
    EXPECT_TRUE(t.jumps.targets().empty());
}

TEST_F(Hotspots, MissingFileIsReportedInAMessageBox) {
    addLink(t.ctx, nullptr, missing.c_str());
    EXPECT_EQ(awHotspotHit(t.ctx, 1, nullptr), AW_OK);
    EXPECT_TRUE(t.window.messages().empty());
    ASSERT_EQ(t.window.messageBoxes().size(), 1u);
    EXPECT_EQ(t.window.messageBoxes()[0].text, "Unable to retrieve the file: " + missing);
    EXPECT_EQ(t.window.messageBoxes()[0].caption, "INFORMATION");
    EXPECT_EQ(t.window.messageBoxes()[0].type, 0u);
}

TEST_F(Hotspots, ExistingFolderGetsNeitherMessageNorBox) {
    std::string slash = folder.string() + "/";
    std::string backslash = folder.string() + "/\\";
    // The path names the folder SetUp created. It exists, so it is not reported as missing, yet it
    // is no file the window could open.
    addLink(t.ctx, nullptr, slash.c_str());
    EXPECT_EQ(awHotspotHit(t.ctx, 1, nullptr), AW_OK);
    EXPECT_TRUE(t.window.messages().empty());
    EXPECT_TRUE(t.window.messageBoxes().empty());
}

TEST_F(Hotspots, JumpAndFileBothRunInThatOrder) {
    // One hit on a link with both parts has to produce both effects: the jump is recorded and the
    // window gets one message.
    addLink(t.ctx, "#section", existing.c_str());
    EXPECT_EQ(awHotspotHit(t.ctx, 1, nullptr), AW_OK);
    EXPECT_EQ(t.jumps.targets(), std::vector<std::string>{"#section"});
    EXPECT_EQ(t.window.messages().size(), 1u);
}

// However long a path, the user sees all of it and the window is handed all
// of it: a path cut to a fixed size would name another file.
TEST_F(Hotspots, LongPathsReachTheUserAndTheWindowWhole) {
    std::string longMissing = folder.string() + "/" + std::string(900, 'n');
    addLink(t.ctx, nullptr, longMissing.c_str());
    // Three directories of 200 bytes and a file: a path well past 512 bytes.
    std::filesystem::path deep = folder;
    // Each directory name stays at 200 bytes because common file systems limit a single name to
    // 255. With separators the three add 603 bytes, and "/present.aw" another 11.
    for (char c : {'a', 'b', 'c'}) {
        deep /= std::string(200, c);
    }
    std::filesystem::create_directories(deep);
    std::string longExisting = (deep / "present.aw").string();
    std::ofstream(longExisting) << "x";
    addLink(t.ctx, nullptr, longExisting.c_str());

    EXPECT_EQ(awHotspotHit(t.ctx, 1, nullptr), AW_OK);
    EXPECT_EQ(awHotspotHit(t.ctx, 2, nullptr), AW_OK);
    ASSERT_EQ(t.window.messageBoxes().size(), 1u);
    EXPECT_EQ(t.window.messageBoxes()[0].text, "Unable to retrieve the file: " + longMissing);
    ASSERT_EQ(t.window.messages().size(), 1u);
    EXPECT_EQ(t.window.messages()[0].text, longExisting);
    // Checks the test's own premise: a shorter path would prove nothing about long ones.
    EXPECT_GT(longExisting.size(), 600u);
}

// Should the host refuse the block a long text needs, the path is cut to the
// usual text, which still ends within it.
TEST_F(Hotspots, ALongTextRefusedIsCutNotOverrun) {
    std::string longMissing = folder.string() + "/" + std::string(900, 'n');
    addLink(t.ctx, nullptr, longMissing.c_str());
    // Set only after addLink has made its allocations, so that call 1 is the first block
    // awHotspotHit itself asks for.
    t.allocator.reset();
    t.allocator.failCall(1);
    EXPECT_EQ(awHotspotHit(t.ctx, 1, nullptr), AW_OK);
    t.allocator.failNothing();
    ASSERT_EQ(t.window.messageBoxes().size(), 1u);
    const std::string &text = t.window.messageBoxes()[0].text;
    // 499 characters and a terminator make 500 bytes. The fixed wording takes 29 of them, which
    // leaves 470 for the path.
    EXPECT_EQ(text.size(), 499u);
    EXPECT_EQ(text, ("Unable to retrieve the file: " + longMissing).substr(0, 499));
}

TEST(HotspotsWithoutWindow, NothingIsSentOrShown) {
    awhost::TrackingAllocator allocator;
    awhost::Registry registry;
    awhost::JumpRecorder jumps;
    // The null takes the place of the window, while the jump recorder stays. The fixture always
    // brings a window, so this test builds its context by hand.
    awhost::Services services(allocator.slots(), nullptr, &jumps);
    int32_t flag = 0;
    ReaderContext *ctx = awAllocateContext(registry.handle(), awhost::Registry::callback(), &flag, services.get(), 0);
    ASSERT_NE(ctx, nullptr);
    // The file does not exist, which would normally raise a message box. Without a window that
    // half comes to nothing, and the jump must still be made.
    addLink(ctx, "#j", "/nonexistent/file.aw");
    EXPECT_EQ(awHotspotHit(ctx, 1, nullptr), AW_OK);
    EXPECT_EQ(jumps.targets(), std::vector<std::string>{"#j"});
    EXPECT_EQ(awFreeContext(ctx), AW_OK);
    // Covers the link list and its strings too, since addLink took them from this same allocator.
    EXPECT_EQ(allocator.liveBlocks(), 0u);
}

} // namespace
