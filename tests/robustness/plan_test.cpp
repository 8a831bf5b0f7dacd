// The fuzz plan's open flags: the byte that carries them must reach every
// flag the reader heeds, the opt-in records included, or the fuzz targets
// never read a document the way a host that asks for them does.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "awreader.h"
#include "host_sequence.h"

namespace {

struct FlagCase {
    uint8_t byte;
    uint32_t flags;
};

TEST(FuzzPlan, TheFlagByteReachesEveryFlagTheReaderHeeds) {
    const FlagCase cases[] = {
        {0x00, 0},
        {0x01, 0x01 | AW_OPEN_NOTE_RECORDS},
        {0x02, 0x02 | AW_OPEN_FIELD_TEXT},
        {0x03, 0x03 | AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT},
        {0x20, AW_OPEN_LINK_COLOUR},
        {0x61, AW_OPEN_LINK_COLOUR | AW_OPEN_LINK_COLOUR_ALT | 0x01 | AW_OPEN_NOTE_RECORDS},
    };
    for (const FlagCase &c : cases) {
        std::vector<uint8_t> plan(awrobust::kPlanBytes, 0);
        plan[1] = c.byte;
        EXPECT_EQ(awrobust::planFromBytes(plan).openFlags, c.flags) << "flag byte " << int(c.byte);
    }
}

} // namespace
