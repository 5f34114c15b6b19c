// Drawing: where the page starts and ends, rules, link boxes and the link table, the hidden back
// link, the highlight, and what the device context is left with, read back from the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tests/view/view_fixtures.h"

namespace {

constexpr Colour kWhite = Rgb(255, 255, 255);

// The smallest rectangle holding every pixel of `area` that passes `match`; empty when none does.
Rect Bounds(const Canvas* canvas, const Rect& area, const std::function<bool(Colour)>& match) {
    Rect b = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = area.top; y < area.bottom; y++)
        for (int32_t x = area.left; x < area.right; x++)
            if (match(CanvasPixel(canvas, x, y))) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b.left == INT32_MAX ? Rect{0, 0, 0, 0} : b;
}

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override { ResetViewAppState(); }

    // The monospaced face keeps its letters at the Latin codes (alef 97): it has no Hebrew letters,
    // and those would be drawn from a proportional fallback face of other widths.
    ViewSurface& MakeView(Rect r, int32_t size = 16, const char16_t* face = kMonoFace) {
        int32_t alef = std::u16string_view(face) == kMonoFace ? kAlefLatin : kAlefUnicode;
        App.FontAsciiBase = alef;
        surface =
            std::make_unique<ViewSurface>(r.right + 30, r.bottom + 30, r, MakeFontDesc(face, size, alef));
        return *surface;
    }
    ArticleView* view() { return surface->view; }
    const Canvas* canvas() { return surface->canvas; }
    // Whether row y is black from x0 up to x1 (exclusive) and white just outside.
    bool BlackRow(int32_t y, int32_t x0, int32_t x1) {
        if (surface->At(x0 - 1, y) != kWhite || surface->At(x1, y) != kWhite) return false;
        for (int32_t x = x0; x < x1; x++)
            if (surface->At(x, y) != kColourBlack) return false;
        return true;
    }
    int LinkEntries() {
        int n = 0;
        for (const LinkEntry* e = view()->links; e && e->line; e++) n++;
        return n;
    }

    std::unique_ptr<ViewSurface> surface;
};

TEST_F(DrawTest, ARuleIsOnePixelHighAtMidHeight) {
    MakeView({10, 100, 250, 300});
    LessonBuilder lesson;
    lesson.Rule(0xC7, 0xD2);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(view()->lines[0].height, 16);
    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    EXPECT_TRUE(BlackRow(108, 10, 250));
    EXPECT_EQ(Bounds(canvas(), {0, 0, 280, 330}, [](Colour c) { return c != kWhite; }).top, 108);
    EXPECT_EQ(CountColour(canvas(), {0, 0, 280, 330}, kColourBlack), 240);
    EXPECT_EQ(view()->pageLines, 1);
}

TEST_F(DrawTest, APageStartingOnABlankLineStartsThatLineDown) {
    MakeView({10, 20, 210, 120});
    LessonBuilder lesson;
    for (int k = 0; k < 8; k++) lesson.Rule(0xC7, uint8_t(10 + 10 * k));  // each rule two units
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(view()->lineCount, 15);
    view()->firstLine = 5;  // the blank line below the rule at unit 4
    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    EXPECT_EQ(view()->firstLine, 5);
    int32_t h = 16;
    // The rule at unit 6 (the fourth, 40 wide) comes first, one line down; the fifth and sixth follow.
    EXPECT_EQ(Bounds(canvas(), {0, 0, 240, 150}, [](Colour c) { return c != kWhite; }).top, 20 + h + h / 2);
    EXPECT_EQ(CountColour(canvas(), {0, 20 + h + h / 2, 240, 20 + h + h / 2 + 1}, kColourBlack), 40);
    EXPECT_EQ(CountColour(canvas(), {0, 20 + 3 * h + h / 2, 240, 20 + 3 * h + h / 2 + 1}, kColourBlack), 50);
    EXPECT_EQ(CountColour(canvas(), {0, 20 + 5 * h + h / 2, 240, 20 + 5 * h + h / 2 + 1}, kColourBlack), 60);
    EXPECT_EQ(view()->pageLines, 6);
}

TEST_F(DrawTest, ThePageEndsAtTheLastWholeLine) {
    MakeView({10, 20, 210, 120}, 18);
    int32_t h = StyleMetrics(view(), 1).height;
    LessonBuilder lesson;
    for (int k = 0; k < 10; k++) lesson.Rule(0x47, 0xD2);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    EXPECT_EQ(view()->pageLines, 100 / h);
    int32_t lastMid = 20 + (100 / h - 1) * h + h / 2;
    EXPECT_TRUE(BlackRow(lastMid, 10, 210));
    EXPECT_EQ(Bounds(canvas(), {0, 0, 240, 150}, [](Colour c) { return c != kWhite; }).bottom, lastMid + 1);
}

