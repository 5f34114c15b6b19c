// The index dialog in the whole program on the headless backend: Ctrl+D and the bar's button open it,
// a tap on a lesson goes there, Escape and OK change nothing, headings open and close, the Bookmarks
// section lists the bookmarked lessons. While the modal dialog runs, the test sees it through the
// dialog's observer, which queues the taps from where the entries are drawn.
#include "index/index_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "content/records.h"
#include "index/index_sections.h"
#include "index/index_view.h"
#include "index/navigation.h"
#include "platform/window/dialog.h"
#include "tests/shell/program_fixture.h"

namespace {

// What the observer saw when the dialog opened.
struct Opened {
    int count = 0;
    std::vector<uint16_t> visibleIds;
    Rect client = {};
    Rect window = {};
    uint16_t scrollLimit = 0;
    int32_t barMax = -1;
};

Opened* seen = nullptr;
std::function<std::string(const IndexDialogState*)>* plan = nullptr;

void Observe(const IndexDialogState* state) {
    Opened& o = *seen;
    o.count++;
    o.visibleIds.clear();
    for (const IndexLine* l = state->list->lines; l->style; l++)
        if (l->style & kIndexStyleVisible) o.visibleIds.push_back(l->id);
    GetClientRect(state->dialog, &o.client);
    GetWindowRect(state->dialog, &o.window);
    o.scrollLimit = state->list->scrollLimit;
    ScrollInfo si = {};
    si.mask = SIF_RANGE | SIF_POS;
    if (GetScrollInfo(state->dialog, SB_VERT, &si)) o.barMax = si.max;
    if (*plan) {
        std::string script = (*plan)(state);
        EXPECT_EQ(HeadlessLoadScript(script.c_str()), 0) << script;
    }
}

// A tap, in display coordinates, on the middle of the text of the first visible line of entry `id`.
std::string TapOnEntry(const IndexDialogState* state, uint16_t id) {
    const IndexView* v = state->list;
    int32_t y = v->top;
    for (uint32_t i = IndexPageStart(v); v->lines[i].style; i++) {
        const IndexLine& line = v->lines[i];
        if (!(line.style & kIndexStyleVisible)) continue;
        if (line.id == id) {
            int32_t x = line.x + line.extent / 2, ty = y + line.height / 2;
            ClientToScreen(state->dialog, &x, &ty);
            return "tap " + std::to_string(x) + " " + std::to_string(ty) + "\n";
        }
        y += line.height;
    }
    ADD_FAILURE() << "entry " << id << " is not on the page";
    return "";
}

intptr_t ProbeProc(PlatformWindow*, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

// Whether the window layer makes dialogs yet (its dialog manager may still be a stand-in).
bool DialogsWork() {
    DialogTemplate probe = {WS_POPUP | WS_CAPTION, 0, 0, 0, 40, 40, 0, u"probe", nullptr, 0, nullptr};
    PlatformWindow* d = CreateDialogIndirectParam(&probe, App.MainWindow, ProbeProc, 0);
    if (!d) return false;
    DestroyWindow(d);
    return true;
}

// A tap on the box of the entry in row `row` of the page (rows of the first line's height).
std::string TapOnRow(const IndexDialogState* state, int32_t row) {
    const IndexView* v = state->list;
    int32_t h = v->lines[0].height;
    int32_t x = v->left + v->width - 4, y = v->top + row * h + h / 2;
    ClientToScreen(state->dialog, &x, &y);
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

class IndexDialogTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        seen = &opened;
        plan = &next;
        SetIndexDialogObserver(Observe);
    }
    void TearDown() override {
        SetIndexDialogObserver(nullptr);
        ProgramTest::TearDown();
        seen = nullptr;
        plan = nullptr;
    }
    void StartReader() {
        Start();
        if (!DialogsWork()) GTEST_SKIP() << "the window layer makes no dialogs yet";
    }
    Opened opened;
    std::function<std::string(const IndexDialogState*)> next;
};

TEST_F(IndexDialogTest, CtrlDAndATapOnALessonGoThereWithoutABackLink) {
    StartReader();
    if (IsSkipped()) return;
    ASSERT_EQ(App.Lesson, kThisWeekLesson);
    next = [](const IndexDialogState* s) { return TapOnEntry(s, 0x4000 | 7); };
    Feed("key ctrl+D\n");
    EXPECT_EQ(opened.count, 1);
    EXPECT_EQ(App.Lesson, 7);
    EXPECT_EQ(FirstLine(), 0);
    EXPECT_FALSE(BackLinkShown());
    EXPECT_EQ(App.PreviousLesson, 0) << "the index clears the history";
    EXPECT_EQ(App.Flags & kFlagLessonChosen, kFlagLessonChosen);
    EXPECT_EQ(GetActiveWindow(), App.MainWindow) << "the dialog is gone";

    // The dialog fills the main window's area, the list fills its client area, and the bar's range
    // is the list's scroll limit.
    Rect main;
    GetWindowRect(App.MainWindow, &main);
    EXPECT_EQ(opened.window.left, main.left);
    EXPECT_EQ(opened.window.right, main.right);
    EXPECT_EQ(opened.window.bottom, main.bottom);
    EXPECT_GT(opened.client.right, kDisplayWidth / 2);
    EXPECT_EQ(opened.barMax, opened.scrollLimit);
    EXPECT_GT(opened.scrollLimit, 0) << "40 entries do not fit in 640 pixels";
}

TEST_F(IndexDialogTest, EscapeAndOkChangeNothing) {
    StartReader();
    if (IsSkipped()) return;
    Feed("key Down\nkey Down\n");
    uint16_t line = FirstLine();
    for (const char* script : {"key ctrl+D\nkey Escape\n", "command 107\nkey Enter\n"}) {
        Feed(script);
        EXPECT_EQ(App.Lesson, kThisWeekLesson) << script;
        EXPECT_EQ(FirstLine(), line) << script;
        EXPECT_EQ(GetActiveWindow(), App.MainWindow) << script;
    }
    EXPECT_EQ(opened.count, 2) << "the bar's Choose Article opens it too";
    EXPECT_EQ(App.Flags & kFlagLessonChosen, 0u) << "This Week's lesson stays unchosen";
}

TEST_F(IndexDialogTest, TappingTheCurrentLessonClosesTheDialogAndStaysPut) {
    StartReader();
    if (IsSkipped()) return;
    Feed("key Down\n");
    uint16_t line = FirstLine();
    next = [](const IndexDialogState* s) { return TapOnEntry(s, 0x4000 | kThisWeekLesson); };
    Feed("key ctrl+D\n");
    EXPECT_EQ(opened.count, 1);
    EXPECT_EQ(App.Lesson, kThisWeekLesson);
    EXPECT_EQ(FirstLine(), line) << "the main window did nothing";
}

// Where a tap on lesson `lesson` of the closed section of 40..53 falls once the section is open:
// its lessons show right below the heading. The whole list fits on the page.
// dx moves the tap sideways: a tap on the box of a dialog that has become dx pixels wider.
std::string TapInOpenedSection(const IndexDialogState* state, uint16_t lesson, int32_t dx = 0) {
    const IndexView* v = state->list;
    int32_t y = v->top;
    for (uint32_t i = 0; v->lines[i].style; i++) {
        const IndexLine& line = v->lines[i];
        uint16_t n = line.id & 0x3FFF;
        bool shown = (line.style & kIndexStyleVisible) || ((line.id & 0x4000) && n >= 40 && n <= 53);
        if (!shown) continue;
        if (line.id == (0x4000 | lesson)) {
            int32_t x = dx ? line.x + line.extent + 8 + dx : line.x + line.extent / 2,
                    ty = y + line.height / 2;
            ClientToScreen(state->dialog, &x, &ty);
            return "tap " + std::to_string(x) + " " + std::to_string(ty) + "\n";
        }
        y += line.height;
    }
    ADD_FAILURE() << "no lesson " << lesson;
    return "";
}

// A tap on the section heading opens it and keeps the dialog open; a tap on a lesson it showed goes
// there. With a small font the whole index fits on the page.
TEST_F(IndexDialogTest, AHeadingOpensInPlaceAndItsLessonsCanBeChosen) {
    Preset({{u"FontSize", 8}});
    StartReader();
    if (IsSkipped()) return;
    next = [](const IndexDialogState* s) { return TapOnEntry(s, 0xBFD7) + TapInOpenedSection(s, 50); };
    Feed("key ctrl+D\n");
    EXPECT_EQ(opened.count, 1);
    EXPECT_EQ(opened.scrollLimit, 0) << "all of it fits";
    EXPECT_EQ(App.Lesson, 50);

    // Now 50 and 51 show under the closed heading. A tap opens it, a second closes it and hides them
    // all: a tap where lesson 41 was (and 51 still would be, had nothing closed) falls below the lines.
    next = [](const IndexDialogState* s) {
        std::string heading = TapOnEntry(s, 0xBFD7);
        return heading + heading + TapInOpenedSection(s, 41) + "key Escape\n";
    };
    Feed("key ctrl+D\n");
    EXPECT_EQ(App.Lesson, 50);
}

// A change of size lays the list out again and keeps the section the user opened.
TEST_F(IndexDialogTest, AResizeKeepsTheSectionsTheUserOpened) {
    Preset({{u"FontSize", 8}});
    StartReader();
    if (IsSkipped()) return;
    next = [](const IndexDialogState* s) {
        return TapOnEntry(s, 0xBFD7) + "resize 400 640\n" + TapInOpenedSection(s, 41, -80);
    };
    Feed("key ctrl+D\n");
    EXPECT_EQ(App.Lesson, 41);
    EXPECT_EQ(View()->width + GetSystemMetrics(SM_CXVSCROLL), 400) << "the main window followed";
}

// The dialog opens with the current lesson's section showing that lesson and the one after it.
TEST_F(IndexDialogTest, TheCurrentLessonsSectionIsOpenedAtTheLesson) {
    StartReader();
    if (IsSkipped()) return;
    GoToLesson(App.MainWindow, 45, 0, 0);
    next = [](const IndexDialogState*) { return std::string("key Escape\n"); };
    Feed("key ctrl+D\n");
    ASSERT_GE(opened.visibleIds.size(), 3u);
    std::vector<uint16_t> tail(opened.visibleIds.end() - 3, opened.visibleIds.end());
    EXPECT_EQ(tail, (std::vector<uint16_t>{0xBFD7, 0x402D, 0x402E}));
    EXPECT_EQ(App.Lesson, 45);
}

TEST_F(IndexDialogTest, ABookmarkedLessonIsListedUnderBookmarksAndOpensFromThere) {
    StartReader();
    if (IsSkipped()) return;
    GoToLesson(App.MainWindow, 12, 0, 0);
    Feed("command 123\n");
    GoToLesson(App.MainWindow, 3, 0, 0);
    next = [](const IndexDialogState* s) { return TapOnEntry(s, 0x4000 | 12); };  // the first: Bookmarks'
    Feed("key ctrl+D\n");
    ASSERT_GE(opened.visibleIds.size(), 3u);
    EXPECT_EQ(opened.visibleIds[0], 0x8877) << "the Bookmarks heading first";
    EXPECT_EQ(opened.visibleIds[1], 0x400C);
    EXPECT_EQ(opened.visibleIds[2], 0x4001) << "then the book's index";
    EXPECT_EQ(App.Lesson, 12);
    EXPECT_TRUE(Marked(kCmdBookmark));
}

// From the keyboard alone: the row starts on the lesson being read; Home, Down and Enter reach a
// bookmark; End, Left (open), Down and Enter choose a lesson of the closed section. Tab changes
// nothing, Escape still cancels.
TEST_F(IndexDialogTest, TheKeyboardAloneReachesABookmarkOpensASectionAndChoosesALesson) {
    StartReader();
    if (IsSkipped()) return;
    GoToLesson(App.MainWindow, 12, 0, 0);
    Feed("command 123\n");
    GoToLesson(App.MainWindow, 3, 0, 0);
    struct Case {
        const char* keys;
        uint16_t lesson;
    } const cases[] = {
        {"key Tab\nkey Enter\n", 3},
        {"key Home\nkey Down\nkey Enter\n", 12},
        {"key End\nkey Left\nkey Down\nkey Down\nkey Enter\n", 41},
        {"key Up\nkey Up\nkey Escape\n", 41},
    };
    for (const Case& c : cases) {
        next = [&c](const IndexDialogState*) { return std::string(c.keys); };
        Feed("key ctrl+D\n");
        EXPECT_EQ(App.Lesson, c.lesson) << c.keys;
        EXPECT_EQ(GetActiveWindow(), App.MainWindow) << c.keys;
    }
    EXPECT_EQ(opened.visibleIds[0], 0x8877) << "the Bookmarks heading first";
}

// The wheel moves three lines a step, Page Up a page; where the list stands shows in which lesson a
// tap on the top row opens.
TEST_F(IndexDialogTest, TheWheelScrollsTheList) {
    StartReader();
    if (IsSkipped()) return;
    next = [](const IndexDialogState* s) {
        Rect r;
        GetWindowRect(s->dialog, &r);
        std::string at =
            std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
        return "wheel " + at + " -2\n" + TapOnRow(s, 0);
    };
    Feed("key ctrl+D\n");
    EXPECT_EQ(App.Lesson, 7) << "six lines down";
}

// The bar's Choose Article button opens the dialog as Ctrl+D does.
TEST_F(IndexDialogTest, TheBarsButtonOpensIt) {
    StartReader();
    if (IsSkipped()) return;
    ASSERT_NE(App.MenuBar, nullptr);
    int last = CommandBarButtonCount(App.MenuBar) - 1;
    Rect r;
    ASSERT_EQ(CommandBarButtonRect(App.MenuBar, last, &r), 1);
    int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    ClientToScreen(App.MenuBar, &x, &y);
    next = [](const IndexDialogState* s) { return TapOnEntry(s, 0x4000 | 9); };
    Feed(Tap(x, y).c_str());
    EXPECT_EQ(opened.count, 1);
    EXPECT_EQ(App.Lesson, 9);
}

// The scroll bar's codes: a line, a page (the lines the last draw showed, within the limit), the
// thumb, the top, and SB_BOTTOM, which moves one line down, not to the end.
TEST_F(IndexDialogTest, TheScrollBarsCodesMoveTheList) {
    StartReader();
    if (IsSkipped()) return;
    GoToLesson(App.MainWindow, 5, 0, 0);  // its row is on the first page
    struct Case {
        std::vector<uintptr_t> codes;  // wParam of each WM_VSCROLL
        bool page;                     // expect a page down rather than `lesson`
        uint16_t lesson;
    } cases[] = {
        {{SB_LINEDOWN}, false, 2},
        {{SB_PAGEDOWN}, true, 0},
        {{SB_THUMBTRACK | (5u << 16)}, false, 6},
        {{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_TOP}, false, 1},
        {{SB_LINEDOWN, SB_LINEDOWN, SB_PAGEUP}, false, 1},
        {{SB_BOTTOM}, false, 2},
    };
    for (const Case& c : cases) {
        uint16_t expected = c.lesson;
        next = [&c, &expected](const IndexDialogState* s) {
            if (c.page) expected = uint16_t(std::min<int32_t>(s->list->linesDrawn, s->list->scrollLimit) + 1);
            for (uintptr_t code : c.codes) PostMessage(s->dialog, WM_VSCROLL, code, 0);
            return TapOnRow(s, 0);
        };
        Feed("key ctrl+D\n");
        EXPECT_EQ(App.Lesson, expected) << "case " << &c - cases;
        GoToLesson(App.MainWindow, 5, 0, 0);  // its row is on the first page
    }
}

}  // namespace
