// The view object: creation, resizing, font changes, the style-font cache with its sizes and colours,
// the line array's growth, and the text primitives, on the headless canvas with real fonts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/view/view_fixtures.h"

namespace {

class ArticleViewTest : public ::testing::Test {
protected:
    // Resets the shared application state first, because tests such as the MeasureFit one set
    // App.Flags and ConvBuffer.alefOverride, and every test expects the defaults.
    void SetUp() override {
        ResetViewAppState();
        surface = std::make_unique<ViewSurface>(320, 240, Rect{0, 0, 300, 200}, MakeFontDesc(kMonoFace, 16));
    }
    ArticleView* view() { return surface->view; }

    // Walks the singly linked style-font list. Nodes whose font was dropped still count, so this
    // measures nodes and not live fonts.
    int CacheNodes() {
        int n = 0;
        for (StyleFont* node = view()->fonts; node; node = node->next) n++;
        return n;
    }

    std::unique_ptr<ViewSurface> surface;
};

// Reading the table: 0x04 scales the height by 5/4 and 0x02 by 3/4, truncating toward zero; 16
// gives 20 or 12, -13 gives -16 or -9, and 18 gives 13. 0x06 takes the 0x04 scale, 0x08 gives
// weight 700, and 0x01 and 0x10 leave the size as it is.
TEST(StyleFontSpecTest, SizesAndWeightsFollowTheStyleBits) {
    struct Case {
        int32_t size;
        uint8_t style;
        int32_t height, weight;
    } cases[] = {
        {0, 0x04, 20, 400},  {0, 0x02, 14, 400},    {0, 0x01, 0, 400},    {16, 0x06, 20, 400},
        {16, 0x02, 12, 400}, {-13, 0x04, -16, 400}, {-13, 0x02, -9, 400}, {16, 0x1C, 20, 700},
        {16, 0x08, 16, 700}, {16, 0x11, 16, 400},   {18, 0x12, 13, 400},  {17, 0x0C, 21, 700},
    };
    // The face name is set once, and every case checks that it is copied unchanged into the spec.
    FontDesc desc = MakeFontDesc(u"Miriam CLM", 0);
    for (const Case& c : cases) {
        desc.size = c.size;
        FontSpec fontSpec = StyleFontSpec(desc, c.style);
        EXPECT_EQ(fontSpec.height, c.height) << c.size << " " << std::hex << int(c.style);
        EXPECT_EQ(fontSpec.weight, c.weight) << c.size << " " << std::hex << int(c.style);
        EXPECT_EQ(std::u16string(fontSpec.faceName), u"Miriam CLM");
    }
}

// By the table, styles with both 0x08 and 0x04 are blue; otherwise 0x02 makes navy, and everything
// else is black.
TEST_F(ArticleViewTest, SelectingAStyleSetsItsColourOnlyWhenAsked) {
    struct Case {
        uint8_t style;
        Colour colour;
    } cases[] = {
        {0x1C, kColourBlue},  {0x0C, kColourBlue},  {0x0E, kColourBlue},  {0x12, kColourNavy},
        {0x02, kColourNavy},  {0x0A, kColourNavy},  {0x11, kColourBlack}, {0x01, kColourBlack},
        {0x08, kColourBlack}, {0x04, kColourBlack},
    };
    for (const Case& c : cases) {
        // A sentinel colour lets the first check see that a select without kStyleSetColour leaves
        // the text colour alone.
        SetTextColour(surface->dc, Rgb(1, 2, 3));
        SelectStyleFont(view(), c.style);
        EXPECT_EQ(GetTextColour(surface->dc), Rgb(1, 2, 3));
        SelectStyleFont(view(), c.style | kStyleSetColour);
        EXPECT_EQ(GetTextColour(surface->dc), c.colour) << std::hex << int(c.style);
    }
}

TEST_F(ArticleViewTest, TheCacheKeepsOneFontPerStyleValue) {
    TextMetrics before;
    GetTextMetrics(surface->dc, &before);
    PlatformFont* original = SelectStyleFont(view(), 0x11);
    PlatformFont* eleven = SelectStyleFont(view(), 0x91);  // the same style value
    // The colour bit is not part of the cache key either, so no node is added. The return value is
    // the 0x11 font, which the previous call left selected.
    EXPECT_EQ(SelectStyleFont(view(), 0x11 | kStyleSetColour), eleven);
    EXPECT_EQ(CacheNodes(), 1);
    // `large` is the previously selected 0x11 font, not the 0x1C one; only the node count and the
    // metrics show the new font.
    PlatformFont* large = SelectStyleFont(view(), 0x1C);
    EXPECT_EQ(large, eleven);
    EXPECT_EQ(CacheNodes(), 2);
    TextMetrics tm;
    GetTextMetrics(surface->dc, &tm);
    EXPECT_EQ(tm.height, 20);  // 16 x 5 / 4
    EXPECT_NE(SelectFont(surface->dc, original), nullptr);
    GetTextMetrics(surface->dc, &tm);
    EXPECT_EQ(tm.height, before.height);
    EXPECT_EQ(SelectStyleFont(nullptr, 1), nullptr);
}

// SetViewFont with a null description releases each node's font but keeps the nodes, which is why
// the count reaches 3 below.
TEST_F(ArticleViewTest, AfterDroppingTheFontsTheNextSelectionMakesANewNode) {
    SelectStyleFont(view(), 0x11);
    SelectStyleFont(view(), 0x02);
    ASSERT_EQ(CacheNodes(), 2);
    EXPECT_EQ(SetViewFont(view(), nullptr), 0);
    for (StyleFont* node = view()->fonts; node; node = node->next) EXPECT_EQ(node->font, nullptr);
    // The rebuilt 0x11 node goes at the head of the list. A second select of 0x11 then finds it
    // there, and the count stays 3.
    PlatformFont* kept = SelectStyleFont(view(), 0x11);
    EXPECT_EQ(CacheNodes(), 3);
    EXPECT_EQ(view()->fonts->style, 0x11);
    EXPECT_NE(view()->fonts->font, nullptr);
    SelectFont(surface->dc, kept);
    SelectStyleFont(view(), 0x11);
    EXPECT_EQ(CacheNodes(), 3);
}

TEST_F(ArticleViewTest, CreationTakesTheRectangleFontAndCapacity) {
    EXPECT_EQ(CreateArticleView(nullptr, nullptr, MakeFontDesc(kMonoFace, 16), 100), nullptr);
    // This rectangle gives origin (5,7), width 105-5=100 and height 57-7=50.
    Rect r = {5, 7, 105, 57};
    FontDesc desc = MakeFontDesc(u"David CLM", 18, kAlefCodePage);
    ArticleView* v = CreateArticleView(surface->dc, &r, desc, 100);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x, 5);
    EXPECT_EQ(v->y, 7);
    EXPECT_EQ(v->width, 100);
    EXPECT_EQ(v->height, 50);
    EXPECT_EQ(v->capacity, 100);
    ASSERT_NE(v->lines, nullptr);
    // Even an empty line array holds a zero-flag terminator in slot 0.
    EXPECT_EQ(v->lines[0].flags, 0);
    EXPECT_EQ(std::u16string(v->font.faceName), u"David CLM");
    EXPECT_EQ(v->font.size, 18);
    EXPECT_EQ(v->font.alefCode, kAlefCodePage);
    EXPECT_EQ(v->text, nullptr);
    EXPECT_EQ(v->fonts, nullptr);
    EXPECT_EQ(v->links, nullptr);
    DestroyArticleView(v, 1);

