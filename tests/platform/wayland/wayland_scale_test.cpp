// The Wayland backend's scale: which one it draws at, and the buffer and logical sizes at it.
#include <gtest/gtest.h>

#include "platform/wayland/wayland_backend.h"

namespace {

TEST(WaylandScaleTest, PreferredFractionalScaleWinsOverOutputs) {
    struct Case {
        int32_t fractional, outputScale, expected;
    };
    static const Case kCases[] = {
        {0, 1, 120},   {0, 2, 240},    {0, 0, 120},  // no preferred scale: the outputs' integer scale
        {180, 2, 180}, {150, 1, 150},  {90, 1, 90},  // a preferred scale, even below the outputs'
        {0, 9, 480},   {1000, 1, 480}, {30, 1, 60},  // clamped to what the program draws at
    };
    for (const Case& c : kCases)
        EXPECT_EQ(WaylandScale(c.fractional, c.outputScale), c.expected)
            << c.fractional << " " << c.outputScale;
}

TEST(WaylandScaleTest, DeviceLengthsRoundHalfAwayFromZero) {
    struct Case {
        int32_t logical, scale, device;
    };
    static const Case kCases[] = {
        {480, 120, 480}, {480, 240, 960}, {480, 180, 720}, {333, 150, 416},  // 416.25
        {1, 180, 2},                                                         // 1.5 rounds up
        {3, 150, 4},                                                         // 3.75
        {0, 180, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(WaylandDeviceLength(c.logical, c.scale), c.device) << c.logical << " at " << c.scale;
        if (c.logical > 0) {
            EXPECT_EQ(WaylandLogicalLength(c.device, c.scale), c.logical) << c.device;
        }
    }
    // A dialog one device pixel wide still has a logical size.
    EXPECT_EQ(WaylandLogicalLength(1, 480), 1);
}

}  // namespace
