// The headless backend's scripts: what each line delivers, the lines it refuses, waits on the fake
// clock, the date and zone lines, and snapshots.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/services/system.h"
#include "tests/platform/window/window_fixture.h"

namespace {

TEST(HeadlessScript, RefusesBadLinesWithTheirNumberAndKeepsNothing) {
    ResetHeadless(240, 320);
    struct Case {
        const char* script;
        int line;
    };
    const Case cases[] = {
        {"tap 1", 1},
        {"tap 1 2\nkey Nokey", 2},
        {"key ctrl+", 1},
        {"key hyper+F", 1},
        {"char", 1},
        {"char U+110000", 1},
        {"# fine\n\nresize 0 10", 3},
        {"wait -5", 1},
        {"command 70000", 1},
        {"finger tap 1 2", 1},
        {"drag 1 2 3", 1},
        {"clock 2024-13-01", 1},
        {"jump 1 2", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeadlessLoadScript(c.script), c.line) << c.script;
        EXPECT_EQ(HeadlessPendingItems(), 0) << c.script;
    }
    // A script of nothing but comments and blank lines is accepted and queues nothing.
    EXPECT_EQ(HeadlessLoadScript("# only a comment\n\n"), 0);
    EXPECT_EQ(HeadlessLoadScript("tap 1 2\nkey shift+Tab\nchar U+05D0\ntext hello world\nwait 10"), 0);
    // The expected total is 17, grouped line by line; the 11 matches the characters of "hello
    // world", space included.
    EXPECT_EQ(HeadlessPendingItems(), 2 + 2 + 1 + 11 + 1);
    ResetHeadless(240, 320);
    EXPECT_EQ(HeadlessPendingItems(), 0);
}

using HeadlessRunTest = LayerTest;

// The two waits add up on the layer's fake clock to 500; the clock and timezone lines then set
// what GetLocalDateTime and GetTimeZoneName report until the reset.
TEST_F(HeadlessRunTest, WaitsMoveTheFakeClockAndDateLinesSetTheCalendar) {
    MainWindow();
    char before[64];
    // The zone name from before any script, checked against the one after the reset.
    GetTimeZoneName(before, 64);
    Run("wait 250\nwait 250");
    EXPECT_EQ(LayerTime(), 500u);
    Run("clock 2024-03-16 21:05\ntimezone Jerusalem");
    LocalDateTime now;
    GetLocalDateTime(&now);
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.day, 16);
    EXPECT_EQ(now.hour, 21);
    EXPECT_EQ(now.minute, 5);
    EXPECT_EQ(now.weekday, 6);  // a Saturday
    char zone[32];
    GetTimeZoneName(zone, 32);
    EXPECT_STREQ(zone, "Jerusalem");
    ResetHeadless(240, 320);  // gives the real clock and zone back
    char after[64];
    GetTimeZoneName(after, 64);
    EXPECT_STREQ(after, before);
}

TEST_F(HeadlessRunTest, SnapshotLinesWriteWhatTheScreenShowsOnceDrawn) {
    gPaintColour = Rgb(0, 128, 0);
    MainWindow();
    std::string dir = TestOutputDir();
    std::string path = dir + "/headless_snapshot.png";
    // An old file is removed first so the stat below can only pass on a file this run wrote.
    std::remove(path.c_str());
    HeadlessSetSnapshotFolder(dir.c_str());
    Run("snapshot headless_snapshot.png");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    EXPECT_EQ(HeadlessState().snapshotsWritten, 1);
    // The pixel check shows the window was drawn in the paint colour set before it was made.
    EXPECT_EQ(Pixel(5, 5), Rgb(0, 128, 0));
}

// A test run from the source tree must not leave its pictures there.
TEST_F(HeadlessRunTest, SnapshotsWithoutAFolderGoUnderTheBuildFolderNotTheWorkingOne) {
    MainWindow();
    char work[] = "/tmp/orv-snapshot-cwd-XXXXXX";
    ASSERT_NE(mkdtemp(work), nullptr);
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    // The output variable and the snapshot folder are both cleared, leaving only the build-folder
    // default; the variable is put back at the end.
    std::string env = std::getenv("ORVENDAL_TEST_OUT") ? std::getenv("ORVENDAL_TEST_OUT") : "";
    unsetenv("ORVENDAL_TEST_OUT");
    HeadlessSetSnapshotFolder(nullptr);
    ASSERT_EQ(chdir(work), 0);
    std::string expected = std::string(ORV_BINARY_DIR) + "/test-out/headless_unplaced.png";
    std::remove(expected.c_str());
    // The file must be missing from the temporary working directory and present under
    // ORV_BINARY_DIR/test-out.
    EXPECT_EQ(HeadlessSnapshot("headless_unplaced.png"), 0);
    struct stat st;
    EXPECT_NE(stat("headless_unplaced.png", &st), 0);
    EXPECT_EQ(stat(expected.c_str(), &st), 0);
    ASSERT_EQ(chdir(before), 0);
    if (!env.empty()) setenv("ORVENDAL_TEST_OUT", env.c_str(), 1);
    std::remove((std::string(work) + "/headless_unplaced.png").c_str());
    rmdir(work);
}

// A box without an owner is a top-level window of its own; the main window brought forward under it
// must not hand the display's title to the box ("Error" in a task bar).
TEST_F(HeadlessRunTest, TheDisplayKeepsTheMainWindowsTitleWhileABoxIsUp) {
    PlatformWindow* w = MainWindow();
    std::string during;
    // The title seen while the window is brought forward inside Inside is checked against "Main"
    // below.
    Inside(w, [&] {
        SetForegroundWindow(w);
        during = HeadlessState().title;
    });
    // The script is queued before MessageBox, so its wait and Return key are there to be run while
    // the box is up.
    ASSERT_EQ(HeadlessLoadScript("wait 50\nkey Return\n"), 0);
    MessageBox(nullptr, u"Resource not found", u"Error", MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(during, "Main");
    EXPECT_STREQ(HeadlessState().title, "Main");
}

TEST_F(HeadlessRunTest, TheTitleOfTheMainWindowReachesTheDisplay) {
    PlatformWindow* w = MainWindow();
    EXPECT_STREQ(HeadlessState().title, "Main");
    // Changing the text after creation must change the display's title as well.
    SetWindowText(w, u"Orvendal");
    EXPECT_STREQ(HeadlessState().title, "Orvendal");
}

}  // namespace
