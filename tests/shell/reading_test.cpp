// Reading comfort over the real book on the headless backend: the reader's place kept across new
// layouts, paging back that undoes paging forward, links from the keyboard, the Go menu by its letter
// and the text column on wide windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
        int32_t fontSize;  // 0: no font change
    } steps[] = {
        {"resize 360 720\n", 0}, {"resize 800 800\n", 0}, {"resize 480 800\n", 0},
        {"", 24},                {"resize 360 720\n", 0}, {"", 13},
    };
    bool unitsMoved = false;
    for (const Step& s : steps) {
        if (s.fontSize) {
            FontDesc font = App.Font;
            font.size = s.fontSize;
            App.Font = font;
            ASSERT_GE(SetViewFont(View(), &App.Font), 0);
        } else {
            Feed(s.script);
        }
        EXPECT_TRUE(Holds(TopLine(View()), byte))
            << s.script << s.fontSize << ": top line at " << TopLine(View())->offset << " does not hold " << byte;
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
