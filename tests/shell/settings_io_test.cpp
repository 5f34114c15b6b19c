// LoadSettings and the exit sequence on their own, without a window.
#include "shell/settings_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app_state.h"
#include "shell/settings.h"
#include "tests/platform/services/settings_fixture.h"

namespace {

class SettingsIoTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        ResetAppState();
        RearmExitSequence();
        SetExitSequence(nullptr);
    }
    void TearDown() override {
        SetExitSequence(nullptr);
        RearmExitSequence();
        std::free(App.BookmarkList);
        SettingsFileTest::TearDown();
    }
    int32_t Stored(const char16_t* name) { return ReadSettingNumber(name, -12345); }
};

TEST_F(SettingsIoTest, LoadingTakesEachValueOrItsDefaultAtItsWidth) {
    WriteSettingText(u"FontName", u"0123456789012345678901234567890123456789");
    std::vector<uint8_t> search(50, 'a');
    ASSERT_EQ(StoreValue(kProgramKey, u"SearchString", REG_BINARY, search), kRegOk);
    ASSERT_EQ(StoreValue(kProgramKey, u"FontSize", REG_SZ, TextBytes(u"12")), kRegOk);
    WriteSettingNumber(u"Lesson", 70000);
    WriteSettingNumber(u"PreviousPosition", 0x12345);
    SaveAndReread();

    LoadSettings();
    EXPECT_EQ(std::u16string(App.FontName), u"0123456789012345678901234567890") << "31 characters and the 0";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(App.SearchString)), std::string(33, 'a'));
    EXPECT_EQ(App.FontSize, 12) << "a number stored as text";
    EXPECT_EQ(App.Lesson, 4464) << "the low 16 bits of 70000";
    EXPECT_EQ(App.PreviousPosition, 0x2345);
    EXPECT_EQ(App.FontAsciiBase, 1488);
    EXPECT_EQ(App.Flags, kDefaultFlags);
    EXPECT_EQ(App.LastPosition, 0);
    EXPECT_EQ(App.PreviousLesson, 0);
    EXPECT_EQ(App.BookmarkList, nullptr);
    char16_t* path = ReadSettingText(u"Program Path");
    ASSERT_NE(path, nullptr) << "written at every start";
    std::free(path);
    // What LoadSettings loaded (the index pictures) goes, without writing anything.
    DiscardSettingsAtExit();
    SaveAndQuit();
}

TEST_F(SettingsIoTest, ZeroAndEmptyValuesAreNotWrittenAndTheSequenceRunsOnce) {
    SaveAndQuit();
    uint32_t type;
    EXPECT_TRUE(StoredValue(kProgramKey, u"Flags", &type).empty())
        << "nothing is saved before the settings are read";

    WriteSettingNumber(u"Lesson", 17);
    WriteSettingNumber(u"FontSize", 11);
    WriteSettingNumber(u"LastPosition", 6);
    SaveAndReread();
    LoadSettings();
    App.Lesson = 0;
    App.FontSize = 0;
    App.Flags = 0x80000000;
    App.PreviousLesson = 9;
    App.PreviousPosition = 2;
    SaveAndQuit();
    RegReloadStore();
    EXPECT_EQ(Stored(u"Lesson"), 17) << "a lesson of 0 leaves the stored one";
    EXPECT_EQ(Stored(u"FontSize"), 11);
    EXPECT_EQ(Stored(u"LastPosition"), 6) << "without a view there is no line to save";
    EXPECT_EQ(uint32_t(Stored(u"Flags")), 0x80000000u);
    EXPECT_EQ(Stored(u"PreviousLesson"), 9);
    EXPECT_EQ(Stored(u"PreviousPosition"), 2);
    EXPECT_EQ(StoredValue(kProgramKey, u"Bookmarks", &type), (std::vector<uint8_t>{0, 0}));

    App.PreviousLesson = 3;
    SaveAndQuit();
    RegReloadStore();
    EXPECT_EQ(Stored(u"PreviousLesson"), 9) << "the second call does nothing";
}

}  // namespace
