/*
 * Tests the canvas: new canvases start white, pixel reads outside the canvas give 0, resizing
 * keeps the overlapping pixels, and PNG output holds the whole canvas or a clipped area. Each PNG
 * is read back through libpng's simplified API and compared pixel by pixel with CanvasPixel.
 */
#include "platform/draw/canvas.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/draw/draw_fixtures.h"

namespace {

// Reads a PNG back as 0x00RRGGBB pixels through libpng; false when it cannot.
bool ReadPng(const std::string& path, int32_t* w, int32_t* h, std::vector<Colour>* pixels) {
    png_image image;
    // libpng's simplified reader expects a zeroed image struct with only the version set before
    // begin_read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format is chosen after begin_read, so libpng converts whatever the file holds to three
    // bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means the rows are packed end to end, width times three bytes each.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    *w = int32_t(image.width);
    *h = int32_t(image.height);
    pixels->clear();
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) pixels->push_back(Rgb(rgb[i], rgb[i + 1], rgb[i + 2]));
    return true;
}

// Gives every pixel its own colour so that any shift or swap of channels shows.
void Paint(Canvas* c) {
    for (int32_t y = 0; y < c->height; y++)
        for (int32_t x = 0; x < c->width; x++)
            c->pixels[y * c->width + x] = 0xFF000000 | Rgb(x * 7, y * 11, x ^ y);
}

TEST(Canvas, StartsWhiteAndRefusesEmptySizes) {
    Canvas* c = CreateCanvas(3, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->width, 3);
    EXPECT_EQ(c->height, 2);
    for (int32_t i = 0; i < 6; i++) EXPECT_EQ(c->pixels[i], 0xFFFFFFFFu);
    EXPECT_EQ(CanvasPixel(c, 2, 1), Rgb(255, 255, 255));
    EXPECT_EQ(CanvasPixel(c, 3, 0), 0u);
    EXPECT_EQ(CanvasPixel(c, 0, -1), 0u);
    DestroyCanvas(c);
    EXPECT_EQ(CreateCanvas(0, 5), nullptr);
    EXPECT_EQ(CreateCanvas(5, -1), nullptr);
    // A 2^20 by 2^20 request is refused as well as empty or negative sizes.
    EXPECT_EQ(CreateCanvas(1 << 20, 1 << 20), nullptr);
}

TEST(Canvas, ResizeKeepsTheOverlapAndWhitensTheRest) {
    Canvas* c = CreateCanvas(4, 3);
    Paint(c);
    Colour kept = CanvasPixel(c, 1, 2);
    ASSERT_EQ(ResizeCanvas(c, 6, 5), 0);
    EXPECT_EQ(c->width, 6);
    EXPECT_EQ(CanvasPixel(c, 1, 2), kept);
    EXPECT_EQ(CanvasPixel(c, 5, 1), Rgb(255, 255, 255));
    EXPECT_EQ(CanvasPixel(c, 0, 4), Rgb(255, 255, 255));
    ASSERT_EQ(ResizeCanvas(c, 2, 3), 0);
    // Pixel (1,2) still lies inside the smaller 2 by 3 canvas, so it keeps its colour.
    EXPECT_EQ(CanvasPixel(c, 1, 2), kept);
    // A refused resize leaves the canvas at its old size.
    EXPECT_EQ(ResizeCanvas(c, 0, 3), -5);
    EXPECT_EQ(c->width, 2);
    DestroyCanvas(c);
}

TEST(Canvas, PngHoldsTheCanvasOrItsArea) {
    Canvas* c = CreateCanvas(13, 9);
    Paint(c);
    struct Case {
        const char* name;
        const Rect* area;
        Rect expect;  // the part of the canvas the file must hold
    };
    // The area over the edge is clipped to the 13 by 9 canvas: {8,-4,40,5} becomes {8,0,13,5}, 5
    // by 5.
    const Rect inside = {3, 2, 10, 7}, over = {8, -4, 40, 5};
    const Case cases[] = {{"whole", nullptr, {0, 0, 13, 9}},
                          {"inside", &inside, {3, 2, 10, 7}},
                          {"over the edge", &over, {8, 0, 13, 5}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case writes its own file, named by its left edge: 0, 3 or 8.
        std::string path = TestOutputDir() + "/canvas_" + std::to_string(k.expect.left) + ".png";
        ASSERT_EQ(WriteCanvasPng(c, path.c_str(), k.area), 0);
        int32_t w, h;
        std::vector<Colour> px;
        ASSERT_TRUE(ReadPng(path, &w, &h, &px));
        ASSERT_EQ(w, k.expect.right - k.expect.left);
        ASSERT_EQ(h, k.expect.bottom - k.expect.top);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                ASSERT_EQ(px[y * w + x], CanvasPixel(c, k.expect.left + x, k.expect.top + y))
                    << x << "," << y;
    }
    Rect outside = {20, 20, 30, 30};
    EXPECT_EQ(WriteCanvasPng(c, (TestOutputDir() + "/canvas_none.png").c_str(), &outside), -1);
    EXPECT_EQ(WriteCanvasPng(c, "/nonexistent-folder/x.png"), -1);
    DestroyCanvas(c);
}

}  // namespace
