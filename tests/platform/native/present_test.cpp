// The canvas-to-buffer copy and the default window size the native backends share.
#include "platform/native/present.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/native/window_size.h"

namespace {

TEST(CopyCanvasToBuffer, CopiesTheAreaClippedToBothAndConvertsTheFormat) {
    Canvas* canvas = CreateCanvas(8, 6);
    ASSERT_NE(canvas, nullptr);
    for (int32_t i = 0; i < 8 * 6; i++) canvas->pixels[i] = 0xFF000000u | uint32_t(i);  // blue = index
    // A 4 x 4 buffer showing the canvas from (5, 3); rows padded to 6 pixels.
    constexpr int32_t kStride = 6 * 4;
    std::vector<uint32_t> buffer(6 * 4, 0xDEADBEEFu);
    auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
    Rect copied = CopyCanvasToBuffer(canvas, {4, 2, 100, 5}, 5, 3, bytes, 4, 4, kStride, kCanvasMasks);
    // The canvas ends at x 8 and the area at y 5: buffer columns 0..2, rows 0..1.
    EXPECT_EQ(copied.left, 0);
    EXPECT_EQ(copied.top, 0);
    EXPECT_EQ(copied.right, 3);
    EXPECT_EQ(copied.bottom, 2);
    EXPECT_EQ(buffer[0], canvas->pixels[3 * 8 + 5]);
    EXPECT_EQ(buffer[6 + 2], canvas->pixels[4 * 8 + 7]);
    EXPECT_EQ(buffer[3], 0xDEADBEEFu) << "past the canvas";
    EXPECT_EQ(buffer[2 * 6], 0xDEADBEEFu) << "past the area";

    // A server whose pixels keep red low and blue high.
    canvas->pixels[0] = 0x00123456u;
    PixelMasks bgr = {0xFFu, 0xFF00u, 0xFF0000u};
    copied = CopyCanvasToBuffer(canvas, {0, 0, 1, 1}, 0, 0, bytes, 4, 4, kStride, bgr);
    EXPECT_FALSE(RectEmpty(copied));
    EXPECT_EQ(buffer[0], 0x00563412u);
    EXPECT_TRUE(RectEmpty(CopyCanvasToBuffer(canvas, {20, 20, 30, 30}, 0, 0, bytes, 4, 4, kStride, bgr)));
    DestroyCanvas(canvas);
}

TEST(DefaultWindowSize, PortraitAtTheScaleShrunkToTheScreen) {
    struct Case {
        int32_t usableW, usableH, scale, width, height;
    } cases[] = {
        {1366, 768, 120, 415, 691},    // 800 is more than nine tenths of 768
        {2560, 1600, 120, 480, 800},   // fits as it is
        {2560, 1440, 240, 778, 1296},  // twice the size, shrunk to the screen
        {0, 0, 180, 720, 1200},        // unknown screen: the scaled default
        {300, 300, 120, 200, 270},     // never narrower than the smallest width
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        DefaultWindowSize(c.usableW, c.usableH, c.scale, &w, &h);
        EXPECT_EQ(w, c.width) << c.usableW << "x" << c.usableH << " at " << c.scale;
        EXPECT_EQ(h, c.height) << c.usableW << "x" << c.usableH << " at " << c.scale;
    }
}

}  // namespace
