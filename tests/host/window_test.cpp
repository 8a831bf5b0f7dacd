// The recording window and jump entry, reached through HostServices the
// way the module reaches them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/host_window.h"
#include "tracking_allocator.h"
#include "window.h"

namespace {

using awhost::JumpRecorder;
using awhost::RecordingWindow;
using awhost::Services;
using awhost::TrackingAllocator;

TEST(RecordingWindow, RecordsTheOpenFileMessageAndMessageBoxes) {
    RecordingWindow window;
    Services services(awhost::AllocatorSlots{}, &window, nullptr);
    aw::sendOpenFileMessage(services.get(), "/docs/report.aw");
    aw::showMessageBox(services.get(), "Unable to retrieve the file: x", "INFORMATION", 0);
    HostWindow *w = services.get()->window;
    // Sent straight through the slot with a message that carries no text. The 3 is a plain number,
    // so the window must keep it as it is and not read it as a string, which is why the text below
    // is empty.
    w->sendMessage(w, 0x10, 2, 3);

    ASSERT_EQ(window.messages().size(), 2u);
    EXPECT_EQ(window.messages()[0].message, AW_MESSAGE_OPEN_FILE);
    EXPECT_EQ(window.messages()[0].wParam, 1u);
    EXPECT_EQ(window.messages()[0].text, "/docs/report.aw");
    EXPECT_EQ(window.messages()[1].lParam, 3);
    EXPECT_EQ(window.messages()[1].text, "");
    // Only the open-file message adds to this list; the second message does not appear.
    EXPECT_EQ(window.openedFiles(), std::vector<std::string>{"/docs/report.aw"});
    ASSERT_EQ(window.messageBoxes().size(), 1u);
    EXPECT_EQ(window.messageBoxes()[0].text, "Unable to retrieve the file: x");
    EXPECT_EQ(window.messageBoxes()[0].caption, "INFORMATION");
    EXPECT_EQ(window.messageBoxes()[0].type, 0u);
}

// Whatever length a path has, the window keeps it whole: what a host
// writes of a link's file is cut nowhere on the host's side.
TEST(RecordingWindow, KeepsLongPathsWhole) {
    for (size_t length : {size_t{469}, size_t{470}, size_t{471}, size_t{511}, size_t{512}, size_t{4000}}) {
        // The slash and ".aw" take 4 characters, so the path has exactly the length asked for. A
        // length below 4 would wrap around in the unsigned subtraction.
        std::string path = "/" + std::string(length - 4, 'p') + ".aw";
        RecordingWindow window;
        Services services(awhost::AllocatorSlots{}, &window, nullptr);
        aw::sendOpenFileMessage(services.get(), path.c_str());
        std::string text = "Unable to retrieve the file: " + path;
        aw::showMessageBox(services.get(), text.c_str(), "INFORMATION", 0);
        EXPECT_EQ(window.openedFiles(), std::vector<std::string>{path}) << length;
        ASSERT_EQ(window.messageBoxes().size(), 1u);
        EXPECT_EQ(window.messageBoxes()[0].text, text) << length;
    }
}

TEST(RecordingWindow, AnswersTheFolderQueryWhenToldTo) {
    RecordingWindow window;
    HostWindow *w = window.window();
    // The record begins with its own size in 4 bytes, and the folder is written as text from byte
    // 4 on. Until an answer is set, the query returns 0 and leaves the record as it was.
    uint8_t record[508] = {};
    uint32_t size = 508;
    std::memcpy(record, &size, 4);
    EXPECT_EQ(w->sendMessage(w, RecordingWindow::kFolderQuery, 4, reinterpret_cast<intptr_t>(record)), 0);
    EXPECT_EQ(record[4], 0);

    window.setFolderAnswer("/docs/");
    EXPECT_EQ(w->sendMessage(w, RecordingWindow::kFolderQuery, 4, reinterpret_cast<intptr_t>(record)), 1);
    EXPECT_STREQ(reinterpret_cast<const char *>(record + 4), "/docs/");
    size = 100; // a record of another size is left alone
    std::memcpy(record, &size, 4);
    // Removes the first character of the earlier answer. Without this the check below would see
    // the old "/" and could not tell whether the record had been written again.
    record[4] = 0;
    w->sendMessage(w, RecordingWindow::kFolderQuery, 4, reinterpret_cast<intptr_t>(record));
    EXPECT_EQ(record[4], 0);
}

TEST(Services, HoldsWhatItIsGivenAndNullElsewhere) {
    TrackingAllocator allocator;
    RecordingWindow window;
    JumpRecorder jumps;
    Services full(allocator.slots(), &window, &jumps);
    HostServices *s = full.get();
    EXPECT_EQ(s->window, window.window());
    // The services hold the address of the allocator and not a copy, so the allocator must outlive
    // them.
    EXPECT_EQ(s->allocatorContext, &allocator);
    ASSERT_NE(s->jump, nullptr);
    EXPECT_EQ(s->jump(s, "Chapter2"), 0);
    EXPECT_EQ(jumps.targets(), std::vector<std::string>{"Chapter2"});
    for (void *reserved : s->reserved1) {
        EXPECT_EQ(reserved, nullptr);
    }

    Services bare(awhost::AllocatorSlots{}, nullptr, nullptr);
    EXPECT_EQ(bare.get()->window, nullptr);
    EXPECT_EQ(bare.get()->jump, nullptr);
    EXPECT_EQ(bare.get()->allocate, nullptr);
    aw::sendOpenFileMessage(bare.get(), "/x"); // no window: nothing to send to
    // The window here belongs to the other services object. It stays empty, so the message sent
    // without a window went nowhere.
    EXPECT_TRUE(window.messages().empty());
}

} // namespace
