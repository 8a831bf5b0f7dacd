/*
 * Rendered blocks sit in a map and their numbers in a list ordered by use, with bytes_ as the
 * running cost of the entries. Both store() and find() bring a number to the front, and store()
 * evicts from the back.
 */
#include "header_footer_cache.h"

namespace awconvert {

namespace {

// What keeping a block costs besides its rendering.
constexpr size_t kEntryCost = 128;

} // namespace

void HeaderFooterCache::store(int32_t number, RenderedBlock block) {
    if (auto old = blocks_.find(number); old != blocks_.end()) {
        bytes_ -= kEntryCost + old->second.block.rendering.size();
        uses_.erase(old->second.use);
        blocks_.erase(old);
    }
    bytes_ += kEntryCost + block.rendering.size();
    uses_.push_front(number);
    blocks_.emplace(number, Entry{std::move(block), uses_.begin()});
    // With renderings of 60000 bytes, the 18th raises bytes_ to 1082304, above the default
    // 1048576, and one entry goes.
    while (bytes_ > budget_ && blocks_.size() > kAlwaysKept) {
        auto oldest = blocks_.find(uses_.back());
        bytes_ -= kEntryCost + oldest->second.block.rendering.size();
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