    // With no rectangle and no capacity there is no line array, and the width is 0 until a resize
    // sets it.
    ArticleView* bare = CreateArticleView(surface->dc, nullptr, desc, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->lines, nullptr);
    EXPECT_EQ(bare->width, 0);
    // The first layout gives it a line array of its own.
    ASSERT_EQ(ResizeArticleView(bare, 200, 100), kViewNoText);
    LessonBuilder lesson;
    lesson.Rule(0xC7, 0xD2);
    uint8_t* text = lesson.Bytes();
    ASSERT_EQ(LayoutLesson(bare, text, 1), kViewOk);
    EXPECT_EQ(bare->capacity, kLineGrowth);
    EXPECT_EQ(bare->lines[0].width, 200);
    DestroyArticleView(bare, 1);
}

TEST_F(ArticleViewTest, DestroyingWithoutReleaseLeavesAnEmptyView) {
    LessonBuilder lesson;
    // A link record gives the view a link table, so the check on `links` below is not trivially
    // true.
    lesson.Link(0xC7, {0xFF, 0xFF}, "<<<");
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    // Selecting a font puts a node in the cache, so the destroy has a font list to clear.
    SelectStyleFont(view(), 1);
    DestroyArticleView(view(), 0);
    EXPECT_EQ(view()->text, nullptr);
    EXPECT_EQ(view()->lines, nullptr);
    EXPECT_EQ(view()->links, nullptr);
    EXPECT_EQ(view()->fonts, nullptr);
    EXPECT_EQ(view()->capacity, 0);
    // It can be laid out again.
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    EXPECT_EQ(view()->recordCount, 1);
}

TEST_F(ArticleViewTest, ResizeRefusesNonPositiveSizesAndLaysOutAgain) {
    LessonBuilder lesson;
    lesson.Rule(0xC7, 0xD2);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    EXPECT_EQ(ResizeArticleView(nullptr, 100, 100), kViewMissing);
    struct Case {
        int32_t w, h;
    } refused[] = {{0, 100}, {100, 0}, {-5, 100}, {100, -1}};
    for (const Case& c : refused) {
        EXPECT_EQ(ResizeArticleView(view(), c.w, c.h), kViewBadSize);
        // A refused size changes neither the stored dimensions nor the existing layout.
        EXPECT_EQ(view()->width, 300);
        EXPECT_EQ(view()->height, 200);
        EXPECT_EQ(view()->lines[0].width, 300);
    }
    view()->firstLine = 0;
    EXPECT_EQ(ResizeArticleView(view(), 120, 80), kViewOk);
    // Resizing keeps the origin; only the width and height change, and the lines are laid out
    // again.
    EXPECT_EQ(view()->x, 0);
    EXPECT_EQ(view()->lines[0].width, 120);
}

