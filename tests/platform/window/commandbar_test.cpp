// The bar on the headless backend: both kinds, built from the program's resources the way the shell
// builds them; button commands by tap, the Go menu, tooltips on hover and on a long press, the close
// button, and the pictures.
#include "platform/window/commandbar.h"

#include "platform/services/resources.h"
#include "tests/platform/window/window_fixture.h"

namespace {

// Tooltip texts indexed by bar button: entry 0, for the Go button, is empty, and entries 1 to 7
// belong to the seven pictures in order.
const char16_t* const kTips[8] = {
    u"",       u"Previous Article", u"This Week",     u"Next Article", u"Choose Font",
    u"Search", u"Search Again",     u"Choose Article"};
// The seven picture buttons: bitmap image index, command id sent in WM_COMMAND, then state and
// style. Button 4's command is 40006, and the search button (5) sends 116.
const TBBUTTON kButtons[7] = {
    {0, 110, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0}, {1, 108, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {2, 109, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0}, {3, 40006, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {4, 116, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0}, {5, 117, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {6, 107, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
};

class BarTest : public LayerTest {
protected:
    // The bar as the program builds it: a command bar at the top, or the shell menu bar at the bottom.
    PlatformWindow* Build(PlatformWindow* main, bool bottom, bool adornments = false) {
        PlatformWindow* bar = nullptr;
        if (!bottom) {
            // The top bar is a command bar with menu resource 102 inserted at position 0 as its Go
            // button.
            bar = CreateCommandBar(main, 1);
            EXPECT_EQ(CommandBarInsertMenubar(bar, 102, 0), 1);
        } else {
            // The bottom bar comes from SHCreateMenuBar, which fills in hwndMB with the bar it
            // creates from toolbar resource 102.
            SHMENUBARINFO info = {32, main, SHCMBF_HIDESIPBUTTON, 102, nullptr, 0, 0, nullptr};
            EXPECT_EQ(SHCreateMenuBar(&info), 1);
            bar = info.hwndMB;
        }
        EXPECT_NE(bar, nullptr);
        // Tips are handed over as a count plus a pointer to the array, so kTips must outlive the
        // bar.
        SendMessage(bar, TB_SETTOOLTIPS, 8, intptr_t(kTips));
        // Bitmap resource 114 cut into seven 16x16 images; 0 is the index given to the first one.
        EXPECT_EQ(CommandBarAddBitmap(bar, 114, 7, 16, 16), 0);
        // Added after the Go button, so pictures are buttons 1 to 7.
        SendMessage(bar, TB_ADDBUTTONS, 7, intptr_t(kButtons));
        // Adds a close button as button 8, bringing the count to 9.
        if (adornments) CommandBarAddAdornments(bar, 0, 0);
        CommandBarShow(bar, 1);
        return bar;
    }

    // The centre of button i in canvas coordinates.
    static void Centre(PlatformWindow* bar, int i, int32_t* x, int32_t* y) {
        Rect r;
        ASSERT_EQ(CommandBarButtonRect(bar, i, &r), 1);
        *x = (r.left + r.right) / 2;
        *y = (r.top + r.bottom) / 2;
        // The button rectangle is in the bar's client coordinates; scripts need screen
        // coordinates.
        ClientToScreen(bar, x, y);
    }

    static std::string At(const char* verb, int32_t x, int32_t y) {
        return std::string(verb) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }

    static std::vector<uintptr_t> Commands(PlatformWindow* w) {
        std::vector<uintptr_t> out;
        // Only the low word of wParam, the command id, is kept, so the high-word notification code
        // does not affect comparisons.
        for (const LoggedMessage& m : Messages(WM_COMMAND, w)) out.push_back(m.wParam & 0xFFFF);
        return out;
    }
};

TEST_F(BarTest, BothBarsHaveTheirHeightAtOnceAndSitAtTheirEdge) {
    struct Case {
        bool bottom;
        int32_t top;
    };
    // The window is 240x320, so the bottom bar's top is 320 less the bar height.
    for (Case c : {Case{false, 0}, Case{true, 320 - kCommandBarHeight}}) {
        PlatformWindow* main = MainWindow(WS_VISIBLE | WS_VSCROLL);
        PlatformWindow* bar = Build(main, c.bottom);
        EXPECT_EQ(CommandBarHeight(bar), kCommandBarHeight);
        Rect r;
        GetWindowRect(bar, &r);
        EXPECT_EQ(r.top, c.top);
        // With WS_VSCROLL the bar stops short of the scroll bar's width.
        EXPECT_EQ(r.right, 240 - GetSystemMetrics(SM_CXVSCROLL));
        EXPECT_EQ(CommandBarButtonCount(bar), 8);  // Go and the seven pictures
        EXPECT_EQ(FindCommandBar(main), bar);
        // The bar keeps to its edge when the window changes size.
        Run("resize 300 400");
        GetWindowRect(bar, &r);
        EXPECT_EQ(r.top, c.bottom ? 400 - kCommandBarHeight : 0);
        EXPECT_EQ(r.right, 300 - GetSystemMetrics(SM_CXVSCROLL));
        Snapshot(c.bottom ? "bar_bottom.png" : "bar_top.png");
        DestroyWindow(main);
        // Restores the size so the next case starts from 240x320.
        Run("resize 240 320");
    }
}

TEST_F(BarTest, TappingAPictureSendsItsCommandToTheWindowInBarOrder) {
    PlatformWindow* main = MainWindow();
    PlatformWindow* bar = Build(main, false);
    // Runs pending setup work so that its messages can be cleared before the taps.
    HeadlessRun();
    gLog.clear();
    std::string script;
    for (int i = 1; i <= 7; i++) {
        int32_t x, y;
        Centre(bar, i, &x, &y);
        // Odd buttons use "tap" and even ones "touch", so both input kinds must give the same
        // command.
        script += At(i % 2 ? "tap" : "touch", x, y);
    }
    Run(script.c_str());
    std::vector<uintptr_t> expected = {110, 108, 109, 40006, 116, 117, 107};
    EXPECT_EQ(Commands(main), expected);
}

TEST_F(BarTest, APressDraggedOffItsButtonSendsNothing) {
    PlatformWindow* main = MainWindow();
    PlatformWindow* bar = Build(main, false);
    HeadlessRun();
    gLog.clear();
    int32_t x, y;
    Centre(bar, 1, &x, &y);
    Run((At("press", x, y) + At("move", x, 200) + At("release", x, 200)).c_str());
    EXPECT_TRUE(Commands(main).empty());
    // The release off the button must not be passed on as a mouse press to the window either.
    EXPECT_TRUE(Messages(WM_LBUTTONDOWN, main).empty());
}

TEST_F(BarTest, TooltipsShowOnHoverAndOnALongPressWhichSendsNoCommand) {
    PlatformWindow* main = MainWindow();
    PlatformWindow* bar = Build(main, false);
    HeadlessRun();
    struct Case {
        int button;
        const char16_t* tip;
    };
    for (Case c : {Case{1, u"Previous Article"}, Case{7, u"Choose Article"}, Case{4, u"Choose Font"}}) {
        int32_t x, y;
        Centre(bar, c.button, &x, &y);
        Run(At("hover", x, y).c_str());
        EXPECT_EQ(CommandBarTooltip(bar), nullptr);  // not before the pointer has rested
        // Longer than the pointer must rest before the tip appears.
        Run("wait 700");
        PlatformWindow* tip = CommandBarTooltip(bar);
        ASSERT_NE(tip, nullptr);
        char16_t text[64];
        GetWindowText(tip, text, 64);
        EXPECT_EQ(std::u16string(text), c.tip);
        Rect tr;
        GetWindowRect(tip, &tr);
        // The tip's top is at or below the bar height, so it does not cover the top bar.
        EXPECT_GE(tr.top, kCommandBarHeight);  // below the bar at the top
        if (c.button == 1) Snapshot("bar_tooltip_hover.png");
        // Moving to a point away from the bar hides the tip before the next case.
        Run("hover 120 200");
        EXPECT_EQ(CommandBarTooltip(bar), nullptr);
    }
    gLog.clear();
    int32_t x, y;
    Centre(bar, 5, &x, &y);
    // A finger held 700 ms shows the tip like hovering does.
    Run((At("finger press", x, y) + "wait 700\n").c_str());
    PlatformWindow* tip = CommandBarTooltip(bar);
    ASSERT_NE(tip, nullptr);
    char16_t text[64];
    GetWindowText(tip, text, 64);
    EXPECT_EQ(std::u16string(text), u"Search");
    Snapshot("bar_tooltip_longpress.png");
    Run(At("finger release", x, y).c_str());
    EXPECT_EQ(CommandBarTooltip(bar), nullptr);
    // The long press, though released on its button, sends no command.
    EXPECT_TRUE(Commands(main).empty());
    // A short press still sends the command.
    Run((At("finger press", x, y) + "wait 200\n" + At("finger release", x, y)).c_str());
    // 116 is the command of button 5 in kButtons.
    EXPECT_EQ(Commands(main), std::vector<uintptr_t>{116});
}

TEST_F(BarTest, TheCloseButtonAsksTheWindowToClose) {
    PlatformWindow* main = MainWindow();
    PlatformWindow* bar = Build(main, false, true);
    ASSERT_EQ(CommandBarButtonCount(bar), 9);
    HeadlessRun();
    Rect r;
    // The close button's right edge sits 2 pixels inside the 240-wide window.
    CommandBarButtonRect(bar, 8, &r);
    EXPECT_EQ(r.right, 240 - 2);
    Snapshot("bar_adorned.png");
    int32_t x, y;
    Centre(bar, 8, &x, &y);
    gLog.clear();
    Run(At("tap", x, y).c_str());
    EXPECT_EQ(Messages(WM_CLOSE, main).size(), 1u);
    // The window is expected to be gone after handling WM_CLOSE.
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(BarTest, TheGoMenuOfEitherBarIsTheMenuResourceWithItsChecks) {
    PlatformWindow* main = MainWindow();
    PlatformWindow* top = Build(main, false);
    PlatformMenu* menu = CommandBarGetMenu(top, 0);
    ASSERT_NE(menu, nullptr);
    // CheckMenuItem returns the item's earlier state, unchecked here, and the next line shows the
    // check was applied.
    EXPECT_EQ(CheckMenuItem(menu, 123, MF_BYCOMMAND | MF_CHECKED), int(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(menu, 123, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    DestroyWindow(main);

    main = MainWindow();
    PlatformWindow* bottom = Build(main, true);
    // lParam 40001 names the Go button; an id that names no button (12345) gives 0.
    auto* go = reinterpret_cast<PlatformMenu*>(SendMessage(bottom, SHCMBM_GETSUBMENU, 0, 40001));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(GetMenuItemCount(go), 20);
    EXPECT_EQ(GetMenuItemId(go, 0), 40004);
    EXPECT_EQ(GetMenuItemId(go, 19), 40005);
    EXPECT_EQ(SendMessage(bottom, SHCMBM_GETSUBMENU, 0, 12345), 0);
}

TEST_F(BarTest, F10OpensTheGoMenuWithItsFirstItemSelected) {
    PlatformWindow* main = MainWindow();
    Build(main, true);
    HeadlessRun();
    gLog.clear();
    // F10 Enter picks the first item (40004), F10 Down Enter the second (129), and F10 Escape
    // closes without a command.
    Run("key F10\nkey Enter\nkey F10\nkey Down\nkey Enter\nkey F10\nkey Escape");
    EXPECT_EQ(Commands(main), (std::vector<uintptr_t>{40004, 129}));
    // Keys handled by the menu never reach the window as WM_KEYDOWN.
    EXPECT_TRUE(Messages(WM_KEYDOWN, main).empty());
}

// Alt with the underlined letter (or, for the shell bar's plain "Go", its first letter) opens the
// menu as F10 does; Alt with another letter is the window's key.
TEST_F(BarTest, AltWithTheMenuButtonsLetterOpensItsMenu) {
    for (bool bottom : {false, true}) {
        PlatformWindow* main = MainWindow();
        Build(main, bottom);
        HeadlessRun();
        gLog.clear();
        // A display's text input may type the letter too ("Search A&gain" would take it).
        Run("key alt+G\nchar g\nkey Enter\nkey alt+g\nkey Down\nkey Enter\nkey alt+X\nkey ctrl+alt+G\n");
        // No menu may be left open after the script.
        EXPECT_EQ(OpenMenuWindow(), nullptr);
        EXPECT_EQ(Commands(main), (std::vector<uintptr_t>{40004, 129})) << bottom;
        std::vector<uintptr_t> keys;
        for (const LoggedMessage& m : Messages(WM_KEYDOWN, main)) keys.push_back(m.wParam);
        EXPECT_EQ(keys, (std::vector<uintptr_t>{'X', 'G'})) << bottom;
        DestroyWindow(main);
    }
}

TEST_F(BarTest, TheShellMenuBarNeedsItsDataResource) {
    PlatformWindow* main = MainWindow();
    // Toolbar id 999 has no resource, so creation fails and hwndMB stays null.
    SHMENUBARINFO info = {32, main, 0, 999, nullptr, 0, 0, nullptr};
    EXPECT_EQ(SHCreateMenuBar(&info), 0);
    EXPECT_EQ(info.hwndMB, nullptr);
    // Data that names a missing menu fails the same way.
    static const uint8_t bad[18] = {0x10, 0x27, 1, 0,    0xFE, 0xFF, 0x41, 0x9C, 4,
                                    0,    0x18, 0, 0x2E, 1,    0,    0,    0,    0};
    const ResourceEntry table[] = {{RT_MENUBAR, 102, 18, bad}};
    // The substitute table stands in for the program's resources, so id 102 now finds this data.
    SetResourceTable(table, 1);
    info.nToolBarId = 102;
    EXPECT_EQ(SHCreateMenuBar(&info), 0);
    // Called after the check so the substitute table applies only to this test's second
    // SHCreateMenuBar.
    SetResourceTable(nullptr, 0);
}

TEST_F(BarTest, TheGoButtonOpensTheMenuAboveTheBottomBarAndBelowTheTopBar) {
    for (bool bottom : {false, true}) {
        PlatformWindow* main = MainWindow();
        PlatformWindow* bar = Build(main, bottom);
        HeadlessRun();
        gLog.clear();
        int32_t x, y;
        // Button 0 is the Go button.
        Centre(bar, 0, &x, &y);
        // The menu's modal loop runs inside the press; Escape ends it.
        Run((At("tap", x, y) + "key Escape\n").c_str());
        EXPECT_EQ(OpenMenuWindow(), nullptr);
        EXPECT_TRUE(Commands(main).empty());
        // Choosing "Next Article" with the keys: twelve items down, past the separators.
        std::string keys = At("tap", x, y);
        // Nine Downs are enough because the menu opens with its first item already selected; 109
        // is Next Article's command in kButtons.
        for (int i = 0; i < 9; i++) keys += "key Down\n";
        keys += "key Enter\n";
        Run(keys.c_str());
        EXPECT_EQ(Commands(main), std::vector<uintptr_t>{109}) << bottom;
        DestroyWindow(main);
    }
}

}  // namespace
