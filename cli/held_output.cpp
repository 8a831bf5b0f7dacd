#include "held_output.h"

namespace awconvert {

namespace {

// Counts what passes into the output.
class Counting : public ByteSink {
public:
    Counting(ByteSink &out, uint64_t &count) : out_(out), count_(count) {}
    void write(std::string_view bytes) override {
        out_.write(bytes);
        count_ += bytes.size();
    }

private:
    ByteSink &out_;
    uint64_t &count_;
};

} // namespace

void HeldOutput::write(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (holds_.empty()) {
        out_.write(bytes);
        written_ += bytes.size();
    } else {
        holds_.back()->write(bytes);
    }
}

void HeldOutput::hold() { holds_.push_back(std::make_unique<Spool>()); }

void HeldOutput::release(std::string_view before) {
    if (holds_.empty()) {
        write(before);
        return;
    }
    std::unique_ptr<Spool> held = std::move(holds_.back());
    holds_.pop_back();
    write(before);
    if (holds_.empty()) {
        Counting counted(out_, written_);
        held->moveTo(counted);
    } else {
        held->moveTo(*holds_.back());
    }
}

} // namespace awconvert
