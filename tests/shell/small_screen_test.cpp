// The reader on small screens, on the headless backend: a Linux phone (360 x 720) and the handheld
// the program was first shaped for (240 x 320); the phone and the desktop's default window (480 x
// 800) again at the scales 1.25 and 1.5, where sizes are logical and the script's positions device
// pixels. The bar, its Go menu, its tooltips and the lesson
// must lie inside the screen and answer taps there. Each case also saves a picture for a person.
#include <functional>
#include <string>

#include "platform/window/dialog.h"
#include "tests/shell/program_fixture.h"

namespace {

struct Screen {
    int32_t width, height;  // logical pixels
    int32_t scale = kScaleOne;
};
const Screen kScreens[] = {{360, 720}, {240, 320}};
const Screen kScaledScreens[] = {{360, 720},      {240, 320},      {360, 720, 150},
                                 {360, 720, 180}, {480, 800, 150}, {480, 800, 180}};

std::string Name(const Screen& s) {
    std::string name = std::to_string(s.width) + "x" + std::to_string(s.height);
    return s.scale == kScaleOne ? name : name + "@" + std::to_string(s.scale * 100 / kScaleOne);
}

// A hidden window whose timer runs a function from inside whatever loop is running then: a menu's
// or a message box's modal loop.
std::function<void()> gProbe;
constexpr char16_t kProbeClass[] = u"SmallScreenProbe";

intptr_t ProbeProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message != WM_TIMER) return DefWindowProc(w, message, wParam, lParam);
    KillTimer(w, wParam);
    std::function<void()> f = std::move(gProbe);
    gProbe = nullptr;
    if (f) f();
    return 0;
}

