// awconvert's answers to the reader's requests hand out the handles the
// host kit's registry does, and keep what each handle stands for.
#include <gtest/gtest.h>

#include <cstring>

#include "host_requests.h"
#include "registry.h"

namespace {

// The zeroed structure and the copy of at most size - 1 characters keep the name terminated; a
// longer name is cut.
FontDescription font(const char *name) {
    FontDescription f{};
    std::strncpy(f.name, name, sizeof f.name - 1);
    return f;
}

// Only the colour of the bottom line varies, so two borders are equal exactly when their colours
// are.
BorderDescription border(uint32_t colour) {
    BorderDescription b{};
    b.bottom = {colour, 2};
    return b;
}

// Both sides get the same requests in the same order, as handles are given out in turn. Repeated
// descriptions are in the lists on purpose: a repeat still gets a handle of its own, so four
// borders take 2000 to 2003 though three of them are equal.
TEST(HostRequests, HandlesAreTheRegistrysAndStandForTheirDescriptions) {
    awconvert::HostRequests ours;
    awhost::Registry registry;
    std::vector<FontDescription> fonts{font("Times"), font("Helvetica"), font("Times"), font("Courier")};
    std::vector<BorderDescription> borders{border(0xff), border(0xff00), border(0xff), border(0xff)};
    std::vector<ShadingDescription> shadings{{1, 50, 0, 0xffffff}, {1, 50, 0, 0xffffff}, {2, 0, 0xff, 0}};
    for (FontDescription &f : fonts) {
        EXPECT_EQ(ours.request(AW_REQUEST_FONT, &f), registry.request(AW_REQUEST_FONT, &f)) << f.name;
    }
    for (BorderDescription &b : borders) {
        EXPECT_EQ(ours.request(AW_REQUEST_BORDER, &b), registry.request(AW_REQUEST_BORDER, &b));
    }
    for (ShadingDescription &s : shadings) {
        EXPECT_EQ(ours.request(AW_REQUEST_SHADING, &s), registry.request(AW_REQUEST_SHADING, &s));
    }
    EXPECT_EQ(ours.fonts(), registry.fonts());
    ASSERT_EQ(ours.borderCount(), borders.size());
    for (int32_t handle = 2000; handle < 2004; ++handle) {
        ASSERT_NE(ours.border(handle), nullptr) << handle;
        EXPECT_EQ(std::memcmp(ours.border(handle), registry.border(handle), sizeof(BorderDescription)), 0) << handle;
    }
    // One past the last handle and one before the first stand for nothing.
    EXPECT_EQ(ours.border(2004), nullptr);
    EXPECT_EQ(ours.border(1999), nullptr);
    // Shading handles start at 1000, so 1002 is the third request, the one with pattern 2.
    ASSERT_NE(ours.shading(1002), nullptr);
    EXPECT_EQ(ours.shading(1002)->pattern, 2u);
    EXPECT_EQ(ours.shading(2000), nullptr); // a border's handle is no shading's
    EXPECT_EQ(ours.request(AW_REQUEST_FONT, nullptr), 0);
}

// Past 255 different descriptions the indices widen; every handle still
// finds its own.
TEST(HostRequests, ManyDifferentDescriptionsKeepTheirHandles) {
    awconvert::HostRequests ours;
    // The colours repeat after 300, so request 300 has the colour of request 0 and still gets
    // handle 2300.
    for (uint32_t i = 0; i < 600; ++i) {
        BorderDescription b = border(i % 300);
        EXPECT_EQ(ours.request(AW_REQUEST_BORDER, &b), 2000 + static_cast<int32_t>(i));
    }
    // These lie on both sides of 255, at the last new colour (299), the first repeat (300), a
    // repeat of 255 (555) and the end.
    for (uint32_t i : {0u, 254u, 255u, 256u, 299u, 300u, 555u, 599u}) {
        ASSERT_NE(ours.border(2000 + static_cast<int32_t>(i)), nullptr) << i;
        EXPECT_EQ(ours.border(2000 + static_cast<int32_t>(i))->bottom.colour, i % 300) << i;
    }
}

} // namespace
