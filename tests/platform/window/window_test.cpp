// The window layer on the headless backend: the queue and the loop, creation and destruction,
// painting and invalidation, device contexts, input mapping, resizing and the shell stand-ins.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/platform/window/window_fixture.h"

namespace {

using WindowQueueTest = LayerTest;

// Posts two user messages and then a quit. GetMessage returns 1 for each ordinary message and 0
// for WM_QUIT, which carries PostQuitMessage's code in wParam.
TEST_F(WindowQueueTest, PostedMessagesComeInOrderAndQuitEndsTheLoopWithItsCode) {
    PlatformWindow* w = MainWindow();
    ASSERT_NE(w, nullptr);
    // Running the layer first delivers what creation queued, such as the first paint. Clearing the
    // log after it means the counts below see only the posted messages.
    HeadlessRun();
    gLog.clear();
    PostMessage(w, WM_USER + 1, 10, 20);
    PostMessage(w, WM_USER + 2, 0, 0);
    PostQuitMessage(7);
    Message m;
    ASSERT_EQ(GetMessage(&m), 1);
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_EQ(m.wParam, 10u);
    EXPECT_EQ(m.lParam, 20);
    // Dispatching hands the message to LoggingProc, which records it. That record is what the
    // counts at the end of the test check.
    DispatchMessage(&m);
    ASSERT_EQ(GetMessage(&m), 1);
    EXPECT_EQ(m.message, WM_USER + 2);
    DispatchMessage(&m);
    // The quit message comes after every posted message, and only once.
    EXPECT_EQ(GetMessage(&m), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(Messages(WM_USER + 1).size(), 1u);
    EXPECT_EQ(Messages(WM_USER + 2).size(), 1u);
    // Nothing left and no input will come: the loop ends with -1 rather than waiting for ever.
    EXPECT_EQ(GetMessage(&m), -1);
}

// SendMessage calls the procedure before returning, so the log holds the message without any loop
// running. A message posted to a window that is then destroyed is never delivered.
TEST_F(WindowQueueTest, SendRunsTheProcedureAtOnceAndPostToAGoneWindowIsDropped) {
    PlatformWindow* w = MainWindow();
    gLog.clear();
    SendMessage(w, WM_USER, 1, 2);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].message, WM_USER);
    PostMessage(w, WM_USER + 5, 0, 0);
    // WM_USER + 5 is still queued when the window goes. The later HeadlessRun must drop it rather
    // than dispatch it.
    DestroyWindow(w);
    EXPECT_FALSE(IsWindow(w));
    gLog.clear();
    HeadlessRun();
    EXPECT_TRUE(Messages(WM_USER + 5).empty());
    // A send to a destroyed window returns 0.
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
}

// CreateWindow itself sends WM_CREATE and then WM_SIZE, so both are logged before any loop runs. A
// visible top-level window also becomes active and foreground.
TEST_F(WindowQueueTest, CreationSendsCreateThenSizeAndActivatesAVisibleWindow) {
    PlatformWindow* w = MainWindow(WS_VISIBLE | WS_VSCROLL);
    ASSERT_NE(w, nullptr);
    ASSERT_GE(gLog.size(), 3u);
    EXPECT_EQ(gLog[0].message, WM_CREATE);
    EXPECT_EQ(gLog[1].message, WM_SIZE);
    // The client area excludes the scroll bar.
    EXPECT_EQ(LowWord(gLog[1].lParam), 240 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(HighWord(gLog[1].lParam), 320);
    auto act = Messages(WM_ACTIVATE, w);
    ASSERT_EQ(act.size(), 1u);
    // The activation state is in the low word of wParam.
    EXPECT_EQ(LowWord(intptr_t(act[0].wParam)), int32_t(WA_ACTIVE));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetForegroundWindow(), w);
    EXPECT_EQ(FindWindow(kTestClass, u"Main"), w);
    EXPECT_EQ(FindWindow(kTestClass, u"Other"), nullptr);
    EXPECT_EQ(FindWindow(u"NoSuchClass", nullptr), nullptr);
}

// Returning -1 from WM_CREATE makes CreateWindow return nullptr. Every other message goes to the
// default handling.
intptr_t RefuseCreate(PlatformWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) {
    return m == WM_CREATE ? -1 : DefWindowProc(w, m, wp, lp);
}

