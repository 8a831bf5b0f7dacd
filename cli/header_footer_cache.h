// Header and footer blocks as a format rendered them when they were read,
// by block number, for the sections that show them.  A block is read once;
// only when the renderings of very many blocks outgrow the budget are the
// least recently used ones given up, to be read again should a later
// section name them.  A rendering past kMemoryBound bytes waits in a
// temporary file, replayed for each section that shows it: a block of any
// size costs the same small memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "spool.h"

namespace awconvert {

struct RenderedBlock {
    static constexpr size_t kMemoryBound = 64 * 1024;

    RenderedBlock() : rendering(std::make_unique<Spool>(kMemoryBound)) {}
    RenderedBlock(bool pieces, std::string_view text) : RenderedBlock() {
        hasPieces = pieces;
        rendering->write(text);
    }

    // Writes the rendering into out (as often as it is shown).
    void replayTo(ByteSink &out) const { rendering->copyTo(out); }
    std::string text() const {
        StringSink all;
        replayTo(all);
        return all.text;
    }

    bool hasPieces = false; // the block gave paragraphs, rows or breaks
    std::unique_ptr<Spool> rendering;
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
