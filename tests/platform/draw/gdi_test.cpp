// Device contexts: where shapes, lines, bitmaps and text land on the canvas, with origin and clip.
#include "platform/draw/gdi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/draw/draw_fixtures.h"

namespace {

// Picture renders exactly these four colours as letters; any other colour shows as '?'.
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kBlack = Rgb(0, 0, 0);
constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kBlue = Rgb(0, 0, 255);
constexpr Colour kYellow = Rgb(255, 255, 0);

const char16_t kShalom[] = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";  // drawn as given
constexpr int32_t kShalomLength = 10;

// The canvas as rows of characters: '.' white, '#' black, 'r' red, '?' anything else.
std::string Picture(const Surface& s, Rect r) {
    std::string out;
    for (int32_t y = r.top; y < r.bottom; y++) {
        for (int32_t x = r.left; x < r.right; x++) {
            Colour c = s.At(x, y);
            out += c == kWhite ? '.' : c == kBlack ? '#' : c == kRed ? 'r' : '?';
        }
        out += '\n';
    }
    return out;
}

// Walks a's dimensions, so both surfaces are assumed to be the same size.
bool SamePixels(const Surface& a, const Surface& b) {
    for (int32_t y = 0; y < a.canvas->height; y++)
        for (int32_t x = 0; x < a.canvas->width; x++)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

bool Inside(const Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Whether every pixel outside `r` is still white.
bool UntouchedOutside(const Surface& s, const Rect& r) {
    for (int32_t y = 0; y < s.canvas->height; y++)
        for (int32_t x = 0; x < s.canvas->width; x++)
            if (!Inside(r, x, y) && s.At(x, y) != kWhite) return false;
    return true;
}

TEST(DeviceContext, StartsWithBlackOnWhiteOpaqueAndTheDefaultFont) {
    // Each setter returns the previous value, so the first call to each one reveals the DC's
    // initial setting.
    Surface s(10, 10);
    EXPECT_EQ(GetTextColour(s.dc), kBlack);
    EXPECT_EQ(SetBackColour(s.dc, kRed), kWhite);
    EXPECT_EQ(SetBackMode(s.dc, kTransparent), kOpaque);
    EXPECT_EQ(SetBackMode(s.dc, kOpaque), kTransparent);
    EXPECT_EQ(SetTextColour(s.dc, kBlue), kBlack);
    EXPECT_EQ(GetTextColour(s.dc), kBlue);
    EXPECT_EQ(SelectBrush(s.dc, GetStockBrush(kBlackBrush)), GetStockBrush(kWhiteBrush));
    EXPECT_EQ(SelectPen(s.dc, GetStockPen(kNullPen)), GetStockPen(kBlackPen));
    TextMetrics tm;
    GetTextMetrics(s.dc, &tm);
    ScopedFont sixteen(MakeSpec(u"", 16));
    // The initial font's height must match the default face asked for at 16. Selecting it back
    // returns the sixteen font, which confirms SelectFont hands back the font it replaced.
    PlatformFont* initial = SelectFont(s.dc, sixteen.font);
    TextMetrics expect;
    GetTextMetrics(s.dc, &expect);
    EXPECT_EQ(tm.height, expect.height);
    EXPECT_EQ(SelectFont(s.dc, initial), sixteen.font);
}

TEST(DeviceContext, OriginAndClipPlaceEveryFill) {
    Rect clip = {40, 25, 70, 50};
    // Logical (0, 0) lands on canvas (30, 20), and the clip is given in canvas pixels. A fill of
    // {0, 0, 5, 5} therefore covers canvas 30..35 by 20..25, which lies left of and above the
    // clip.
    Surface s(100, 80, 30, 20, &clip);
    FillRect(s.dc, {0, 0, 5, 5}, GetStockBrush(kBlackBrush));  // canvas 30..35 x 20..25: outside the clip
    EXPECT_TRUE(UntouchedOutside(s, {0, 0, 0, 0}));
    // An oversized fill must paint exactly the clip, because the clip stops every pixel outside
    // it.
    FillRect(s.dc, {-100, -100, 200, 200}, GetStockBrush(kBlackBrush));
    for (int32_t y = 0; y < 80; y++)
        for (int32_t x = 0; x < 100; x++)
            ASSERT_EQ(s.At(x, y), Inside(clip, x, y) ? kBlack : kWhite) << x << "," << y;

    // Moved to another place on a new canvas, the DC keeps its selections.
    Surface t(20, 20);
    SetTextColour(s.dc, kRed);
    // With origin (-5, 2) on t and no clip, the fill {5, 0, 7, 1} lands on canvas x 0..2, y 2..3,
    // which is the "##.." row in the picture.
    RetargetDeviceContext(s.dc, t.canvas, -5, 2, nullptr);
    FillRect(s.dc, {5, 0, 7, 1}, GetStockBrush(kBlackBrush));
    EXPECT_EQ(Picture(t, {0, 1, 4, 4}), "....\n##..\n....\n");
    EXPECT_EQ(GetTextColour(s.dc), kRed);
    // Points the DC back at its own canvas with its original origin and clip.
    RetargetDeviceContext(s.dc, s.canvas, 30, 20, &clip);
}

TEST(DeviceContext, HollowBrushFillsNothingAndSolidBrushesTheirColour) {
    Surface s(6, 3);
    // The hollow brush leaves the whole canvas white.
    FillRect(s.dc, {0, 0, 6, 3}, GetStockBrush(kHollowBrush));
    EXPECT_TRUE(UntouchedOutside(s, {0, 0, 0, 0}));
    PlatformBrush* red = CreateSolidBrush(kRed);
    FillRect(s.dc, {1, 1, 4, 2}, red);
    FillRect(s.dc, {5, 0, 4, 3}, red);  // right before left: empty
    EXPECT_EQ(Picture(s, {0, 0, 6, 3}), "......\n.rrr..\n......\n");
    // A brush deleted while selected is replaced by the white brush rather than left dangling.
    SelectBrush(s.dc, red);
    DeleteBrush(red);
    EXPECT_EQ(SelectBrush(s.dc, GetStockBrush(kBlackBrush)), GetStockBrush(kWhiteBrush));
    DeleteBrush(GetStockBrush(kBlackBrush));  // stock brushes stay
    FillRect(s.dc, {0, 0, 1, 1}, GetStockBrush(kBlackBrush));
    EXPECT_EQ(s.At(0, 0), kBlack);
}

// The outline is drawn on the outermost pixels of the half-open box and the brush fills the rest.
// Swapped corners are normalised. A box only two pixels wide is all outline.
TEST(Shapes, RectangleOutlineAndFill) {
    struct Case {
        const char* name;
        StockObject pen;
        bool hollow;
        Rect r;
        const char* picture;
    } const cases[] = {
        // clang-format off
        {"outline and fill", kBlackPen, false, {1, 1, 6, 5},
         ".......\n.#####.\n.#rrr#.\n.#rrr#.\n.#####.\n.......\n"},
        {"hollow", kBlackPen, true, {1, 1, 6, 5},
         ".......\n.#####.\n.#...#.\n.#...#.\n.#####.\n.......\n"},
        {"null pen fills it all", kNullPen, false, {1, 1, 6, 5},
         ".......\n.rrrrr.\n.rrrrr.\n.rrrrr.\n.rrrrr.\n.......\n"},
        {"corners given the other way", kBlackPen, false, {6, 5, 1, 1},
         ".......\n.#####.\n.#rrr#.\n.#rrr#.\n.#####.\n.......\n"},
        {"two pixels wide", kBlackPen, false, {2, 1, 4, 4},
         ".......\n..##...\n..##...\n..##...\n.......\n.......\n"},
        // clang-format on
    };
    PlatformBrush* red = CreateSolidBrush(kRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(7, 6);
        SelectPen(s.dc, GetStockPen(c.pen));
        SelectBrush(s.dc, c.hollow ? GetStockBrush(kHollowBrush) : red);
        DrawRectangle(s.dc, c.r.left, c.r.top, c.r.right, c.r.bottom);
        EXPECT_EQ(Picture(s, {0, 0, 7, 6}), c.picture);
        SelectBrush(s.dc, GetStockBrush(kWhiteBrush));
    }
    DeleteBrush(red);
}

// Fills the 4-connected region of non-black pixels from (x, y); returns whether it reached the
// canvas border.
bool FloodReachesBorder(const Surface& s, int32_t x, int32_t y) {
    int32_t w = s.canvas->width, h = s.canvas->height;
    // seen is indexed py * w + px, one flag per canvas pixel.
    std::vector<bool> seen(size_t(w * h));
    std::vector<std::pair<int32_t, int32_t>> todo = {{x, y}};
    while (!todo.empty()) {
        auto [px, py] = todo.back();
        todo.pop_back();
        if (px < 0 || py < 0 || px >= w || py >= h) return true;
        if (seen[py * w + px] || s.At(px, py) == kBlack) continue;
        seen[py * w + px] = true;
        todo.insert(todo.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
    }
    return false;
}

// The third case's 40 by 40 corner ellipse is larger than its 12 by 32 rectangle.
TEST(Shapes, RoundRectangleIsAClosedOutlineWithCutCorners) {
    struct Case {
        Rect r;
        int32_t ew, eh;
    } const cases[] = {{{10, 10, 40, 30}, 6, 6}, {{5, 5, 45, 35}, 20, 12}, {{8, 8, 20, 40}, 40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ew << "x" << c.eh);
        Surface s(50, 45);
        SelectBrush(s.dc, GetStockBrush(kHollowBrush));
        DrawRoundRect(s.dc, c.r.left, c.r.top, c.r.right, c.r.bottom, c.ew, c.eh);
        int32_t cx = (c.r.left + c.r.right) / 2, cy = (c.r.top + c.r.bottom) / 2;
        EXPECT_TRUE(UntouchedOutside(s, c.r));
        EXPECT_EQ(s.At(c.r.left, c.r.top), kWhite);  // the corner is cut
        EXPECT_EQ(s.At(c.r.right - 1, c.r.bottom - 1), kWhite);
        // Each side must be on the rectangle's edge at its midpoint, while the corners are cut
        // away.
        EXPECT_EQ(s.At(cx, c.r.top), kBlack);  // the edges are on the rectangle
        EXPECT_EQ(s.At(cx, c.r.bottom - 1), kBlack);
        EXPECT_EQ(s.At(c.r.left, cy), kBlack);
        EXPECT_EQ(s.At(c.r.right - 1, cy), kBlack);
        EXPECT_EQ(s.At(cx, cy), kWhite);  // hollow: nothing inside
        // The flood from the centre must not escape, which shows the outline is closed with no
        // gaps.
        EXPECT_FALSE(FloodReachesBorder(s, cx, cy));
        int32_t w = c.r.right - c.r.left, h = c.r.bottom - c.r.top;  // symmetric both ways
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) {
                Colour p = s.At(c.r.left + x, c.r.top + y);
                // Each pixel must equal its mirror across the vertical axis and across the
                // horizontal axis.
                ASSERT_EQ(p, s.At(c.r.right - 1 - x, c.r.top + y));
                ASSERT_EQ(p, s.At(c.r.left + x, c.r.bottom - 1 - y));
            }

        // A solid brush fills exactly the inside of the same outline.
        Surface f(50, 45);
        PlatformBrush* red = CreateSolidBrush(kRed);
        SelectBrush(f.dc, red);
        DrawRoundRect(f.dc, c.r.left, c.r.top, c.r.right, c.r.bottom, c.ew, c.eh);
        for (int32_t y = 0; y < 45; y++)
            for (int32_t x = 0; x < 50; x++)
                if (s.At(x, y) == kBlack) {
                    // Every outline pixel of the hollow drawing is also black in the filled one,
                    // so the fill does not cover the outline.
                    ASSERT_EQ(f.At(x, y), kBlack);
                }
        EXPECT_EQ(f.At(cx, cy), kRed);
        SelectBrush(f.dc, GetStockBrush(kWhiteBrush));
        DeleteBrush(red);
    }
    // Without a corner ellipse it is the plain rectangle.
    Surface a(20, 20), b(20, 20);
    // With a zero corner ellipse, DrawRoundRect must produce exactly DrawRectangle's pixels.
    DrawRoundRect(a.dc, 2, 3, 15, 12, 0, 0);
    DrawRectangle(b.dc, 2, 3, 15, 12);
    EXPECT_TRUE(SamePixels(a, b));
}

// Each line covers its start point but not its end. For example, "left" goes from x = 5 down to x
// = 2 and leaves out x = 1. "shallow" takes (0,0), (1,0), (2,1), (3,1), (4,1), (5,2). "one point"
// draws nothing.
TEST(Shapes, LinesLeaveOutTheirEndPoint) {
    struct Case {
        const char* name;
        int32_t x0, y0, x1, y1;
        const char* picture;
    } const cases[] = {
        {"right", 1, 1, 5, 1, "......\n.####.\n......\n......\n"},
        {"left", 5, 2, 1, 2, "......\n......\n..####\n......\n"},
        {"down", 2, 0, 2, 3, "..#...\n..#...\n..#...\n......\n"},
        {"diagonal", 0, 0, 4, 4, "#.....\n.#....\n..#...\n...#..\n"},
        {"shallow", 0, 0, 6, 2, "##....\n..###.\n.....#\n......\n"},
        {"one point", 3, 3, 3, 3, "......\n......\n......\n......\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(6, 4);
        MoveTo(s.dc, c.x0, c.y0);
        LineTo(s.dc, c.x1, c.y1);
        EXPECT_EQ(Picture(s, {0, 0, 6, 4}), c.picture);
    }
    // LineTo moves the pen, so a chain of lines closes a square with each corner drawn once.
    Surface s(6, 6);
    // Each LineTo starts where the last one ended, and the last one left that point out, so every
    // corner is drawn exactly once.
    MoveTo(s.dc, 1, 1);
    LineTo(s.dc, 4, 1);
    LineTo(s.dc, 4, 4);
    LineTo(s.dc, 1, 4);
    LineTo(s.dc, 1, 1);
    EXPECT_EQ(Picture(s, {0, 0, 6, 6}), "......\n.####.\n.#..#.\n.#..#.\n.####.\n......\n");
    // The null pen draws nothing; a line far outside the clip costs nothing and draws nothing.
    Rect clip = {2, 2, 4, 4};
    // The clip keeps only canvas 2..4 in each direction, so the black line along row 3 shows just
    // two pixels.
    Surface t(6, 6, 0, 0, &clip);
    SelectPen(t.dc, GetStockPen(kNullPen));
    MoveTo(t.dc, 0, 3);
    LineTo(t.dc, 6, 3);
    SelectPen(t.dc, GetStockPen(kBlackPen));
    MoveTo(t.dc, -2000000000, 3);
    LineTo(t.dc, 2000000000, 3);
    EXPECT_EQ(Picture(t, {0, 0, 6, 6}), "......\n......\n......\n..##..\n......\n......\n");
}

TEST(Bitmaps, OneBitTakesTheTextAndBackgroundColoursAndStretches) {
    // 3 x 2: row 0 = 0 1 0, row 1 = 1 1 0; each row starts on a byte.
    const uint8_t bits[] = {0x40, 0xC0};
    // 0x40 is binary 0100 0000 and 0xC0 is 1100 0000; reading the high bits first, the rows are 0
    // 1 0 and 1 1 0.
    PlatformBitmap* bm = CreateBitmapFromBits(3, 2, 1, bits, nullptr);
    ASSERT_NE(bm, nullptr);
    int32_t w, h;
    BitmapSize(bm, &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    Surface s(10, 6);
    SetTextColour(s.dc, kBlack);  // 0 bits
    SetBackColour(s.dc, kRed);    // 1 bits
    // The destination rectangle comes before the source rectangle. The 3 by 2 bitmap stretched
    // into 6 by 4 turns each bit into a 2 by 2 block.
    DrawBitmap(s.dc, bm, {1, 1, 7, 5}, {0, 0, 3, 2});
    EXPECT_EQ(Picture(s, {0, 0, 10, 6}),
              "..........\n"
              ".##rr##...\n"
              ".##rr##...\n"
              ".rrrr##...\n"
              ".rrrr##...\n"
              "..........\n");
    // A source rectangle picks part of the bitmap.
    Surface t(4, 2);
    SetBackColour(t.dc, kRed);
    // The source {1, 1, 3, 2} is row 1, columns 1..2, which hold bits 1 and 0. Stretched to 4 by
    // 1, they become "rr##".
    DrawBitmap(t.dc, bm, {0, 0, 4, 1}, {1, 1, 3, 2});
    EXPECT_EQ(Picture(t, {0, 0, 4, 2}), "rr##\n....\n");
    DeleteBitmap(bm);
}

TEST(Bitmaps, FourBitIndexesThePaletteAndShrinks) {
    Colour palette[16] = {};
    palette[1] = kRed;
    palette[2] = kBlack;
    palette[15] = kWhite;
    // 4 x 2, high nibble first: row 0 = 1 2 1 2, row 1 = 2 2 15 15.
    const uint8_t bits[] = {0x12, 0x12, 0x22, 0xFF};
    PlatformBitmap* bm = CreateBitmapFromBits(4, 2, 4, bits, palette);
    ASSERT_NE(bm, nullptr);
    Surface s(8, 4, 1, 0);  // through an origin
    // The yellow background colour never shows in the picture: a paletted bitmap takes its colours
    // from the palette, not from the DC.
    SetBackColour(s.dc, kYellow);
    DrawBitmap(s.dc, bm, {0, 0, 8, 4}, {0, 0, 4, 2});
    // The origin shifts the drawing one column right, so the last source column has only one of
    // its two device columns on the 8-wide canvas.
    EXPECT_EQ(Picture(s, {0, 0, 8, 4}), ".rr##rr#\n.rr##rr#\n.####...\n.####...\n");
    Surface t(3, 2);
    DrawBitmap(t.dc, bm, {0, 0, 2, 1}, {0, 0, 4, 2});  // samples the block centres (1, 1) and (3, 1)
    EXPECT_EQ(Picture(t, {0, 0, 3, 2}), "#..\n...\n");
    // A depth of 8 and a width of 0 are both refused, and nullptr is returned.
    EXPECT_EQ(CreateBitmapFromBits(4, 2, 8, bits, palette), nullptr);
    EXPECT_EQ(CreateBitmapFromBits(0, 2, 4, bits, palette), nullptr);
    DeleteBitmap(bm);
}

// The fixture measures the font's metrics and kShalom's extent once, on a throwaway 1 by 1
// surface, so that tests can compute expected boxes. The members are initialised before SetUp
// runs.
class TextTest : public testing::Test {
protected:
    ScopedFont font{MakeSpec(u"DejaVu Sans", 20)};
    TextMetrics tm = {};
    int32_t extent = 0;
    void SetUp() override {
        Surface s(1, 1);
        SelectFont(s.dc, font.font);
        GetTextMetrics(s.dc, &tm);
        TextSize size;
        GetTextExtentFit(s.dc, kShalom, kShalomLength, 0, nullptr, &size);
        extent = size.cx;
        // Deselects the font before s is destroyed when SetUp returns.
        SelectFont(s.dc, nullptr);
    }
};

// In opaque mode the text's cell box is filled with the background colour first: the box, and
// only the box, changes wherever the same text drawn transparently leaves white.
TEST_F(TextTest, OpaqueModeFillsTheCellBoxWithTheBackground) {
    Surface clear(200, 50), opaque(200, 50);
    SelectFont(clear.dc, font.font);
    SelectFont(opaque.dc, font.font);
    SetBackMode(clear.dc, kTransparent);
    SetBackColour(opaque.dc, kYellow);
    DrawTextAt(clear.dc, 7, 9, kShalom, kShalomLength);
    DrawTextAt(opaque.dc, 7, 9, kShalom, kShalomLength);
    // The cell box is the draw point plus the run's extent in width and the cell height in height.
    Rect box = {7, 9, 7 + extent, 9 + tm.height};
    EXPECT_TRUE(UntouchedOutside(opaque, box));
    int32_t ink = 0;
    for (int32_t y = box.top; y < box.bottom; y++)
        for (int32_t x = box.left; x < box.right; x++) {
            if (clear.At(x, y) == kWhite)
                ASSERT_EQ(opaque.At(x, y), kYellow) << x << "," << y;
            else
                ink++;
        }
    EXPECT_GT(ink, 0);
    EXPECT_TRUE(UntouchedOutside(clear, box));
    SelectFont(clear.dc, nullptr);
    SelectFont(opaque.dc, nullptr);
}

TEST_F(TextTest, GlyphsBlendInTheTextColour) {
    Surface s(200, 40);
    SelectFont(s.dc, font.font);
    SetTextColour(s.dc, kRed);
    SetBackMode(s.dc, kTransparent);
    DrawTextAt(s.dc, 0, 0, kShalom, kShalomLength);
    int32_t solid = 0, partial = 0;
    for (int32_t y = 0; y < 40; y++)
        for (int32_t x = 0; x < 200; x++) {
            Colour c = s.At(x, y);
            // Blending between white and the text colour keeps each channel between 255 and that
            // colour's value. For red, red stays at 255 while green and blue fall together, so
            // those two stay equal.
            ASSERT_EQ(RedOf(c), 255);  // red over white keeps full red, whatever the coverage
            ASSERT_EQ(GreenOf(c), BlueOf(c));
            if (c == kRed)
                solid++;
            else if (c != kWhite)
                partial++;
        }
    EXPECT_GT(solid, 0);
    EXPECT_GT(partial, 0);  // antialiased edges
    SelectFont(s.dc, nullptr);
}

TEST_F(TextTest, CentredTextLandsWhereDrawTextAtPutsItAndIsClippedToItsBox) {
    struct Case {
        const char* name;
        Rect r;
    } const cases[] = {
        {"roomy", {10, 5, 190, 55}},
        {"exact", {20, 10, 20 + extent, 10 + tm.height}},
        {"odd slack", {3, 4, 3 + extent + 7, 4 + tm.height + 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface centred(200, 60), placed(200, 60);
        SelectFont(centred.dc, font.font);
        SelectFont(placed.dc, font.font);
        SetBackColour(centred.dc, kYellow);
        SetBackColour(placed.dc, kYellow);
        DrawTextCentred(centred.dc, kShalom, kShalomLength, c.r);
        // The slack is split by integer division. In the "odd slack" case the horizontal slack is
        // 7, giving x = 3 + 3 = 6, and the vertical slack is 5, giving y = 4 + 2 = 6.
        int32_t x = c.r.left + (c.r.right - c.r.left - extent) / 2;
        int32_t y = c.r.top + (c.r.bottom - c.r.top - tm.height) / 2;
        DrawTextAt(placed.dc, x, y, kShalom, kShalomLength);
        // Both DCs draw opaque on yellow, so the centred call must reproduce both the glyphs and
        // the background box that DrawTextAt produces.
        EXPECT_TRUE(SamePixels(centred, placed));
        SelectFont(centred.dc, nullptr);
        SelectFont(placed.dc, nullptr);
    }
    // A box narrower than the text shows only the middle of it.
    Surface s(200, 60);
    SelectFont(s.dc, font.font);
    Rect narrow = {50, 10, 50 + extent / 3, 10 + tm.height};
    // The slack is negative here, so the text starts left of the box, and only the part inside the
    // box is drawn.
    DrawTextCentred(s.dc, kShalom, kShalomLength, narrow);
    EXPECT_TRUE(UntouchedOutside(s, narrow));
    SelectFont(s.dc, nullptr);
}

TEST_F(TextTest, TextRespectsOriginAndClip) {
    Rect clip = {30, 10, 80, 25};
    Surface s(200, 60, 20, 5, &clip), plain(200, 60);
    SelectFont(s.dc, font.font);
    SelectFont(plain.dc, font.font);
    // With origin (20, 5), drawing at logical (0, 0) must match plain drawing at (20, 5) inside
    // the clip and leave everything outside it white.
    DrawTextAt(s.dc, 0, 0, kShalom, kShalomLength);
    DrawTextAt(plain.dc, 20, 5, kShalom, kShalomLength);
    for (int32_t y = 0; y < 60; y++)
        for (int32_t x = 0; x < 200; x++)
            ASSERT_EQ(s.At(x, y), Inside(clip, x, y) ? plain.At(x, y) : kWhite) << x << "," << y;
    SelectFont(s.dc, nullptr);
    SelectFont(plain.dc, nullptr);
}

// An underlined font draws the same glyphs and adds one solid band below the baseline, inside the
// cell, under the whole run.
TEST_F(TextTest, AnUnderlinedFontUnderlinesTheWholeRun) {
    FontSpec spec = {};
    // The underlined font is made from the plain font's own record, so the underline flag is the
    // only difference between them.
    ASSERT_EQ(GetFontSpec(font.font, &spec), 1);
    spec.underline = 1;
    ScopedFont underlined(spec);
    Surface plain(200, 50), lined(200, 50);
    SelectFont(plain.dc, font.font);
    SelectFont(lined.dc, underlined.font);
    for (DeviceContext* dc : {plain.dc, lined.dc}) {
        SetTextColour(dc, kBlue);
        DrawTextAt(dc, 7, 9, kShalom, kShalomLength);
    }
    std::vector<int32_t> bandRows;
    for (int32_t y = 0; y < 50; y++) {
        int32_t changed = 0;
        for (int32_t x = 0; x < 200; x++) {
            // Any pixel that differs must be pure blue and must lie within the run's horizontal
            // span.
            if (plain.At(x, y) == lined.At(x, y)) continue;
            ASSERT_EQ(lined.At(x, y), kBlue) << x << "," << y;
            ASSERT_TRUE(x >= 7 && x < 7 + extent) << x;
            changed++;
        }
        if (changed) bandRows.push_back(y);
    }
    ASSERT_FALSE(bandRows.empty());
    // The cell starts at y = 9, so row 9 + ascent - 1 is the last row above the baseline, and the
    // band must lie below it.
    EXPECT_GT(bandRows.front(), 9 + tm.ascent - 1);
    EXPECT_LT(bandRows.back(), 9 + tm.height);
    // The changed rows must be consecutive, forming one band; the loop below then requires the
    // band's first row to be blue across the run's full width.
    EXPECT_EQ(bandRows.back() - bandRows.front() + 1, int32_t(bandRows.size())) << "one band";
    for (int32_t x = 7; x < 7 + extent; x++) EXPECT_EQ(lined.At(x, bandRows.front()), kBlue) << x;
    SelectFont(plain.dc, nullptr);
    SelectFont(lined.dc, nullptr);
}

TEST(Text, DeletingASelectedFontFallsBackToTheDefault) {
    Surface s(100, 30);
    PlatformFont* big = CreatePlatformFont(MakeSpec(u"David CLM", 28));
    TextMetrics before, after;
    GetTextMetrics(s.dc, &before);
    SelectFont(s.dc, big);
    // The font is deleted while selected, so the DC must revert to the default font's height, and
    // the following draw must still work.
    DeleteFont(big);
    GetTextMetrics(s.dc, &after);
    EXPECT_EQ(after.height, before.height);
    DrawTextAt(s.dc, 0, 0, kShalom, kShalomLength);
    // The default font is shared and survives being deleted.
    PlatformFont* def = SelectFont(s.dc, nullptr);
    DeleteFont(def);
    GetTextMetrics(s.dc, &after);
    EXPECT_EQ(after.height, before.height);
}

}  // namespace

// ---- drawing on a scaled canvas ----

namespace {

// A surface whose canvas is `scale` (in 120ths) device pixels to a logical one.
struct ScaledSurface : Surface {
    // The scale is set on the canvas after Surface has built it. A scale of 120 is one to one, 180
    // is 1.5 and 240 is 2.
    ScaledSurface(int32_t w, int32_t h, int32_t scale, int32_t originX = 0, int32_t originY = 0,
                  const Rect* clip = nullptr)
        : Surface(w, h, originX, originY, clip) {
        canvas->scale = scale;
    }
};

}  // namespace

// Logical coordinates land on device pixels once: fills, outlines a logical pixel thick, level and
// upright lines as fills, origin and clip multiplied like everything else.
TEST(Scaled, ShapesMapToDevicePixels) {
    struct Case {
        const char* name;
        int32_t scale;
        std::function<void(DeviceContext*)> draw;
        const char* picture;
    } const cases[] = {
        // clang-format off
        {"fill at 2", 240, [](DeviceContext* dc) { FillRectColour(dc, {1, 0, 3, 2}, kBlack); },
         "..####..\n..####..\n..####..\n..####..\n"},
        {"fill at 1.5 meets its neighbour", 180, [](DeviceContext* dc) {
             FillRectColour(dc, {0, 0, 1, 1}, kBlack); FillRectColour(dc, {1, 0, 3, 1}, kRed); },
         "##rrr...\n##rrr...\n........\n........\n"},
        {"outline at 2", 240, [](DeviceContext* dc) {
             SelectBrush(dc, GetStockBrush(kHollowBrush)); DrawRectangle(dc, 0, 0, 4, 2); },
         "########\n########\n########\n########\n"},
        {"outline at 2, three high", 240, [](DeviceContext* dc) {
             SelectBrush(dc, GetStockBrush(kHollowBrush)); DrawRectangle(dc, 0, 0, 4, 3); },
         "########\n########\n##....##\n##....##\n"},
        {"level line at 2", 240, [](DeviceContext* dc) { MoveTo(dc, 1, 1); LineTo(dc, 3, 1); },
         "........\n........\n..####..\n..####..\n"},
        {"upright line at 2, drawn upwards", 240, [](DeviceContext* dc) { MoveTo(dc, 0, 1); LineTo(dc, 0, -1); },
         "##......\n##......\n##......\n##......\n"},
        {"slanted line at 2 is two pixels wide", 240, [](DeviceContext* dc) { MoveTo(dc, 0, 0); LineTo(dc, 2, 2); },
         "##......\n###.....\n.###....\n..###...\n"},
        // clang-format on
    };
    for (const Case& c : cases) {
        ScaledSurface s(8, 4, c.scale);
        c.draw(s.dc);
        EXPECT_EQ(Picture(s, {0, 0, 8, 4}), c.picture) << c.name;
    }
    Rect clip = {1, 0, 3, 2};
    // At 2, the clip's logical x 1..3 and y 0..2 become device x 2..6 and y 0..4, which is the
    // black block the picture shows.
    ScaledSurface s(8, 4, 240, 1, 0, &clip);  // origin and clip are logical too
    FillRectColour(s.dc, {-5, -5, 50, 50}, kBlack);
    EXPECT_EQ(Picture(s, {0, 0, 8, 4}), "..####..\n..####..\n..####..\n..####..\n");
}

// Text keeps its logical metrics at every scale and measures what it draws (its extent is the sum of
// the device advances, in logical pixels), while its glyphs are made at the device size: twice as
// tall at 2, not a 1x glyph stretched. Advances hinted at another size may differ by a few per cent.
TEST_F(TextTest, AtAScaleTextMeasuresLogicallyAndDrawsAtTheDeviceSize) {
    Rect inkAt1 = {0, 0, 0, 0};
    for (int32_t scale : {120, 150, 240, 360}) {
        // DeviceCoord turns the logical size into device pixels, sizing the canvas to hold the run
        // plus a margin at every scale.
        ScaledSurface s(DeviceCoord(extent + 20, scale), DeviceCoord(tm.height + 10, scale), scale);
        SelectFont(s.dc, font.font);
        TextMetrics m;
        GetTextMetrics(s.dc, &m);
        EXPECT_EQ(m.height, tm.height) << scale;
        TextSize size;
        int32_t fit = 0;
        GetTextExtentFit(s.dc, kShalom, kShalomLength, extent / 2, &fit, &size);
        // The extent may differ from the extent at scale 1 by up to a twentieth, plus one pixel.
        EXPECT_NEAR(size.cx, extent, extent / 20 + 1) << scale;
        EXPECT_GT(fit, 2) << scale;
        EXPECT_LT(fit, kShalomLength) << scale;
        TextSize part;
        // The fit is checked against extents measured at the same scale: the fitted prefix is no
        // wider than the limit, and one more character makes it wider.
        GetTextExtentFit(s.dc, kShalom, fit, INT32_MAX, nullptr, &part);
        EXPECT_LE(part.cx, extent / 2) << scale << ": the fitted characters fit";
        GetTextExtentFit(s.dc, kShalom, fit + 1, INT32_MAX, nullptr, &part);
        EXPECT_GT(part.cx, extent / 2) << scale << ": one more would not";

        SetBackMode(s.dc, kTransparent);
        DrawTextAt(s.dc, 5, 5, kShalom, kShalomLength);
        Rect ink = {INT32_MAX, INT32_MAX, 0, 0};
        for (int32_t y = 0; y < s.canvas->height; y++)
            for (int32_t x = 0; x < s.canvas->width; x++)
                if (s.At(x, y) != kWhite) ink = UnionRects(ink, {x, y, x + 1, y + 1});
        ASSERT_FALSE(RectEmpty(ink)) << scale;
        if (scale == kScaleOne) inkAt1 = ink;
        double f = scale / double(kScaleOne);
        // At 240, f = 2, so the ink height must be within 2 device pixels of twice its height at
        // scale 1.
        EXPECT_NEAR(ink.bottom - ink.top, (inkAt1.bottom - inkAt1.top) * f, 1 + f / 2) << scale;
        EXPECT_NEAR(ink.left, DeviceCoord(5, scale), 2 * f) << scale;
        GetTextExtentFit(s.dc, kShalom, kShalomLength, 0, nullptr, &size);
        // The ink must end where the extent measured at this scale says the run ends, converted to
        // device pixels.
        EXPECT_NEAR(ink.right, DeviceCoord(5 + size.cx, scale), 2 * f) << scale << ": drawn as measured";
        SelectFont(s.dc, nullptr);
    }
}
