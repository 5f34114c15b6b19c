// Message boxes drawn by the layer: results by keys and taps, the modal loop and its owner, the
// record and the answers given in advance, and the pictures.
#include "platform/window/msgbox.h"

#include <cstring>

#include "tests/platform/window/window_fixture.h"

namespace {

class MessageBoxTest : public LayerTest {
protected:
    // Draining the startup messages and then clearing the log leaves only the box's own effects in
    // gLog.
    void SetUp() override {
        LayerTest::SetUp();
        main = MainWindow();
        HeadlessRun();
        gLog.clear();
    }
    // Queues the script, shows a box and returns its result.
    int Show(const char* script, uint32_t flags, const char16_t* text = u"Are you sure?") {
        // MessageBox waits until the box is answered, so the script that answers it must be queued
        // first.
        EXPECT_EQ(HeadlessLoadScript(script), 0) << script;
        return MessageBox(main, text, u"Orvendal", flags);
    }
    // The verb lets a case press without releasing, and the trailing newline lets more script
    // lines be appended.
    static std::string TapButton(int index, const char* verb = "tap") {
        Rect r;
        EXPECT_EQ(OpenMessageBoxButtonRect(index, &r), 1);
        return std::string(verb) + " " + std::to_string((r.left + r.right) / 2) + " " +
               std::to_string((r.top + r.bottom) / 2) + "\n";
    }
    PlatformWindow* main = nullptr;
};

TEST_F(MessageBoxTest, KeysChooseTheButtons) {
    struct Case {
        uint32_t flags;
        const char* script;
        int result;
    };
    // Escape gives Cancel where there is one, OK for MB_OK and No for MB_YESNO; Left from Yes
    // wraps to Cancel, Down followed by shift+Tab returns to Yes, and a letter chooses its button
    // at once.
    const Case cases[] = {
        {MB_OK, "key Enter", IDOK},
        {MB_OK, "key Escape", IDOK},
        {MB_OKCANCEL, "key Enter", IDOK},
        {MB_OKCANCEL, "key Escape", IDCANCEL},
        {MB_YESNOCANCEL, "key Enter", IDYES},
        {MB_YESNOCANCEL, "key Escape", IDCANCEL},
        {MB_YESNOCANCEL, "key Right\nkey Enter", IDNO},
        {MB_YESNOCANCEL, "key Tab\nkey Tab\nkey Enter", IDCANCEL},
        {MB_YESNOCANCEL, "key Left\nkey Enter", IDCANCEL},  // the focus wraps
        {MB_YESNOCANCEL, "key Down\nkey shift+Tab\nkey Enter", IDYES},
        {MB_YESNO, "key Escape", IDNO},
        {MB_YESNO | MB_DEFBUTTON2, "key Enter", IDNO},
        {MB_YESNO, "key N", IDNO},
        {MB_YESNOCANCEL, "key Y", IDYES},
        {MB_YESNO, "key C\nkey Enter", IDYES},  // there is no Cancel to choose
    };
    // Each box closes before the next Show, so the last check finds none open.
    for (const Case& c : cases) EXPECT_EQ(Show(c.script, c.flags), c.result) << c.flags << " " << c.script;
    EXPECT_EQ(OpenMessageBoxWindow(), nullptr);
    // The main window saw none of those keys.
    EXPECT_TRUE(Messages(WM_KEYDOWN, main).empty());
}

TEST_F(MessageBoxTest, TapsChooseAButtonAndAPressDraggedOffChoosesNothing) {
    struct Case {
        uint32_t flags;
        int button;
        int result;
    };
    const Case cases[] = {
        {MB_OK, 0, IDOK}, {MB_YESNOCANCEL, 2, IDCANCEL}, {MB_YESNOCANCEL, 1, IDNO}, {MB_YESNO, 0, IDYES}};
    for (const Case& c : cases) {
        Inside(main, [&] { HeadlessLoadScript(TapButton(c.button).c_str()); });
        EXPECT_EQ(Show("wait 20", c.flags), c.result) << c.flags;
    }
    Inside(main, [&] {
        // Pressing No moves the focus there; dragging off to 5, 5 and releasing chooses nothing,
        // the tap at 2, 300 falls outside the box, and only Enter then ends it.
        std::string s = TapButton(1, "press") + "move 5 5\nrelease 5 5\ntap 2 300\nkey Enter\n";
        HeadlessLoadScript(s.c_str());
    });
    // The press moved the focus to No, but only Enter chose it.
    EXPECT_EQ(Show("wait 20", MB_YESNO), IDNO);
    // The last record is this box, holding its IDNO.
    EXPECT_EQ(MessageBoxAt(MessageBoxCount() - 1)->result, IDNO);
    // The tap outside the box did not reach the disabled main window.
    EXPECT_TRUE(Messages(WM_LBUTTONDOWN, main).empty());
    // Once the box closes, main is enabled again.
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(MessageBoxTest, TheOwnerIsDisabledWhileTheBoxIsUpAndActiveAgainAfter) {
    int enabledInside = -1;
    PlatformWindow* active = nullptr;
    Inside(main, [&] {
        // Both are read within Inside, while the box is up.
        enabledInside = IsWindowEnabled(main);
        active = GetActiveWindow();
        HeadlessLoadScript("key Enter");
    });
    Show("wait 20", MB_OK);
    EXPECT_EQ(enabledInside, 0);
    EXPECT_NE(active, main);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
}

TEST_F(MessageBoxTest, ClosingTheProgramEndsTheBoxWithItsEscapeAnswer) {
    // A close request ends the box with IDCANCEL, the answer Escape gives for MB_YESNOCANCEL; the
    // following HeadlessRun then lets main be destroyed.
    EXPECT_EQ(Show("close", MB_YESNOCANCEL), IDCANCEL);
    HeadlessRun();
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(MessageBoxTest, EveryBoxIsRecordedAndAnswersGivenAheadSkipTheWait) {
    ClearMessageBoxRecords();
    // A queued answer returns at once without any script, and it need not be a button the box
    // shows: MB_OK here returns IDNO.
    QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBox(main, u"Resource not found", u"Error", MB_OK | MB_ICONEXCLAMATION), IDNO);
    // The script's answers are used in order, one for each box.
    EXPECT_EQ(HeadlessLoadScript("answer 6\nanswer 2"), 0);
    EXPECT_EQ(MessageBox(main, u"first", u"c", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(main, u"second", u"c", MB_YESNOCANCEL), IDCANCEL);
    ASSERT_EQ(MessageBoxCount(), 3);
    // Records keep the text and caption as narrow strings, along with the flags and the result.
    EXPECT_STREQ(MessageBoxAt(0)->text, "Resource not found");
    EXPECT_STREQ(MessageBoxAt(0)->caption, "Error");
    EXPECT_EQ(MessageBoxAt(0)->flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(MessageBoxAt(0)->result, IDNO);
    EXPECT_STREQ(MessageBoxAt(2)->text, "second");
    // Index 3 lies past the three records, so the result is null.
    EXPECT_EQ(MessageBoxAt(3), nullptr);
}

TEST_F(MessageBoxTest, IconsAndLinesAreDrawn) {
    struct Case {
        uint32_t flags;
        Colour colour;  // a colour only the icon uses
        const char* picture;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONHAND, Rgb(224, 0, 0), "msgbox_error.png"},
        {MB_OK | MB_ICONEXCLAMATION, Rgb(255, 224, 0), "msgbox_exclamation.png"},
        {MB_YESNOCANCEL | MB_ICONQUESTION, Rgb(0, 0, 160), "msgbox_question.png"},
    };
    HeadlessSetSnapshotFolder(TestOutputDir().c_str());
    for (const Case& c : cases) {
        int iconPixels = -1, rowsWithInk = 0;
        Inside(main, [&] {
            Rect box;
            GetWindowRect(OpenMessageBoxWindow(), &box);
            // Every pixel of the icon's colour in the whole box is counted, and the check needs
            // more than 100.
            iconPixels = CountColour(box, c.colour);
            // The text has two lines: count the rows of the text column that hold ink, in runs.
            Rect yes;
            OpenMessageBoxButtonRect(0, &yes);
            bool inInk = false;
            // The scan runs from 20 below the box top to 4 above the buttons, starting 50 pixels
            // in, past the icon; each change from blank to ink starts a new line, so the two-line
            // text gives 2.
            for (int32_t y = box.top + 20; y < yes.top - 4; y++) {
                bool ink = CountDark({box.left + 50, y, box.right - 4, y + 1}) > 0;
                if (ink && !inInk) rowsWithInk++;
                inInk = ink;
            }
            HeadlessSnapshot(c.picture);
            HeadlessLoadScript("key Escape");
        });
        // The \n splits the text into the two lines counted above.
        Show("wait 20", c.flags, u"Not enough memory,\naborting");
        EXPECT_GT(iconPixels, 100) << c.picture;
        EXPECT_EQ(rowsWithInk, 2) << c.picture;
    }
}

TEST_F(MessageBoxTest, LongTextWrapsInsideTheScreen) {
    Rect box = {0, 0, 0, 0};
    Inside(main, [&] {
        GetWindowRect(OpenMessageBoxWindow(), &box);
        HeadlessSetSnapshotFolder(TestOutputDir().c_str());
        HeadlessSnapshot("msgbox_wrapped.png");
        HeadlessLoadScript("key Enter");
    });
    Show("wait 20", MB_OK,
         u"A rather long message that cannot fit on one line of a small handheld screen and has to wrap");
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.right, 240);
    EXPECT_GT(box.bottom - box.top, 100);
}

}  // namespace
