// The layer's vertical scroll bar: range and position, and the scroll codes sent by taps on its
// arrows and page areas and by dragging its thumb. The window is 240 x 320, so the bar occupies
// x 224..239, with 16-pixel arrows at the top and bottom and a 288-pixel track between them.
#include "tests/platform/window/window_fixture.h"

namespace {

using CodeList = std::vector<std::pair<int, int>>;

class ScrollBarTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        w = MainWindow(WS_VISIBLE | WS_VSCROLL);
        Set(0, 100, 0);
        HeadlessRun();
        gLog.clear();
    }
    void Set(int32_t min, int32_t max, int32_t pos) {
        ScrollInfo si = {SIF_RANGE | SIF_POS, min, max, 0, pos, 0};
        SetScrollInfo(w, SB_VERT, &si, 1);
    }
    // The scroll messages seen since the last call, as (code, position) pairs.
    CodeList Codes() {
        CodeList out;
        for (const LoggedMessage& m : Messages(WM_VSCROLL, w))
            out.push_back({LowWord(intptr_t(m.wParam)), int16_t(HighWord(intptr_t(m.wParam)))});
        gLog.clear();
        return out;
    }
    PlatformWindow* w = nullptr;
};

TEST_F(ScrollBarTest, ArrowsAndPageAreasSendTheirCodesThenEndScroll) {
    struct Case {
        int32_t pos;
        const char* script;
        CodeList codes;
    };
    const Case cases[] = {
        {0, "tap 232 8", {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {0, "tap 232 312", {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {0, "touch 232 312", {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},  // a finger on the bar is not a drag
        {0, "tap 232 200", {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {50, "tap 232 30", {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
        {50, "tap 232 300", {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {100, "tap 232 100", {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
    };
    for (const Case& c : cases) {
        Set(0, 100, c.pos);
        Run(c.script);
        EXPECT_EQ(Codes(), c.codes) << c.pos << " " << c.script;
    }
    // Presses on the bar are not presses in the client area.
    EXPECT_TRUE(Messages(WM_LBUTTONDOWN, w).empty());
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndReleaseSetsThePosition) {
    // Position 0: the thumb is the first 16 pixels of the track (y 16..31). Half of the 272 pixels it
    // can travel is position 50 of 100.
    Run("press 232 24\nmove 232 92\nmove 232 160\nmove 232 160\nrelease 232 160");
    CodeList expected = {{SB_THUMBTRACK, 25}, {SB_THUMBTRACK, 50}, {SB_THUMBPOSITION, 50}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(Codes(), expected);
    ScrollInfo si = {SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(w, SB_VERT, &si);
    EXPECT_EQ(si.pos, 0);  // the program sets the position, not the bar
    // Dragged past either end, the position stops at the range.
    Run("press 232 24\nmove 232 400\nrelease 232 400\npress 232 300\nmove 232 -50\nrelease 232 -50");
    expected = {{SB_THUMBTRACK, 100},
                {SB_THUMBPOSITION, 100},
                {SB_ENDSCROLL, 0},
                {SB_PAGEDOWN, 0},
                {SB_ENDSCROLL, 0}};
    EXPECT_EQ(Codes(), expected);
}

TEST_F(ScrollBarTest, PositionIsKeptInsideTheRangeAndAnEmptyRangeHasNoThumb) {
    ScrollInfo si = {SIF_RANGE | SIF_POS, 0, 10, 0, 25, 0};
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, 1), 10);
    si = {SIF_POS, 0, 0, 0, -3, 0};
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, 1), 0);
    ScrollInfo got = {SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_EQ(GetScrollInfo(w, SB_VERT, &got), 1);
    EXPECT_EQ(got.min, 0);
    EXPECT_EQ(got.max, 10);
    Set(0, 0, 0);
    Run("tap 232 150");
    EXPECT_TRUE(Codes().empty());
    // A window without the style has no bar to set.
    PlatformWindow* plain =
        CreateWindow(0, kTestClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0, nullptr);
    EXPECT_EQ(SetScrollInfo(plain, SB_VERT, &si, 1), 0);
    EXPECT_EQ(GetScrollInfo(plain, SB_VERT, &got), 0);
}

TEST_F(ScrollBarTest, TheThumbIsDrawnWhereThePositionIs) {
    const Colour face = Rgb(192, 192, 192);
    struct Case {
        int32_t pos;
        Rect thumbArea, emptyArea;
    };
    const Case cases[] = {
        {0, {226, 18, 238, 30}, {226, 290, 238, 302}},
        {100, {226, 290, 238, 302}, {226, 18, 238, 30}},
    };
    for (const Case& c : cases) {
        Set(0, 100, c.pos);
        HeadlessRun();
        EXPECT_GT(CountColour(c.thumbArea, face), 100) << c.pos;
        EXPECT_EQ(CountColour(c.emptyArea, face), 0) << c.pos;
    }
    Snapshot("scrollbar_end.png");
}

}  // namespace
