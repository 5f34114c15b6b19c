// The dialog manager: templates (the program's own and damaged bytes), the modal loop and its owner,
// EndDialog, Enter, Escape and the caption's OK button, Tab order, radio groups by arrows, a message
// box nested in a dialog, dialog units and full-screen dialogs.
#include "platform/window/dialog.h"

#include <cstring>

#include "tests/platform/window/dialog_fixture.h"

namespace {

class DialogTest : public LayerTest {
protected:
    // run.owner is set so that WM_INITDIALOG records whether the owner was enabled. gLog is
    // cleared so each test sees only its own messages.
    void SetUp() override {
        LayerTest::SetUp();
        main = MainWindow();
        HeadlessRun();
        gLog.clear();
        gRun = &run;
        run.owner = main;
    }
    void TearDown() override {
        gRun = nullptr;
        LayerTest::TearDown();
    }
    intptr_t Modal(const DialogTemplate* tpl) {
        // The 42 is checked when it arrives as WM_INITDIALOG's lParam.
        return DialogBoxIndirectParam(tpl, main, StepDialogProc, 42);
    }
    // Queues script input for the step that follows.
    static void Script(const std::string& s) { HeadlessLoadScript((s + "\nwait 5").c_str()); }

    PlatformWindow* main = nullptr;
    DialogRun run;
};

TEST_F(DialogTest, TheProgramsTemplatesReadBack) {
    struct Case {
        uint16_t id;
        const char16_t* caption;
        int16_t cx, cy;
        std::vector<int32_t> ids;
    };
    // An id of -1 marks a control with no id of its own. Each case lists the item ids in template
    // order.
    const Case cases[] = {
        {103, u"Orvendal", 130, 85, {-1, -1, -1, -1, 1025}},
        {105, u"Choose Font", 152, 167, {1001, 1006, 1002, 1004, 1005}},
        {115, u"Orvendal", 126, 153, {-1, 1013, -1, IDCANCEL}},
        {118, u"Choose Section", 160, 160, {}},
    };
    for (const Case& c : cases) {
        DialogTemplate* t = LoadDialogTemplate(c.id);
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(std::u16string(t->caption), c.caption);
        EXPECT_EQ(t->cx, c.cx);
        EXPECT_EQ(t->cy, c.cy);
        EXPECT_EQ(t->exStyle, 0x80000000u);
        EXPECT_EQ(t->pointSize, 8);
        EXPECT_EQ(std::u16string(t->fontFace), u"System");
        ASSERT_EQ(t->itemCount, c.ids.size()) << c.id;
        for (size_t i = 0; i < c.ids.size(); i++) EXPECT_EQ(t->items[i].id, c.ids[i]) << c.id << " " << i;
        FreeDialogTemplate(t);
    }
    DialogTemplate* about = LoadDialogTemplate(103);
    ASSERT_NE(about, nullptr);
    // Item 4 of template 103 is the owner-drawn 1025 that the controls test also draws.
    EXPECT_EQ(about->items[1].imageId, 113);
    EXPECT_EQ(about->items[4].style & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(std::u16string(about->items[2].text), u"Version 1.84a");
    FreeDialogTemplate(about);
    // An id with no template returns null.
    EXPECT_EQ(LoadDialogTemplate(9999), nullptr);
}

TEST_F(DialogTest, DamagedTemplateBytesAreRefusedWholeAndEncodingRoundTrips) {
    TemplateBuilder b;
    b.Add(5, kEditClass, WS_TABSTOP, 1, 2, 30, 12, u"text")
        .Add(6, kButtonClass, BS_PUSHBUTTON, 4, 5, 6, 7, u"Go");
    // The first call, with no buffer, returns the size needed; the second writes exactly that many
    // bytes.
    uint32_t size = EncodeDialogTemplate(b.Get(), nullptr, 0);
    // More than 24 bytes, so the caption bytes patched below at 24..29 exist.
    ASSERT_GT(size, 24u);
    std::vector<uint8_t> bytes(size);
    ASSERT_EQ(EncodeDialogTemplate(b.Get(), bytes.data(), size), size);
    DialogTemplate* t = ParseDialogTemplate(bytes.data(), size);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::u16string(t->caption), u"Test");
    ASSERT_EQ(t->itemCount, 2);
    EXPECT_EQ(std::u16string(t->items[0].text), u"text");
    EXPECT_EQ(std::u16string(t->items[1].className), kButtonClass);
    EXPECT_EQ(t->items[1].cy, 7);
    FreeDialogTemplate(t);
    // Every cut short, a byte too many, a wrong magic, and a string count past the end.
    for (uint32_t n = 0; n < size; n++) EXPECT_EQ(ParseDialogTemplate(bytes.data(), n), nullptr) << n;
    std::vector<uint8_t> longer = bytes;
    // One trailing byte is enough to refuse the template: the length must match exactly.
    longer.push_back(0);
    EXPECT_EQ(ParseDialogTemplate(longer.data(), uint32_t(longer.size())), nullptr);
    std::vector<uint8_t> bad = bytes;
    bad[0] ^= 1;
    EXPECT_EQ(ParseDialogTemplate(bad.data(), size), nullptr);
    bad = bytes;
    // A large caption count that runs past the end of the buffer.
    bad[24] = 0xFF;  // the caption's length
    bad[25] = 0x7F;
    EXPECT_EQ(ParseDialogTemplate(bad.data(), size), nullptr);
    // A zero unit inside the caption would cut it short once stored: refused, not read as "T".
    bad = bytes;
    // Bytes 28..29 are the caption's second unit, right after 'T'.
    bad[28] = bad[29] = 0;
    EXPECT_EQ(ParseDialogTemplate(bad.data(), size), nullptr);
}

TEST_F(DialogTest, TheModalLoopReturnsEndDialogsValueWithTheOwnerDisabledMeanwhile) {
    TemplateBuilder b;
    b.Add(IDOK, kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 10, 40, 14, u"OK");
    PlatformWindow* seen = nullptr;
    // A 10 ms timer on the owner that keeps firing under the modal loop.
    SetTimer(main, 5, 10);  // the owner's timer keeps running under the dialog, and its repaints too
    // The first step checks that the owner got WM_TIMER, then clears the log and invalidates the
    // owner so that the second step can look for its WM_PAINT.
    run.steps = {[&](PlatformWindow*) {
                     EXPECT_FALSE(Messages(WM_TIMER, main).empty());
                     gLog.clear();
                     InvalidateRect(main, nullptr, 1);
                     Script("wait 30");
                 },
                 [&](PlatformWindow* d) {
                     EXPECT_FALSE(Messages(WM_PAINT, main).empty());
                     seen = d;
                     EXPECT_EQ(GetActiveWindow(), d);
                     EXPECT_EQ(GetOwner(d), main);
                     EXPECT_FALSE(IsWindowEnabled(main));
                     EXPECT_TRUE(IsWindowVisible(d));
                     // Ending from inside a step: the modal loop returns 1234 to Modal.
                     EndDialog(d, 1234);
                 }};
    Script("wait 30");
    Script("");
    EXPECT_EQ(Modal(b.Get()), 1234);
    // 0 means the owner was already disabled when WM_INITDIALOG ran.
    EXPECT_EQ(run.ownerEnabledInside, 0);
    // The dialog is destroyed by the time the loop returns.
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetActiveWindow(), main);
    ASSERT_FALSE(run.heard.empty());
    EXPECT_EQ(run.heard[0].message, uint32_t(WM_INITDIALOG));
    EXPECT_EQ(run.heard[0].lParam, 42);
    // The dialog heard it became active; the owner heard it went inactive and came back.
    bool activated = false;
    for (const LoggedMessage& m : run.heard)
        activated |= m.message == WM_ACTIVATE && LowWord(m.wParam) == WA_ACTIVE;
    EXPECT_TRUE(activated);
    EXPECT_FALSE(Messages(WM_ACTIVATE, main).empty());
}