TEST_F(ArticleViewTest, ANewFontLaysOutAndRedraws) {
    EXPECT_EQ(SetViewFont(nullptr, nullptr), kViewMissing);
    FontDesc bigger = MakeFontDesc(kMonoFace, 20);
    EXPECT_EQ(SetViewFont(view(), &bigger), 1);  // no text to lay out
    LessonBuilder lesson;
    lesson.Text(0x41, 0, "abc");
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    // Puts a cached node in the list. The font change must rebuild every node's font, as the loop
    // at the end checks.
    SelectStyleFont(view(), 0x02);
    FontDesc smaller = MakeFontDesc(kMonoFace, 12);
    EXPECT_EQ(SetViewFont(view(), &smaller), kViewOk);
    EXPECT_EQ(view()->font.size, 12);
    // After the change, line heights come from the new 12-point style-1 font.
    EXPECT_EQ(view()->lines[0].height, StyleMetrics(view(), 1).height);
    EXPECT_LT(view()->lines[0].height, 14);
    for (StyleFont* node = view()->fonts; node; node = node->next) EXPECT_NE(node->font, nullptr);
    // The redraw put the centred line on the canvas.
    EXPECT_GT(CountColour(surface->canvas, {0, 0, 300, 20}, kColourBlack), 0);
}

// MeasureFit uses in-out arguments: e is the maximum extent in and the used extent out, n is the
// count in and the fitting count out.
TEST_F(ArticleViewTest, MeasureFitCountsWhatFitsAndNeverReverses) {
    SelectStyleFont(view(), 1);
    int32_t adv = StyleExtent(view(), 1, "a").cx;
    const uint8_t text[] = {'a', 'b', 'c', 'd', 'e', 0, 'f'};
    struct Case {
        int32_t count, maxExtent, fit;
    } cases[] = {{5, 10 * adv, 5},  {5, 3 * adv, 3}, {5, 3 * adv - 1, 2},
                 {7, 100 * adv, 5}, {5, 0, 0},       {0, 50, 0}};
    for (const Case& c : cases) {
        int32_t n = c.count, e = c.maxExtent;
        MeasureFit(surface->dc, text, &e, &n);
        EXPECT_EQ(n, c.fit) << c.count << " in " << c.maxExtent;
        EXPECT_EQ(e, c.fit * adv);
    }
    // With the Reverse option on, a Hebrew run is measured in stored order and the option survives.
    App.Flags = kFlagReverse;
    // With the Unicode alef override, stored 'a' is converted to U+05D0 in ConvBuffer, while '('
    // passes through.
    ConvBuffer.alefOverride = kAlefUnicode;
    int32_t n = 3, e = 1000;
    const uint8_t hebrew[] = {'a', '(', 'b', 0};
    MeasureFit(surface->dc, hebrew, &e, &n);
    ConvBuffer.alefOverride = kAlefLatin;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(App.Flags, kFlagReverse);
    EXPECT_EQ(ConvBuffer.chars[0], u'\u05D0');
    EXPECT_EQ(ConvBuffer.chars[1], u'(');
}

TEST_F(ArticleViewTest, DrawRunColouredFillsTheCellsAndRestoresTheColours) {
    SelectStyleFont(view(), 1);
    SetTextColour(surface->dc, Rgb(10, 20, 30));
    SetBackColour(surface->dc, Rgb(250, 250, 250));
    const uint8_t text[] = {'W', 'W', 0};
    TextSize size = StyleExtent(view(), 1, "WW");
    // Style 1 is selected again right before drawing, so the run is drawn in the font the cell was
    // measured with.
    SelectStyleFont(view(), 1);
    DrawRunColoured(surface->dc, text, 2, 40, 50, size.cx, size.cy, kColourBlue, kColourYellow);
    EXPECT_EQ(GetTextColour(surface->dc), Rgb(10, 20, 30));
    // SetBackColour returns the colour it replaces, which reads back the background the draw
    // restored.
    EXPECT_EQ(SetBackColour(surface->dc, Rgb(255, 255, 255)), Rgb(250, 250, 250));
    Rect cell = {40, 50, 40 + size.cx, 50 + size.cy};
    EXPECT_GT(CountColour(surface->canvas, cell, kColourYellow), 0);
    EXPECT_GT(CountColour(surface->canvas, cell, kColourBlue), 0);
    // No yellow outside the cell: the background fill stays inside the given width and height.
    int outside = CountColour(surface->canvas, {0, 0, 320, 240}, kColourYellow) -
                  CountColour(surface->canvas, cell, kColourYellow);
    EXPECT_EQ(outside, 0);

    // A white stock brush over the whole canvas must reach every one of the 320 × 240 = 76 800
    // pixels.
    FillViewRect(surface->dc, 0, 0, 320, 240, GetStockBrush(kWhiteBrush));
    EXPECT_EQ(CountColour(surface->canvas, {0, 0, 320, 240}, Rgb(255, 255, 255)), 320 * 240);
}

}  // namespace
