// The reading font and the About dialog in the whole program, on the headless backend: the first
// run's font dialog, Ctrl+F, the settings saved at exit, and the web links from the menu.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/draw/gdi.h"
#include "shell/about_dialog.h"
#include "shell/font_dialog.h"
#include "tests/shell/program_fixture.h"

namespace {

std::u16string BestHebrewFace() {
    char16_t best[32] = {};
    HebrewTextFaceName(best, 32);
    return best;
}

std::u16string StoredText(const char16_t* name) {
    char16_t* text = ReadSettingText(name);
    std::u16string s = text ? text : u"(missing)";
    free(text);
    return s;
}

TEST_F(ProgramTest, AFirstRunAsksForTheFontAndEnterKeepsTheHebrewFacePreselected) {
    ASSERT_FALSE(BestHebrewFace().empty());
    firstRun = true;
    // The dialog opens inside start-up, over the shown window, and takes the first key.
    ASSERT_EQ(HeadlessLoadScript("snapshot shell_first_run_font.png\nkey Enter\n"), 0);
    Start();
    EXPECT_EQ(std::u16string(App.FontName), BestHebrewFace());
    EXPECT_EQ(App.FontSize, 0);
    EXPECT_EQ(App.FontAsciiBase, 1488);
    EXPECT_EQ(std::u16string(View()->font.faceName), BestHebrewFace()) << "the view took the description";
    EXPECT_EQ(FontDialog()->head, nullptr);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(StoredText(u"FontName"), BestHebrewFace());
    EXPECT_EQ(Stored(u"FontAsciiBase"), 1488);

    // With a face stored the next start does not ask.
    ASSERT_EQ(HeadlessLoadScript("key Right\n"), 0);
    Start();
    Feed("");
    EXPECT_EQ(App.Lesson, kThisWeekLesson + 1) << "the key reached the reader, not a dialog";
}

TEST_F(ProgramTest, CancellingTheFirstRunsFontDialogAsksAgainNextTime) {
    firstRun = true;
    ASSERT_EQ(HeadlessLoadScript("key Escape\n"), 0);
    Start();
    EXPECT_EQ(App.FontName[0], 0);
    EXPECT_EQ(App.FontAsciiBase, 1488);
    Finish();
    EXPECT_EQ(StoredText(u"FontName"), u"(missing)");
    ASSERT_EQ(HeadlessLoadScript("key Enter\n"), 0);
    Start();
    EXPECT_EQ(std::u16string(App.FontName), BestHebrewFace());
}

TEST_F(ProgramTest, CtrlFChoosesAnotherSizeAndTheLessonIsLaidOutAgain) {
    PresetFont(u"David CLM");
    Start();
    uint16_t linesBefore = View()->lineCount;
    int32_t cellBefore = View()->lines[0].height;
    // Ctrl+F, Tab to the sizes, the last one (72), OK.
    Feed("key ctrl+F\nkey Tab\nkey End\nsnapshot shell_font_dialog.png\nkey Enter\n");
    EXPECT_EQ(App.FontSize, 72);
    EXPECT_EQ(std::u16string(App.FontName), u"David CLM");
    EXPECT_EQ(View()->font.size, 72);
    EXPECT_GT(View()->lineCount, linesBefore * 2) << "far fewer words fit a line";
    EXPECT_GT(View()->lines[0].height, cellBefore);
    EXPECT_EQ(GetActiveWindow(), App.MainWindow);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(Stored(u"FontSize"), 72);
    EXPECT_EQ(StoredText(u"FontName"), u"David CLM");
}

// Size 32, three pages down, then size 12: the thumb follows the new layout at once.
TEST_F(ProgramTest, TheScrollBarFollowsTheLayoutOfANewFont) {
    PresetFont(u"DejaVu Sans");
    Preset({{u"FontSize", 32}});
    Start();
    Feed("key Home\nkey PageDown\nkey PageDown\nkey PageDown\n");
    // Ctrl+F, Tab to the sizes, Home (10), Down Down (12), OK.
    Feed("key ctrl+F\nkey Tab\nkey Home\nkey Down\nkey Down\nkey Enter\n");
    ASSERT_EQ(View()->font.size, 12);
    ScrollInfo info = {};
    info.mask = SIF_ALL;
    ASSERT_EQ(GetScrollInfo(App.MainWindow, SB_VERT, &info), 1);
    EXPECT_EQ(info.max, View()->scrollLimit);
    EXPECT_EQ(info.pos, View()->firstLine);
    EXPECT_GT(info.pos, 0);
}

TEST_F(ProgramTest, CancellingCtrlFLeavesTheViewsFontAlone) {
    PresetFont(u"David CLM");
    Start();
    uint16_t lines = View()->lineCount;
    Feed("key ctrl+F\nkey Tab\nkey End\nkey Escape\n");
    EXPECT_EQ(App.FontSize, 0);
    EXPECT_EQ(View()->font.size, 0);
    EXPECT_EQ(View()->lineCount, lines);
}

// The web links go to a stand-in browser that notes each address in a file.
class WebProgramTest : public ProgramTest {
protected:
    std::string opened;
    void SetUp() override {
        ProgramTest::SetUp();
        opened = dir + "/opened";
        std::string browser = dir + "/browser";
        WriteWholeFile(browser, "#!/bin/sh\nprintf '%s\\n' \"$@\" >>'" + opened + "'\n");
        chmod(browser.c_str(), 0755);
        SetWebOpener(browser.c_str());
    }
    void TearDown() override {
        SetWebOpener(nullptr);
        ProgramTest::TearDown();
    }
    // The addresses opened, once `lines` of them are there (the browser is not waited for).
    std::string Opened(size_t lines) {
        std::string text;
        for (int i = 0; i < 300; i++) {
            text = ReadWholeFile(opened);
            if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines) break;
            usleep(10000);
        }
        return text;
    }
};