TEST_F(DialogTest, EnterEscapeAndTheCaptionsOkEndTheDialog) {
    struct Case {
        std::string script;
        intptr_t result;
    };
    TemplateBuilder b;
    b.Add(300, kEditClass, WS_TABSTOP | WS_BORDER, 10, 10, 60, 12);
    const DialogTemplate* tpl = b.Get();
    std::vector<Case> cases = {{"key Enter", IDOK}, {"key Escape", IDCANCEL}};
    for (const Case& c : cases) {
        // A fresh run for each case. owner is set again because DialogRun{} clears it.
        run = DialogRun{};
        run.owner = main;
        // `c` is captured by reference; it stays valid because Modal returns before the loop moves
        // on.
        run.steps = {[&](PlatformWindow*) { Script(c.script); }};
        Script("");
        // The template has no OK or Cancel button. Enter and Escape still reach StepDialogProc as
        // BN_CLICKED with IDOK or IDCANCEL, which end the dialog with that id.
        EXPECT_EQ(Modal(tpl), c.result) << c.script;
    }
    // The caption's OK button, tapped near the dialog's top-right corner.
    run = DialogRun{};
    run.steps = {[&](PlatformWindow* d) {
        Rect r;
        GetWindowRect(d, &r);
        // 15 pixels in from the right edge and 10 down lands on the caption's OK button, which the
        // builder asks for with WS_EX_CAPTIONOKBTN.
        Script("tap " + std::to_string(r.right - 15) + " " + std::to_string(r.top + 10));
    }};
    Script("");
    EXPECT_EQ(Modal(tpl), IDOK);
    // A dialog whose procedure leaves Escape alone still closes.
    TemplateBuilder plain;
    // There is no procedure at all (nullptr) and no controls, yet Escape still ends the dialog
    // with IDCANCEL.
    HeadlessLoadScript("wait 10\nkey Escape");
    EXPECT_EQ(DialogBoxIndirectParam(plain.Get(), main, nullptr, 0), IDCANCEL);
}

