// The bytes of a paragraph as an output writes them, a piece at a time.
// Like a string, except that room can be taken before it is filled: a
// writer asks for as much as the piece could need, writes straight into it
// and keeps what it wrote, with no bounds check per byte and nothing
// cleared beforehand.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace awconvert {

class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer &other) { *this = other; }
    TextBuffer &operator=(const TextBuffer &other) {
        if (this != &other) {
            size_ = 0;
            append(other.view());
        }
        return *this;
    }
    TextBuffer(TextBuffer &&other) noexcept { *this = std::move(other); }
    TextBuffer &operator=(TextBuffer &&other) noexcept {
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }

    std::string_view view() const { return {bytes_.get(), size_}; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }

    // At least n bytes to write into, after what is kept; keep(end) then
    // keeps what lies before end.
    char *room(size_t n) {
        if (capacity_ - size_ < n) {
            grow(n);
        }
        return bytes_.get() + size_;
    }
    void keep(const char *end) { size_ = static_cast<size_t>(end - bytes_.get()); }

    void append(std::string_view bytes) {
        char *at = room(bytes.size());
        if (!bytes.empty()) {
            std::memcpy(at, bytes.data(), bytes.size());
        }
        size_ += bytes.size();
    }
    void push_back(char c) {
        *room(1) = c;
        ++size_;
    }
    // Puts c before the byte at index at (at most size()).
    void insert(size_t at, char c) {
        room(1);
        std::memmove(bytes_.get() + at + 1, bytes_.get() + at, size_ - at);
        bytes_[at] = c;
        ++size_;
    }
    TextBuffer &operator+=(std::string_view bytes) {
        append(bytes);
        return *this;
    }
    TextBuffer &operator+=(char c) {
        push_back(c);
        return *this;
    }

private:
    void grow(size_t n) {
        size_t capacity = std::max({size_ + n, 2 * capacity_, size_t{256}});
        // Cleared once, so that a writer may read the room it asked for
        // (past what it wrote) without meeting undefined bytes.
        std::unique_ptr<char[]> bytes(new char[capacity]());
        if (size_ > 0) {
            std::memcpy(bytes.get(), bytes_.get(), size_);
        }
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace awconvert
