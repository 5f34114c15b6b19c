// The reader as a whole, on the headless backend: start-up, the settings it saves, keys, taps,
// links and the history, the bookmarks and the ways the program ends.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "index/navigation.h"
#include "shell/settings_io.h"
#include "tests/shell/program_fixture.h"
#include "view/host.h"

namespace {

// The flags a start sees after a lesson was picked by hand: the defaults plus kFlagLessonChosen.
// Presets use it so that the stored lesson is opened again instead of the date's This Week.
constexpr uint32_t kChosen = kDefaultFlags | kFlagLessonChosen;

// With firstRun set, Start stores no font, so App.FontName stays empty. The checks before Finish
// read the running program's App state; those after it read the settings file, which Finish
// reloads into the store.
TEST_F(ProgramTest, AFirstRunOpensThisWeekWithTheDefaultsAndSavesThemAtExit) {
    firstRun = true;  // the font dialog opens, finds no input and ends
    Start();
    EXPECT_EQ(App.Lesson, kThisWeekLesson);
    EXPECT_EQ(App.Flags, kDefaultFlags) << "This Week leaves the lesson unchosen";
    EXPECT_EQ(App.FontAsciiBase, 1488);
    EXPECT_EQ(App.FontSize, 0);
    EXPECT_EQ(App.FontName[0], 0);
    EXPECT_EQ(App.PreviousLesson, 0);
    EXPECT_EQ(AllowSipInHebrewSearch, 1);
    EXPECT_EQ(App.MenuBarOnBottom, 0);
    EXPECT_EQ(App.MenuBarHeight, kCommandBarHeight);
    EXPECT_NE(GetWindowStyle(App.MainWindow) & WS_VSCROLL, 0u) << "Flags 0x40 asks for a scroll bar";
    EXPECT_EQ(View()->y, kCommandBarHeight) << "the view starts below the command bar";
    EXPECT_GT(View()->lineCount, 20);
    EXPECT_FALSE(BackLinkShown());
    EXPECT_FALSE(Marked(kCmdReverse));
    EXPECT_FALSE(Marked(kCmdBookmark));
    EXPECT_GT(View()->pageLines, 5) << "the first paint drew the lesson";
    // The picture goes to the folder SetUp chose: ORVENDAL_TEST_OUT when it is set and not empty,
    // otherwise /tmp.
    Feed("snapshot shell_first_run.png\n");  // for a person to look at
    EXPECT_GE(HeadlessState().presents, 1);

    // Finish feeds the default "close" script, ends the run and reloads the store. A null App.View
    // afterwards shows that the end tore the view down.
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(App.View, nullptr);
    // Stored passes -12345 as the fallback, a value no setting here takes. A name that is missing
    // therefore fails these checks instead of passing as zero.
    EXPECT_EQ(Stored(u"Lesson"), kThisWeekLesson);
    EXPECT_EQ(uint32_t(Stored(u"Flags")), kDefaultFlags);
    EXPECT_EQ(Stored(u"LastPosition"), 0);
    EXPECT_EQ(Stored(u"PreviousLesson"), 0);
    EXPECT_EQ(Stored(u"PreviousPosition"), 0);
    EXPECT_EQ(Stored(u"FontAsciiBase"), 1488);
    EXPECT_EQ(Stored(u"WindowWidth"), kDisplayWidth);
    EXPECT_EQ(Stored(u"WindowHeight"), kDisplayHeight);
    uint32_t type;
    // From this test and the bookmark test, the bookmark list is stored as 16-bit lesson numbers,
    // low byte first, ending in a zero entry. With no bookmarks only that two-byte terminator is
    // left.
    EXPECT_EQ(StoredValue(kProgramKey, u"Bookmarks", &type), (std::vector<uint8_t>{0, 0}));
    for (const char16_t* zeroOrEmpty : {u"FontSize", u"FontName", u"SearchString"})
        EXPECT_TRUE(StoredValue(kProgramKey, zeroOrEmpty, &type).empty())
            << "zero and empty values are not written";
    // ReadSettingText hands back a heap buffer that the caller frees, as the free below does.
    char16_t* path = ReadSettingText(u"Program Path");
    ASSERT_NE(path, nullptr);
    EXPECT_NE(path[0], 0);
    free(path);
}

TEST_F(ProgramTest, ARestartComesBackToTheLessonLineHistoryAndReverse) {
    Start();
    // Lesson 3 is the table of contents: links from its first screen on.
    Feed("key Left\nkey Down\nkey Down\n");
    ASSERT_EQ(App.Lesson, 3);
    ASSERT_EQ(FirstLine(), 2);
    uint16_t target = 0;
    // TapOnLink(0) skips the back link (id 0x3FFF), reports the chosen link's target through
    // target and returns a tap at the middle of its line.
    Feed(TapOnLink(0, &target).c_str());
    ASSERT_NE(target, 0);
    EXPECT_EQ(App.Lesson, target);
    // Following a link records the lesson and first line it left as a one-step history.
    EXPECT_EQ(App.PreviousLesson, 3);
    EXPECT_EQ(App.PreviousPosition, 2);
    EXPECT_EQ(FirstLine(), 0);
    EXPECT_TRUE(BackLinkShown());
    Feed("key Down\ncommand 122\n");
    EXPECT_TRUE(Marked(kCmdReverse));
    EXPECT_NE(App.Flags & kFlagReverse, 0u);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(Stored(u"LastPosition"), 1) << "saved from the view";

    // Finish reloaded the store, so this start reads only what the first run wrote. Start puts the
    // font into the store again.
    Start();
    EXPECT_EQ(App.Lesson, target) << "a lesson chosen by hand stays";
    EXPECT_EQ(FirstLine(), 1);
    EXPECT_EQ(App.PreviousLesson, 3);
    EXPECT_EQ(App.PreviousPosition, 2);
    EXPECT_TRUE(BackLinkShown());
    EXPECT_TRUE(Marked(kCmdReverse));
    EXPECT_NE(App.Flags & kFlagReverse, 0u);

    // The back link returns to the place left and clears the history.
    Feed(TapOnLink(0x3FFF).c_str());
    // The back link restores both the lesson and the first line recorded when the link was
    // followed.
    EXPECT_EQ(App.Lesson, 3);
    EXPECT_EQ(FirstLine(), 2);
    EXPECT_EQ(App.PreviousLesson, 0);
    EXPECT_FALSE(BackLinkShown());
    Feed("command 122\n");
    EXPECT_FALSE(Marked(kCmdReverse)) << "Reverse twice is back where it was";
    EXPECT_EQ(App.Flags & kFlagReverse, 0u);
    Finish();
    EXPECT_EQ(Stored(u"Lesson"), 3);
    EXPECT_EQ(Stored(u"PreviousLesson"), 0);
    // Reverse is off again, but the lesson stays marked as chosen by hand.
    EXPECT_EQ(uint32_t(Stored(u"Flags")), kChosen);
}

TEST_F(ProgramTest, TheHistoryIsOneStepAndOnlyLinksRecordIt) {
    // Preset writes the values and rereads them, so that Start opens lesson 3 as chosen by hand,
    // not This Week.
    Preset({{u"Lesson", 3}, {u"Flags", kChosen}});
    Start();
    Feed("key Down\nkey Down\nkey Down\n");
    // A link to the lesson already shown (as a tap on one would follow it) reloads it at the top,
    // and its back link returns to the old line.
    GoToLesson(App.MainWindow, 3, 0, 1);
    EXPECT_EQ(App.Lesson, 3);
    EXPECT_EQ(FirstLine(), 0);
    EXPECT_EQ(App.PreviousLesson, 3);
    // The recorded position 3 comes from the three Downs before the call.
    EXPECT_EQ(App.PreviousPosition, 3);
    EXPECT_TRUE(BackLinkShown());

    // Next from lesson 3 lands on 4, which is also This Week's lesson. It still sets the chosen
    // flag, unlike This Week itself.
    Feed("key Right\n");
    EXPECT_EQ(App.Lesson, 4);
    EXPECT_EQ(App.PreviousLesson, 0) << "Next clears the history";
    EXPECT_FALSE(BackLinkShown());
    EXPECT_NE(App.Flags & kFlagLessonChosen, 0u);

    Feed("key Down\nkey ctrl+Home\n");  // the menu's shortcut for This Week
    EXPECT_EQ(App.Lesson, kThisWeekLesson);
    EXPECT_EQ(FirstLine(), 0) << "This Week reloads the lesson at the top";
    // This Week clears the chosen flag, so the next start would follow the date again.
    EXPECT_EQ(App.Flags & kFlagLessonChosen, 0u);
    EXPECT_EQ(App.PreviousLesson, 0);
}

TEST_F(ProgramTest, TheTodaySwitchIsTheWholeCommandLineInAnyCase) {
    struct Case {
        std::vector<std::string> args;
        uint16_t lesson;
    } cases[] = {
        {{}, 9},
        {{"/today"}, kThisWeekLesson},
        {{"/ToDaY"}, kThisWeekLesson},
        {{"/today "}, 9},
        {{"today"}, 9},
        {{"/today", "/today"}, 9},
        {{""}, 9},
    };
    for (const Case& c : cases) {
        // The preset is written again each round because Finish saved whatever the previous case
        // showed, This Week included.
        Preset({{u"Lesson", 9}, {u"Flags", kChosen}, {u"LastPosition", 4}});
        Start(c.args);
        EXPECT_EQ(App.Lesson, c.lesson) << "case " << &c - cases;
        // This Week opens at its top; the stored lesson reopens at its saved LastPosition.
        EXPECT_EQ(FirstLine(), c.lesson == 9 ? 4 : 0) << "case " << &c - cases;
        Finish();
    }
}

TEST_F(ProgramTest, NextAndPreviousWrapBetweenTheLastLessonAndTheFirst) {
    Preset({{u"Lesson", 53}, {u"Flags", kChosen}, {u"LastPosition", 3}});
    Start();
    EXPECT_EQ(FirstLine(), 3);
    struct Step {
        const char* script;
        uint16_t lesson;
    } steps[] = {{"key Right\n", 1}, {"key Left\n", 53}, {"command 109\n", 1}, {"command 110\n", 53}};
    for (const Step& s : steps) {
        Feed(s.script);
        EXPECT_EQ(App.Lesson, s.lesson) << s.script;
        EXPECT_EQ(App.PreviousLesson, 0);
    }
    // Each lesson change opens the new lesson at its top.
    EXPECT_EQ(FirstLine(), 0);
}

TEST_F(ProgramTest, PageKeysStepByTheFlagsPageStep) {
    struct Case {
        uint32_t stepBits;
        bool half;
    } cases[] = {{0x100000, false}, {0x200000, true}, {0x400000, true}, {0x300000, false}, {0, false}};
    for (const Case& c : cases) {
        Preset({{u"Flags", (kDefaultFlags & ~kFlagKeyPageStepMask) | c.stepBits}, {u"LastPosition", 0}});
        Start();
        // The step is taken from the line units the last draw showed, which vary with the page; a
        // step back right after a step forward returns to where that one started.
        uint16_t before = 0;
        for (const char* key : {"key PageDown\n", "key PageDown\n"}) {
            // pageLines is read before each key because it changes with the page shown. For
            // example, with 12 lines a full step moves 11 lines, keeping one line in view, and a
            // half step moves 6.
            int32_t v = View()->pageLines;
            before = FirstLine();
            int32_t expected = FirstLine() + (c.half ? v / 2 : v - 1);
            Feed(key);
            EXPECT_EQ(FirstLine(), expected) << std::hex << c.stepBits << " " << key;
        }
        // Right after the second PageDown, PageUp returns to where that step started, not to a
        // distance worked out from the current page.
        Feed("key PageUp\n");
        EXPECT_EQ(FirstLine(), before) << std::hex << c.stepBits;
        Feed("key Down\n");
        int32_t v = View()->pageLines;
        int32_t expected = std::max(0, FirstLine() - (c.half ? v / 2 : v - 1));
        Feed("key PageUp\n");
        EXPECT_EQ(FirstLine(), expected) << std::hex << c.stepBits << " back from elsewhere";
        Finish();
    }
}

TEST_F(ProgramTest, EndAndHomeGoToTheLastPageAndTheFirstLine) {
    Start();
    Feed("key End\n");
    // scrollLimit is the first line of the last full page; End goes exactly there.
    uint16_t limit = View()->scrollLimit;
    EXPECT_GT(limit, 0);
    EXPECT_EQ(FirstLine(), limit);
    ScrollInfo info = {SIF_ALL, 0, 0, 0, 0, 0};
    // GetScrollInfo returns 1 on success. The scroll bar's maximum and position must both agree
    // with the view's limit.
    ASSERT_EQ(GetScrollInfo(App.MainWindow, SB_VERT, &info), 1);
    EXPECT_EQ(info.max, limit);
    EXPECT_EQ(info.pos, limit);
    // Pressing End again, then Down, cannot pass the limit.
    Feed("key End\nkey Down\n");
    EXPECT_EQ(FirstLine(), limit) << "no further than the last full page";
    Feed("key Home\n");
    EXPECT_EQ(FirstLine(), 0);
    Feed("key Home\nkey Up\n");
    EXPECT_EQ(FirstLine(), 0);
    // An unhandled key returns 1 and a handled one returns 0.
    EXPECT_EQ(SendMessage(App.MainWindow, WM_KEYDOWN, VK_F1 + 4, 0), 1) << "a key not in the table";
    EXPECT_EQ(SendMessage(App.MainWindow, WM_KEYDOWN, VK_DOWN, 0), 0);
}

TEST_F(ProgramTest, ScrollBarCodesMoveTheView) {
    Start();
    int32_t v = View()->pageLines;
    // The expected lines come from pageLines read once at the start. The line codes step by one,
    // the thumb codes take the position from the message, and SB_PAGEUP from 9 is kept at 0 or
    // above.
    struct Case {
        int code;
        int thumb;
        int32_t expected;
    } cases[] = {
        {SB_PAGEDOWN, 0, v - 1},
        {SB_LINEDOWN, 0, v},
        {SB_LINEUP, 0, v - 1},
        {SB_BOTTOM, 0, v},
        {SB_THUMBTRACK, 7, 7},
        {SB_THUMBPOSITION, 9, 9},
        {SB_PAGEUP, 0, 9 - (v - 1) < 0 ? 0 : 9 - (v - 1)},
        {SB_TOP, 0, 0},
        {SB_ENDSCROLL, 0, 0},
    };
    for (const Case& c : cases) {
        // The scroll code goes in the low 16 bits of the first parameter and the thumb position in
        // the high 16. Each message must return 1.
        EXPECT_EQ(SendMessage(App.MainWindow, WM_VSCROLL, uintptr_t(c.code) | uintptr_t(c.thumb) << 16, 0),
                  1);
        EXPECT_EQ(FirstLine(), c.expected) << "code " << c.code;
        ScrollInfo info = {SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(App.MainWindow, SB_VERT, &info);
        EXPECT_EQ(info.pos, c.expected) << "code " << c.code;
    }
}

TEST_F(ProgramTest, TapPagingByHalvesOfTheView) {
    // The flags choose the step and the direction. The defaults give full pages, tapped
    // vertically; 0x02000000 gives half pages, vertically; 0x04000000 with the vertical bit
    // cleared gives half pages, horizontally; clearing only the vertical bit gives full pages,
    // horizontally.
    struct Case {
        uint32_t flags;
        bool half;
        bool vertical;
    } cases[] = {
        {kDefaultFlags, false, true},
        {(kDefaultFlags & ~kFlagTapPageStepMask) | 0x02000000, true, true},
        {(kDefaultFlags & ~(kFlagTapPageStepMask | kFlagTapVertical)) | 0x04000000, true, false},
        {kDefaultFlags & ~kFlagTapVertical, false, false},
    };
    for (const Case& c : cases) {
        Preset({{u"Flags", c.flags}, {u"LastPosition", 0}});
        Start();
        const ArticleView* view = View();
        // The taps land 40 pixels off the view's middle, which is in client coordinates, so each
        // falls clearly in one half.
        int32_t midX = view->x + view->width / 2, midY = view->y + view->height / 2;
        // Forward: the lower (or right) half; back: the upper (or left) half.
        std::string forward = c.vertical ? Tap(midX, midY + 40) : Tap(midX + 40, midY);
        std::string back = c.vertical ? Tap(midX, midY - 40) : Tap(midX - 40, midY);
        uint16_t before = 0;
        for (const std::string& tap : {forward, forward}) {
            // The step is worked out from pageLines before each tap, because the line count
            // changes with the page.
            int32_t step = c.half ? view->pageLines / 2 : view->pageLines - 1;
            before = FirstLine();
            Feed(tap.c_str());
            EXPECT_EQ(FirstLine(), before + step) << std::hex << c.flags << " " << tap;
        }
        Feed(back.c_str());
        EXPECT_EQ(FirstLine(), before) << std::hex << c.flags << " back where the last step started";
        // The Up breaks the pairing with the last forward step, so the back tap steps from the
        // current line and stops at 0.
        Feed("key Up\n");
        int32_t step = c.half ? view->pageLines / 2 : view->pageLines - 1;
        int32_t expected = std::max(0, FirstLine() - step);
        Feed(back.c_str());
        EXPECT_EQ(FirstLine(), expected) << std::hex << c.flags << " back from elsewhere";
        Finish();
    }
    // With kFlagTapPaging cleared, a tap near the lower left corner leaves the view where it was.
    Preset({{u"Flags", kDefaultFlags & ~kFlagTapPaging}, {u"LastPosition", 0}});
    Start();
    Feed(Tap(View()->x + 10, View()->y + View()->height - 10).c_str());
    EXPECT_EQ(FirstLine(), 0) << "tap paging off";
}

TEST_F(ProgramTest, BookmarksTheirQuestionAndTheStoredBytes) {
    Start();
    // The answers are used in the order the boxes appear: the first question gets No, the second
    // Yes and the third Cancel.
    Feed("answer 7\nanswer 6\nanswer 2\n");  // No, Yes, Cancel, in that order
    // boxes counts every question asked so far. Adding a bookmark never asks. The first two
    // removals on lesson 4 ask and get No, then Yes. The removal on lesson 5 gets Cancel, which
    // removes the mark and stops any later question in this run.
    struct Step {
        const char* script;
        uint16_t lesson;
        bool marked;
        int boxes;
    } steps[] = {
        {"command 123\n", 4, true, 0},
        {"key Right\ncommand 123\n", 5, true, 0},
        {"key Left\n", 4, true, 0},
        {"command 123\n", 4, true, 1},   // No
        {"command 123\n", 4, false, 2},  // Yes
        {"command 123\n", 4, true, 2},
        {"key Right\ncommand 123\n", 5, false, 3},  // Cancel: removed, and no more questions
        {"key Left\ncommand 123\n", 4, false, 3},
        {"command 123\n", 4, true, 3},
        {"key Right\nkey Right\n", 6, false, 3},
        {"command 123\n", 6, true, 3},
    };
    for (const Step& s : steps) {
        Feed(s.script);
        EXPECT_EQ(App.Lesson, s.lesson) << s.script << " (step " << &s - steps << ")";
        EXPECT_EQ(Marked(kCmdBookmark), s.marked) << "step " << &s - steps;
        EXPECT_EQ(MessageBoxCount(), s.boxes) << "step " << &s - steps;
    }
    // Every question uses the same text, caption and buttons, so the first one is checked.
    const MessageBoxRecord* box = MessageBoxAt(0);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->text, "Remove Bookmark?\n\nCancel - Don't ask again");
    EXPECT_STREQ(box->caption, "Bookmark");
    EXPECT_EQ(box->flags, MB_YESNOCANCEL);
    Finish();
    uint32_t type;
    // The removed lesson 5 has gone, leaving 4 and 6 before the zero terminator.
    EXPECT_EQ(StoredValue(kProgramKey, u"Bookmarks", &type), (std::vector<uint8_t>{4, 0, 6, 0, 0, 0}));

    // The don't-ask answer lasts one run.
    ClearMessageBoxRecords();
    // The new run asks again: its No keeps lesson 6 bookmarked, and the count of 1 shows the
    // question came back.
    Start();
    EXPECT_TRUE(Marked(kCmdBookmark)) << "lesson 6 is bookmarked";
    Feed("answer 7\ncommand 123\n");
    EXPECT_EQ(MessageBoxCount(), 1);
    EXPECT_TRUE(Marked(kCmdBookmark));
}

// The built-in resources less some lessons.
struct ResourcesWithout {
    // SetResourceTable is given entries.data(), so this object must outlive the run. TearDown sets
    // the table back to none.
    std::vector<ResourceEntry> entries;
    explicit ResourcesWithout(std::initializer_list<uint16_t> lessons) {
        uint32_t count = 0;
        const ResourceEntry* all = BuiltinResources(&count);
        for (uint32_t i = 0; i < count; i++) {
            bool dropped = false;
            // A lesson is an RT_RCDATA entry with id 1000 plus its number; any entry that matches
            // a listed lesson is left out.
            for (uint16_t lesson : lessons) dropped |= all[i].type == RT_RCDATA && all[i].id == 1000 + lesson;
            if (!dropped) entries.push_back(all[i]);
        }
        SetResourceTable(entries.data(), uint32_t(entries.size()));
    }
};

TEST_F(ProgramTest, ALessonThatCannotBeLoaded) {
    // Lessons 5 and 7 are missing for the whole test.
    ResourcesWithout table({5, 7});
    Start();
    const uint8_t* text = View()->text;
    Feed("key Down\nkey Right\n");
    EXPECT_EQ(App.Lesson, 4) << "lesson 5 is missing";
    EXPECT_EQ(App.Flags, kDefaultFlags) << "the lesson and the flags as before";
    EXPECT_EQ(View()->text, text);
    EXPECT_EQ(FirstLine(), 1);
    EXPECT_EQ(MessageBoxCount(), 0) << "no message for a move";
    Finish();
    EXPECT_EQ(Stored(u"Lesson"), 4);

    // At start the missing lesson is reported and the window stays up with an empty view.
    Preset({{u"Lesson", 7}, {u"Flags", kChosen}, {u"LastPosition", 5}});
    // The answer is queued before Start because the error box appears while the reader is
    // starting.
    Feed("answer 1\n");
    Start();
    ASSERT_EQ(MessageBoxCount(), 1);
    EXPECT_STREQ(MessageBoxAt(0)->text, "Resource not found");
    EXPECT_STREQ(MessageBoxAt(0)->caption, "Error");
    EXPECT_EQ(MessageBoxAt(0)->flags, MB_ICONEXCLAMATION);
    EXPECT_EQ(View()->text, nullptr);
    // Keys, Reverse and taps on the empty view do nothing harmful.
    Feed("key Down\nkey PageDown\nkey End\ncommand 122\ntap 200 300\n");
    EXPECT_TRUE(IsWindow(App.MainWindow));
    // Next from 7 gives 8, which exists, so the view fills again.
    Feed("key Right\n");
    EXPECT_EQ(App.Lesson, 8) << "another lesson can still be chosen";
    EXPECT_GT(View()->lineCount, 0);
}

TEST_F(ProgramTest, EveryWayOfEndingSavesOnce) {
    struct Case {
        const char* ending;
    } cases[] = {{"close\n"}, {"quit\n"}, {"lowmemory\n"}, {"command 40005\n"}, {"key ctrl+Q\n"}, {""}};
    for (const Case& c : cases) {
        Start();
        Feed("key Right\nkey Down\nkey Down\n");
        EXPECT_EQ(Finish(c.ending), 0) << c.ending;
        EXPECT_EQ(Stored(u"Lesson"), 5) << "ending: " << c.ending;
        EXPECT_EQ(Stored(u"LastPosition"), 2) << "ending: " << c.ending;
        // The file's lesson is set back to This Week, so the next round's Right reaches 5 again
        // instead of 6.
        RegFlush();
        WriteSettingNumber(u"Lesson", kThisWeekLesson);
        SaveAndReread();
    }

    // Memory running out saves at once; the window's destruction later does not save again.
    Start();
    Feed("key Right\n");
    // SaveAndQuit saves at once and drops the view.
    SaveAndQuit();
    EXPECT_EQ(App.View, nullptr);
    // The lesson is changed after that save. A stored 5 at the end shows that destroying the
    // window did not save a second time.
    App.Lesson = 9;
    Feed("key Down\n");  // handled without a view
    EXPECT_EQ(Finish(""), 0);
    EXPECT_EQ(Stored(u"Lesson"), 5);
}

// Ctrl+Q from inside each dialog and the menu: what is open ends as by Cancel, then the reader
// ends through its one exit sequence, saving where it was.
TEST_F(ProgramTest, CtrlQQuitsFromInsideADialogOrTheMenu) {
    // Each key opens one dialog or the menu before Ctrl+Q is sent.
    const char* const openers[] = {"key ctrl+D\n", "key alt+F3\n", "key F1\n", "key ctrl+F\n", "key alt+G\n"};
    for (const char* opener : openers) {
        SCOPED_TRACE(opener);
        Start();
        Feed("key Right\nkey Down\n");
        Feed((std::string(opener) + "key ctrl+Q\n").c_str());
        EXPECT_TRUE(ExitSequenceRan()) << "Ctrl+Q was not heard";
        EXPECT_EQ(OpenMenuWindow(), nullptr);
        EXPECT_EQ(Finish(""), 0);
        EXPECT_EQ(Stored(u"Lesson"), 5);
        EXPECT_EQ(Stored(u"LastPosition"), 1);
        RegFlush();
        WriteSettingNumber(u"Lesson", kThisWeekLesson);
        SaveAndReread();
    }
}

// Each item of the Go menu has a mnemonic of its own (About and Append to ClipBoard both had A).
TEST_F(ProgramTest, TheGoMenusMnemonicsAreDistinct) {
    Start();
    // The Go menu bar has one popup; its items are the ones checked.
    const PlatformMenu* go = GetSubMenu(GoMenu(), 0);  // the bar's one popup
    ASSERT_NE(go, nullptr);
    std::vector<char16_t> seen;
    for (int i = 0; i < GetMenuItemCount(go); i++) {
        char16_t text[64] = {};
        // Separators and items without text give no string and are skipped.
        if (GetMenuString(go, uint32_t(i), text, 64, MF_BYPOSITION) <= 0) continue;
        std::u16string label(text);
        size_t amp = label.find(u'&');
        ASSERT_NE(amp, std::u16string::npos) << "item " << i << " has no mnemonic";
        // The mnemonic is the character after '&', upper-cased so that case does not make two
        // letters count as distinct.
        char16_t m = char16_t(std::toupper(label[amp + 1]));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), m), 0) << "item " << i << " repeats " << char(m);
        seen.push_back(m);
    }
    // More than ten labelled items must be present, so an empty menu cannot pass.
    EXPECT_GT(seen.size(), 10u);
    Finish();
}