TEST_F(DialogTest, TabAndShiftTabVisitTheTabStopsInOrderSkippingDisabledOnes) {
    TemplateBuilder b;
    b.Add(1, kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 80, 40, 14, u"OK")
        .Add(10, kEditClass, WS_TABSTOP | WS_BORDER, 5, 5, 60, 12)
        .Add(11, kStaticClass, SS_LEFT, 5, 20, 60, 8, u"label")
        .Add(12, kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 5, 30, 40, 14, u"A")
        .Add(13, kButtonClass, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 50, 30, 40, 14, u"B")
        .Add(14, kListBoxClass, LBS_NOTIFY | WS_TABSTOP | WS_BORDER, 5, 50, 60, 24);
    // Traced: focus starts on 1, the first tab stop. Tab goes to 10, then 12 (skipping static 11,
    // which is no tab stop), then 14 (skipping disabled 13), then wraps to 1 and reaches 10.
    // Shift+Tab then goes back to 1 and 14.
    const int32_t expected[] = {10, 12, 14, 1, 10, 1, 14};  // five Tabs, then two Shift+Tabs
    std::vector<int32_t> seen;
    auto look = [&](PlatformWindow*) { seen.push_back(GetWindowId(GetFocus())); };
    run.initReturn = 1;
    // Each step records the focus left by the previous key, except the first, then queues the next
    // key. `i` is captured by value.
    for (int i = 0; i < 7; i++)
        run.steps.push_back([&, i](PlatformWindow* d) {
            if (i > 0) look(d);
            Script(i < 5 ? "key Tab" : "key shift+Tab");
        });
    // The last step records the result of the final Shift+Tab and ends the dialog.
    run.steps.push_back([&](PlatformWindow* d) {
        look(d);
        EndDialog(d, 0);
    });
    Script("");
    // Inserted at the front, so the first tick checks the starting focus before any key is sent.
    run.steps.insert(run.steps.begin(), [&](PlatformWindow* d) {
        // WM_INITDIALOG returned non-zero: the first tab stop has the focus.
        EXPECT_EQ(GetWindowId(GetFocus()), 1);
        (void)d;
    });
    EXPECT_EQ(Modal(b.Get()), 0);
    EXPECT_EQ(seen, std::vector<int32_t>(std::begin(expected), std::end(expected)));
}

TEST_F(DialogTest, EnterClicksTheFocusedPushButtonElseTheDefaultOne) {
    TemplateBuilder b;
    b.Add(20, kEditClass, WS_TABSTOP | WS_BORDER, 5, 5, 60, 12)
        .Add(21, kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 5, 30, 40, 14, u"Other");
    // Tab moves from the edit box to button 21, and Enter clicks that focused button.
    run.steps = {[&](PlatformWindow*) { Script("key Tab\nkey Enter"); },
                 [&](PlatformWindow* d) {
                     bool clicked = false;
                     for (const LoggedMessage& m : run.heard)
                         clicked |=
                             m.message == WM_COMMAND && m.wParam == ((uintptr_t(BN_CLICKED) << 16) | 21u);
                     EXPECT_TRUE(clicked);
                     // StepDialogProc ends the dialog only on IDOK or IDCANCEL.
                     EXPECT_TRUE(IsWindow(d));  // the other button's click does not end it
                     // Back on the edit box, Enter falls to the default id IDOK, which ends the
                     // dialog.
                     Script("key shift+Tab\nkey Enter");
                 }};
    Script("");
    EXPECT_EQ(Modal(b.Get()), IDOK);
}