TEST_F(DrawTest, AFirstLinePastTheEndFallsBackToTheScrollLimit) {
    MakeView({0, 0, 200, 100});
    LessonBuilder lesson;
    for (int k = 0; k < 12; k++) lesson.Rule(0x47, 0xD2);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    view()->firstLine = 13;
    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    EXPECT_EQ(view()->firstLine, view()->scrollLimit);
    view()->firstLine = 12;  // the end itself is left alone
    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    EXPECT_EQ(view()->firstLine, 12);
    EXPECT_EQ(view()->pageLines, 0);
}

TEST_F(DrawTest, TheBackLinkShowsOnlyWhenThereIsAPlaceToGoBackTo) {
    MakeView({10, 20, 310, 420});
    LessonBuilder lesson;
    lesson.Text(0xDC, 0, "abc");
    lesson.Link(0xC7, {0xFF, 0xFF}, "<<<");
    lesson.Link(0xD7, {0x05}, "de");
    lesson.Text(0xB1, 0, "fgh");
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    int32_t title = view()->lines[0].height;
    int32_t link = view()->lines[1].height;

    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    ASSERT_EQ(LinkEntries(), 1);
    EXPECT_EQ(view()->links[0].line, &view()->lines[2]);
    EXPECT_EQ(view()->links[0].top, 20 + 2 * title);  // right after the title's blank line
    EXPECT_EQ(view()->pageLines, 5);
    EXPECT_EQ(view()->lineCount, 7);  // the hidden line still counts

    view()->viewFlags = kViewShowBackLink;
    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    ASSERT_EQ(LinkEntries(), 2);
    EXPECT_EQ(view()->links[0].line, &view()->lines[1]);
    EXPECT_EQ(view()->links[0].top, 20 + 2 * title);
    EXPECT_EQ(view()->links[1].top, 20 + 2 * title + 2 * link);
    EXPECT_EQ(view()->pageLines, 7);
    // Its box: the top edge two pixels above the line.
    const LineRec& back = view()->lines[1];
    EXPECT_EQ(surface->At(back.x + back.width / 2, 20 + 2 * title - 2), kColourBlack);
}

TEST_F(DrawTest, AMultiLineLinkGetsOneBoxFromItsFirstLine) {
    MakeView({30, 20, 30 + 100, 220});
    LessonBuilder lesson;
    lesson.Link(0xC7, {0x05}, "abcdefgh ijklmnopqrstu");  // 16 small characters fit on a line
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(view()->recordCount, 2);
    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    const LineRec& first = view()->lines[0];
    const LineRec& second = view()->lines[1];
    ASSERT_NE(first.width, second.width);
    int32_t y0 = view()->links[0].top, y1 = view()->links[1].top;
    EXPECT_EQ(y0, 20);
    EXPECT_EQ(y1, 20 + first.height);
    Rect box = {first.x - 10, y0 - 2, first.x + first.width + 10, y1 + second.height + 3};
    // One black outline round both lines. Its sides come from the first line; the wider second
    // line's character cells are drawn over them.
    Rect ink = Bounds(canvas(), {0, 0, 160, 250}, [](Colour c) { return c == kColourBlack; });
    EXPECT_EQ(ink.left, box.left);
    EXPECT_EQ(ink.right, box.right);
    EXPECT_EQ(ink.top, box.top);
    EXPECT_EQ(ink.bottom, box.bottom);
    EXPECT_EQ(surface->At(first.x, box.bottom - 1), kColourBlack);
    EXPECT_EQ(surface->At(box.left + 3, y1 - 2), kWhite);  // no second box above the second line
    for (int32_t y = box.top + 3; y < y1; y++) {
        ASSERT_EQ(surface->At(box.left, y), kColourBlack) << y;
        ASSERT_EQ(surface->At(box.right - 1, y), kColourBlack) << y;
    }
    // Link text is navy, in the small font.
    EXPECT_GT(CountColour(canvas(), {box.left, box.top, box.right, box.bottom}, kColourNavy), 0);
}

TEST_F(DrawTest, TwoBackLinksOnAPageEachGetABox) {
    MakeView({20, 20, 220, 320});
    LessonBuilder lesson;
    lesson.Link(0xC7, {0xFF, 0xFF}, "<<<");
    lesson.Text(0xB1, 0, "abc");
    lesson.Link(0xC7, {0xFF, 0xFF}, "<<<");
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    view()->viewFlags = kViewShowBackLink;
    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    ASSERT_EQ(LinkEntries(), 2);
    const LineRec& line = view()->lines[0];
    int32_t mid = line.x + line.width / 2;
    for (int k = 0; k < 2; k++) {
        int32_t top = view()->links[k].top;
        EXPECT_EQ(surface->At(mid, top - 2), kColourBlack) << k;
        EXPECT_EQ(surface->At(mid, top + line.height + 2), kColourBlack) << k;
    }
    // Between the boxes the left edge breaks off.
    EXPECT_EQ(surface->At(line.x - 10, view()->links[0].top + line.height + 5), kWhite);
}

