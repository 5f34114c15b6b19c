// LoadSettings and the exit sequence on their own, without a window.
#include "shell/settings_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/bookmarks.h"
#include "shell/app_state.h"
#include "shell/settings.h"
#include "tests/platform/services/settings_fixture.h"

namespace {

// Each test starts from reset application state and a rearmed exit sequence with no hook set;
// TearDown clears the same again and frees App.BookmarkList, which LoadSettings or AddBookmark may
// have filled.
class SettingsIoTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        ResetAppState();
        // The exit sequence runs only once until it is rearmed, so each test must rearm it before
        // its own SaveAndQuit can write anything.
        RearmExitSequence();
        SetExitSequence(nullptr);
    }
    void TearDown() override {
        SetExitSequence(nullptr);
        RearmExitSequence();
        std::free(App.BookmarkList);
        SettingsFileTest::TearDown();
    }
    // A missing value reads back as -12345, which tells "never written" apart from a stored zero.
    int32_t Stored(const char16_t* name) { return ReadSettingNumber(name, -12345); }
};

TEST_F(SettingsIoTest, LoadingTakesEachValueOrItsDefaultAtItsWidth) {
    // Forty characters are written, but only the first 31 are expected back in App.FontName.
    WriteSettingText(u"FontName", u"0123456789012345678901234567890123456789");
    // Fifty bytes with no terminator are stored raw; the load is expected to keep 33 of them.
    std::vector<uint8_t> search(50, 'a');
    ASSERT_EQ(StoreValue(kProgramKey, u"SearchString", REG_BINARY, search), kRegOk);
    // The size is stored as the text "12" rather than a number, and must still load as 12.
    ASSERT_EQ(StoreValue(kProgramKey, u"FontSize", REG_SZ, TextBytes(u"12")), kRegOk);
    WriteSettingNumber(u"Lesson", 12);
    WriteSettingNumber(u"PreviousLesson", 3);
    WriteSettingNumber(u"PreviousPosition", 0x2345);
    SaveAndReread();

    LoadSettings();
    EXPECT_EQ(std::u16string(App.FontName), u"0123456789012345678901234567890") << "31 characters and the 0";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(App.SearchString)), std::string(33, 'a'));
    EXPECT_EQ(App.FontSize, 12) << "a number stored as text";
    EXPECT_EQ(App.Lesson, 12);
    EXPECT_EQ(App.PreviousPosition, 0x2345);
    // None of these four were written, so each is expected to hold its default after loading.
    EXPECT_EQ(App.FontAsciiBase, 1488);
    EXPECT_EQ(App.Flags, kDefaultFlags);
    EXPECT_EQ(App.LastPosition, 0);
    EXPECT_EQ(App.PreviousLesson, 3);
    EXPECT_EQ(App.BookmarkList, nullptr);
    // The test never writes this value, so finding it proves LoadSettings wrote it.
    char16_t* path = ReadSettingText(u"Program Path");
    ASSERT_NE(path, nullptr) << "written at every start";
    std::free(path);
    // What LoadSettings loaded (the index pictures) goes, without writing anything.
    DiscardSettingsAtExit();
    SaveAndQuit();
}

// A value out of its range takes its default (or the nearest size the font dialog offers); the
// values beside it are read as they are.
TEST_F(SettingsIoTest, ValuesOutOfRangeTakeTheirDefaultAndTheRestIsKept) {
    // The field reader is a function so one table can check App members of different types; each
    // case stores one value and names what must load.
    struct Case {
        const char16_t* name;
        int32_t stored;
        int32_t expected;
        int32_t (*field)();
    } cases[] = {
        {u"Lesson", 999, 0, [] { return int32_t(App.Lesson); }},  // 0: This Week
        {u"Lesson", 70000, 0, [] { return int32_t(App.Lesson); }},
        {u"Lesson", 53, 53, [] { return int32_t(App.Lesson); }},
        {u"FontSize", 0x10000, 72, [] { return App.FontSize; }},
        {u"FontSize", 3, 10, [] { return App.FontSize; }},
        {u"FontSize", -5, 0, [] { return App.FontSize; }},
        {u"FontSize", 20, 20, [] { return App.FontSize; }},
        {u"FontAsciiBase", 5, 1488, [] { return App.FontAsciiBase; }},
        {u"FontAsciiBase", 224, 224, [] { return App.FontAsciiBase; }},
        {u"PreviousLesson", 54, 0, [] { return int32_t(App.PreviousLesson); }},
        {u"LastPosition", 0x10001, 0, [] { return int32_t(App.LastPosition); }},
        {u"MaxTextWidth", -7, kMaxTextWidthComfortable, [] { return App.MaxTextWidth; }},
        {u"MaxTextWidth", 900000, kMaxTextWidthComfortable, [] { return App.MaxTextWidth; }},
    };
    // Each case reloads the store, writes Flags beside the value under test and deletes the file
    // at the end, so a rejected value can be seen not to disturb its neighbour.
    for (size_t i = 0; i < std::size(cases); i++) {
        RegReloadStore();
        WriteSettingNumber(u"Flags", 0x12345678);
        WriteSettingNumber(cases[i].name, cases[i].stored);
        SaveAndReread();
        // The state is reset before loading so a field left over from the previous case cannot
        // pass for the expected value.
        ResetAppState();
        LoadSettings();
        EXPECT_EQ(cases[i].field(), cases[i].expected) << "case " << i;
        EXPECT_EQ(App.Flags, 0x12345678u) << "case " << i;
        DiscardSettingsAtExit();
        SaveAndQuit();
        // Without a rearm, the next case's SaveAndQuit would do nothing.
        RearmExitSequence();
        RemoveTree(file);
    }
    // A lesson the book does not have is no choice of the reader's: the calendar chooses.
    RegReloadStore();
    // With the chosen bit set and lesson 999, loading gives lesson 0 and Flags of kDefaultFlags,
    // so the chosen bit is dropped along with the lesson.
    WriteSettingNumber(u"Flags", int32_t(kDefaultFlags | kFlagLessonChosen));
    WriteSettingNumber(u"Lesson", 999);
    SaveAndReread();
    ResetAppState();
    LoadSettings();
    EXPECT_EQ(App.Lesson, 0);
    EXPECT_EQ(App.Flags, kDefaultFlags);
    DiscardSettingsAtExit();
    SaveAndQuit();
    RearmExitSequence();
    // A window larger than any screen is not kept; one that fits a screen is.
    for (int32_t width : {0x4001, 800}) {
        RegReloadStore();
        WriteSettingNumber(u"WindowWidth", width);
        WriteSettingNumber(u"WindowHeight", 600);
        SaveAndReread();
        int32_t w, h;
        // A width of 0x4001 reads back as 0 by 0, while 800 by 600 reads back unchanged.
        ReadWindowSize(&w, &h);
        EXPECT_EQ(w, width == 800 ? 800 : 0);
        EXPECT_EQ(h, width == 800 ? 600 : 0);
    }
}