TEST_F(DialogTest, ArrowsMoveThroughARadioGroupCheckingAsTheyGoAndTapsCheckToo) {
    TemplateBuilder b;
    b.Add(30, kButtonClass, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 5, 50, 10, u"one")
        .Add(31, kButtonClass, BS_AUTORADIOBUTTON, 5, 17, 50, 10, u"two")
        .Add(32, kButtonClass, BS_AUTORADIOBUTTON, 5, 29, 50, 10, u"three")
        .Add(40, kButtonClass, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 60, 5, 50, 10, u"other group");
    // One character per button, in the order 30, 31, 32, 40.
    auto checked = [](PlatformWindow* d) {
        std::string s;
        for (int32_t id : {30, 31, 32, 40}) s += IsDlgButtonChecked(d, id) == BST_CHECKED ? '1' : '0';
        return s;
    };
    run.steps = {[&](PlatformWindow* d) {
                     // 0 for success: 30 is checked and 31 and 32 are cleared.
                     EXPECT_EQ(CheckRadioButton(d, 30, 32, 30), 0);
                     CheckDlgButton(d, 40, BST_CHECKED);
                     EXPECT_EQ(checked(d), "1001");
                     // Each Down moves the focus and checks the button it lands on: 30, then 31,
                     // then 32. Button 40 is in another group and is left alone.
                     Script("key Down\nkey Down");
                 },
                 [&](PlatformWindow* d) {
                     EXPECT_EQ(checked(d), "0011");
                     EXPECT_EQ(GetWindowId(GetFocus()), 32);
                     Script("key Down");  // wraps within the group, not into the next one
                 },
                 [&](PlatformWindow* d) {
                     EXPECT_EQ(checked(d), "1001");
                     Script(TapOn(GetDlgItem(d, 31)));
                 },
                 [&](PlatformWindow* d) {
                     // Tapping 31 checks it and clears 30.
                     EXPECT_EQ(checked(d), "0101");
                     // Tab from the group goes to the next group's tab stop, and back to the checked one.
                     Script("key Tab");
                 },
                 [&](PlatformWindow*) {
                     EXPECT_EQ(GetWindowId(GetFocus()), 40);
                     Script("key Tab");
                 },
                 [&](PlatformWindow* d) {
                     // Tabbing back into the group lands on its checked button, 31, not on 30,
                     // which is the group's tab stop.
                     EXPECT_EQ(GetWindowId(GetFocus()), 31);
                     // -1 for a range that holds no buttons.
                     EXPECT_EQ(CheckRadioButton(d, 500, 600, 500), -1);
                     EndDialog(d, 5);
                 }};
    Script("");
    EXPECT_EQ(Modal(b.Get()), 5);
    int clicks = 0;
    for (const LoggedMessage& m : run.heard)
        clicks += m.message == WM_COMMAND && HighWord(m.wParam) == int(BN_CLICKED);
    EXPECT_EQ(clicks, 4);  // three arrows and one tap, never CheckRadioButton
}