TEST_F(DrawTest, TheSelectionIsRedrawnBlueOnYellow) {
    MakeView({10, 20, 410, 420});
    int32_t adv = StyleExtent(view(), 1, "a").cx;
    LessonBuilder lesson;
    lesson.Text(0x01, 0, std::string(95, 'x'));
    uint32_t latin = lesson.Text(0x01, 0, "abcdefghijklmnopqrstuvwxyz0123");
    uint32_t hebrew = lesson.Text(0x31, 0, "abcdefgh");
    ASSERT_EQ(latin, 100u);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    int latinLine = 0, hebrewLine = 0;
    for (int k = 0; k < view()->recordCount; k++) {
        if (view()->lines[k].offset == latin) latinLine = k;
        if (view()->lines[k].offset == hebrew) hebrewLine = k;
    }
    ASSERT_GT(latinLine, 0);
    ASSERT_GT(hebrewLine, latinLine);

    struct Case {
        uint32_t selStart, selEnd;
        int line;
        int first, count;  // the selected characters of that line
    } cases[] = {
        {120, 125, latinLine, 20, 5},
        {latin - 3, latin + 2, latinLine, 0, 2},     // begins on the line above
        {latin + 28, latin + 40, latinLine, 28, 2},  // runs past the line's end
        {hebrew + 2, hebrew + 4, hebrewLine, 2, 2},  // stored order is drawing order
    };
    for (const Case& c : cases) {
        FillViewRect(surface->dc, 0, 0, 440, 450, GetStockBrush(kWhiteBrush));
        view()->selStart = uint16_t(c.selStart);
        view()->selEnd = uint16_t(c.selEnd);
        ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
        const LineRec& line = view()->lines[c.line];
        int32_t y = 20;
        for (int k = 0; k < c.line; k++) y += view()->lines[k].height;
        Rect row = {0, y, 440, y + line.height};
        Rect yellow = Bounds(canvas(), row, [](Colour px) { return px == kColourYellow; });
        EXPECT_EQ(yellow.left, line.x + c.first * adv) << c.selStart;
        EXPECT_EQ(yellow.right, line.x + (c.first + c.count) * adv) << c.selStart;
        EXPECT_GT(CountColour(canvas(), row, kColourBlue), 0);
    }
    // Cleared, nothing is highlighted.
    view()->selStart = view()->selEnd = 0;
    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    EXPECT_EQ(CountColour(canvas(), {0, 0, 440, 450}, kColourYellow), 0);
}

TEST_F(DrawTest, LabelsSitInTheirColumn) {
    MakeView({20, 20, 320, 220});
    int32_t column = StyleMetrics(view(), 1).maxCharWidth;
    LessonBuilder lesson;
    lesson.Text(0x01, 0x40, "L text");  // left: the column is left of the text
    lesson.Text(0x31, 0x40, "text L");  // Hebrew, right: the label (stored last) is right of it
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    const LineRec& latin = view()->lines[0];
    const LineRec& hebrew = view()->lines[1];
    int32_t y1 = 20 + latin.height;
    auto inkIn = [&](Rect r) { return Bounds(canvas(), r, [](Colour c) { return IsInk(c); }).right > 0; };
    EXPECT_TRUE(inkIn({latin.x - column, 20, latin.x, y1}));
    EXPECT_TRUE(inkIn({latin.x, 20, latin.x + latin.width, y1}));
    EXPECT_TRUE(inkIn({hebrew.x + hebrew.width, y1, hebrew.x + hebrew.width + column, y1 + hebrew.height}));
    EXPECT_EQ(hebrew.x + hebrew.width + column, 320);
    EXPECT_TRUE(inkIn({hebrew.x, y1, hebrew.x + hebrew.width, y1 + hebrew.height}));
}

TEST_F(DrawTest, DrawingPutsTheFontAndColourBackAndNeedsAText) {
    MakeView({0, 0, 200, 200});
    EXPECT_EQ(DrawArticle(nullptr, 1), kViewMissing);
    EXPECT_EQ(DrawArticle(view(), 1), kViewMissing);
    EXPECT_EQ(DrawHighlight(view()), kViewMissing);
    LessonBuilder lesson;
    lesson.Text(0xCC, 0, "abc");
    lesson.Link(0xC7, {0x05}, "de");
    uint32_t small = lesson.Text(0x92, 0, "fg");
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    SetTextColour(surface->dc, Rgb(9, 8, 7));
    TextMetrics before;
    GetTextMetrics(surface->dc, &before);
    view()->selStart = uint16_t(small);
    view()->selEnd = uint16_t(small + 1);
    ASSERT_EQ(DrawArticle(view(), 1), kViewOk);
    EXPECT_EQ(GetTextColour(surface->dc), Rgb(9, 8, 7));
    TextMetrics after;
    GetTextMetrics(surface->dc, &after);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(ConvBuffer.alefOverride, kAlefLatin);
    // The title is blue, and the selected "f" yellow behind.
    EXPECT_GT(CountColour(canvas(), {0, 0, 200, view()->lines[0].height}, kColourBlue), 0);
    EXPECT_GT(CountColour(canvas(), {0, 0, 200, 200}, kColourYellow), 0);
}

}  // namespace