TEST_F(ProgramTest, TheViewFillsTheWindowLessTheBarAndTheGutter) {
    struct Case {
        int32_t onBottom, gutter, scrollBar;
        // The scroll bar takes 16 pixels on the right, the bar takes its height at the top or
        // bottom, and the gutter comes off each side. For example, the second case gives left 4,
        // top 4, right 480 - 16 - 4 = 460 and bottom 640 - kCommandBarHeight - 4.
        Rect view;  // left, top, right, bottom in client coordinates
    } cases[] = {
        {0, 0, 1, {0, kCommandBarHeight, kDisplayWidth - 16, kDisplayHeight}},
        {1, 4, 1, {4, 4, kDisplayWidth - 16 - 4, kDisplayHeight - kCommandBarHeight - 4}},
        {0, 4, 1, {4, kCommandBarHeight + 4, kDisplayWidth - 16 - 4, kDisplayHeight - 4}},
        {0, 0, 0, {0, kCommandBarHeight, kDisplayWidth, kDisplayHeight}},
    };
    for (const Case& c : cases) {
        // Each value is written as four little-endian bytes under the maker's key, where the start
        // reads it.
        ASSERT_EQ(StoreValue(kMakerKey, u"MenuBarOnBottom", REG_DWORD, {uint8_t(c.onBottom), 0, 0, 0}),
                  kRegOk);
        ASSERT_EQ(StoreValue(kMakerKey, u"SurroundingGutter", REG_DWORD, {uint8_t(c.gutter), 0, 0, 0}),
                  kRegOk);
        // The bookmarks are emptied each round, so that command 123 below adds a mark rather than
        // removing the one the last round saved.
        ASSERT_EQ(StoreValue(kProgramKey, u"Bookmarks", REG_BINARY, {0, 0}), kRegOk);
        Preset({{u"Flags", c.scrollBar ? kDefaultFlags : kDefaultFlags & ~kFlagScrollBarMask}});
        Start();
        // The expected rectangles rely on a 16-pixel scroll bar.
        ASSERT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
        EXPECT_EQ(App.MenuBarHeight, kCommandBarHeight);
        const ArticleView* v = View();
        Rect got = {v->x, v->y, v->x + v->width, v->y + v->height};
        EXPECT_EQ(got.left, c.view.left) << "case " << &c - cases;
        EXPECT_EQ(got.top, c.view.top) << "case " << &c - cases;
        EXPECT_EQ(got.right, c.view.right) << "case " << &c - cases;
        EXPECT_EQ(got.bottom, c.view.bottom) << "case " << &c - cases;
        // The check marks work on either bar.
        Feed("command 122\ncommand 123\n");
        EXPECT_TRUE(Marked(kCmdReverse)) << "case " << &c - cases;
        EXPECT_TRUE(Marked(kCmdBookmark)) << "case " << &c - cases;
        // A size message with an unchanged size lays nothing out again.
        const LineRec* lines = v->lines;
        // The size is built from the view plus both gutters and the bar, width in the low 16 bits
        // and height in the high 16. That matches the current client size, so the lines must stay
        // the same array.
        SendMessage(App.MainWindow, WM_SIZE, 0,
                    intptr_t(uint32_t(v->width + 2 * c.gutter) |
                             uint32_t(v->height + 2 * c.gutter + kCommandBarHeight) << 16));
        EXPECT_EQ(v->lines, lines);
        Finish();
    }
}

