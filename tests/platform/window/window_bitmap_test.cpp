// Bitmap resources: the BMP reader on good and damaged files, the toolbar pictures and the program icon.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "platform/draw/gdi.h"
#include "platform/services/resources.h"
#include "platform/window/window.h"
#include "tests/platform/draw/draw_fixtures.h"

namespace {

void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) (*b)[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A BMP of w x h pixels (h negative: rows top down) with the given bits per pixel, every byte of the
// pixel rows set to `fill`, and a 16-entry palette whose entry i is grey level 16 * i.
std::vector<uint8_t> MakeBmp(int32_t w, int32_t h, uint16_t bits, uint8_t fill) {
    uint32_t paletteSize = bits <= 4 ? (1u << bits) * 4 : 0;
    uint32_t stride = ((uint32_t(w) * bits + 31) / 32) * 4;
    uint32_t rows = uint32_t(h < 0 ? -h : h);
    uint32_t offset = 14 + 40 + paletteSize;
    std::vector<uint8_t> b(offset + stride * rows, fill);
    std::memset(b.data(), 0, offset);
    b[0] = 'B';
    b[1] = 'M';
    Put32(&b, 2, uint32_t(b.size()));
    Put32(&b, 10, offset);
    Put32(&b, 14, 40);
    Put32(&b, 18, uint32_t(w));
    Put32(&b, 22, uint32_t(h));
    b[26] = 1;
    b[28] = uint8_t(bits);
    for (uint32_t i = 0; i < paletteSize / 4; i++)
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = uint8_t(16 * i);
    return b;
}

TEST(BitmapResource, ReadsGoodFilesAndRefusesDamagedOnes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    std::vector<Case> cases = {
        {"4-bit", MakeBmp(3, 2, 4, 0x5A), true},           {"4-bit top down", MakeBmp(3, -2, 4, 0x5A), true},
        {"1-bit", MakeBmp(9, 3, 1, 0xF0), true},           {"24-bit", MakeBmp(2, 2, 24, 0x80), true},
        {"8-bit is not read", MakeBmp(2, 2, 8, 0), false}, {"zero width", MakeBmp(0, 2, 4, 0), false},
    };
    std::vector<uint8_t> b = MakeBmp(3, 2, 4, 0);
    b[0] = 'X';
    cases.push_back({"bad magic", b, false});
    b = MakeBmp(3, 2, 4, 0);
    Put32(&b, 30, 2);
    cases.push_back({"compressed", b, false});
    b = MakeBmp(3, 2, 4, 0);
    b.resize(b.size() - 1);
    cases.push_back({"rows cut short", b, false});
    b = MakeBmp(3, 2, 4, 0);
    Put32(&b, 46, 17);
    cases.push_back({"palette too long", b, false});
    b = MakeBmp(3, 2, 4, 0);
    Put32(&b, 10, 0xFFFFFFF0u);
    cases.push_back({"pixels beyond the end", b, false});
    b = MakeBmp(3, 2, 4, 0);
    Put32(&b, 22, 0x80000000u);
    cases.push_back({"height of INT32_MIN", b, false});
    cases.push_back({"too short for the headers", std::vector<uint8_t>(b.begin(), b.begin() + 40), false});
    for (const Case& c : cases) {
        PlatformBitmap* bm = ParseBitmap(c.bytes.data(), uint32_t(c.bytes.size()));
        EXPECT_EQ(bm != nullptr, c.ok) << c.what;
        DeleteBitmap(bm);
    }
}

TEST(BitmapResource, PixelsComeOutTopRowFirstInTheirPaletteColours) {
    // Two rows stored bottom up: the stored first row (index 1) is the picture's bottom row.
    std::vector<uint8_t> b = MakeBmp(2, 2, 4, 0);
    size_t pixels = 14 + 40 + 64;
    b[pixels] = 0x11;      // bottom row: palette 1, 1
    b[pixels + 4] = 0xF0;  // top row: palette 15, 0
    PlatformBitmap* bm = ParseBitmap(b.data(), uint32_t(b.size()));
    ASSERT_NE(bm, nullptr);
    Surface s(2, 2);
    DrawBitmap(s.dc, bm, {0, 0, 2, 2}, {0, 0, 2, 2});
    EXPECT_EQ(s.At(0, 0), Rgb(240, 240, 240));
    EXPECT_EQ(s.At(1, 0), Rgb(0, 0, 0));
    EXPECT_EQ(s.At(0, 1), Rgb(16, 16, 16));
    DeleteBitmap(bm);
}

TEST(BitmapResource, TheToolbarHoldsSevenPicturesOnTheBarsFace) {
    PlatformBitmap* bm = LoadBitmapResource(114);
    ASSERT_NE(bm, nullptr);
    int32_t w, h;
    BitmapSize(bm, &w, &h);
    EXPECT_EQ(w, 112);
    EXPECT_EQ(h, 16);
    Surface s(112, 16);
    DrawBitmap(s.dc, bm, {0, 0, 112, 16}, {0, 0, 112, 16});
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(s.At(16 * i, 0), Rgb(192, 192, 192)) << i;  // each corner is the bar's face
        int ink = 0;
        for (int32_t y = 0; y < 16; y++)
            for (int32_t x = 16 * i; x < 16 * i + 16; x++) ink += s.At(x, y) != Rgb(192, 192, 192);
        EXPECT_GT(ink, 30) << i;
    }
    WriteCanvasPng(s.canvas, (TestOutputDir() + "/toolbar114.png").c_str());
    DeleteBitmap(bm);
    EXPECT_EQ(LoadBitmapResource(9999), nullptr);
}

TEST(BitmapResource, TheProgramIconIsAColourPictureOnASeeThroughGround) {
    const Colour seeThrough = Rgb(255, 0, 255);
    uint32_t size = 0;
    const uint8_t* bytes = FindResourceBytes(RT_GROUP_ICON, 101, &size);
    ASSERT_NE(bytes, nullptr);
    PlatformBitmap* bm = ParseBitmap(bytes, size);
    ASSERT_NE(bm, nullptr);
    int32_t w, h;
    BitmapSize(bm, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    Surface s(32, 32);
    DrawBitmap(s.dc, bm, {0, 0, 32, 32}, {0, 0, 32, 32});
    std::set<Colour> colours;
    int solid = 0;
    for (int32_t y = 0; y < 32; y++) {
        for (int32_t x = 0; x < 32; x++) {
            colours.insert(s.At(x, y));
            solid += s.At(x, y) != seeThrough;
        }
    }
    EXPECT_GE(colours.size(), 5u);
    // The corners show what is behind the icon; the picture fills most of the square.
    for (int32_t at : {0, 31}) {
        EXPECT_EQ(s.At(at, 0), seeThrough) << at;
        EXPECT_EQ(s.At(at, 31), seeThrough) << at;
    }
    EXPECT_GT(solid, 32 * 32 / 2);
    EXPECT_NE(s.At(16, 16), seeThrough);

    Surface big(256, 256);  // eight times the size, for a person to look at
    DrawBitmap(big.dc, bm, {0, 0, 256, 256}, {0, 0, 32, 32});
    WriteCanvasPng(big.canvas, (TestOutputDir() + "/icon101.png").c_str());
    DeleteBitmap(bm);
}

}  // namespace
