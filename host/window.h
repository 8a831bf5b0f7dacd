// The host's window and jump entry as recorders, and the HostServices
// record that carries them with the allocator.  Activating a link shows
// where it leads through them, without opening or showing anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "awreader.h"
#include "heap_allocator.h"

namespace awhost {

struct WindowMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    std::string text; // the path of an open-file message (0x1601)
};

struct MessageBoxCall {
    std::string text;
    std::string caption;
    uint32_t type;
};

// Records every message and message box.  The folder query (0x15F8,
// wParam 4, lParam a 508-byte record whose first u32 is its size) is
// answered with folderAnswer() when one is set.
class RecordingWindow {
public:
    static constexpr uint32_t kFolderQuery = 0x15F8;
    static constexpr uint32_t kFolderRecordSize = 508;

    RecordingWindow();
    RecordingWindow(const RecordingWindow &) = delete;
    RecordingWindow &operator=(const RecordingWindow &) = delete;

    HostWindow *window() { return &handle_.window; }

    const std::vector<WindowMessage> &messages() const { return messages_; }
    const std::vector<MessageBoxCall> &messageBoxes() const { return boxes_; }
    // The paths of the open-file messages, in order.
    std::vector<std::string> openedFiles() const;

    void setFolderAnswer(std::string folder) { folder_ = std::move(folder); }
    void clear();

private:
    struct Handle {
        HostWindow window;
        RecordingWindow *owner;
    };

    static intptr_t sendMessageEntry(HostWindow *window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    static int32_t messageBoxEntry(HostWindow *window, const char *text, const char *caption, uint32_t type);
    static RecordingWindow *owner(HostWindow *window);

    intptr_t sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    Handle handle_{};
    std::vector<WindowMessage> messages_;
    std::vector<MessageBoxCall> boxes_;
    std::string folder_;
};

// Records the targets handed to the jump entry.
class JumpRecorder {
public:
    const std::vector<std::string> &targets() const { return targets_; }
    void clear() { targets_.clear(); }

private:
    friend class Services;
    std::vector<std::string> targets_;
};

// A HostServices record with an allocator and any of window and jump
// entry; a null part leaves its slots null.  The module keeps the record's
// address, so the object stays where it is.
class Services {
public:
    Services(const AllocatorSlots &allocator, RecordingWindow *window, JumpRecorder *jumps);
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    HostServices *get() { return &block_.services; }

private:
    // The jump entry receives the HostServices pointer; the member after it
    // leads back to the recorder.
    struct Block {
        HostServices services;
        JumpRecorder *jumps;
    };

    static int32_t jumpEntry(HostServices *services, const char *target);

    Block block_{};
};

} // namespace awhost