TEST_F(WebProgramTest, AboutFromTheMenuOrF1AndItsLinkCheckForUpdates) {
    PresetFont();
    Start();
    // "command" goes to the active window: inside the About dialog, 1025 is its link.
    Feed("command 40004\ncommand 1025\nkey Escape\n");
    EXPECT_EQ(Opened(1), "https://orvendal.org/\n");
    EXPECT_EQ(AboutLinkFont, nullptr);
    EXPECT_EQ(GetActiveWindow(), App.MainWindow);
    Feed("key F1\ncommand 1025\nkey Escape\n");
    EXPECT_EQ(Opened(2), "https://orvendal.org/\nhttps://orvendal.org/\n");
    EXPECT_EQ(AboutLinkFont, nullptr);
    Feed("command 129\n");
    EXPECT_EQ(Opened(3),
              "https://orvendal.org/\nhttps://orvendal.org/\n"
              "https://orvendal.org/cgi-bin/upgrade?p=arm/Kelvarin/Orvendal&v=1.84a\n");
    EXPECT_EQ(GetActiveWindow(), App.MainWindow);
}

// Enter in About is its OK and opens nothing: the key after it reaches the reader. The link takes
// the focus only from Tab, and then Enter or Space opens it. (A modal box still open when the script
// ends is closed by the layer, so each script ends the box itself.)
TEST_F(WebProgramTest, EnterClosesAboutAndTheLinkOpensOnlyFromTab) {
    PresetFont();
    Start();
    Feed("command 40004\nkey Enter\nkey Right\n");
    EXPECT_EQ(App.Lesson, kThisWeekLesson + 1) << "Enter ended the box and Right reached the reader";
    usleep(100000);
    EXPECT_EQ(ReadWholeFile(opened), "") << "Enter opened the web page";
    Feed("command 40004\nkey Tab\nkey Enter\nkey Escape\n");
    EXPECT_EQ(Opened(1), "https://orvendal.org/\n");
    Feed("command 40004\nkey Tab\nkey Space\nkey Escape\n");
    EXPECT_EQ(Opened(2), "https://orvendal.org/\nhttps://orvendal.org/\n");
    EXPECT_EQ(GetActiveWindow(), App.MainWindow);
}

}  // namespace
