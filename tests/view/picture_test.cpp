// Pictures of whole pages in a Hebrew face: a fixture lesson and, when the book is built in, a real
// one. Each is written as a PNG under $ORVENDAL_TEST_OUT for a person to look at, and checked by
// region: a blue centred title, right-aligned Hebrew lines, a rule, a link box, a highlight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "platform/services/resources.h"
#include "tests/view/view_fixtures.h"

namespace {

constexpr Colour kWhite = Rgb(255, 255, 255);

struct Ink {
    int32_t left = INT32_MAX, right = INT32_MIN;  // right exclusive
    int count = 0;
};

Ink InkIn(const Canvas* canvas, const Rect& r, bool (*match)(Colour)) {
    Ink ink;
    for (int32_t y = r.top; y < r.bottom; y++)
        for (int32_t x = r.left; x < r.right; x++)
            if (match(CanvasPixel(canvas, x, y))) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
                ink.count++;
            }
    return ink;
}

bool Blue(Colour c) {
    return c == kColourBlue;
}
bool Yellow(Colour c) {
    return c == kColourYellow;
}
// Navy ink, blended with white at the glyphs' thin edges: far more blue than red.
bool Navyish(Colour c) {
    return BlueOf(c) > RedOf(c) + 60;
}

// Where each line record was drawn from the top, with every line shown (the back link included).
std::vector<int32_t> LineTops(const ArticleView* view) {
    std::vector<int32_t> tops;
    int32_t y = view->y;
    for (const LineRec* line = view->lines; line->flags; line++) {
        tops.push_back(y);
        y += line->height * (HasBlankLineAfter(line->flags) ? 2 : 1);
    }
    return tops;
}

// Every right-aligned Hebrew text line on the page ends at the view's right edge less its indent:
// its ink reaches within a few pixels of it and never past it.
void ExpectRightAligned(const ViewSurface& s, const std::vector<int32_t>& tops, int* checked) {
    const ArticleView* view = s.view;
    for (size_t k = 0; k < tops.size(); k++) {
        const LineRec& line = view->lines[k];
        if (IsSpecialStyle(line.flags) || StyleAlign(line.flags) != kAlignRight || !IsHebrewStyle(line.flags))
            continue;
        if (tops[k] + line.height > view->y + view->height) break;
        int32_t edge = line.x + line.width;
        Ink ink = InkIn(s.canvas, {view->x, tops[k], view->x + view->width, tops[k] + line.height}, IsInk);
        ASSERT_GT(ink.count, 0) << "line " << k;
        EXPECT_LE(ink.right, edge) << "line " << k;
        EXPECT_GE(ink.right, edge - 4) << "line " << k;
        (*checked)++;
    }
}

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override { ResetViewAppState(); }
};

