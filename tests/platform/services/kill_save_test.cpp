// The settings file under kill -9: a child process saves the settings over and over, each save a
// new generation of related values, and is killed with SIGKILL at random instants. After every kill
// the file must parse whole and hold one generation entire: the last one the child finished saving
// or the one it was writing. The temporary files killed saves leave are cleared by the next save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "tests/platform/services/settings_fixture.h"

namespace {

constexpr int kKills = 150;

// The values of generation g: they must always be found together.
std::u16string FaceOf(int32_t g) {
    std::u16string face = u"Face ";
    for (char c : std::to_string(g)) face.push_back(char16_t(c));
    return face;
}

std::vector<uint8_t> MarksOf(int32_t g) {
    std::vector<uint8_t> marks;
    for (int i = 0; i < g % 40; i++) {
        marks.push_back(uint8_t(1 + (g + i) % 53));
        marks.push_back(0);
    }
    marks.push_back(0);
    marks.push_back(0);
    return marks;
}

// The child: reads the file as a start would, then saves generation after generation, writing each
// finished generation's number to `report`. Never returns.
[[noreturn]] void SaveForever(int report) {
    RegReloadStore();
    int32_t g = ReadSettingNumber(u"Generation", 0);
    for (;;) {
        g++;
        WriteSettingNumber(u"Generation", g);
        WriteSettingText(u"FontName", FaceOf(g).c_str());
        std::vector<uint8_t> marks = MarksOf(g);
        WriteSettingBytes(u"Bookmarks", marks.data(), uint32_t(marks.size()));
        WriteSettingNumber(u"Lesson", 1 + g % 53);
        if (RegFlush() != 0) _exit(3);
        while (write(report, &g, sizeof g) < 0 && errno == EINTR) {
        }
    }
}

// The last generation the child reported finished; `last` is kept when it reported none.
void ReadReports(int fd, int32_t* last) {
    int32_t g;
    while (read(fd, &g, sizeof g) == ssize_t(sizeof g)) *last = g;
}

using KillSaveTest = SettingsFileTest;

TEST_F(KillSaveTest, ASaveKilledAtAnyInstantLeavesTheOldOrTheNewSettings) {
    std::mt19937 rng(12345);
    int32_t finished = 0;
    int killedMidWrite = 0;
    for (int kill = 0; kill < kKills; kill++) {
        int pipeFds[2];
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            SaveForever(pipeFds[1]);
        }
        close(pipeFds[1]);
        // Once the child has saved, up to a few saves' time, so that the kill falls anywhere in one
        // (however slowly the child runs, under Valgrind too).
        int32_t first;
        ASSERT_EQ(read(pipeFds[0], &first, sizeof first), ssize_t(sizeof first)) << "the child did not save";
        finished = first;
        struct timespec pause = {0, long(rng() % 8000) * 1000};
        nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        int status;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: status " << status;
        int32_t before = finished;
        ReadReports(pipeFds[0], &finished);
        close(pipeFds[0]);

        std::string text = ReadWholeFile(file);
        ASSERT_EQ(RegLoadStoreFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0)
            << "kill " << kill << ": the file does not parse:\n"
            << text;
        int32_t g = ReadSettingNumber(u"Generation", -1);
        ASSERT_TRUE(g == finished || g == finished + 1)
            << "kill " << kill << ": generation " << g << ", last finished " << finished;
        if (g == finished + 1) killedMidWrite++;
        char16_t* face = ReadSettingText(u"FontName");
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(std::u16string(face), FaceOf(g)) << "kill " << kill;
        std::free(face);
        uint32_t type;
        EXPECT_EQ(StoredValue(kProgramKey, u"Bookmarks", &type), MarksOf(g)) << "kill " << kill;
        EXPECT_EQ(ReadSettingNumber(u"Lesson", -1), 1 + g % 53) << "kill " << kill;
        EXPECT_GE(g, before) << "a generation went back";
        finished = g;  // the next child starts from what the file holds
        RegReloadStore();
        if (HasFailure()) break;
    }
    EXPECT_GE(finished, kKills) << "the children saved";
    std::printf("kill -9: %d kills, %d generations saved, %d files caught with the generation being written\n",
                kKills, finished, killedMidWrite);

    // The next save clears what killed saves left: the file and no temporary beside it.
    RegReloadStore();
    WriteSettingNumber(u"Generation", finished + 1);
    ASSERT_EQ(RegFlush(), 0);
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"settings.reg"});
}

}  // namespace
