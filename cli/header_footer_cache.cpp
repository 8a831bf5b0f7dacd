#include "header_footer_cache.h"

namespace awconvert {

namespace {

// What keeping a block costs besides its rendering's memory; a rendering
// in a file counts as its bound too, so that the budget also bounds the
// files kept open.
constexpr size_t kEntryCost = 128;

size_t cost(const RenderedBlock &block) {
    return kEntryCost + block.rendering->memoryUsed() + (block.rendering->inFile() ? RenderedBlock::kMemoryBound : 0);
}

} // namespace

void HeaderFooterCache::store(int32_t number, RenderedBlock block) {
    if (auto old = blocks_.find(number); old != blocks_.end()) {
        bytes_ -= cost(old->second.block);
        uses_.erase(old->second.use);
        blocks_.erase(old);
    }
    bytes_ += cost(block);
    uses_.push_front(number);
    blocks_.emplace(number, Entry{std::move(block), uses_.begin()});
    while (bytes_ > budget_ && blocks_.size() > kAlwaysKept) {
        auto oldest = blocks_.find(uses_.back());
        bytes_ -= cost(oldest->second.block);
        blocks_.erase(oldest);
        uses_.pop_back();
    }
}

const RenderedBlock *HeaderFooterCache::find(int32_t number) {
    auto found = blocks_.find(number);
    if (number < 0 || found == blocks_.end()) {
        return nullptr;
    }
    // Splicing moves the node itself, so the iterator in the entry stays valid.
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return &found->second.block;
}

} // namespace awconvert
