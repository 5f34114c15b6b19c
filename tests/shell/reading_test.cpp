// Reading comfort over the real book on the headless backend: the reader's place kept across new
// layouts, paging back that undoes paging forward, links from the keyboard, the Go menu by its letter
// and the text column on wide windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/records.h"
#include "index/navigation.h"
#include "tests/shell/program_fixture.h"
#include "view/host.h"

namespace {

constexpr uint32_t kChosen = kDefaultFlags | kFlagLessonChosen;

// The line record at the top of the page (the line below when the page starts on a blank line).
const LineRec* TopLine(const ArticleView* view) {
    uint32_t units = 0;
    const LineRec* line = view->lines;
    for (; line->flags && units < view->firstLine; line++) units += (line->flags & kStyleBlankAfter) ? 2 : 1;
    return line;
}

// The byte a reader reads first on a line: Hebrew is stored in visual order, so it ends the stretch.
uint16_t FirstReadByte(const LineRec* line) {
    bool hebrew = (line->flags & kStyleHebrew) != 0;
    return uint16_t(hebrew && line->length ? line->offset + line->length - 1 : line->offset);
}

bool Holds(const LineRec* line, uint16_t byte) {
    return line->length ? line->offset <= byte && byte < line->offset + line->length : line->offset == byte;
}

class ReadingTest : public ProgramTest {
protected:
    void StartOn(uint16_t lesson, int32_t width, int32_t height, uint32_t flags = kChosen) {
        ResetHeadless(width, height);
        PresetFont();
        Preset({{u"Lesson", lesson}, {u"Flags", flags}, {u"LastPosition", 0}});
        Start();
    }
    // A tap in the lower (forward) or upper (back) half of the view that falls on no link.
    std::string PagingTap(bool forward) {
        const ArticleView* view = View();
        int32_t x = view->x + view->width / 2, mid = view->y + view->height / 2;
        for (int32_t d = 20; d < view->height / 2; d += 4) {
            int32_t y = forward ? mid + d : mid - d;
            if (!LinkAtPoint(view, x, y)) return Tap(x, y);
        }
        ADD_FAILURE() << "links fill the half";
        return "";
    }
    // Puts the page at `line` and draws it, as the keys leave it.
    void ShowLine(uint16_t line) {
        View()->firstLine = line;
        RedrawView(App.MainWindow, kPaintAll);
    }
};

// After any new layout of the same lesson the line holding the old top line's first byte is on top.
TEST_F(ReadingTest, ANewSizeOrFontKeepsTheTopLinesText) {
    StartOn(30, 480, 800);
    Feed("key Home\nkey PageDown\nkey PageDown\nkey PageDown\n");
    ASSERT_GT(FirstLine(), 0);
    const uint16_t byte = FirstReadByte(TopLine(View()));
    const uint16_t units480 = FirstLine();

    struct Step {
        const char* script;
        const char16_t* face;  // nullptr: no font change
        int32_t fontSize;
    } steps[] = {
        {"resize 360 720\n", nullptr, 0},
        {"resize 800 800\n", nullptr, 0},
        {"resize 480 800\n", nullptr, 0},
        {"", u"David CLM", 24},
        {"resize 360 720\n", nullptr, 0},
        {"", u"DejaVu Sans", 13},
        // A new scale lays the lesson out again like a new size, with or without a resize by the display.
        {"scale 1.5\n", nullptr, 0},
        {"scale 2\nresize 960 1600\n", nullptr, 0},
        {"scale 1\nresize 480 800\n", nullptr, 0},
    };
    bool unitsMoved = false;
    for (const Step& s : steps) {
        if (s.face) {
            FontDesc font = App.Font;
            std::u16string face = s.face;
            face.copy(font.faceName, face.size());
            font.faceName[face.size()] = 0;
            font.size = s.fontSize;
            App.Font = font;
            ASSERT_GE(SetViewFont(View(), &App.Font), 0);
        } else {
            Feed(s.script);
        }
        EXPECT_TRUE(Holds(TopLine(View()), byte)) << s.script << s.fontSize << ": top line at "
                                                  << TopLine(View())->offset << " does not hold " << byte;
        unitsMoved |= FirstLine() != units480;
    }
    EXPECT_TRUE(unitsMoved) << "the line number alone would have kept the place";
    const uint16_t last = FirstLine();
    Finish();
    EXPECT_EQ(Stored(u"LastPosition"), last) << "stored in line units";
}

// PgDn then PgUp, and a tap in the lower half then one in the upper half, come back to the line they
// started from, over lessons with titles, double spacing, rules and link boxes.
TEST_F(ReadingTest, PagingBackReturnsExactlyToTheStartingLine) {
    struct Case {
        uint16_t lesson;
        uint32_t flags;
    } cases[] = {
        {2, kChosen},
        {3, kChosen},
        {30, kChosen},
        {17, kChosen},
        {53, (kChosen & ~kFlagKeyPageStepMask & ~kFlagTapPageStepMask) | 0x200000 | 0x02000000},
    };
    int differing = 0;
    for (const Case& c : cases) {
        StartOn(c.lesson, 480, 800, c.flags);
        for (uint16_t start = 0; start < View()->scrollLimit; start += 3) {
            for (bool keys : {true, false}) {
                ShowLine(start);
                Feed(keys ? "key PageDown\n" : PagingTap(true).c_str());
                int32_t forward = FirstLine() - start, drawn = View()->pageLines;
                Feed(keys ? "key PageUp\n" : PagingTap(false).c_str());
                EXPECT_EQ(App.Lesson, c.lesson);
                EXPECT_EQ(FirstLine(), start) << "lesson " << c.lesson << (keys ? " keys" : " taps");
                if (forward != drawn - 1 && forward != drawn / 2) differing++;
            }
        }
        // Two steps forward, two back.
        ShowLine(1);
        Feed("key PageDown\nkey PageDown\nkey PageUp\nkey PageUp\n");
        EXPECT_EQ(FirstLine(), 1) << "lesson " << c.lesson;
        Finish();
    }
    EXPECT_GT(differing, 0) << "no start where the page after the step drew a different count";
}

TEST_F(ReadingTest, AMoveBetweenThePageStepsEndsTheTrail) {
    StartOn(30, 480, 800);
    Feed("key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n");
    ASSERT_EQ(FirstLine(), 7);
    Feed("key PageDown\n");
    uint16_t landed = FirstLine();
    Feed("key Down\n");
    int32_t expected = std::max(0, landed + 1 - (View()->pageLines - 1));
    Feed("key PageUp\n");
    EXPECT_EQ(FirstLine(), expected) << "off the trail, PgUp steps by the lines drawn";
    // Back on the line the step landed on, the trail is good again.
    ShowLine(7);
    Feed("key PageDown\nkey Down\nkey Up\nkey PageUp\n");
    EXPECT_EQ(FirstLine(), 7);
    // A new layout forgets the trail: its line units are not the old ones.
    Feed("key PageDown\n");
    ASSERT_EQ(View()->pageTrailCount, 1);
    Feed("resize 470 800\n");
    EXPECT_EQ(View()->pageTrailCount, 0);
}

}  // namespace