TEST_F(PictureTest, AFixtureLessonPage) {
    ViewSurface s(260, 440, Rect{10, 10, 250, 430}, MakeFontDesc(kHebrewFace, 16));
    LessonBuilder lesson;
    lesson.Text(0xDC, 0, "mlua {fbx");       // title
    lesson.Text(0xD1, 0, "zbzdl lw zkbf");   // subtitle
    lesson.Link(0xC7, {0xFF, 0xFF}, "<<<");  // back link
    uint32_t body =
        lesson.Text(0xB1, 0,
                    ".{yxh ynlca zkba zuknuh ,mlubl uc zilbua ,yygw mhx guxzna mh ynllf zbzd ux tk "
                    "mh ,zixg lw oiuz zeul ,mlufl ynna yl zbwg");
    lesson.Rule(0xC7, 0xD2);
    lesson.Text(0xB2, 12, ".ygua zxdfwl ,mlubl lw zugfa ubbu ,zxunu mhx");
    lesson.Link(0xD7, {0x05}, "ihgn ivun");
    lesson.Text(0x92, 0, "xuabf ,dllw");
    ASSERT_EQ(s.Layout(lesson), kViewOk);
    s.view->viewFlags = kViewShowBackLink;
    s.view->selStart = uint16_t(body + 10);
    s.view->selEnd = uint16_t(body + 16);
    ASSERT_EQ(DrawArticle(s.view, 1), kViewOk);
    std::string path = TestOutputDir() + "/view_fixture_page.png";
    EXPECT_EQ(WriteCanvasPng(s.canvas, path.c_str()), 0) << path;

    std::vector<int32_t> tops = LineTops(s.view);
    const LineRec* lines = s.view->lines;
    // The title: blue, centred in the view.
    Ink title = InkIn(s.canvas, {10, tops[0], 250, tops[0] + lines[0].height}, Blue);
    ASSERT_GT(title.count, 20);
    EXPECT_NEAR((title.left + title.right) / 2.0, 130.0, 3.0);
    // The body lines sit on the right edge.
    int checked = 0;
    ExpectRightAligned(s, tops, &checked);
    EXPECT_GE(checked, 3);
    // The rule: one black row across the view.
    int rule = 0;
    while (lines[rule].flags && (!IsSpecialStyle(lines[rule].flags) || lines[rule].linkId)) rule++;
    int32_t ruleY = tops[rule] + lines[rule].height / 2;
    EXPECT_EQ(CountColour(s.canvas, {0, ruleY, 260, ruleY + 1}, kColourBlack), 240);
    EXPECT_EQ(CountColour(s.canvas, {0, ruleY + 1, 260, ruleY + 2}, kColourBlack), 0);
    // The link to lesson 5: a black box round its navy text.
    int link = rule;
    while (lines[link].linkId != 5) link++;
    const LineRec& l = lines[link];
    EXPECT_EQ(s.At(l.x + l.width / 2, tops[link] - 2), kColourBlack);
    EXPECT_EQ(s.At(l.x - 10, tops[link] + l.height / 2), kColourBlack);
    EXPECT_EQ(s.At(l.x + l.width + 9, tops[link] + l.height / 2), kColourBlack);
    EXPECT_GT(InkIn(s.canvas, {l.x, tops[link], l.x + l.width, tops[link] + l.height}, Navyish).count, 10);
    // The selection: six letters on yellow, on the body line that holds them.
    int sel = 0;
    while (!(lines[sel].offset <= body + 10 && body + 16 <= lines[sel].offset + lines[sel].length)) sel++;
    Ink yellow = InkIn(s.canvas, {0, 0, 260, 440}, Yellow);
    ASSERT_GT(yellow.count, 0);
    Ink yellowOnLine = InkIn(s.canvas, {0, tops[sel], 260, tops[sel] + lines[sel].height}, Yellow);
    EXPECT_EQ(yellowOnLine.count, yellow.count);
    EXPECT_GE(yellowOnLine.left, lines[sel].x);
    EXPECT_LE(yellowOnLine.right, lines[sel].x + lines[sel].width);
    EXPECT_EQ(s.At(0, 0), kWhite);
}

TEST_F(PictureTest, ARealLessonPage) {
    uint32_t size = 0;
    if (!FindResourceBytes(RT_RCDATA, 1001, &size)) GTEST_SKIP() << "the book is not built in";
    int32_t error = 0;
    uint8_t* text = LoadLesson(1, &error);
    ASSERT_NE(text, nullptr) << error;
    ViewSurface s(480, 720, Rect{0, 0, 480, 720}, MakeFontDesc(kHebrewFace, 16));
    ASSERT_EQ(LayoutLesson(s.view, text, 1), kViewOk);
    s.view->viewFlags = kViewShowBackLink;
    ASSERT_EQ(DrawArticle(s.view, 1), kViewOk);
    std::string path = TestOutputDir() + "/view_lesson_01.png";
    EXPECT_EQ(WriteCanvasPng(s.canvas, path.c_str()), 0) << path;

    // Every lesson opens with a large bold centred title, drawn blue.
    ASSERT_EQ(s.view->lines[0].flags & 0x7F, 0x5C);
    Ink title = InkIn(s.canvas, {0, 0, 480, s.view->lines[0].height}, Blue);
    ASSERT_GT(title.count, 20);
    EXPECT_NEAR((title.left + title.right) / 2.0, 240.0, 3.0);
    int checked = 0;
    ExpectRightAligned(s, LineTops(s.view), &checked);
    EXPECT_GE(checked, 5);
}

}  // namespace
