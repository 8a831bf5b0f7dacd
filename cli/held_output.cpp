/*
 * Sends writes to the output or into a stack of spools, and on release moves a spool's bytes one
 * level down, behind the text that must precede them. Only bytes reaching the output itself are
 * counted.
 */
#include "held_output.h"

#include <algorithm>

namespace awconvert {

namespace {

// Counts what passes into the output.
class Counting : public ByteSink {
public:
    Counting(ByteSink &out, uint64_t &count) : out_(out), count_(count) {}

protected:
    void take(std::string_view bytes) override {
        out_.write(bytes);
        count_ += bytes.size();
    }

private:
    ByteSink &out_;
    uint64_t &count_;
};

// Passes what it is given to the held output's writes.
class Writes : public ByteSink {
public:
    explicit Writes(HeldOutput &held) : held_(held) {}

protected:
    // Going through write() puts the bytes into the innermost hold, or counts them if there is
    // none.
    void take(std::string_view bytes) override { held_.write(bytes); }

private:
    HeldOutput &held_;
};

} // namespace

void HeldOutput::writeWith(const std::function<void(ByteSink &)> &writer) {
    Writes writes(*this);
    writer(writes);
}

void HeldOutput::release(Hold hold, std::string_view before) {
    release(hold, [before](ByteSink &out) { out.write(before); });
}

// Writes into the hold below the one at level (level 0: the output).
void HeldOutput::writeBelow(size_t level, std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (level == 0) {
        out_.write(bytes);
        written_ += bytes.size();
    } else {
        holds_[level - 1]->write(bytes);
    }
}

HeldOutput::Hold HeldOutput::hold() {
    // The handle is the spool's address, which stays valid when the vector grows because only the
    // owning pointers move.
    holds_.push_back(std::make_unique<Spool>());
    return holds_.back().get();
}

void HeldOutput::release(Hold hold, const std::function<void(ByteSink &)> &before) {
    auto found = std::find_if(holds_.begin(), holds_.end(), [&](const auto &h) { return h.get() == hold; });
    // For a hold not in the list, before is still written, as an ordinary write.
    if (found == holds_.end()) {
        writeWith(before);
        return;
    }
    size_t level = static_cast<size_t>(found - holds_.begin());
    // Taken out first, so the spool outlives its slot. With holds A, B, C, releasing B appends to
    // A, and C moves to index 1, directly above A.
    std::unique_ptr<Spool> held = std::move(*found);
    holds_.erase(found);
    if (level == 0) {
        Counting counted(out_, written_);
        before(counted);
    } else {
        before(*holds_[level - 1]);
    }
    if (level == 0) {
        Counting counted(out_, written_);
        held->moveTo(counted);
    } else {
        held->moveTo(*holds_[level - 1]);
    }
}

} // namespace awconvert