TEST_F(ProgramTest, FullScreenHidesTheTaskBarAndGivesTheCommandBarAClose) {
    // FullScreen is read from the maker's key at start.
    ASSERT_EQ(StoreValue(kMakerKey, u"FullScreen", REG_DWORD, {1, 0, 0, 0}), kRegOk);
    Start();
    EXPECT_EQ(HeadlessState().fullScreen, 1);
    EXPECT_EQ(CommandBarButtonCount(App.MenuBar), 1 + 7 + 1)
        << "the Go menu, seven buttons and the close button";
    Finish();
    // It is set back, so the next start shows the bar without the close button.
    ASSERT_EQ(StoreValue(kMakerKey, u"FullScreen", REG_DWORD, {0, 0, 0, 0}), kRegOk);
    Start();
    EXPECT_EQ(CommandBarButtonCount(App.MenuBar), 1 + 7);
}

TEST_F(ProgramTest, TimingTheStartEndsAfterTheFirstFrameAndWritesNothing) {
    // RunOrvendal starts, runs and ends in one call. With this variable set, it stops after the
    // first frame is presented.
    setenv("ORVENDAL_EXIT_AFTER_FIRST_FRAME", "1", 1);
    char name[] = "orvendal";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(RunOrvendal(1, argv, HeadlessBackend()), 0);
    unsetenv("ORVENDAL_EXIT_AFTER_FIRST_FRAME");
    EXPECT_EQ(HeadlessState().presents, 1);
    EXPECT_EQ(App.View, nullptr);
    // dir is the settings folder from SettingsFileTest; it being empty shows that nothing was
    // saved.
    EXPECT_TRUE(FolderEntries(dir).empty()) << "no settings file";

    // Without it, the same run goes on to the end of its input and saves (with a font chosen
    // before, so that no first-run font dialog takes the key).
    PresetFont();
    // The key is queued before the run, so the run handles it and then ends when the input runs
    // out.
    ASSERT_EQ(HeadlessLoadScript("key Right\n"), 0);
    EXPECT_EQ(RunOrvendal(1, argv, HeadlessBackend()), 0);
    // RunOrvendal does not reload the store as Finish does, so the reload is done here before
    // reading.
    RegReloadStore();
    EXPECT_EQ(Stored(u"Lesson"), kThisWeekLesson + 1);
}

