// Menus: the resource reader, check marks, the popup worked by keys and taps, its shortcut labels,
// and accelerators made from those labels.
#include "platform/window/menu.h"

#include <cstring>

#include "tests/platform/window/window_fixture.h"

namespace {

// The length comes from strlen, so ParseMenu is given the text's bytes without the terminating
// zero.
PlatformMenu* Parse(const char* text) {
    return ParseMenu(reinterpret_cast<const uint8_t*>(text), uint32_t(std::strlen(text)));
}

TEST(MenuParse, ReadsPopupsItemsSeparatorsAndLabels) {
    // The text has one top-level popup holding an item, a separator, a nested popup and a
    // non-ASCII item; lines starting with # are skipped, and leading spaces only indent.
    PlatformMenu* m = Parse(
        "# a comment\nPOPUP \"&Go\"\n ITEM 5 \"&Open\\bCtrl+O\"\n SEPARATOR\n"
        " POPUP \"&More\"\n  ITEM 7 \"A \\\"quoted\\\" \\\\ name\"\n END\n ITEM 9 \"ש&לום\"\nEND\n");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(GetMenuItemCount(m), 1);
    PlatformMenu* go = GetSubMenu(m, 0);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(std::u16string(GetMenuTitle(go)), u"&Go");
    // The nested popup counts as one entry of Go, and its own item 7 is not counted here.
    ASSERT_EQ(GetMenuItemCount(go), 4);
    EXPECT_EQ(GetMenuItemId(go, 0), 5);
    EXPECT_EQ(GetMenuState(go, 1, MF_BYPOSITION), int(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(go, 2, MF_BYPOSITION), int(MF_POPUP));
    char16_t text[64];
    GetMenuString(go, 0, text, 64, MF_BYPOSITION);
    // The \b escape stays in the label as a character that separates the item's name from its
    // shortcut text.
    EXPECT_EQ(std::u16string(text), u"&Open\bCtrl+O");
    GetMenuString(m, 7, text, 64, MF_BYCOMMAND);  // found inside the nested popup
    EXPECT_EQ(std::u16string(text), u"A \"quoted\" \\ name");
    GetMenuString(go, 9, text, 64, MF_BYCOMMAND);
    // The UTF-8 bytes come back as UTF-16 text with the & mnemonic kept in place.
    EXPECT_EQ(std::u16string(text), u"ש&לום");
    DestroyMenu(m);
}

TEST(MenuParse, RefusesMalformedText) {
    const char* bad[] = {
        "",                               // no items
        "POPUP \"Go\"\n ITEM 1 \"a\"\n",  // no END
        "ITEM 1 \"a\"\nEND\n",            // END without a popup
        "ITEM 0 \"a\"\n",                 // command 0
        "ITEM 70000 \"a\"\n",             // command beyond 16 bits
        "ITEM 1 \"a\n",                   // unterminated text
        "ITEM 1 \"a\\q\"\n",              // unknown escape
        "ITEM 1 a\n",                     // unquoted text
        "BUTTON 1 \"a\"\n",               // unknown word
        "POPUP \"1\" POPUP \"2\" POPUP \"3\" POPUP \"4\" POPUP \"5\" POPUP \"6\" POPUP \"7\" POPUP \"8\" "
        "POPUP \"9\""
        " END END END END END END END END END",  // too deep
    };
    // Each malformed text yields null rather than a partial menu, and the streamed text names the
    // failing case.
    for (const char* text : bad) EXPECT_EQ(Parse(text), nullptr) << text;
    // A null buffer with length 0 is refused as well.
    EXPECT_EQ(ParseMenu(nullptr, 0), nullptr);
}

TEST(MenuParse, TheProgramsMenuHasTheGoItemsInOrder) {
    PlatformMenu* m = LoadMenuResource(102);
    ASSERT_NE(m, nullptr);
    PlatformMenu* go = GetSubMenu(m, 0);
    ASSERT_NE(go, nullptr);
    // Zeros mark the separators, whose id reads as 0; the list fixes both the count and the order
    // of the resource's Go items.
    const int32_t ids[20] = {40004, 129, 0, 40006, 122, 0, 108,   0,     119, 123,
                             110,   109, 0, 116,   117, 0, 40007, 40009, 0,   40005};
    ASSERT_EQ(GetMenuItemCount(go), 20);
    for (int i = 0; i < 20; i++) EXPECT_EQ(GetMenuItemId(go, i), ids[i]) << i;
    char16_t text[64];
    GetMenuString(go, 108, text, 64, MF_BYCOMMAND);
    // Command 108 is at position 6, and its label carries Ctrl+Home after the \b.
    EXPECT_EQ(std::u16string(text), u"&This Week\bCtrl+Home");
    DestroyMenu(m);
}

TEST(MenuChecks, MarksAreSetByCommandAndReportTheirPreviousState) {
    PlatformMenu* m = LoadMenuResource(102);
    ASSERT_NE(m, nullptr);
    struct Step {
        uint32_t flags;
        int previous;
        int nowChecked;
    };
    // The four steps walk every transition; each call returns the state before it, so checking an
    // already checked item reports MF_CHECKED and leaves it on.
    const Step steps[] = {{MF_CHECKED, int(MF_UNCHECKED), 1},
                          {MF_CHECKED, int(MF_CHECKED), 1},
                          {MF_UNCHECKED, int(MF_CHECKED), 0},
                          {MF_UNCHECKED, int(MF_UNCHECKED), 0}};
    for (const Step& s : steps) {
        EXPECT_EQ(CheckMenuItem(m, 122, MF_BYCOMMAND | s.flags), s.previous);
        EXPECT_EQ((GetMenuState(m, 122, MF_BYCOMMAND) & MF_CHECKED) != 0, s.nowChecked != 0);
    }
    // An unknown command makes both calls return -1.
    EXPECT_EQ(CheckMenuItem(m, 4242, MF_BYCOMMAND | MF_CHECKED), -1);
    EXPECT_EQ(GetMenuState(m, 4242, MF_BYCOMMAND), -1);
    // The other mark is independent.
    CheckMenuItem(m, 123, MF_BYCOMMAND | MF_CHECKED);
    EXPECT_EQ(GetMenuState(m, 122, MF_BYCOMMAND) & MF_CHECKED, 0);
    DestroyMenu(m);
}

class PopupTest : public LayerTest {
protected:
    // HeadlessRun lets the new main window handle its startup messages, and clearing gLog
    // afterwards leaves only what each test causes in the log.
    void SetUp() override {
        LayerTest::SetUp();
        menu = LoadMenuResource(102);
        ASSERT_NE(menu, nullptr);
        go = GetSubMenu(menu, 0);
        main = MainWindow();
        HeadlessRun();
        gLog.clear();
    }
    void TearDown() override {
        // The menu is destroyed before the layer under it is torn down.
        DestroyMenu(menu);
        LayerTest::TearDown();
    }
    // Queues the script, opens the Go menu at the top left, and returns the command chosen.
    int32_t Track(const char* script, uint32_t flags = 0) {
        // The script must be queued before TrackPopupMenu, which returns only once the popup
        // closes; the later HeadlessRun delivers whatever the choice left for main before the log
        // is read.
        EXPECT_EQ(HeadlessLoadScript(script), 0);
        int32_t r = TrackPopupMenu(go, flags, 0, 0, main);
        HeadlessRun();
        return r;
    }
    // The script that taps the middle of an item of the open popup.
    static std::string TapItem(int position) {
        Rect r;
        // Only an open popup has item rectangles, so this is called within Inside; a rectangle
        // from 0 to 240 across and 20 to 40 down yields "tap 120 30".
        EXPECT_EQ(OpenMenuItemRect(position, &r), 1);
        return "tap " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    }
    PlatformMenu* menu = nullptr;
    PlatformMenu* go = nullptr;
    PlatformWindow* main = nullptr;
};

TEST_F(PopupTest, KeysChooseAndEscapeChoosesNothing) {
    struct Case {
        const char* script;
        int32_t command;
    };
    // Positions follow the resource ids: three Downs go to 40004, then 129, then past the
    // separator at position 2 to 40006; End lands on position 19, and Up skips the separator at 18
    // to reach 40009.
    const Case cases[] = {
        {"key Down\nkey Enter", 40004},
        {"key Down\nkey Down\nkey Down\nkey Enter", 40006},  // the separator is skipped
        {"key Up\nkey Enter", 40005},                        // Up from nothing wraps to the last
        {"key End\nkey Up\nkey Enter", 40009},
        {"char x", 40005},  // E&xit's mnemonic
        {"char P", 110},
        {"key Down\nkey Escape", 0},
    };
    for (const Case& c : cases) {
        gLog.clear();
        EXPECT_EQ(Track(c.script), c.command) << c.script;
        // A choice sends main exactly one WM_COMMAND with the command in wParam, and Escape sends
        // none.
        auto cmds = Messages(WM_COMMAND, main);
        if (c.command) {
            ASSERT_EQ(cmds.size(), 1u) << c.script;
            EXPECT_EQ(cmds[0].wParam, uintptr_t(c.command));
        } else {
            EXPECT_TRUE(cmds.empty());
        }
        // Whatever the outcome, no popup window is left open.
        EXPECT_EQ(OpenMenuWindow(), nullptr);
    }
    // With TPM_RETURNCMD the command is only returned.
    gLog.clear();
    EXPECT_EQ(Track("key Down\nkey Enter", TPM_RETURNCMD), 40004);
    EXPECT_TRUE(Messages(WM_COMMAND, main).empty());
}

TEST_F(PopupTest, TapsChooseItemsAndATapOutsideOrOnASeparatorDoesNot) {
    struct Case {
        int position;  // -1: outside the popup
        int32_t command;
    };
    // Positions index the resource's Go items: 13 holds 116, 0 holds 40004, 19 holds 40005, and 2
    // is a separator.
    const Case cases[] = {{13, 116}, {0, 40004}, {19, 40005}, {2, 0}, {-1, 0}};
    for (const Case& c : cases) {
        gLog.clear();
        Inside(main, [&] {
            // The fallback point 235, 315 is the outside tap for the -1 case.
            std::string tap = c.position >= 0 ? TapItem(c.position) : "tap 235 315";
            // A separator does not close the popup; Escape does then.
            EXPECT_EQ(HeadlessLoadScript((tap + "\nkey Escape").c_str()), 0);
        });
        // Track's own script only waits; the taps come from the script queued in Inside while the
        // popup is open.
        EXPECT_EQ(Track("wait 20"), c.command) << c.position;
        // A chosen command arrives once as WM_COMMAND, while a separator or an outside tap sends
        // none.
        EXPECT_EQ(Messages(WM_COMMAND, main).size(), c.command ? 1u : 0u);
    }
}

TEST_F(PopupTest, TheMenuOpensAboveAPointWithBottomAlignAndStaysOnTheScreen) {
    Rect popup = {0, 0, 0, 0};
    Inside(main, [&] {
        GetWindowRect(OpenMenuWindow(), &popup);
        HeadlessLoadScript("key Escape");
    });
    EXPECT_EQ(HeadlessLoadScript("wait 20"), 0);
    // With TPM_BOTTOMALIGN, y 300 becomes the popup's bottom; x 500 lies past the right edge, so
    // the popup is moved left until its right edge is 240.
    TrackPopupMenu(go, TPM_BOTTOMALIGN, 500, 300, main);
    EXPECT_EQ(popup.bottom, 300);
    EXPECT_EQ(popup.right, 240);  // pushed left to fit
    // Aligning the bottom to y 300 must not push the top above the screen.
    EXPECT_GE(popup.top, 0);
}

TEST_F(PopupTest, ShortcutLabelsAreDrawnAtTheRightEdgeAndChecksInTheLeftColumn) {
    // Item 122 sits at position 4, the Reverse row measured below, so its mark can be told apart
    // from Font's empty mark column.
    CheckMenuItem(go, 122, MF_BYCOMMAND | MF_CHECKED);
    HeadlessSetSnapshotFolder(TestOutputDir().c_str());
    Rect font, reverse, popup;
    int fontLeft = 0, fontGap = 0, fontRight = 0, reverseMark = 0, fontMark = 0, reverseRight = 0;
    Inside(main, [&] {
        ASSERT_EQ(OpenMenuItemRect(3, &font), 1);
        ASSERT_EQ(OpenMenuItemRect(4, &reverse), 1);
        GetWindowRect(OpenMenuWindow(), &popup);
        // Each row is split into the 16-pixel mark column, the name up to a third of the width, a
        // gap that must stay blank, and the last 50 pixels for the shortcut label.
        int32_t w = font.right - font.left;
        Colour ink = Rgb(0, 0, 0);
        fontLeft = CountColour({font.left + 16, font.top, font.left + w / 3, font.bottom}, ink);
        fontGap = CountColour({font.left + w / 3 + 10, font.top, font.right - 50, font.bottom}, ink);
        fontRight = CountColour({font.right - 50, font.top, font.right, font.bottom}, ink);
        reverseRight = CountColour({reverse.right - 50, reverse.top, reverse.right, reverse.bottom}, ink);
        reverseMark = CountColour({reverse.left, reverse.top, reverse.left + 16, reverse.bottom}, ink);
        fontMark = CountColour({font.left, font.top, font.left + 16, font.bottom}, ink);
        // The snapshot goes to the test output folder so the drawing can be looked at.
        HeadlessSnapshot("menu_popup.png");
        HeadlessLoadScript("key Escape");
    });
    Track("wait 20");
    EXPECT_GT(fontLeft, 0);      // "Font"
    EXPECT_EQ(fontGap, 0);       // nothing between the name and the label
    EXPECT_GT(fontRight, 0);     // "Ctrl+F" at the right edge
    EXPECT_EQ(reverseRight, 0);  // Reverse has no label
    EXPECT_GT(reverseMark, 0);   // but a check mark
    EXPECT_EQ(fontMark, 0);
    // Track opens the popup at 0, 0, so its left edge stays at 0.
    EXPECT_EQ(popup.left, 0);
}

TEST(Accelerators, LabelsReadAsKeysWithExactModifiers) {
    struct Case {
        const char16_t* label;
        int ok;
        uint32_t mods;
        int32_t vk;
    };
    // Modifier and key names ignore case, and letters come back upper case; keys run up to F12,
    // and a missing key, an unknown modifier or a multi-letter key name fails with -1.
    const Case cases[] = {
        {u"Ctrl+F", 1, kModCtrl, 'F'},
        {u"Ctrl+Home", 1, kModCtrl, VK_HOME},
        {u"Alt+F3", 1, kModAlt, VK_F3},
        {u"F3", 1, 0, VK_F3},
        {u"ctrl+shift+q", 1, kModCtrl | kModShift, 'Q'},
        {u"F12", 1, 0, VK_F12},
        {u"F13", 0, 0, 0},
        {u"Ctrl+", 0, 0, 0},
        {u"Hyper+F", 0, 0, 0},
        {u"", 0, 0, 0},
        {u"Ctrl+Nothing", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The 99 and -1 sentinels show that a success writes both outputs; they are checked only
        // when parsing succeeds.
        uint32_t mods = 99;
        int32_t vk = -1;
        EXPECT_EQ(ParseShortcutLabel(c.label, &mods, &vk), c.ok ? 0 : -1);
        if (!c.ok) continue;
        EXPECT_EQ(mods, c.mods);
        EXPECT_EQ(vk, c.vk);
    }
}

TEST(Accelerators, TheProgramsMenuGivesEightShortcuts) {
    PlatformMenu* m = LoadMenuResource(102);
    ASSERT_NE(m, nullptr);
    Accelerator table[16];
    // Only items whose label has a shortcut count, and they come back in menu order: 40006 at
    // position 3 comes before 108 at position 6.
    ASSERT_EQ(BuildMenuAccelerators(m, table, 16), 8);
    const Accelerator expected[8] = {{kModCtrl, 'F', 40006}, {kModCtrl, VK_HOME, 108}, {kModCtrl, 'D', 119},
                                     {kModAlt, VK_F3, 116},  {0, VK_F3, 117},          {kModCtrl, 'C', 40007},
                                     {kModCtrl, 'E', 40009}, {kModCtrl, 'Q', 40005}};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(table[i].mods, expected[i].mods) << i;
        EXPECT_EQ(table[i].vk, expected[i].vk) << i;
        EXPECT_EQ(table[i].command, expected[i].command) << i;
    }
    EXPECT_EQ(BuildMenuAccelerators(m, table, 2), 8);  // counted beyond the room given
    DestroyMenu(m);
}

using AcceleratorLoopTest = LayerTest;

TEST_F(AcceleratorLoopTest, ShortcutsBecomeCommandsBeforeTheProcedureSeesTheKey) {
    PlatformMenu* m = LoadMenuResource(102);
    Accelerator table[16];
    // The table holds plain values, so it stays usable after the menu is destroyed.
    int n = BuildMenuAccelerators(m, table, 16);
    DestroyMenu(m);
    PlatformWindow* w = MainWindow();
    HeadlessRun();
    gLog.clear();
    ASSERT_EQ(HeadlessLoadScript(
                  "key ctrl+F\nkey F3\nkey alt+F3\nkey ctrl+Home\nkey Home\nkey F\nkey ctrl+shift+F"),
              0);
    Message msg;
    while (GetMessage(&msg) > 0) {
        // When TranslateAccelerator matches, the key has already become a WM_COMMAND, so
        // TranslateMessage and DispatchMessage are skipped for it.
        if (TranslateAccelerator(w, table, n, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    std::vector<uintptr_t> commands;
    for (const LoggedMessage& l : Messages(WM_COMMAND, w)) {
        EXPECT_EQ(l.wParam >> 16, 1u);  // marked as coming from an accelerator
        // The low 16 bits hold the command: ctrl+F, F3, alt+F3 and ctrl+Home give 40006, 117, 116
        // and 108, in the order typed.
        commands.push_back(l.wParam & 0xFFFF);
    }
    EXPECT_EQ(commands, (std::vector<uintptr_t>{40006, 117, 116, 108}));
    std::vector<uintptr_t> keys;
    for (const LoggedMessage& l : Messages(WM_KEYDOWN, w)) keys.push_back(l.wParam);
    // Only the keys that are no shortcut reach the procedure (Ctrl+Shift+F is not Ctrl+F).
    EXPECT_EQ(keys, (std::vector<uintptr_t>{VK_HOME, 'F', 'F'}));
}

}  // namespace
