// What the reader says about its settings file at the end of a run: a file it cannot write (the
// settings would be lost) and a damaged file it keeps aside before replacing it. Each is told on
// standard error and, unless the session is ending, in a message box while the window is still there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/shell/program_fixture.h"

namespace {

using SettingsReportTest = ProgramTest;

// The boxes the run showed whose text holds `part`.
int BoxesSaying(const std::string& part) {
    int n = 0;
    for (int i = 0; i < MessageBoxCount(); i++)
        if (std::string(MessageBoxAt(i)->text).find(part) != std::string::npos) n++;
    return n;
}

TEST_F(SettingsReportTest, SettingsThatCannotBeSavedAreReportedWithTheFileAndTheReason) {
    WriteWholeFile(dir + "/plain", "not a folder\n");
    mkdir((dir + "/folder.reg").c_str(), 0700);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir + "/plain/settings.reg", "Not a directory"},  // a folder that cannot exist
        {dir + "/folder.reg", "Is a directory"},           // the file's name is taken by a folder
    };
    for (const Case& c : cases) {
        setenv("ORVENDAL_SETTINGS", c.path.c_str(), 1);
        RegReloadStore();
        ClearMessageBoxRecords();
        Start();
        Feed("key Right\n");
        testing::internal::CaptureStderr();
        Finish();
        std::string err = testing::internal::GetCapturedStderr();
        std::string said = "the settings could not be saved to " + c.path + ": " + c.reason;
        EXPECT_NE(err.find("orvendal: " + said + "\n"), std::string::npos) << c.path << "\nstderr: " << err;
        EXPECT_EQ(BoxesSaying(said), 1) << c.path;
        const MessageBoxRecord* box = MessageBoxAt(0);
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->caption, "Error");
        EXPECT_EQ(box->flags, MB_ICONEXCLAMATION);
    }
    setenv("ORVENDAL_SETTINGS", file.c_str(), 1);

    // A file that can be written says nothing.
    RegReloadStore();
    ClearMessageBoxRecords();
    Start();
    testing::internal::CaptureStderr();
    Finish();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(MessageBoxCount(), 0);
}

// The reader is told at start, not only at exit, before a first run's font dialog: 300 random bytes
// read as no settings at all.
TEST_F(SettingsReportTest, ADamagedFileIsKeptAsideAndToldAtStart) {
    std::string random(300, 0);
    uint32_t x = 12345;
    for (char& c : random) c = char((x = x * 1103515245 + 12345) >> 16);
    const std::string partly =
        "Orvendal Settings 1\n[HKEY_CURRENT_USER\\Software\\Kelvarin\\Orvendal]\n\"Lesson\"=dword:00000009\n"
        "\"FontName\"=\"Dav\x01id\n\"Flags\"=dword:d1140044\n";
    for (bool firstRunCase : {true, false}) {
        const std::string& damaged = firstRunCase ? random : partly;
        RemoveTree(dir);
        mkdir(dir.c_str(), 0700);
        WriteWholeFile(file, damaged);
        RegReloadStore();
        ClearMessageBoxRecords();
        firstRun = firstRunCase;
        testing::internal::CaptureStderr();
        Start();
        std::string err = testing::internal::GetCapturedStderr();
        std::string kept;
        for (const std::string& name : FolderEntries(dir))
            if (name.rfind("settings.reg.damaged-", 0) == 0) kept = dir + "/" + name;
        ASSERT_NE(kept, "") << "the damaged file is kept beside at start";
        EXPECT_EQ(ReadWholeFile(kept), damaged);
        std::string said = "the settings file " + file + " could not be read whole; it was kept as " + kept;
        EXPECT_NE(err.find("orvendal: " + said), std::string::npos) << err;
        ASSERT_GE(MessageBoxCount(), 1);
        EXPECT_NE(std::string(MessageBoxAt(0)->text).find(said), std::string::npos) << "the first box";
        if (!firstRun) {
            EXPECT_EQ(App.Lesson, 9) << "what could be read is used";
        }
        testing::internal::CaptureStderr();
        int boxes = MessageBoxCount();
        Finish();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "told once";
        EXPECT_EQ(MessageBoxCount(), boxes);
        int copies = 0;
        for (const std::string& name : FolderEntries(dir))
            copies += name.rfind("settings.reg.damaged-", 0) == 0;
        EXPECT_EQ(copies, 1);
        if (!firstRun) {
            EXPECT_EQ(Stored(u"Lesson"), 9);
        }
    }
}

// A session that ends (SIGTERM, a log-out) has nobody to answer a box: the notice goes to standard
// error only, and the run ends instead of waiting on it.
TEST_F(SettingsReportTest, ASessionThatEndsReportsAFailedSaveWithoutABox) {
    WriteWholeFile(dir + "/plain", "not a folder\n");
    setenv("ORVENDAL_SETTINGS", (dir + "/plain/settings.reg").c_str(), 1);
    RegReloadStore();
    ClearMessageBoxRecords();
    Start();
    Feed("key Right\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Finish("quit"), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not be saved to"), std::string::npos) << err;
    EXPECT_EQ(MessageBoxCount(), 0);
    setenv("ORVENDAL_SETTINGS", file.c_str(), 1);
}

}  // namespace