TEST_F(ProgramTest, TheWindowSizeIsKept) {
    Start();
    Feed("resize 400 560\n");
    // The view is the window less the scroll bar on the right and the command bar on top.
    EXPECT_EQ(View()->width, 400 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(View()->height, 560 - kCommandBarHeight);
    Finish();
    int32_t w = 0, h = 0;
    // The saved size is the resized one, not the display's 480 by 640.
    ReadWindowSize(&w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 560);
}

TEST_F(ProgramTest, ASecondStartShowsThisWeekOrBringsTheWindowForward) {
    Start();
    Feed("key Right\nkey Down\n");
    ASSERT_EQ(App.Lesson, 5);
    // A plain activation request, handed to the handler below directly, in the same process.
    InstanceRequest request = {kInstanceMagic, kInstanceVersion, kInstanceActivate, 0, 0, {}};

    // Another program in front: the window comes forward as it was.
    Feed("activate 0\n");
    int raises = HeadlessState().raises;
    OnInstanceRequest(request);
    EXPECT_EQ(App.Lesson, 5);
    EXPECT_EQ(FirstLine(), 1);
    EXPECT_GT(HeadlessState().raises, raises);

    // The window in front: This Week.
    Feed("activate 1\n");
    ASSERT_EQ(GetForegroundWindow(), App.MainWindow);
    OnInstanceRequest(request);
    EXPECT_EQ(App.Lesson, kThisWeekLesson);
    EXPECT_EQ(FirstLine(), 0);
    EXPECT_EQ(App.Flags & kFlagLessonChosen, 0u);

    // One of its own dialogs in front: nothing.
    Feed("key Right\n");
    WindowClass dialogClass = {0, DefWindowProc, u"TestDialog", nullptr};
    RegisterClass(dialogClass);
    // A visible popup owned by the main window becomes the foreground window. A request must then
    // leave both the lesson and the focus alone.
    PlatformWindow* dialog = CreateWindow(0, u"TestDialog", u"", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100,
                                          App.MainWindow, 0, nullptr);
    ASSERT_EQ(GetForegroundWindow(), dialog);
    OnInstanceRequest(request);
    EXPECT_EQ(App.Lesson, 5);
    EXPECT_EQ(GetForegroundWindow(), dialog);
    DestroyWindow(dialog);
}

// A real second start: the reader program, started while this run holds the single-instance
// service, asks this run to act and ends without opening a window.
int StartReaderAgain() {
    // The built reader program under the build folder.
    std::string program = std::string(ORV_BINARY_DIR) + "/platform/app/orvendal";
    char* argv[] = {program.data(), nullptr};
    pid_t pid;
    // The child gets this process's environment, so it sees the XDG_RUNTIME_DIR and DISPLAY the
    // test set. The function returns -1 if the spawn fails, if the wait fails, or if the child
    // does not exit normally.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(ProgramTest, ASecondStartOfTheReaderReachesThisRunThroughTheInstanceService) {
    // The test is skipped when no reader program can be run.
    if (access((std::string(ORV_BINARY_DIR) + "/platform/app/orvendal").c_str(), X_OK) != 0)
        GTEST_SKIP() << "the reader program is not built";
    // The runtime folder is the test's own settings folder, so the service is reached only by this
    // run and its child.
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    // A second start hands over before it opens its display: this one need not exist.
    const char* oldDisplay = getenv("DISPLAY");
    std::string savedDisplay = oldDisplay ? oldDisplay : "";
    setenv("DISPLAY", ":97", 1);
    unsetenv("SDL_VIDEODRIVER");
    char name[kInstanceNameMax + 1];
    // This name must match the one the spawned reader derives from DISPLAY, or the second start
    // would not reach this run.
    ASSERT_EQ(InstanceNameForDisplay("orvendal", 0, ":97.0", name, sizeof name), 0);
    // This run holds the service, with OnInstanceRequest handling what arrives; TearDown releases
    // it if it is still held.
    ASSERT_EQ(InstanceAcquire(name, OnInstanceRequest), 1);
    Start();
    Feed("key Right\n");
    ASSERT_EQ(App.Lesson, 5);

    // Up to 200 rounds of 5 ms each, about a second. Each empty Feed runs the message loop, so a
    // request that has arrived is handled.
    auto waitFor = [&](auto done) {
        for (int i = 0; i < 200 && !done(); i++) {
            usleep(5000);
            Feed("");
        }
        return done();
    };
    EXPECT_EQ(StartReaderAgain(), 0);
    // The reader's window is in front after Start, so the request opens This Week.
    EXPECT_TRUE(waitFor([] { return App.Lesson == kThisWeekLesson; })) << "in front: This Week";

    // Next to lesson 5, then another program in front, so the second request only raises the
    // window.
    Feed("key Right\nactivate 0\n");
    int raises = HeadlessState().raises;
    EXPECT_EQ(StartReaderAgain(), 0);
    EXPECT_TRUE(waitFor([&] { return HeadlessState().raises > raises; })) << "behind: brought forward";
    EXPECT_EQ(App.Lesson, 5);
    Finish();
    InstanceRelease();
    unsetenv("XDG_RUNTIME_DIR");
    // DISPLAY is restored as it was, unset if it had no value.
    if (savedDisplay.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", savedDisplay.c_str(), 1);
}

}  // namespace

namespace {

// A task bar or a window switcher shows which lesson is open: the main window's title is the
// lesson's title in reading order beside the program's name.
TEST_F(ProgramTest, TheMainWindowIsTitledWithTheLessonOpen) {
    // The first title is This Week's lesson, followed by the program's name.
    Start();
    EXPECT_STREQ(HeadlessState().title, "פרשת בראשית — Orvendal");
    Feed("key Right\n");
    std::string next = HeadlessState().title;
    EXPECT_NE(next, "פרשת בראשית — Orvendal");
    EXPECT_TRUE(next.size() > 20 && next.ends_with(" — Orvendal")) << next;
    char16_t title[64];
    // LessonTitle writes the title of the given lesson text and returns its length. It returns 0
    // when there is no text.
    EXPECT_GT(LessonTitle(View()->text, title, 64), 0);
    EXPECT_EQ(LessonTitle(nullptr, title, 64), 0);
}

}  // namespace