namespace {

// Body lines (plain Hebrew text, not the last of their paragraph) and how many bytes they hold.
std::vector<int> BodyLineLengths(const ArticleView* view) {
    std::vector<int> lengths;
    for (const LineRec* line = view->lines; line->flags; line++)
        if ((line->flags & kStyleValueMask) == (kStylePlain | kStyleHebrew) && line[1].flags &&
            line[1].offset + line[1].length == line->offset - 1)
            lengths.push_back(line->length);
    return lengths;
}

// Whether every line, its label included, lies inside the column.
bool LinesInsideColumn(const ArticleView* view) {
    for (const LineRec* line = view->lines; line->flags; line++) {
        int32_t from = line->x - ((line->flags & kStyleHebrew) ? 0 : line->labelWidth);
        int32_t to = line->x + line->width + ((line->flags & kStyleHebrew) ? line->labelWidth : 0);
        if (from < view->textX || to > view->textX + view->textWidth) return false;
    }
    return true;
}

TEST_F(ReadingTest, WideWindowsSetTheTextInACentredColumn) {
    int32_t column = 0;
    for (int32_t width : {480, 1200, 2000}) {
        StartOn(30, width, 800);
        const ArticleView* view = View();
        int32_t left = view->textX - view->x, right = view->x + view->width - (view->textX + view->textWidth);
        EXPECT_TRUE(LinesInsideColumn(view)) << width;
        std::vector<int> lengths = BodyLineLengths(view);
        ASSERT_GT(lengths.size(), 10u);
        std::sort(lengths.begin(), lengths.end());
        int median = lengths[lengths.size() / 2];
        if (width == 480) {
            EXPECT_EQ(left, 0) << "a handheld width keeps the whole view";
            EXPECT_EQ(right, 0);
            EXPECT_EQ(view->textWidth, view->width);
        } else {
            if (!column) column = view->textWidth;
            EXPECT_EQ(view->textWidth, column) << width << ": the column does not grow with the window";
            EXPECT_GT(left, 300) << width;
            EXPECT_LE(std::abs(left - right), 1) << width << ": even margins";
            EXPECT_GE(median, 60) << width << ": about 70 characters a line";
            EXPECT_LE(median, 80) << width;
            // Right-aligned Hebrew reaches the column's right edge.
            int32_t rightmost = 0;
            for (const LineRec* line = view->lines; line->flags; line++)
                rightmost = std::max(rightmost, line->x + line->width + line->labelWidth);
            EXPECT_GE(rightmost, view->textX + view->textWidth - 2) << width;
        }
        Feed(("snapshot reading_column_" + std::to_string(width) + ".png\n").c_str());
        Finish();
        EXPECT_EQ(Stored(u"MaxTextWidth"), -12345) << "the default is not written";
    }
}

TEST_F(ReadingTest, MaxTextWidthChoosesTheColumnAndIsKept) {
    struct Case {
        int32_t stored;
        int32_t column;  // 0: the whole view
        int32_t written;
    } cases[] = {{0, 0, 0}, {600, 600, 600}, {2000, 0, 2000}, {-7, -1, -7}};  // what the reader stored stays
    for (const Case& c : cases) {
        ResetHeadless(1200, 800);
        PresetFont();
        Preset({{u"Lesson", 30}, {u"Flags", kChosen}, {u"MaxTextWidth", uint32_t(c.stored)}});
        Start();
        const ArticleView* view = View();
        if (c.column > 0) {
            EXPECT_EQ(view->textWidth, c.column) << c.stored;
            EXPECT_EQ(view->textX - view->x, (view->width - c.column) / 2) << c.stored;
        } else if (c.column == 0) {
            EXPECT_EQ(view->textWidth, view->width) << c.stored;
        } else {
            EXPECT_LT(view->textWidth, view->width) << c.stored << ": the default column";
        }
        EXPECT_TRUE(LinesInsideColumn(view)) << c.stored;
        Finish();
        EXPECT_EQ(Stored(u"MaxTextWidth"), c.written) << c.stored;
    }
}

}  // namespace

