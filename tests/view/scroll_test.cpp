// Scrolling by line units, the link under a point, and the view rectangle with its gutter.
#include <gtest/gtest.h>

#include <memory>

#include "tests/view/view_fixtures.h"

namespace {

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override { ResetViewAppState(); }
    // Holding the surface in the fixture means its canvas, device context and view are released
    // when the fixture is destroyed after each test.
    std::unique_ptr<ViewSurface> surface;
};

// Twenty rules of 20 pixels in a view 200 high: lineCount 20, scrollLimit 10.
TEST_F(ScrollTest, ScrollLinesStopsAtTheTopAndAtTheLastFullPage) {
    // With 20-pixel lines, the 200-pixel view shows 10 of the 20 lines, so the limit is 20 less
    // 10.
    surface = std::make_unique<ViewSurface>(240, 240, Rect{0, 0, 200, 200}, MakeFontDesc(kMonoFace, 20));
    ArticleView* view = surface->view;
    LessonBuilder lesson;
    for (int k = 0; k < 20; k++) lesson.Rule(0x47, 0xD2);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(view->lineCount, 20);
    ASSERT_EQ(view->scrollLimit, 10);

    // A call that draws overwrites pageLines, so a case reads "drawn" as pageLines no longer
    // holding this value.
    constexpr int kNotDrawn = -7;
    // from and n are the start line and the step, redraw and clamp are passed through, and result,
    // to and drawn are what must follow; for example, from 15 by 6 without clamp would reach 21,
    // past the 20 lines, so nothing moves.
    struct Case {
        uint16_t from;
        int32_t n;
        int redraw, clamp;
        int result;
        uint16_t to;
        bool drawn;
    } cases[] = {
        {0, -3, 1, 1, kViewNoChange, 0, false},
        {10, 1, 1, 1, kViewNoChange, 10, false},  // at the limit: no further down
        {3, 12, 1, 1, kViewOk, 15, true},         // a step may pass the limit
        {15, 1, 1, 1, kViewNoChange, 15, false},
        {15, -4, 1, 1, kViewOk, 11, true},
        {3, 30, 1, 1, kViewOk, 10, true},  // past the end: the limit
        {3, 2, 0, 0, kViewMoved, 5, false},
        {3, 0, 0, 0, kViewNoChange, 3, false},
        {15, 1, 0, 0, kViewMoved, 16, false},  // without clamp only the end stops it
        {15, 6, 0, 0, kViewNoChange, 15, false},
        {5, 10, 0, 1, kViewMoved, 15, false},
        {4, 0, 2, 1, kViewOk, 4, true},  // redraw other than 1 draws even without a move
        {2, -5, 2, 0, kViewOk, 0, true},
    };
    // Each case sets firstLine and pageLines afresh, so no case depends on the one before it.
    for (const Case& c : cases) {
        view->firstLine = c.from;
        view->pageLines = kNotDrawn;
        EXPECT_EQ(ScrollLines(view, c.n, c.redraw, c.clamp), c.result) << c.from << " by " << c.n;
        EXPECT_EQ(view->firstLine, c.to) << c.from << " by " << c.n;
        EXPECT_EQ(view->pageLines != kNotDrawn, c.drawn) << c.from << " by " << c.n;
    }
    EXPECT_EQ(ScrollLines(nullptr, 1, 1, 1), kViewMissing);
}

TEST_F(ScrollTest, ALinkIsHitWithinItsBoxMargins) {
    surface = std::make_unique<ViewSurface>(300, 300, Rect{0, 50, 260, 250}, MakeFontDesc(kMonoFace, 16));
    ArticleView* view = surface->view;
    LessonBuilder lesson;
    lesson.Link(0xC7, {0x05}, "abcdefgh ijklmnopqrst");  // two lines
    lesson.Link(0xC7, {0x06}, "xyz");
    // The view is narrowed to 16 advances before any text is laid out, hence kViewNoText; in the
    // monospaced face the 21-character first link breaks into two lines.
    ASSERT_EQ(ResizeArticleView(view, 16 * StyleExtent(view, 2, "a").cx, 200), kViewNoText);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    // Link boxes get their positions only when drawn, so before DrawArticle no point finds a link.
    EXPECT_EQ(LinkAtPoint(view, 100, 60), 0);  // nothing drawn yet
    ASSERT_EQ(DrawArticle(view, 1), kViewOk);
    ASSERT_EQ(view->links[0].top, 50);
    const LineRec& line = view->lines[0];
    // The cases show the hit margins: 10 pixels beyond the left and right ends, 2 above the top
    // and 3 below the bottom.
    int32_t left = line.x, right = line.x + line.width, top = 50;
    const LineRec& last = view->lines[2];
    int32_t lastBottom = view->links[2].top + last.height;
    struct Case {
        int32_t x, y;
        int id;
    } cases[] = {
        {left - 10, top, 5},
        {left - 11, top, 0},
        {right + 10, top + 1, 5},
        {right + 11, top + 1, 0},
        {left, top - 2, 5},
        {left, top - 3, 0},
        {view->lines[1].x + 1, view->links[1].top + 2, 5},  // the link's second line
        {last.x, view->links[2].top, 6},
        {last.x, lastBottom + 3, 6},
        {last.x, lastBottom + 4, 0},
        {last.x + last.width + 11, view->links[2].top, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LinkAtPoint(view, c.x, c.y), c.id) << c.x << "," << c.y;
    EXPECT_EQ(LinkAtPoint(nullptr, left, top), 0);
}

TEST_F(ScrollTest, PointInViewWidensAllButTheBottomByTheGutter) {
    surface = std::make_unique<ViewSurface>(300, 300, Rect{20, 30, 220, 230}, MakeFontDesc(kMonoFace, 16));
    // A gutter of 4 makes x from 16 to 224 and y from 26 to 230 count as inside; the bottom edge
    // stays at 230.
    App.SurroundingGutter = 4;
    struct Case {
        int32_t x, y;
        int in;
    } cases[] = {
        {120, 130, 1}, {16, 130, 1}, {15, 130, 0},  {224, 130, 1}, {225, 130, 0},
        {120, 26, 1},  {120, 25, 0}, {120, 230, 1}, {120, 231, 0}, {16, 26, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(PointInView(surface->view, c.x, c.y), c.in) << c.x << "," << c.y;
    // A null view is never hit.
    EXPECT_EQ(PointInView(nullptr, 120, 130), 0);
}

}  // namespace
