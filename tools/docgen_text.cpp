// docgen_text.cpp - sentences and phrases from the fixed word lists.
#include "docgen_text.h"

#include "docgen_vocabulary.h"

namespace awdocgen::detail {

namespace {

std::string_view word(Random &random, Spice spice) {
    int roll = static_cast<int>(random.below(100));
    // One roll serves both tests, so the percentages stack: with the defaults a roll of 0 gives an
    // awkward word, 1 to 4 an accented one and 5 to 99 a common one.
    if (roll < spice.awkward)
        return random.pick(awkwardWords());
    if (roll < spice.awkward + spice.accented)
        return random.pick(accentedWords());
    return random.pick(commonWords());
}

void capitalise(std::string &text) {
    // Only plain a to z are raised; a word that starts with a Latin-1 letter stays as it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
}

} // namespace

std::string phrase(Random &random, int lo, int hi, Spice spice) {
    std::string out;
    int count = random.between(lo, hi);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        out += word(random, spice);
    }
    return out;
}

std::string sentence(Random &random, int lo, int hi, Spice spice) {
    std::string out;
    int count = random.between(lo, hi);
    for (int i = 0; i < count; ++i) {
        // The earliest comma comes before the fifth word, as i starts at 0.
        if (i > 0)
            out += (i > 3 && random.chance(8)) ? ", " : " ";
        out += word(random, spice);
    }
    capitalise(out);
    int end = static_cast<int>(random.below(20));
    out += end == 0 ? '!' : end == 1 ? '?' : '.';
    return out;
}

std::string sentences(Random &random, std::size_t length, Spice spice, bool exact) {
    std::string out;
    while (true) {
        std::string next = sentence(random, 4, 18, spice);
        // The joining blank is counted too, so out never grows past length; the first sentence
        // that does not fit is dropped and ends the loop.
        if (out.size() + next.size() + (out.empty() ? 0 : 1) > length)
            break;
        if (!out.empty())
            out += ' ';
        out += next;
    }
    // Finish with plain words while they fit.
    for (int misses = 0; misses < 4;) {
        std::string_view filler = random.pick(commonWords());
        if (out.size() + filler.size() + (out.empty() ? 0 : 1) > length) {
            // Four misses in total, not in a row, end the filling, since a hit leaves the count
            // alone.
            ++misses;
            continue;
        }
        if (!out.empty())
            out += ' ';
        out += filler;
    }
    // Keeps the text from being empty when no word fitted, say with a length of 1; a length of 0
    // still gives an empty string.
    if (out.empty() && length > 0)
        out += 'a';
    if (exact) {
        while (out.size() < length)
            out += '.';
    }
    return out;
}

std::string title(Random &random) {
    if (random.chance(40))
        return std::string(random.pick(properNames()));
    std::string out;
    int count = random.between(2, 4);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        std::string w(random.pick(commonWords()));
        capitalise(w);
        out += w;
    }
    return out;
}

} // namespace awdocgen::detail