namespace {

// The pixels of the bar's button i as the display shows them.
std::vector<Colour> ButtonPixels(int i) {
    Rect r;
    EXPECT_EQ(CommandBarButtonRect(App.MenuBar, i, &r), 1);
    int32_t x = r.left, y = r.top;
    ClientToScreen(App.MenuBar, &x, &y);
    std::vector<Colour> out;
    for (int32_t py = y; py < y + (r.bottom - r.top); py++)
        for (int32_t px = x; px < x + (r.right - r.left); px++)
            out.push_back(CanvasPixel(LayerCanvas(), px, py));
    return out;
}

// The menu closed with the pointer away from the bar: nothing of the bar stays lit.
TEST_F(ReadingTest, F10ThenEscapeLeavesTheGoButtonPlain) {
    StartOn(30, 480, 640);
    Feed("wait 10\n");
    std::vector<Colour> plain = ButtonPixels(0);
    const char* scripts[] = {
        "key F10\nkey Escape\nwait 10\n",
        "hover 12 12\nkey F10\nhover 300 500\nkey Escape\nhover 310 510\nwait 700\n",
        "hover 12 12\nkey F10\nhover 300 500\nkey Escape\nwait 700\n",
    };
    for (const char* script : scripts) {
        Feed(script);
        EXPECT_EQ(OpenMenuWindow(), nullptr);
        EXPECT_TRUE(ButtonPixels(0) == plain) << script;
    }
    Feed("snapshot reading_f10_escape.png\n");
}

}  // namespace

namespace {

TEST_F(ReadingTest, AltGOpensTheGoMenu) {
    for (int32_t bottom : {0, 1}) {
        ResetHeadless(480, 640);
        PresetFont();
        Preset({{u"Lesson", 30}, {u"Flags", kChosen}});
        ASSERT_EQ(StoreValue(kMakerKey, u"MenuBarOnBottom", REG_DWORD, {uint8_t(bottom), 0, 0, 0}), kRegOk);
        SaveAndReread();
        Start();
        ASSERT_EQ(App.MenuBarOnBottom, bottom);
        // In the menu, N chooses "Next Article".
        Feed("key alt+G\nchar n\n");
        EXPECT_EQ(OpenMenuWindow(), nullptr);
        EXPECT_EQ(App.Lesson, 31) << bottom;
        Feed("key alt+G\nkey Escape\n");
        EXPECT_EQ(App.Lesson, 31) << bottom;
        Finish();
    }
}

}  // namespace