class SmallScreenTest : public ProgramTest {
protected:
    void StartOn(const Screen& s) {
        ResetHeadless(DeviceCoord(s.width, s.scale), DeviceCoord(s.height, s.scale));
        HeadlessSetScale(s.scale);
        scale = s.scale;
        Preset({{u"Flags", kDefaultFlags}, {u"LastPosition", 0}});  // This Week at the top
        PresetFont();
        Start();
        screen = {0, 0, s.width, s.height};
        WindowClass wc = {0, ProbeProc, kProbeClass, nullptr};
        RegisterClass(wc);
        probe = CreateWindow(0, kProbeClass, u"", 0, 0, 0, 1, 1, nullptr, 0, nullptr);
        ASSERT_NE(probe, nullptr);
    }
    // Runs f from inside the loop that runs 10 ms from now (the script must give it the time).
    void Inside(std::function<void()> f) {
        gProbe = std::move(f);
        SetTimer(probe, 1, 10);
    }
    bool OnScreen(const Rect& r) const {
        return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right &&
               r.bottom <= screen.bottom && r.left < r.right && r.top < r.bottom;
    }
    // Button i of the bar in screen coordinates.
    Rect ButtonRect(int i) const {
        Rect r = {0, 0, 0, 0};
        EXPECT_EQ(CommandBarButtonRect(App.MenuBar, i, &r), 1) << i;
        Rect bar;
        GetWindowRect(App.MenuBar, &bar);
        return OffsetRectBy(r, bar.left, bar.top);
    }
    // A logical point as the script gives it: the device pixel at its top left.
    std::string Point(int32_t x, int32_t y) const {
        return std::to_string(DeviceCoord(x, scale)) + " " + std::to_string(DeviceCoord(y, scale));
    }
    std::string At(const char* verb, const Rect& r) const {
        return std::string(verb) + " " + Point((r.left + r.right) / 2, (r.top + r.bottom) / 2) + "\n";
    }
    static std::string Describe(const Rect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    Rect screen = {0, 0, 0, 0};
    int32_t scale = kScaleOne;
    PlatformWindow* probe = nullptr;
};

TEST_F(SmallScreenTest, TheBarAndTheLessonFitAndAnswerTaps) {
    for (const Screen& s : kScaledScreens) {
        StartOn(s);
        Rect window, bar;
        GetWindowRect(App.MainWindow, &window);
        EXPECT_EQ(window.right - window.left, s.width) << Name(s);
        EXPECT_EQ(window.bottom - window.top, s.height) << Name(s);
        GetWindowRect(App.MenuBar, &bar);
        EXPECT_TRUE(OnScreen(bar)) << Name(s) << " bar " << Describe(bar);

        // The Go menu, the seven pictures: each inside the bar and the screen, none over the next.
        int count = CommandBarButtonCount(App.MenuBar);
        ASSERT_EQ(count, 8) << Name(s);
        for (int i = 0; i < count; i++) {
            Rect r = ButtonRect(i);
            EXPECT_TRUE(OnScreen(r)) << Name(s) << " button " << i << " " << Describe(r);
            EXPECT_GE(r.right - r.left, 16) << Name(s) << " button " << i;
            if (i > 0) {
                EXPECT_GE(r.left, ButtonRect(i - 1).right) << Name(s) << " button " << i;
            }
        }

        // The lesson fills the rest, and every line fits its width.
        const ArticleView* v = View();
        Rect view = {v->x, v->y, v->x + v->width, v->y + v->height};
        EXPECT_TRUE(OnScreen(view)) << Name(s) << " view " << Describe(view);
        EXPECT_EQ(view.right + GetSystemMetrics(SM_CXVSCROLL), s.width) << Name(s);
        EXPECT_EQ(view.bottom, s.height) << Name(s);
        EXPECT_GE(v->pageLines, 8) << Name(s);
        for (const LineRec* line = v->lines; line->flags; line++)
            ASSERT_LE(line->x + line->width, v->width) << Name(s) << " line " << line - v->lines;
        Feed(("snapshot small_screen_" + Name(s) + ".png\n").c_str());

        // Taps on the pictures: Next Article (position 3), then This Week (position 2).
        Feed(At("touch", ButtonRect(3)).c_str());
        EXPECT_EQ(App.Lesson, kThisWeekLesson + 1) << Name(s);
        Feed(At("tap", ButtonRect(2)).c_str());
        EXPECT_EQ(App.Lesson, kThisWeekLesson) << Name(s);
        // A tap on the lower half of the text pages it.
        uint16_t before = FirstLine();
        Feed(("touch " + Point(v->x + v->width / 2, v->y + v->height * 3 / 4)).c_str());
        EXPECT_GT(FirstLine(), before) << Name(s);
        // A finger drawn up the text scrolls it on by lines, not by a page, and taps nothing.
        before = FirstLine();
        int32_t midX = v->x + v->width / 2, lowY = v->y + v->height - 20;
        Feed(("drag " + Point(midX, lowY) + " " + Point(midX, lowY - 100) + "\n").c_str());
        EXPECT_GT(FirstLine(), before) << Name(s);
        EXPECT_LT(FirstLine(), before + v->pageLines / 2) << Name(s) << ": a drag is no page turn";
        EXPECT_EQ(App.Lesson, kThisWeekLesson) << Name(s);
        Finish();
    }
}

// Opened by a finger the menu's rows are as tall as the screen has room for; by the mouse they keep
// the height of the text.
TEST_F(SmallScreenTest, TheGoMenuFitsAndEveryItemCanBeTapped) {
    for (const Screen& s : kScreens) {
        StartOn(s);
        int32_t rowHeight[2] = {0, 0};  // by the mouse, by a finger
        for (int finger : {0, 1}) {
            const char* verb = finger ? "touch" : "tap";
            std::string what = Name(s) + (finger ? " by a finger" : " by the mouse");
            uint16_t lesson = App.Lesson;
            Rect popup = {0, 0, 0, 0};
            std::vector<Rect> items;
            Inside([&] {
                GetWindowRect(OpenMenuWindow(), &popup);
                Rect r;
                for (int i = 0; OpenMenuItemRect(i, &r); i++) items.push_back(r);
                HeadlessSnapshot(
                    ("small_screen_menu_" + Name(s) + (finger ? "_finger" : "") + ".png").c_str());
                // Next Article, twelfth in the menu.
                ASSERT_EQ(HeadlessLoadScript(At(verb, items.at(11)).c_str()), 0);
            });
            Feed((At(verb, ButtonRect(0)) + "wait 20\n").c_str());
            EXPECT_TRUE(OnScreen(popup)) << what << " menu " << Describe(popup);
            ASSERT_EQ(items.size(), 20u) << what;
            for (const Rect& r : items) EXPECT_TRUE(OnScreen(r)) << what << " item " << Describe(r);
            rowHeight[finger] = items[0].bottom - items[0].top;
            EXPECT_EQ(OpenMenuWindow(), nullptr) << what << ": the tap closed the menu";
            EXPECT_EQ(App.Lesson, lesson % 53 + 1) << what << ": Next Article chosen by a tap";
        }
        if (s.height >= 600) {
            EXPECT_GE(rowHeight[1], 32) << Name(s);
            EXPECT_LT(rowHeight[0], rowHeight[1]) << Name(s);
        } else {
            EXPECT_GE(rowHeight[1], rowHeight[0]) << Name(s);
        }
        Finish();
    }
}

// A long press on a picture shows its tooltip, inside the screen even for the picture at the edge,
// and sends no command: it is not a tap, and it does not become one when the finger lifts.
TEST_F(SmallScreenTest, ALongPressOnAPictureShowsItsTipAndIsNoTap) {
    for (const Screen& s : kScreens) {
        StartOn(s);
        for (int button : {3, 7}) {  // Next Article; Choose Article at the right end
            Rect picture = ButtonRect(button);
            Feed((At("finger press", picture) + "wait 1000\n").c_str());
            PlatformWindow* tip = CommandBarTooltip(App.MenuBar);
            ASSERT_NE(tip, nullptr) << Name(s) << " button " << button;
            Rect r;
            GetWindowRect(tip, &r);
            EXPECT_TRUE(OnScreen(r)) << Name(s) << " tip " << Describe(r);
            if (button == 7) Feed(("snapshot small_screen_tip_" + Name(s) + ".png\n").c_str());
            Feed(At("finger release", picture).c_str());
            EXPECT_EQ(CommandBarTooltip(App.MenuBar), nullptr) << Name(s);
            EXPECT_EQ(App.Lesson, kThisWeekLesson) << Name(s) << " button " << button;
        }
        Finish();
    }
}

// The question before a bookmark is removed: the box and its three buttons inside the screen, and a
// finger's tap on Yes answers it.
TEST_F(SmallScreenTest, AMessageBoxFitsAndAFingerAnswersIt) {
    for (const Screen& s : kScreens) {
        StartOn(s);
        Feed("command 123\n");
        ASSERT_TRUE(Marked(kCmdBookmark)) << Name(s);
        Rect box = {0, 0, 0, 0};
        std::vector<Rect> buttons;
        Inside([&] {
            GetWindowRect(OpenMessageBoxWindow(), &box);
            Rect r;
            for (int i = 0; OpenMessageBoxButtonRect(i, &r); i++) buttons.push_back(r);
            HeadlessSnapshot(("small_screen_question_" + Name(s) + ".png").c_str());
            ASSERT_EQ(HeadlessLoadScript(At("touch", buttons.at(0)).c_str()), 0);  // Yes
        });
        Feed("command 123\nwait 20\n");
        EXPECT_TRUE(OnScreen(box)) << Name(s) << " box " << Describe(box);
        ASSERT_EQ(buttons.size(), 3u) << Name(s);
        for (const Rect& r : buttons) EXPECT_TRUE(OnScreen(r)) << Name(s) << " button " << Describe(r);
        EXPECT_EQ(MessageBoxCount(), 1) << Name(s);
        EXPECT_FALSE(Marked(kCmdBookmark)) << Name(s) << ": Yes removed the bookmark";
        Finish();
        ClearMessageBoxRecords();
    }
}

// One of the program's dialogs as it stands open: its rectangle and every visible control's.
struct OpenDialog {
    PlatformWindow* window = nullptr;
    Rect rect = {0, 0, 0, 0};
    std::vector<std::pair<std::string, Rect>> controls;  // class name and id, rectangle
};

OpenDialog LookAtActiveDialog() {
    OpenDialog d;
    d.window = GetActiveWindow();
    if (!d.window || !IsDialog(d.window)) return d;
    GetWindowRect(d.window, &d.rect);
    for (PlatformWindow* c = GetWindow(d.window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        Rect r;
        GetWindowRect(c, &r);
        const char16_t* cls = GetClassName(c);
        std::string name(cls, cls + std::char_traits<char16_t>::length(cls));
        d.controls.push_back({name + " " + std::to_string(GetWindowId(c)), r});
    }
    return d;
}

struct DialogCase {
    const char* name;
    uint16_t command;
};
const DialogCase kDialogs[] = {
    {"about", kCmdAbout}, {"font", kCmdFont}, {"search", kCmdSearch}, {"index", kCmdIndex}};

// Every dialog of the program opens inside the screen with all its controls, and a finger's tap on
// the OK button of its caption closes it.
TEST_F(SmallScreenTest, EveryDialogFitsTheScreenAndAFingerClosesIt) {
    for (const Screen& s : kScaledScreens) {
        StartOn(s);
        for (const DialogCase& c : kDialogs) {
            std::string what = Name(s) + " " + c.name;
            OpenDialog d;
            int openAfterTap = -1;
            Inside([&] {
                d = LookAtActiveDialog();
                HeadlessSnapshot(("small_screen_" + std::string(c.name) + "_" + Name(s) + ".png").c_str());
                // The caption's OK button sits at the caption's right end. Whether the dialog is still
                // there is looked at while the script still waits: running out of input would end it too.
                ASSERT_EQ(
                    HeadlessLoadScript(
                        ("touch " + Point(d.rect.right - 15, d.rect.top + 10) + "\nwait 100\n").c_str()),
                    0);
                Inside([&] { openAfterTap = IsWindow(d.window) && IsWindowVisible(d.window); });
            });
            Feed(("command " + std::to_string(c.command) + "\nwait 20\n").c_str());
            EXPECT_EQ(openAfterTap, 0) << what << ": the finger on OK closed it";
            ASSERT_NE(d.window, nullptr) << what << ": no dialog opened";
            EXPECT_NE(d.window, App.MainWindow) << what;
            EXPECT_TRUE(OnScreen(d.rect)) << what << " " << Describe(d.rect);
            EXPECT_FALSE(d.controls.empty() && c.command != kCmdIndex) << what;
            for (const auto& [control, r] : d.controls) {
                EXPECT_TRUE(OnScreen(r)) << what << " " << control << " " << Describe(r);
                EXPECT_TRUE(r.left >= d.rect.left && r.top >= d.rect.top && r.right <= d.rect.right &&
                            r.bottom <= d.rect.bottom)
                    << what << " " << control << " " << Describe(r) << " outside the dialog "
                    << Describe(d.rect);
            }
            EXPECT_FALSE(IsWindow(d.window)) << what;
            EXPECT_EQ(GetActiveWindow(), App.MainWindow) << what;
        }
        Finish();
    }
}

// The search dialog's own Hebrew keyboard answers a finger: key 1, the rightmost of the top row,
// types one letter into the edit box.
TEST_F(SmallScreenTest, TheSearchKeyboardTypesUnderAFinger) {
    constexpr int32_t kSearchEdit = 1013;
    for (const Screen& s : kScaledScreens) {
        StartOn(s);
        int typed = -1;
        Rect keyboard = {0, 0, 0, 0};
        Inside([&] {
            PlatformWindow* d = GetActiveWindow();
            ASSERT_TRUE(d && IsDialog(d)) << Name(s);
            int32_t units = GetDialogBaseUnits(), cx = units & 0xFFFF, cy = (units >> 16) & 0xFFFF;
            int32_t x = 0, y = 0;
            ClientToScreen(d, &x, &y);
            keyboard = {x + 7 * cx / 4, y + 71 * cy / 8, x + 7 * cx / 4 + 154, y + 71 * cy / 8 + 95};
            Rect key1 = {keyboard.left + 8 * 17, keyboard.top, keyboard.left + 9 * 17, keyboard.top + 25};
            ASSERT_EQ(HeadlessLoadScript((At("touch", key1) + "wait 50\nkey Escape\n").c_str()), 0);
            Inside([&, d] {
                char16_t text[40];
                typed = GetDlgItemText(d, kSearchEdit, text, 40);
            });
        });
        Feed("command 116\nwait 20\n");
        EXPECT_TRUE(OnScreen(keyboard)) << Name(s) << " keyboard " << Describe(keyboard);
        EXPECT_EQ(typed, 1) << Name(s);
        EXPECT_EQ(App.SearchString[0], 0) << Name(s) << ": Escape kept the search string";
        Finish();
    }
}

}  // namespace
