/*
 * Records window messages, message boxes and jumps that arrive through C callbacks. Each callback
 * gets only a pointer to the public record, which is the first member of a larger struct, so a
 * cast leads back to the recorder. Services joins window, jump entry and allocator in one record
 * and keeps plain pointers, so the recorders must outlive its use.
 */
#include "window.h"

#include <cstddef>
#include <cstring>

namespace awhost {

RecordingWindow::RecordingWindow() {
    handle_.window.sendMessage = sendMessageEntry;
    handle_.window.messageBox = messageBoxEntry;
    handle_.owner = this;
}

// Valid only for a pointer obtained from window(), because the cast assumes a surrounding Handle.
RecordingWindow *RecordingWindow::owner(HostWindow *window) {
    static_assert(offsetof(Handle, window) == 0);
    return reinterpret_cast<Handle *>(window)->owner;
}

intptr_t RecordingWindow::sendMessageEntry(HostWindow *window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    try {
        return owner(window)->sendMessage(message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

int32_t RecordingWindow::messageBoxEntry(HostWindow *window, const char *text, const char *caption, uint32_t type) {
    try {
        owner(window)->boxes_.push_back({text != nullptr ? text : "", caption != nullptr ? caption : "", type});
        return 1; // the OK button
    } catch (...) {
        return 0;
    }
}

intptr_t RecordingWindow::sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowMessage entry{message, wParam, lParam, {}};
    // Only for this message is lParam read as a string; it is copied at once because the path
    // lives only during the call.
    if (message == AW_MESSAGE_OPEN_FILE && lParam != 0) {
        entry.text = reinterpret_cast<const char *>(lParam);
    }
    // Logged before any answer is worked out, so folder queries appear in messages() too.
    messages_.push_back(entry);
    if (message == kFolderQuery && wParam == 4 && lParam != 0 && !folder_.empty()) {
        auto *record = reinterpret_cast<uint8_t *>(lParam);
        uint32_t size = 0;
        std::memcpy(&size, record, sizeof size);
        // After the 4-byte size, 504 bytes remain: a folder of 503 characters plus its NUL just
        // fits, and a longer one is answered 0.
        if (size == kFolderRecordSize && folder_.size() < kFolderRecordSize - 4) {
            std::memcpy(record + 4, folder_.c_str(), folder_.size() + 1);
            return 1;
        }
    }
    return 0;
}

std::vector<std::string> RecordingWindow::openedFiles() const {
    std::vector<std::string> paths;
    for (const auto &m : messages_) {
        if (m.message == AW_MESSAGE_OPEN_FILE) {
            paths.push_back(m.text);
        }
    }
    return paths;
}

// The folder answer is kept.
void RecordingWindow::clear() {
    messages_.clear();
    boxes_.clear();
}

Services::Services(const AllocatorSlots &allocator, RecordingWindow *window, JumpRecorder *jumps) {
    block_.services.window = window != nullptr ? window->window() : nullptr;
    // Without a recorder the jump slot stays null from the zeroed block_.
    if (jumps != nullptr) {
        block_.services.jump = jumpEntry;
        block_.jumps = jumps;
    }
    allocator.installIn(block_.services);
}

int32_t Services::jumpEntry(HostServices *services, const char *target) {
    static_assert(offsetof(Block, services) == 0);
    try {
        JumpRecorder *jumps = reinterpret_cast<Block *>(services)->jumps;
        jumps->targets_.push_back(target != nullptr ? target : "");
        return 0;
    } catch (...) {
        return 0;
    }
}

} // namespace awhost