namespace {

// The first line records of the links the last draw showed, top to bottom.
std::vector<int> PageLinkStarts(const ArticleView* view) {
    std::vector<int> starts;
    for (const LinkEntry* e = view->links; e && e->line; e++) {
        const LineRec* line = e->line;
        while (line > view->lines && line[-1].linkId == line->linkId) line--;
        int start = int(line - view->lines);
        if (starts.empty() || starts.back() != start) starts.push_back(start);
    }
    return starts;
}

// The first line record of the next link after the one starting at `start`, or -1.
int NextLinkAfter(const ArticleView* view, int start) {
    int k = start;
    while (view->lines[k].flags && view->lines[k].linkId == view->lines[start].linkId) k++;
    for (; view->lines[k].flags; k++)
        if (view->lines[k].linkId && view->lines[k].linkId != kBackLinkId) return k;
    return -1;
}

// Pixels of the focus frame's colour on the view.
int FocusPixels() {
    const ArticleView* view = App.View;
    int n = 0;
    for (int32_t y = view->y; y < view->y + view->height; y++)
        for (int32_t x = view->x; x < view->x + view->width; x++)
            if (CanvasPixel(LayerCanvas(), x, y) == kColourFocus) n++;
    return n;
}

TEST_F(ReadingTest, TabMovesAFocusFrameThroughThePagesLinksThenOnward) {
    StartOn(3, 480, 640);
    const std::vector<int> starts = PageLinkStarts(View());
    ASSERT_GE(starts.size(), 2u) << "lesson 3 shows links on its first page";
    EXPECT_EQ(FocusPixels(), 0) << "no frame before Tab";
    for (int start : starts) {
        Feed("key Tab\n");
        EXPECT_EQ(View()->focusLink, start + 1);
        EXPECT_EQ(FocusedLinkId(View()), View()->lines[start].linkId);
        EXPECT_EQ(FirstLine(), 0) << "links on the page need no scrolling";
        EXPECT_GT(FocusPixels(), 40) << "a clearly drawn frame";
    }
    Feed("snapshot reading_link_focus.png\n");
    // Past the page's last link, the next one comes onto the page.
    int next = NextLinkAfter(View(), starts.back());
    ASSERT_GE(next, 0);
    Feed("key Tab\n");
    EXPECT_GT(FirstLine(), 0);
    EXPECT_EQ(View()->focusLink, next + 1);
    EXPECT_EQ(FocusedLinkId(View()), View()->lines[next].linkId) << "the frame is on the page";
    // Shift+Tab goes back to the link before it, above the page now.
    Feed("key shift+Tab\n");
    EXPECT_EQ(View()->focusLink, starts.back() + 1);
    EXPECT_EQ(FocusedLinkId(View()), View()->lines[starts.back()].linkId);
    EXPECT_GT(FocusPixels(), 40);

    // Enter follows it; Backspace comes back to the place left.
    uint16_t left = FirstLine();
    uint16_t target = View()->lines[starts.back()].linkId;
    Feed("key Enter\n");
    EXPECT_EQ(App.Lesson, target);
    EXPECT_EQ(App.PreviousLesson, 3);
    EXPECT_EQ(FocusPixels(), 0) << "a new lesson starts without a focus";
    Feed("key Backspace\n");
    EXPECT_EQ(App.Lesson, 3);
    EXPECT_EQ(FirstLine(), left);
    // Without a back link Backspace and Alt+Left do nothing; Left alone is still the lesson before.
    Feed("key Backspace\nkey alt+Left\n");
    EXPECT_EQ(App.Lesson, 3);
    EXPECT_EQ(FirstLine(), left);
    Feed("key Left\n");
    EXPECT_EQ(App.Lesson, 2);
}

TEST_F(ReadingTest, TabFindsTheNextLinkBelowAPageWithoutOne) {
    StartOn(30, 480, 640);
    ASSERT_TRUE(PageLinkStarts(View()).empty());
    Feed("key shift+Tab\n");
    EXPECT_EQ(FirstLine(), 0) << "no link above the first page";
    EXPECT_EQ(View()->focusLink, 0);
    Feed("key Tab\n");
    ASSERT_EQ(FocusedLinkId(View()), 31) << "the lesson's first link, brought onto the page";
    uint16_t at = FirstLine();
    EXPECT_GT(at, 0);
    // Enter with a focused link follows it even with a search string stored.
    App.SearchString[0] = 'a';
    App.SearchString[1] = 0;
    Feed("key Enter\n");
    EXPECT_EQ(App.Lesson, 31);
    EXPECT_EQ(FocusedLinkId(View()), 0);
    Feed("key alt+Left\n");
    EXPECT_EQ(App.Lesson, 30);
    EXPECT_EQ(FirstLine(), at);
    // Taps keep their way: a tap on a link follows it whatever has the focus.
    Feed("key Tab\nkey Tab\n");
    ASSERT_EQ(FocusedLinkId(View()), 32);
    Feed(TapOnLink(33).c_str());
    EXPECT_EQ(App.Lesson, 33);
}

}  // namespace
