// The same page drawn at scales 1 to 3 on a canvas of device pixels: the layout is the logical one,
// the line pitch and the glyphs' height grow with the scale, and the glyphs are rasterised at the
// device size (a 2x page is not the 1x page blown up). Pages are written as PNGs under
// $ORVENDAL_TEST_OUT for a person to compare.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "platform/services/resources.h"
#include "tests/view/view_fixtures.h"

namespace {

constexpr int32_t kPageWidth = 300, kPageHeight = 200;

// A view over a whole canvas of kPageWidth x kPageHeight logical pixels at `scale` (in 120ths).
struct ScaledPage {
    Canvas* canvas;
    DeviceContext* dc;
    ArticleView* view;

    ScaledPage(int32_t scale, const FontDesc& font) {
        canvas = CreateCanvas(DeviceCoord(kPageWidth, scale), DeviceCoord(kPageHeight, scale));
        canvas->scale = scale;
        dc = CreateDeviceContext(canvas, 0, 0, nullptr);
        Rect r = {0, 0, kPageWidth, kPageHeight};
        view = CreateArticleView(dc, &r, font, 100);
    }
    ~ScaledPage() {
        DestroyArticleView(view, 1);
        DestroyDeviceContext(dc);
        DestroyCanvas(canvas);
    }
    void Draw(const LessonBuilder& lesson) {
        uint8_t* text = lesson.Bytes();
        ASSERT_EQ(LayoutLesson(view, text, 1), kViewOk);
        DrawArticle(view, 1);
    }
};

// The device rows that hold ink, as runs [top, bottom).
std::vector<std::pair<int32_t, int32_t>> InkBands(const Canvas* c) {
    std::vector<std::pair<int32_t, int32_t>> bands;
    int32_t start = -1;
    for (int32_t y = 0; y <= c->height; y++) {
        bool ink = false;
        for (int32_t x = 0; y < c->height && x < c->width && !ink; x++) ink = IsInk(CanvasPixel(c, x, y));
        if (ink && start < 0) start = y;
        if (!ink && start >= 0) {
            bands.push_back({start, y});
            start = -1;
        }
    }
    return bands;
}

LessonBuilder CapitalLines() {
    LessonBuilder lesson;
    for (int i = 0; i < 4; i++) lesson.Text(0x01, 0, "HHHH HH");
    return lesson;
}

class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override { ResetViewAppState(); }
};

// Capitals have flat tops and bottoms: each line is one band of ink whose height is the cap height.
TEST_F(ScaleTest, LinePitchAndGlyphHeightGrowWithTheScale) {
    ScaledPage one(kScaleOne, MakeFontDesc(kMonoFace, 16));
    one.Draw(CapitalLines());
    auto base = InkBands(one.canvas);
    ASSERT_EQ(base.size(), 4u);
    int32_t pitch1 = base[1].first - base[0].first, height1 = base[0].second - base[0].first;
    for (int32_t scale : {150, 180, 240, 360}) {
        ScaledPage page(scale, MakeFontDesc(kMonoFace, 16));
        page.Draw(CapitalLines());
        // The layout is the logical one at every scale.
        EXPECT_EQ(page.view->lineCount, one.view->lineCount) << scale;
        auto bands = InkBands(page.canvas);
        ASSERT_EQ(bands.size(), 4u) << scale;
        double s = scale / double(kScaleOne);
        for (size_t k = 1; k < bands.size(); k++)
            EXPECT_NEAR(bands[k].first - bands[k - 1].first, pitch1 * s, 1.0) << scale << " line " << k;
        // Hinting rounds the cap height at each size: within a pixel of the 1x height times the
        // scale, and a 1x glyph blown up would be exactly that.
        EXPECT_NEAR(bands[0].second - bands[0].first, height1 * s, 1.0 + s / 2) << scale;
        char name[64];
        std::snprintf(name, sizeof name, "scale_capitals_%d.png", scale);
        WriteCanvasPng(page.canvas, (TestOutputDir() + "/" + name).c_str());
    }
}

// A real page at 2x against the 1x page doubled pixel for pixel: glyphs made at the device size
// differ from it in a good share of the pixels the ink touches.
TEST_F(ScaleTest, A2xPageIsNotThe1xPageBlownUp) {
    uint32_t size = 0;
    if (!FindResourceBytes(RT_RCDATA, 1001, &size)) GTEST_SKIP() << "the book is not built in";
    std::unique_ptr<ScaledPage> pages[2];
    int32_t scales[2] = {kScaleOne, 2 * kScaleOne};
    for (int i = 0; i < 2; i++) {
        pages[i] = std::make_unique<ScaledPage>(scales[i], MakeFontDesc(kHebrewFace, 16));
        int32_t error = 0;
        uint8_t* text = LoadLesson(1, &error);
        ASSERT_NE(text, nullptr) << error;
        ASSERT_EQ(LayoutLesson(pages[i]->view, text, 1), kViewOk);
        DrawArticle(pages[i]->view, 1);
    }
    const Canvas* one = pages[0]->canvas;
    const Canvas* two = pages[1]->canvas;
    ASSERT_EQ(two->width, 2 * one->width);
    long inked = 0, differ = 0;
    for (int32_t y = 0; y < two->height; y++)
        for (int32_t x = 0; x < two->width; x++) {
            Colour blown = CanvasPixel(one, x / 2, y / 2), real = CanvasPixel(two, x, y);
            if (!IsInk(blown) && !IsInk(real)) continue;
            inked++;
            if (blown != real) differ++;
        }
    ASSERT_GT(inked, 1000);
    double share = double(differ) / double(inked);
    std::printf("2x page against the 1x page doubled: %.1f%% of %ld inked pixels differ\n", 100 * share,
                inked);
    EXPECT_GT(share, 0.25);
    WriteCanvasPng(one, (TestOutputDir() + "/scale_lesson1_1x.png").c_str());
    WriteCanvasPng(two, (TestOutputDir() + "/scale_lesson1_2x.png").c_str());
}

}  // namespace
