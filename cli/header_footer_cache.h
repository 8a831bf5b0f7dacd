// Header and footer blocks as a format rendered them when they were read,
// by block number, for the sections that show them.  A block is read once;
// only when the renderings of very many blocks outgrow the budget are the
// least recently used ones given up, to be read again should a later
// section name them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

namespace awconvert {

struct RenderedBlock {
    bool hasPieces = false; // the block gave paragraphs, rows or breaks
    std::string rendering;
};

class HeaderFooterCache {
public:
    static constexpr size_t kDefaultBudget = 1024 * 1024;
    // The blocks stored last are kept whatever the budget: those of the
    // section being written are among them.
    static constexpr size_t kAlwaysKept = 16;

    explicit HeaderFooterCache(size_t budget = kDefaultBudget) : budget_(budget) {}

    void store(int32_t number, RenderedBlock block);
    void storeUnreadable(int32_t number) { unreadable_.insert(number); }
    // Read already (or found unreadable): no need to read it again.
    bool known(int32_t number) const { return unreadable_.count(number) != 0 || blocks_.count(number) != 0; }
    // The block as rendered; null when it was not read or could not be.
    const RenderedBlock *find(int32_t number);

private:
    struct Entry {
        RenderedBlock block;
        std::list<int32_t>::iterator use;
    };

    size_t budget_;
    size_t bytes_ = 0;
    std::map<int32_t, Entry> blocks_;
    std::list<int32_t> uses_; // most recent first
    std::set<int32_t> unreadable_;
};

} // namespace awconvert