TEST_F(DialogTest, AMessageBoxOwnedByTheDialogDisablesItAndItsOwnerStaysDisabled) {
    TemplateBuilder b;
    int boxResult = 0;
    run.steps.push_back([&](PlatformWindow* d) {
        // Queued before MessageBox, which blocks in its own loop until Enter answers it with IDOK.
        Script("key Enter");  // answers the box
        boxResult = MessageBox(d, u"Not Found!", u"Orvendal", MB_OKCANCEL);
        // Once the box closes, the dialog is enabled again, while its own owner stays disabled
        // under the dialog.
        EXPECT_TRUE(IsWindowEnabled(d));
        EXPECT_FALSE(IsWindowEnabled(main));
        EXPECT_EQ(GetActiveWindow(), d);
        Script("key Escape");  // now the dialog's
    });
    Script("");
    EXPECT_EQ(Modal(b.Get()), IDCANCEL);
    EXPECT_EQ(boxResult, IDOK);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(DialogTest, DialogUnitsFollowTheFontAndTheDialogIsCentredOverItsOwner) {
    int32_t units = GetDialogBaseUnits();
    // The low word is the horizontal base unit and the high word the vertical one.
    int32_t bx = LowWord(units), by = HighWord(units);
    EXPECT_GE(bx, 4);
    EXPECT_LE(bx, 10);
    EXPECT_GE(by, 10);
    EXPECT_LE(by, 20);
    TemplateBuilder b(100, 80);
    b.Add(50, kEditClass, WS_BORDER, 8, 16, 40, 12);
    run.steps = {[&](PlatformWindow* d) {
        Rect client, win;
        GetClientRect(d, &client);
        GetWindowRect(d, &win);
        // A horizontal dialog unit is a quarter of bx and a vertical one an eighth of by. For
        // example, bx = 6 gives 100 * 6 / 4 = 150 pixels, and by = 12 gives 80 * 12 / 8 = 120.
        EXPECT_EQ(client.right, 100 * bx / 4);
        EXPECT_EQ(client.bottom, 80 * by / 8);
        // 120,160 is the middle of the 240 by 320 display that the full-screen test measures.
        EXPECT_NEAR((win.left + win.right) / 2, 120, 1);
        EXPECT_NEAR((win.top + win.bottom) / 2, 160, 1);
        // The edit box's template rect in dialog units: 8 + 40 = 48 and 16 + 12 = 28.
        Rect r = {8, 16, 48, 28};
        EXPECT_EQ(MapDialogRect(d, &r), 0);
        Rect edit;
        GetWindowRect(GetDlgItem(d, 50), &edit);
        int32_t x = 0, y = 0;
        // x,y become the screen position of the dialog's client origin, so the edit box's offsets
        // can be compared with the mapped rect.
        ClientToScreen(d, &x, &y);
        EXPECT_EQ(edit.left - x, r.left);
        EXPECT_EQ(edit.top - y, r.top);
        EXPECT_EQ(edit.right - edit.left, r.right - r.left);
        EXPECT_EQ(r.top, 16 * by / 8);
        EndDialog(d, 0);
    }};
    Script("");
    Modal(b.Get());
}

TEST_F(DialogTest, AFullScreenDialogFillsTheDisplayFollowsItAndDropsTheOkButtonUnlessAsked) {
    TemplateBuilder b;
    struct Case {
        uint32_t flags;
        bool okButton;
    };
    // The two flag values differ only in the lowest bit, and only 0x1F is expected to keep the OK
    // button.
    for (Case c : {Case{0x1E, false}, Case{0x1F, true}}) {
        run = DialogRun{};
        run.steps = {[&](PlatformWindow* d) {
                         ShInitDlgInfo info = {SHIDIM_FLAGS, d, c.flags};
                         EXPECT_EQ(SHInitDialog(&info), 0);
                         Rect r;
                         GetWindowRect(d, &r);
                         EXPECT_EQ(r.left, 0);
                         EXPECT_EQ(r.top, 0);
                         EXPECT_EQ(r.right, 240);
                         EXPECT_EQ(r.bottom, 320);
                         EXPECT_EQ((GetWindowStyle(d) & WS_CAPTION) != 0, true);
                         // Resizing the display should resize the full-screen dialog to 300 by
                         // 200.
                         Script("resize 300 200");
                     },
                     [&](PlatformWindow* d) {
                         Rect r;
                         GetWindowRect(d, &r);
                         EXPECT_EQ(r.right, 300);
                         EXPECT_EQ(r.bottom, 200);
                         // Where the OK button would be: a tap there ends the dialog only with it.
                         Script("tap " + std::to_string(r.right - 15) + " 10\nwait 5\nresize 240 320");
                     },
                     [&](PlatformWindow* d) { EndDialog(d, 99); }};
        Script("");
        // With the OK button, the tap ends the dialog with IDOK. Without it, the third step ends
        // it with 99.
        EXPECT_EQ(Modal(b.Get()), c.okButton ? IDOK : 99) << c.flags;
    }
    // No info: -1.
    EXPECT_EQ(SHInitDialog(nullptr), -1);
}

}  // namespace