TEST_F(WindowQueueTest, RefusedCreationAndUnknownClassGiveNoWindow) {
    WindowClass wc = {0, RefuseCreate, u"Refuser", nullptr};
    RegisterClass(wc);
    EXPECT_EQ(CreateWindow(0, u"Refuser", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(CreateWindow(0, u"Nobody", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, 0, nullptr), nullptr);
    // Neither the refused window nor one of an unregistered class is left behind for FindWindow to
    // find.
    EXPECT_EQ(FindWindow(u"Refuser", nullptr), nullptr);
}

// The owned popup is destroyed first, then the window itself, then its child. The order is read
// from the WM_DESTROY records.
TEST_F(WindowQueueTest, DestroyReachesOwnedWindowsThenTheWindowThenItsChildren) {
    PlatformWindow* main = MainWindow();
    // The child's id argument, 3, is what GetDlgItem looks it up by.
    PlatformWindow* child =
        CreateWindow(0, kTestClass, u"child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main, 3, nullptr);
    PlatformWindow* popup =
        CreateWindow(0, kTestClass, u"popup", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, main, 0, nullptr);
    EXPECT_EQ(GetParent(child), main);
    EXPECT_EQ(GetParent(popup), main);
    EXPECT_EQ(GetDlgItem(main, 3), child);
    gLog.clear();
    DestroyWindow(main);
    auto destroyed = Messages(WM_DESTROY);
    ASSERT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(destroyed[0].window, popup);
    EXPECT_EQ(destroyed[1].window, main);
    EXPECT_EQ(destroyed[2].window, child);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(popup));
    // Destroying the active window leaves no window active.
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowQueueTest, ChildrenAreWalkedInTheOrderTheyWereMade) {
    PlatformWindow* main = MainWindow();
    EXPECT_EQ(GetWindow(main, GW_CHILD), nullptr);
    PlatformWindow* made[3];
    for (int i = 0; i < 3; i++)
        made[i] = CreateWindow(0, kTestClass, u"", WS_CHILD, 0, 0, 5, 5, main, 10 + i, nullptr);
    // An owned popup is not linked into the parent's child list, so the walk below must not reach
    // it.
    CreateWindow(0, kTestClass, u"popup", WS_POPUP, 0, 0, 5, 5, main, 0, nullptr);  // owned, not a child
    std::vector<PlatformWindow*> walked;
    for (PlatformWindow* c = GetWindow(main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) walked.push_back(c);
    EXPECT_EQ(walked, std::vector<PlatformWindow*>(made, made + 3));
    EXPECT_EQ(GetWindow(main, GW_HWNDNEXT), nullptr) << "a top-level window has no siblings to walk";
    // Destroying the middle child links its neighbours, so made[0]'s next sibling becomes made[2].
    DestroyWindow(made[1]);
    EXPECT_EQ(GetWindow(made[0], GW_HWNDNEXT), made[2]);
    EXPECT_EQ(GetWindow(made[1], GW_CHILD), nullptr) << "a window that is gone";
}

using PaintTest = LayerTest;

// The two invalid rectangles merge into one update area whose bounds are their union,
// {10,10,70,80}. The single WM_PAINT arrives only after the posted WM_USER.
TEST_F(PaintTest, SeveralInvalidationsGiveOnePaintOfTheirBoundsAfterPostedMessages) {
    PlatformWindow* w = MainWindow();
    HeadlessRun();
    gLog.clear();
    Rect a = {10, 10, 20, 20}, b = {50, 60, 70, 80};
    // This call asks for erasing and the second does not. The erase request is kept across the
    // merge.
    InvalidateRect(w, &a, 1);
    PostMessage(w, WM_USER, 0, 0);
    InvalidateRect(w, &b, 0);
    Rect bounds;
    ASSERT_EQ(GetUpdateRect(w, &bounds), 1);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 10);
    EXPECT_EQ(bounds.right, 70);
    EXPECT_EQ(bounds.bottom, 80);
    HeadlessRun();
    ASSERT_GE(gLog.size(), 2u);
    EXPECT_EQ(gLog[0].message, WM_USER);
    EXPECT_EQ(gLog[1].message, WM_PAINT);
    EXPECT_EQ(Messages(WM_PAINT).size(), 1u);
    // One of the two asked for erasing, so the paint erased the background.
    EXPECT_EQ(Messages(WM_ERASEBKGND).size(), 1u);
    // BeginPaint and EndPaint in LoggingProc validated the area, so no update area is left.
    EXPECT_EQ(GetUpdateRect(w, nullptr), 0);
    // Validated: nothing more comes.
    gLog.clear();
    HeadlessRun();
    EXPECT_TRUE(gLog.empty());
}

TEST_F(PaintTest, PaintingShowsOnTheScreenAndOnlyTheChangedAreaIsPresented) {
    PlatformWindow* w = MainWindow();
    gPaintColour = Rgb(0, 0, 255);
    HeadlessRun();
    EXPECT_EQ(Pixel(120, 160), Rgb(0, 0, 255));
    int presents = HeadlessState().presents;
    gPaintColour = Rgb(255, 0, 0);
    Rect small = {30, 40, 50, 45};
    InvalidateRect(w, &small, 0);
    HeadlessRun();
    EXPECT_EQ(Pixel(30, 40), Rgb(255, 0, 0));
    // LoggingProc fills only ps.paint, so the pixel just left of the invalid rectangle keeps the
    // earlier blue.
    EXPECT_EQ(Pixel(29, 40), Rgb(0, 0, 255));
    // Exactly one present follows the red repaint. Its rectangle is exactly the invalidated 30..50
    // by 40..45 strip.
    EXPECT_EQ(HeadlessState().presents, presents + 1);
    Rect shown = HeadlessState().lastPresent;
    EXPECT_EQ(shown.left, 30);
    EXPECT_EQ(shown.top, 40);
    EXPECT_EQ(shown.right, 50);
    EXPECT_EQ(shown.bottom, 45);
    // Repainting the same pixels presents nothing.
    InvalidateRect(w, &small, 0);
    HeadlessRun();
    EXPECT_EQ(HeadlessState().presents, presents + 1);
}

// A separate procedure for the "Resizable" class, which forwards everything to LoggingProc.
intptr_t PlainProc(PlatformWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) {
    return LoggingProc(w, m, wp, lp);
}

// Widening from 100 to 120 invalidates the whole client area when the redraw styles are set (left
// 0). Without them only the new strip x 100..120 is invalid. Shrinking to 90 x 70 invalidates
// something only with the styles.
TEST_F(PaintTest, ResizeRepaintsAllWithTheRedrawStylesAndOnlyTheNewStripWithout) {
    struct Case {
        uint32_t classStyle;
        int32_t grownLeft;  // left edge of what a wider window must repaint
        int shrinkPaints;   // whether a smaller window repaints
    };
    const Case cases[] = {{CS_HREDRAW | CS_VREDRAW, 0, 1}, {0, 100, 0}};
    for (const Case& c : cases) {
        WindowClass wc = {c.classStyle, PlainProc, u"Resizable", nullptr};
        RegisterClass(wc);
        PlatformWindow* w =
            CreateWindow(0, u"Resizable", u"", WS_VISIBLE, 0, 0, 100, 80, nullptr, 0, nullptr);
        HeadlessRun();
        MoveWindow(w, 0, 0, 120, 80, 0);
        Rect r;
        ASSERT_EQ(GetUpdateRect(w, &r), 1);
        EXPECT_EQ(r.left, c.grownLeft) << c.classStyle;
        EXPECT_EQ(r.right, 120) << c.classStyle;
        EXPECT_EQ(r.bottom, 80) << c.classStyle;
        // Painting the widened window validates it, so the check after the shrink sees only what
        // the shrink made invalid.
        HeadlessRun();
        MoveWindow(w, 0, 0, 90, 70, 0);
        EXPECT_EQ(GetUpdateRect(w, nullptr), c.shrinkPaints) << c.classStyle;
        DestroyWindow(w);
    }
}

// The device context is taken before the child moves from (20,30) size 60x40 to (100,150) size
// 80x50. Its origin and clip must follow the move, so the fill lands on x 100..179 and y 150..199.
TEST_F(PaintTest, AKeptDeviceContextFollowsItsWindowThroughMovesAndResizes) {
    PlatformWindow* main = MainWindow();
    PlatformWindow* child =
        CreateWindow(0, kTestClass, u"", WS_CHILD | WS_VISIBLE, 20, 30, 60, 40, main, 1, nullptr);
    HeadlessRun();
    DeviceContext* dc = GetDC(child);
    ASSERT_NE(dc, nullptr);
    MoveWindow(child, 100, 150, 80, 50, 0);
    HeadlessRun();
    PlatformBrush* green = CreateSolidBrush(Rgb(0, 160, 0));
    // Drawn over more than the client area: the clip keeps it inside the moved child.
    FillRect(dc, {-10, -10, 200, 200}, green);
    DeleteBrush(green);
    EXPECT_EQ(Pixel(100, 150), Rgb(0, 160, 0));
    EXPECT_EQ(Pixel(179, 199), Rgb(0, 160, 0));
    EXPECT_EQ(Pixel(180, 150), Rgb(255, 255, 255));
    EXPECT_EQ(Pixel(99, 150), Rgb(255, 255, 255));
    EXPECT_EQ(Pixel(20, 30), Rgb(255, 255, 255));
    // The first release succeeds. Releasing the same context again returns -1.
    EXPECT_EQ(ReleaseDC(child, dc), 0);
    EXPECT_EQ(ReleaseDC(child, dc), -1);
}

// The child covers 0..240 by 0..26 and the popup covers 50..150 by 100..150. Both paint red
// through kOwnColour. An erasing repaint of main must leave no white in either area.
TEST_F(PaintTest, AParentsPaintDoesNotWipeOutItsChildOrAPopupAboveIt) {
    PlatformWindow* main = MainWindow();
    HeadlessRun();
    PlatformWindow* child =
        CreateWindow(0, kTestClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 240, 26, main, 1, nullptr);
    PlatformWindow* popup =
        CreateWindow(0, kTestClass, u"", WS_POPUP | WS_VISIBLE, 50, 100, 100, 50, main, 0, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(popup, nullptr);
    SetWindowUserData(child, kOwnColour | Rgb(200, 0, 0));
    SetWindowUserData(popup, kOwnColour | Rgb(200, 0, 0));
    InvalidateRect(child, nullptr, 0);
    InvalidateRect(popup, nullptr, 0);
    HeadlessRun();
    EXPECT_EQ(Pixel(10, 10), Rgb(200, 0, 0));
    // UpdateWindow paints main at once rather than waiting for the loop.
    InvalidateRect(main, nullptr, 1);
    UpdateWindow(main);
    HeadlessRun();
    EXPECT_EQ(CountColour({0, 0, 240, 26}, Rgb(255, 255, 255)), 0);
    EXPECT_EQ(CountColour({50, 100, 150, 150}, Rgb(255, 255, 255)), 0);
    EXPECT_EQ(Pixel(120, 200), Rgb(255, 255, 255));
    // Hiding the popup uncovers the main window, which repaints there.
    ShowWindow(popup, SW_HIDE);
    HeadlessRun();
    EXPECT_EQ(Pixel(100, 120), Rgb(255, 255, 255));
}

// Set by the test from GetDC before the first paint of the window that KeptDcProc draws through.
DeviceContext* gKeptDc;

// Paints like the article view: validates with BeginPaint, then draws everything through the
// device context it keeps.
intptr_t KeptDcProc(PlatformWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) {
    if (m != WM_PAINT) return DefWindowProc(w, m, wp, lp);
    PaintStruct ps;
    // The context BeginPaint returns is not used. The fill goes through gKeptDc over 1000 x 1000
    // pixels, far beyond the paint area.
    BeginPaint(w, &ps);
    PlatformBrush* blue = CreateSolidBrush(Rgb(0, 0, 255));
    FillRect(gKeptDc, {0, 0, 1000, 1000}, blue);
    DeleteBrush(blue);
    EndPaint(w, &ps);
    return 0;
}

// Only a 10 x 10 corner is invalid, yet the kept context paints the whole window blue. The popup's
// pixel at (100,120) must still be red afterwards.
TEST_F(PaintTest, DrawingThroughAKeptContextOutsideThePaintAreaStillLeavesPopupsOnTop) {
    WindowClass wc = {CS_HREDRAW | CS_VREDRAW, KeptDcProc, u"KeptDc", nullptr};
    RegisterClass(wc);
    PlatformWindow* main =
        CreateWindow(0, u"KeptDc", u"", WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, 0, nullptr);
    gKeptDc = GetDC(main);
    PlatformWindow* popup =
        CreateWindow(0, kTestClass, u"", WS_POPUP | WS_VISIBLE, 50, 100, 100, 50, main, 0, nullptr);
    SetWindowUserData(popup, kOwnColour | Rgb(200, 0, 0));
    HeadlessRun();
    EXPECT_EQ(Pixel(100, 120), Rgb(200, 0, 0));
    Rect corner = {0, 0, 10, 10};  // far from the popup
    InvalidateRect(main, &corner, 0);
    HeadlessRun();
    EXPECT_EQ(Pixel(100, 120), Rgb(200, 0, 0));
    EXPECT_EQ(Pixel(5, 5), Rgb(0, 0, 255));
    ReleaseDC(main, gKeptDc);
}

using InputTest = LayerTest;

// (25,35) lies in the child at (20,30), so it arrives as (5,5) in the child's client coordinates.
// (200,300) goes to main. A touch at (21,31) also becomes a press in the child.
TEST_F(InputTest, TapsAndMousePressesArriveAtClientCoordinates) {
    PlatformWindow* main = MainWindow();
    PlatformWindow* child =
        CreateWindow(0, kTestClass, u"", WS_CHILD | WS_VISIBLE, 20, 30, 60, 40, main, 1, nullptr);
    HeadlessRun();
    gLog.clear();
    Run("tap 25 35\ntap 200 300\ntouch 21 31");
    auto downs = Messages(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0].window, child);
    EXPECT_EQ(LowWord(downs[0].lParam), 5);
    EXPECT_EQ(HighWord(downs[0].lParam), 5);
    EXPECT_EQ(downs[1].window, main);
    EXPECT_EQ(LowWord(downs[1].lParam), 200);
    EXPECT_EQ(HighWord(downs[1].lParam), 300);
    EXPECT_EQ(downs[2].window, child);
    EXPECT_EQ(Messages(WM_LBUTTONUP).size(), 3u);
}

// For a finger on a scrolling window, the press is held back until lift. A move within the slop
// still taps. A longer drag turns into line scrolls with no press at all.
TEST_F(InputTest, FingerOnAScrollingWindowTapsOnLiftAndScrollsWhenDragged) {
    PlatformWindow* w = MainWindow(WS_VISIBLE | WS_VSCROLL);
    HeadlessRun();
    struct Case {
        const char* script;
        int lineUps, lineDowns, downs;
    };
    const Case cases[] = {
        {"finger press 100 100\nfinger move 103 104\nfinger release 103 104", 0, 0, 1},  // within the slop
        {"drag 100 200 100 100 10", 0, 5, 0},  // finger up 100 px: five lines toward the end
        {"drag 100 100 100 145 5", 2, 0, 0},   // finger down 45 px: two lines toward the start
        {"tap 100 100", 0, 0, 1},              // a mouse press is never held back
    };
    for (const Case& c : cases) {
        gLog.clear();
        Run(c.script);
        int ups = 0, downs = 0, ends = 0;
        for (const LoggedMessage& m : Messages(WM_VSCROLL, w)) {
            ups += LowWord(intptr_t(m.wParam)) == SB_LINEUP;
            downs += LowWord(intptr_t(m.wParam)) == SB_LINEDOWN;
            ends += LowWord(intptr_t(m.wParam)) == SB_ENDSCROLL;
        }
        EXPECT_EQ(ups, c.lineUps) << c.script;
        EXPECT_EQ(downs, c.lineDowns) << c.script;
        // One end-scroll code follows any drag that scrolled lines. A tap sends none.
        EXPECT_EQ(ends, c.lineUps + c.lineDowns ? 1 : 0) << c.script;
        auto presses = Messages(WM_LBUTTONDOWN, w);
        ASSERT_EQ(int(presses.size()), c.downs) << c.script;
        if (c.downs) {
            // The press lands where the finger first touched.
            EXPECT_EQ(LowWord(presses[0].lParam), 100) << c.script;
            EXPECT_EQ(HighWord(presses[0].lParam), 100) << c.script;
        }
    }
}

// The wheel scrolls main even at (50,10) over the child, which has no bar. One notch up gives
// three codes then an end code. Two notches down give six codes then an end code.
TEST_F(InputTest, TheWheelScrollsTheWindowWithTheBarByLines) {
    PlatformWindow* main = MainWindow(WS_VISIBLE | WS_VSCROLL);
    PlatformWindow* child =
        CreateWindow(0, kTestClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 26, main, 1, nullptr);
    HeadlessRun();
    gLog.clear();
    Run("wheel 50 10 1\nwheel 120 200 -2");
    std::vector<int> codes;
    for (const LoggedMessage& m : Messages(WM_VSCROLL)) {
        EXPECT_EQ(m.window, main);
        codes.push_back(LowWord(intptr_t(m.wParam)));
    }
    std::vector<int> expected = {0, 0, 0, 8, 1, 1, 1, 1, 1, 1, 8};
    EXPECT_EQ(codes, expected);
    EXPECT_TRUE(Messages(WM_VSCROLL, child).empty());
}

// Enter gives a key-down and character 13. Ctrl+B gives key-down 'B' and character 2, B being the
// second letter. Alt+F3, Down and F1 give no character, and F1 gives WM_HELP instead of a
// key-down. The char and text commands give only characters.
TEST_F(InputTest, KeysMapToKeyDownAndCharactersAndF1ToHelp) {
    PlatformWindow* w = MainWindow();
    HeadlessRun();
    gLog.clear();
    Run("key Down\nkey Enter\nkey ctrl+B\nkey alt+F3\nchar א\ntext ab\nkey F1");
    std::vector<std::pair<uint32_t, uintptr_t>> seen;
    for (const LoggedMessage& m : gLog)
        if (m.message == WM_KEYDOWN || m.message == WM_CHAR || m.message == WM_HELP)
            seen.push_back({m.message, m.wParam});
    std::vector<std::pair<uint32_t, uintptr_t>> expected = {
        {WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13},  {WM_KEYDOWN, 'B'}, {WM_CHAR, 2},
        {WM_KEYDOWN, VK_F3},   {WM_CHAR, 0x05D0},       {WM_CHAR, 'a'}, {WM_CHAR, 'b'},    {WM_HELP, 0},
    };
    EXPECT_EQ(seen, expected);
    // The modifiers held for a key are what GetKeyState reports while it is handled.
    for (const LoggedMessage& m : Messages(WM_KEYDOWN, w)) {
        // Only ctrl+B and alt+F3 hold modifiers. Every other key-down must see none.
        uint32_t want = m.wParam == 'B' ? kModCtrl : m.wParam == VK_F3 ? kModAlt : 0;
        EXPECT_EQ(m.mods, want) << m.wParam;
    }
}

// A backend resize to 300 x 200 reaches the window as one WM_SIZE, less the bar's width, and one
// full repaint. The layer's canvas and SM_CXSCREEN follow the new size, and the last present
// reaches the new right and bottom edges.
TEST_F(InputTest, ResizeSendsThePackedClientSizeAndRepaintsTheWholeWindow) {
    PlatformWindow* w = MainWindow(WS_VISIBLE | WS_VSCROLL);
    HeadlessRun();
    gLog.clear();
    Run("resize 300 200");
    auto sizes = Messages(WM_SIZE, w);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LowWord(sizes[0].lParam), 300 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(HighWord(sizes[0].lParam), 200);
    EXPECT_EQ(Messages(WM_PAINT, w).size(), 1u);
    EXPECT_EQ(LayerCanvas()->width, 300);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 300);
    Rect shown = HeadlessState().lastPresent;
    EXPECT_EQ(shown.right, 300);
    EXPECT_EQ(shown.bottom, 200);
}

TEST_F(InputTest, FocusCloseAndLowMemoryBecomeTheirMessages) {
    PlatformWindow* w = MainWindow();
    HeadlessRun();
    gLog.clear();
    // The activation logged at creation was cleared, so act[0] is the deactivation caused by this
    // command.
    Run("activate 0");
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    Run("activate 1\nlowmemory");
    auto act = Messages(WM_ACTIVATE, w);
    ASSERT_EQ(act.size(), 2u);
    EXPECT_EQ(act[0].wParam, WA_INACTIVE);
    EXPECT_EQ(act[1].wParam, WA_ACTIVE);
    EXPECT_EQ(GetForegroundWindow(), w);
    // The backend's low-memory event reaches the window as WM_HIBERNATE.
    EXPECT_EQ(Messages(WM_HIBERNATE, w).size(), 1u);
    Run("quit");
    EXPECT_EQ(Messages(WM_CLOSE, w).size(), 1u);
    EXPECT_FALSE(IsWindow(w));  // the default handling of WM_CLOSE destroys it
}

// While disabled, the window gets neither the tap's press nor the wheel's scroll codes. Once
// enabled again, the same tap arrives.
TEST_F(InputTest, ADisabledWindowGetsNoPressesOrKeys) {
    PlatformWindow* w = MainWindow();
    HeadlessRun();
    EnableWindow(w, 0);
    gLog.clear();
    Run("tap 10 10\nwheel 10 10 1");
    EXPECT_TRUE(Messages(WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(Messages(WM_VSCROLL).empty());
    EnableWindow(w, 1);
    Run("tap 10 10");
    EXPECT_EQ(Messages(WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(InputTest, ScriptCommandsGoToTheActiveWindowAsCommandMessages) {
    PlatformWindow* w = MainWindow();
    HeadlessRun();
    gLog.clear();
    // A script command reaches the active window as WM_COMMAND, with the number in wParam.
    Run("command 108");
    auto cmds = Messages(WM_COMMAND, w);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wParam, 108u);
}

using ShellStandInTest = LayerTest;

TEST_F(ShellStandInTest, VersionFullScreenInputPanelAndMetrics) {
    OsVersion v;
    GetVersionEx(&v);
    EXPECT_EQ(v.major, 4u);
    EXPECT_EQ(v.minor, 20u);
    PlatformWindow* w = MainWindow();
    // Hiding the taskbar sets the backend's full-screen state. SHFS_SHOWTASKBAR clears it, and
    // SipShowIM switches the backend's text input on and off.
    SHFullScreen(w, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    EXPECT_EQ(HeadlessState().fullScreen, 1);
    SHFullScreen(w, SHFS_HIDESIPBUTTON);  // the input-panel button alone changes nothing
    EXPECT_EQ(HeadlessState().fullScreen, 1);
    SHFullScreen(w, SHFS_SHOWTASKBAR);
    EXPECT_EQ(HeadlessState().fullScreen, 0);
    SipShowIM(SIPF_ON);
    EXPECT_EQ(HeadlessState().textInput, 1);
    SipShowIM(SIPF_OFF);
    EXPECT_EQ(HeadlessState().textInput, 0);
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
    // No taskbar window exists to be found.
    EXPECT_EQ(FindWindow(u"HHTaskBar", u""), nullptr);
}

TEST(OpenWebAddressTest, TheAddressReachesTheOpenerAsOneArgumentWithoutAShell) {
    std::string dir = TestOutputDir();
    // `touch` stands in for the browser opener: it creates a file named exactly by its argument, so
    // the shell's metacharacters in the address must arrive untouched.
    std::string target = dir + "/web open; echo x";
    std::remove(target.c_str());
    SetWebOpener("touch");
    char16_t url[512];
    // The address, directory included, must fit in 512 UTF-16 units.
    Utf8ToUtf16(target.c_str(), url, 512);
    EXPECT_EQ(OpenWebAddress(url), 0);
    struct stat st;
    bool made = false;
    // OpenWebAddress may return before the opener has run, so the file is polled for up to 500
    // times 10 ms.
    for (int i = 0; i < 500 && !made; i++) {
        made = stat(target.c_str(), &st) == 0;
        if (!made) usleep(10000);
    }
    EXPECT_TRUE(made);
    // An empty address and one starting with a dash are refused with -1.
    EXPECT_EQ(OpenWebAddress(u""), -1);
    EXPECT_EQ(OpenWebAddress(u"--help"), -1);
    SetWebOpener("/nonexistent/opener");
    // An opener that cannot be started also gives -1.
    EXPECT_EQ(OpenWebAddress(u"https://example.org/"), -1);
    SetWebOpener(nullptr);
    std::remove(target.c_str());
}

}  // namespace