TEST_F(SettingsIoTest, ZeroAndEmptyValuesAreNotWrittenAndTheSequenceRunsOnce) {
    // This runs before LoadSettings, so Flags must still be absent afterwards.
    SaveAndQuit();
    uint32_t type;
    EXPECT_TRUE(StoredValue(kProgramKey, u"Flags", &type).empty())
        << "nothing is saved before the settings are read";

    WriteSettingNumber(u"Lesson", 17);
    WriteSettingNumber(u"FontSize", 11);
    WriteSettingNumber(u"LastPosition", 6);
    SaveAndReread();
    LoadSettings();
    // Zero lesson and font size are set after loading; the stored 17 and 11 must survive, while
    // non-zero values such as Flags 0x80000000 are written as they are.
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
    // With no bookmarks the list is still written, as two zero bytes.
    EXPECT_EQ(StoredValue(kProgramKey, u"Bookmarks", &type), (std::vector<uint8_t>{0, 0}));

    // The sequence is not rearmed here, so this change must not reach the file.
    App.PreviousLesson = 3;
    SaveAndQuit();
    RegReloadStore();
    EXPECT_EQ(Stored(u"PreviousLesson"), 9) << "the second call does nothing";
}

// Two readers (one per display) share the file: what the other saved while this one ran is kept
// unless this one changed it; bookmarks are merged as a set.
TEST_F(SettingsIoTest, ASaveKeepsWhatAnotherReaderSavedMeanwhile) {
    // Builds a settings file from a header line, the program's key and the given value lines.
    auto settings = [](const std::string& values) {
        return "Orvendal Settings 1\n[HKEY_CURRENT_USER\\Software\\Kelvarin\\Orvendal]\n" + values;
    };
    // Bookmarks are 16-bit little-endian lesson numbers ending in a zero pair: here just lesson 5.
    WriteWholeFile(file,
                   settings("\"FontName\"=\"Alpha\"\n\"FontSize\"=dword:0000000c\n\"Lesson\"=dword:00000003\n"
                            "\"LastPosition\"=dword:0000000a\n\"SearchString\"=hex:61,62,00\n"
                            "\"Bookmarks\"=hex:05,00,00,00\n"));
    RegReloadStore();
    LoadSettings();
    // This reader changes its lesson and font size and bookmarks lesson 4, but leaves the search
    // string alone.
    App.Lesson = 4;
    AddBookmark();
    App.FontSize = 20;
    // The other reader quits first: a bookmark added, a font, a place and a search of its own.
    WriteWholeFile(file,
                   settings("\"FontName\"=\"Beta\"\n\"FontSize\"=dword:0000000e\n\"Lesson\"=dword:00000009\n"
                            "\"LastPosition\"=dword:00000032\n\"SearchString\"=hex:78,79,7a,00\n"
                            "\"Bookmarks\"=hex:05,00,07,00,00,00\n"));
    // The save merges with the file the other reader wrote: values this reader changed win, and
    // values it left alone come from that file.
    SaveAndQuit();
    RegReloadStore();
    char16_t* face = ReadSettingText(u"FontName");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(std::u16string(face), u"Alpha") << "this reader changed its font: all of it is its own";
    std::free(face);
    EXPECT_EQ(Stored(u"FontSize"), 20);
    EXPECT_EQ(Stored(u"Lesson"), 4);
    EXPECT_EQ(Stored(u"LastPosition"), 10) << "the place goes with its lesson";
    uint32_t type;
    EXPECT_EQ(StoredValue(kProgramKey, u"SearchString", &type), (std::vector<uint8_t>{'x', 'y', 'z', 0}))
        << "not searched here: the other reader's";
    // The sets {5} here plus 4 added and {5, 7} on disk merge to 5, 7, 4, written once each before
    // the zero pair.
    EXPECT_EQ(StoredValue(kProgramKey, u"Bookmarks", &type), (std::vector<uint8_t>{5, 0, 7, 0, 4, 0, 0, 0}));
}

}  // namespace
