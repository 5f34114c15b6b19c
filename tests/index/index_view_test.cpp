#include "index/index_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/index/index_fixtures.h"

namespace {

constexpr uint8_t kPlainVisible = 0x81;

class IndexViewTest : public ::testing::Test {
protected:
    // A view whose text column at level 1 holds `chars` characters of the monospaced face. The
    // letters stay at the Latin codes (alef 97): the face has no Hebrew letters, and those would be
    // drawn from a proportional fallback face.
    IndexSurface& MakeView(int32_t chars, int32_t height = 200, int32_t left = 0, int32_t top = 0) {
        // The old surface goes first: it releases the bitmaps App holds, which the new one loads.
        surface.reset();
        surface = std::make_unique<IndexSurface>(400, 400, Rect{0, 0, 10, 10},
                                                 MakeFontDesc(kMonoFace, 16, kAlefLatin));
        App.FontAsciiBase = kAlefLatin;
        advance = surface->Advance();
        int32_t width = kIndexLevelIndent + chars * advance;
        surface->view->left = left;
        surface->view->top = top;
        surface->view->width = width;
        surface->view->height = height;
        return *surface;
    }
    std::unique_ptr<IndexSurface> surface;
    int32_t advance = 0;
};

// The first line of an entry holds the end of the stored (visual-order) title; each break falls at
// the last space that fits, and the spaces at a break go to no line.
TEST_F(IndexViewTest, TitlesBreakAtTheLastSpaceThatFitsFromTheEndOfTheStoredText) {
    struct Case {
        const char* stored;
        int32_t chars;                                     // characters the level-1 column holds
        std::vector<std::pair<uint32_t, uint16_t>> lines;  // (offset in the title, count), in order
    } cases[] = {
        {"aaa bbb ccc", 8, {{4, 7}, {0, 3}}},          // two lines: "ccc bbb" then "aaa"
        {"aaa bbb ccc", 4, {{8, 3}, {4, 3}, {0, 3}}},  // three lines
        {"abcdefghij", 4, {{6, 4}, {2, 4}, {0, 2}}},   // one word too long: cut where it stops fitting
        {"aa   bb", 2, {{5, 2}, {0, 2}}},              // the spaces at the break are skipped
        {"aa  bb", 20, {{0, 6}}},                      // spaces inside a line stay
    };
    for (const Case& c : cases) {
        IndexSurface& s = MakeView(c.chars);
        IndexBuilder b;
        uint32_t at = b.Leaf(1, kPlainVisible, 1, c.stored);
        ASSERT_EQ(s.Layout(b), 0) << c.stored;
        ASSERT_EQ(s.view->lineCount, c.lines.size()) << c.stored << " in " << c.chars;
        for (size_t k = 0; k < c.lines.size(); k++) {
            const IndexLine& line = s.Line(uint32_t(k));
            SCOPED_TRACE(std::string(c.stored) + " line " + std::to_string(k));
            EXPECT_EQ(line.textOffset, at + c.lines[k].first);
            EXPECT_EQ(line.count, c.lines[k].second);
            EXPECT_EQ(line.extent, c.lines[k].second * advance);
            EXPECT_EQ(s.Indent(uint32_t(k)), kIndexLevelIndent);
            EXPECT_EQ(line.id, 0x4001);
            EXPECT_EQ(line.height, s.Height());
        }
        EXPECT_EQ(s.Line(uint32_t(c.lines.size())).style, 0) << "the terminating line";
        EXPECT_EQ(s.view->visibleCount, c.lines.size());
    }
}

TEST_F(IndexViewTest, EntriesAreIndentedThirteenPixelsALevelUnlessThatFillsTheView) {
    IndexSurface& s = MakeView(10);
    IndexBuilder b;
    for (uint8_t level = 0; level < 4; level++) b.Leaf(uint16_t(level + 1), kPlainVisible, level, "ab");
    b.Leaf(5, kPlainVisible, uint8_t(s.view->width / kIndexLevelIndent + 1), "ab");  // indent >= width
    ASSERT_EQ(s.Layout(b), 0);
    ASSERT_EQ(s.view->lineCount, 5);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(s.Indent(i), int32_t(i) * kIndexLevelIndent) << i;
    EXPECT_EQ(s.Indent(4), 0);
    // Level 1 leaves room for the box: the text ends 13 pixels from the right edge.
    EXPECT_EQ(s.Line(1).x + s.Line(1).extent, s.view->left + s.view->width - kIndexLevelIndent);
}

TEST_F(IndexViewTest, AViewNarrowerThanALetterStillUsesTheTitleUp) {
    IndexSurface& s = MakeView(0);
    s.view->width = 3;
    IndexBuilder b;
    b.Leaf(1, kPlainVisible, 0, "abc");
    ASSERT_EQ(s.Layout(b), 0);
    EXPECT_EQ(s.view->lineCount, 3);
}

TEST_F(IndexViewTest, RefusesBadDataAndKeepsWhatItHeld) {
    IndexSurface& s = MakeView(10);
    IndexBuilder good;
    good.Leaf(1, kPlainVisible, 1, "ab");
    ASSERT_EQ(s.Layout(good), 0);
    const uint8_t* held = s.view->data;

    IndexBuilder emptyFirst;
    emptyFirst.Leaf(1, kPlainVisible, 1, "");
    EXPECT_EQ(s.Layout(IndexBuilder{}), kViewRefused) << "the end marker first";
    EXPECT_EQ(s.Layout(emptyFirst), kViewRefused);
    // A last record whose text runs into the end of the bytes.
    IndexList cut = good.List();
    cut.length -= 6;
    EXPECT_EQ(s.Layout(cut), kViewRefused);
    EXPECT_EQ(s.view->data, held);

    EXPECT_EQ(LayoutIndex(s.view, IndexList{}, 0), kIndexNoData);
    EXPECT_EQ(s.view->data, held);
    EXPECT_EQ(LayoutIndex(nullptr, IndexList{}, 0), kViewMissing);
    EXPECT_EQ(ResizeIndexView(s.view, 0, 100), kViewBadSize);
    EXPECT_EQ(s.view->lineCount, 1) << "a collapsed window keeps its list";
    // A later record with no text makes no line.
    IndexBuilder later;
    later.Leaf(1, kPlainVisible, 1, "ab");
    later.Leaf(2, kPlainVisible, 1, "");
    later.Leaf(3, kPlainVisible, 1, "cd");
    ASSERT_EQ(s.Layout(later), 0);
    EXPECT_EQ(s.view->lineCount, 2);
}

TEST_F(IndexViewTest, FontsFollowTheStyleByteWithTheIndexColours) {
    IndexSurface& s = MakeView(10);
    struct Case {
        uint8_t style;
        int32_t height;
        Colour colour;
    } cases[] = {
        {0x01, 16, kColourBlack},
        {0x02, 12, kColourBlack},  // small: 6/8, black (the article view draws it navy)
        {0x04, 20, kColourBlack},  // large: 5/4
        {0x0C, 20, kColourBlue},   // large bold: blue
        {0x8C, 20, kColourBlue},   // the stored index's leaves
    };
    for (const Case& c : cases) {
        SetTextColour(s.dc, Rgb(1, 2, 3));
        PlatformFont* kept = SelectIndexFont(s.view, c.style | kStyleSetColour);
        TextMetrics tm;
        GetTextMetrics(s.dc, &tm);
        EXPECT_NEAR(tm.height, c.height, 1) << int(c.style);
        EXPECT_EQ(GetTextColour(s.dc), c.colour) << int(c.style);
        SelectFont(s.dc, kept);
    }
    // One font per style key, made once.
    int nodes = 0;
    for (StyleFont* n = s.view->fonts; n; n = n->next) nodes++;
    EXPECT_EQ(nodes, 4);
}

class IndexScrollTest : public IndexViewTest {
protected:
    // Ten visible one-line leaves and two hidden ones, in a view 4.5 lines high.
    IndexSurface& TenLines() {
        IndexSurface& s = MakeView(10);
        int32_t h = s.Height();
        s.view->height = h * 9 / 2;
        IndexBuilder b;
        for (uint16_t n = 1; n <= 10; n++) b.Leaf(n, kPlainVisible, 1, "ab");
        b.Leaf(11, 0x01, 2, "ab");
        b.Leaf(12, 0x01, 2, "ab");
        EXPECT_EQ(s.Layout(b), 0);
        return s;
    }
};

TEST_F(IndexScrollTest, TheScrollLimitBringsTheLastVisibleLineToTheBottom) {
    IndexSurface& s = TenLines();
    EXPECT_EQ(s.view->visibleCount, 10);
    EXPECT_EQ(s.view->scrollLimit, 6);

    EXPECT_EQ(ScrollIndex(s.view, 100, 1, 1), 0);
    EXPECT_EQ(s.view->firstLine, 6);
    EXPECT_EQ(ScrollIndex(s.view, 1, 1, 1), kIndexNoDraw) << "at the limit nothing moves or draws";
    EXPECT_EQ(ScrollIndex(s.view, -2, 1, 1), 0);
    EXPECT_EQ(s.view->firstLine, 4);
    EXPECT_EQ(ScrollIndex(s.view, -100, 1, 1), 0);
    EXPECT_EQ(s.view->firstLine, 0);
    // Without clamping a move stays within the visible count, past the limit.
    EXPECT_EQ(ScrollIndex(s.view, 8, 0, 0), kIndexNoDraw);
    EXPECT_EQ(s.view->firstLine, 8);
    EXPECT_EQ(ScrollIndex(s.view, 5, 0, 0), kIndexNoDraw);
    EXPECT_EQ(s.view->firstLine, 6);
    EXPECT_EQ(ScrollIndex(nullptr, 1, 1, 1), kViewMissing);
}

TEST_F(IndexScrollTest, AListThatFitsDoesNotScroll) {
    IndexSurface& s = TenLines();
    s.view->height = 400;
    EXPECT_EQ(ComputeIndexScrollLimit(s.view), 0);
    EXPECT_EQ(ScrollIndex(s.view, 3, 1, 1), kIndexNoDraw);
    EXPECT_EQ(s.view->firstLine, 0);
}

TEST_F(IndexScrollTest, ADrawPutsAFirstLinePastTheVisibleCountBackOnTheLimit) {
    IndexSurface& s = TenLines();
    s.view->firstLine = 9;  // above the limit (6), within the visible count: stays
    EXPECT_EQ(DrawIndex(s.view, 1), 0);
    EXPECT_EQ(s.view->firstLine, 9);
    EXPECT_EQ(s.view->linesDrawn, 1);
    s.view->firstLine = 11;
    EXPECT_EQ(DrawIndex(s.view, 1), 0);
    EXPECT_EQ(s.view->firstLine, 6);
    EXPECT_EQ(s.view->linesDrawn, 4) << "four whole lines fit in four and a half";
}

// The box picture by kind of entry, beside the first line of each entry on the screen only.
TEST_F(IndexViewTest, EachEntryShowsItsBoxBesideItsFirstLineOnTheScreen) {
    IndexSurface& s = MakeView(4, 300, 10, 20);
    IndexBuilder b;
    b.Heading(7, 0x81, 1, "ab");             // closed section
    b.Heading(8, 0xC1, 1, "ab");             // open section
    b.Leaf(1, kPlainVisible, 1, "ab");       // lesson
    b.Leaf(2, kPlainVisible, 1, "aaa bbb");  // two lines
    ASSERT_EQ(s.Layout(b), 0);
    ASSERT_EQ(s.view->lineCount, 5);
    ASSERT_EQ(DrawIndex(s.view, 1), 0);
    int32_t h = s.Height();
    auto boxAt = [&](uint32_t i) {
        const IndexLine& line = s.Line(i);
        return std::make_pair(line.x + line.extent + kIndexBoxGap,
                              s.view->top + int32_t(i) * h + (h - 9) / 2);
    };
    auto ink = [&](std::pair<int32_t, int32_t> at, int dx, int dy) {
        return IsInk(CanvasPixel(s.canvas, at.first + dx, at.second + dy));
    };
    for (uint32_t i = 0; i < 4; i++) {
        auto at = boxAt(i);
        EXPECT_TRUE(ink(at, 0, 8) && ink(at, 0, 0)) << "left edge of the box of line " << i;
        EXPECT_EQ(at.first + 9, s.view->left + s.view->width) << "level 1 ends the box at the right edge";
    }
    EXPECT_TRUE(ink(boxAt(0), 4, 2)) << "plus: the upright stroke";
    EXPECT_TRUE(ink(boxAt(0), 4, 4));
    EXPECT_FALSE(ink(boxAt(1), 4, 2)) << "minus: no upright stroke";
    EXPECT_TRUE(ink(boxAt(1), 4, 4));
    EXPECT_FALSE(ink(boxAt(2), 8, 0)) << "page: the folded corner";
    EXPECT_TRUE(ink(boxAt(2), 5, 1));
    // The second line of the two-line entry has no box of its own.
    auto second = boxAt(4);
    EXPECT_EQ(CountColour(s.canvas, Rect{second.first, second.second, second.first + 9, second.second + 9},
                          Rgb(255, 255, 255)),
              81);

    // Scrolled so that the two-line entry's first line is off the screen: its box moves down.
    s.view->firstLine = 4;
    ASSERT_EQ(DrawIndex(s.view, 1), 0);
    int32_t x = s.Line(4).x + s.Line(4).extent + kIndexBoxGap, y = s.view->top + (h - 9) / 2;
    EXPECT_TRUE(IsInk(CanvasPixel(s.canvas, x, y + 8)));
}

TEST_F(IndexViewTest, ALargeBoldEntryDrawsBlueAndThePlainOnesBlack) {
    IndexSurface& s = MakeView(6, 300);
    IndexBuilder b;
    b.Leaf(1, 0x8C, 1, "abcd");
    b.Leaf(2, kPlainVisible, 1, "abcd");
    ASSERT_EQ(s.Layout(b), 0);
    ASSERT_EQ(DrawIndex(s.view, 1), 0);
    const IndexLine& blue = s.Line(0);
    const IndexLine& black = s.Line(1);
    auto count = [&](const IndexLine& l, int32_t y, Colour c) {
        return CountColour(s.canvas, Rect{l.x, y, l.x + l.extent, y + l.height}, c);
    };
    EXPECT_GT(count(blue, 0, kColourBlue), 0);
    EXPECT_EQ(count(black, blue.height, kColourBlue), 0);
    EXPECT_GT(count(black, blue.height, kColourBlack), 0);
    EXPECT_EQ(GetTextColour(s.dc), kColourBlack) << "the colour is given back";
    EXPECT_EQ(ConvBuffer.alefOverride, kAlefLatin);
}

TEST_F(IndexViewTest, ALongListGrowsItsLinesInSteps) {
    IndexSurface& s = MakeView(10);
    IndexBuilder b;
    for (uint16_t n = 1; n <= 300; n++) b.Leaf(n, kPlainVisible, 1, "ab");
    ASSERT_EQ(s.Layout(b), 0);
    EXPECT_EQ(s.view->lineCount, 300);
    EXPECT_EQ(s.view->capacity, 356) << "100, then steps of 128";
    EXPECT_EQ(s.Line(299).id, 0x4000 + 300);
}

}  // namespace
