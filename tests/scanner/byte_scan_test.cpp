// The wide byte searches must find exactly what a byte-by-byte loop finds,
// wherever the sought bytes stand relative to the sixteen-byte steps and the
// end of the stretch, and never look past that end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scanner/byte_scan.h"

namespace {

int32_t plainFirstOfThree(const std::string &w, int32_t from, int32_t end, char a, char b, char c) {
    for (int32_t p = from; p < end; ++p) {
        if (w[p] == a || w[p] == b || w[p] == c) {
            return p;
        }
    }
    return end;
}

int32_t plainPair(const std::string &w, int32_t from, int32_t end, char first, const std::string &seconds) {
    for (int32_t p = from; p + 1 < end; ++p) {
        if (w[p] == first && seconds.find(w[p + 1]) != std::string::npos) {
            return p;
        }
    }
    return end;
}

// Stretches of ordinary bytes with the sought bytes placed at every offset
// around the step boundaries, the needle cut short by the end too.  What
// follows the end completes a cut needle, then comes one ordinary byte and
// whole needles, so a search that reads beyond the end gives itself away.
std::vector<std::string> placements(const std::string &needle) {
    std::vector<std::string> texts;
    for (size_t length = 0; length <= 40; ++length) {
        for (size_t at = 0; at <= length; ++at) {
            std::string t(length, 'x');
            t.replace(at, std::min(needle.size(), length - at), needle.substr(0, length - at));
            texts.push_back(t + needle.substr(1) + "y" + needle + needle);
        }
    }
    return texts;
}

TEST(ByteScan, FirstOfThreeMatchesTheByteLoop) {
    struct Case {
        std::string needle;
        char a, b, c;
    };
    const Case cases[] = {
        {"\"", '"', '\\', '^'},           {"\\", '"', '\\', '^'}, {"^", '"', '\\', '^'},
        {"\x80", '\x80', '\x80', '\x80'}, {"<", '<', '<', '<'},
    };
    for (const Case &k : cases) {
        for (const std::string &text : placements(k.needle)) {
            int32_t end = static_cast<int32_t>(text.size() - 3 * k.needle.size());
            for (int32_t from = 0; from <= end; ++from) {
                ASSERT_EQ(aw::findFirstOfThree(text.data(), from, end, k.a, k.b, k.c),
                          plainFirstOfThree(text, from, end, k.a, k.b, k.c))
                    << "text " << text << " from " << from;
            }
        }
    }
}

TEST(ByteScan, BytePairMatchesTheByteLoop) {
    struct Case {
        std::string needle;
        std::string seconds;
    };
    const Case cases[] = {
        {"<s", "se"},   {"<e", "se"}, {"<o", "o"},
        {"<x", "abcx"}, {"<<s", "s"}, {"<t", "se"}, // a first byte whose follower is not sought
    };
    for (const Case &k : cases) {
        for (const std::string &text : placements(k.needle)) {
            int32_t end = static_cast<int32_t>(text.size() - 3 * k.needle.size());
            for (int32_t from = 0; from <= end; ++from) {
                ASSERT_EQ(aw::findBytePair(text.data(), from, end, '<', k.seconds.data(),
                                           static_cast<int32_t>(k.seconds.size())),
                          plainPair(text, from, end, '<', k.seconds))
                    << "text " << text << " from " << from;
            }
        }
    }
}

} // namespace
