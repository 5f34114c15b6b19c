// The reader when memory runs out: a scripted session on the headless backend run once for each
// allocation it makes, with that one allocation failing. Every run must end without a crash, show
// the out-of-memory message at most once, and leave a settings file that parses and holds either
// the state from before the session or the state after one of its steps. By default every
// kSampleStep-th allocation (and every one of start-up) is tried; ORVENDAL_FULL_SWEEP=1 tries all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/services/alloc.h"
#include "shell/settings_io.h"
#include "tests/shell/program_fixture.h"

namespace {

constexpr long kSampleStep = 23;
constexpr char kOutOfMemory[] = "There is not enough memory, aborting";

// What the settings file holds of the reader's state.
struct Kept {
    int32_t lesson, flags, previousLesson, previousPosition, fontSize, fontAsciiBase;
    std::u16string fontName;
    std::vector<uint8_t> bookmarks, searchString;
    bool operator==(const Kept&) const = default;
};

std::string Describe(const Kept& k) {
    char line[200];
    std::snprintf(line, sizeof line, "lesson %d flags %08x back %d/%d font %d/%d name %zu bookmarks %zu",
                  k.lesson, unsigned(k.flags), k.previousLesson, k.previousPosition, k.fontSize,
                  k.fontAsciiBase, k.fontName.size(), k.bookmarks.size());
    return line;
}

Kept ReadKept() {
    Kept k;
    // Missing values read as the reader would read them.
    k.lesson = ReadSettingNumber(u"Lesson", 0);
    k.flags = ReadSettingNumber(u"Flags", int32_t(kDefaultFlags));
    k.previousLesson = ReadSettingNumber(u"PreviousLesson", 0);
    k.previousPosition = ReadSettingNumber(u"PreviousPosition", 0);
    k.fontSize = ReadSettingNumber(u"FontSize", 0);
    k.fontAsciiBase = ReadSettingNumber(u"FontAsciiBase", 1488);
    uint32_t type;
    std::vector<uint8_t> name = StoredValue(kProgramKey, u"FontName", &type);
    for (size_t i = 0; i + 1 < name.size() && (name[i] || name[i + 1]); i += 2)
        k.fontName.push_back(char16_t(name[i] | name[i + 1] << 8));
    k.bookmarks = StoredValue(kProgramKey, u"Bookmarks", &type);
    k.searchString = StoredValue(kProgramKey, u"SearchString", &type);
    return k;
}

// What App would save now, as the file would hold it after the exit sequence.
Kept AppAsKept(const Kept& before) {
    Kept k = before;
    if (App.Lesson) k.lesson = App.Lesson;
    k.flags = int32_t(App.Flags);
    k.previousLesson = App.PreviousLesson;
    k.previousPosition = App.PreviousPosition;
    if (App.FontSize) k.fontSize = App.FontSize;
    if (App.FontAsciiBase) k.fontAsciiBase = App.FontAsciiBase;
    if (App.FontName[0]) k.fontName = App.FontName;
    k.bookmarks.assign(reinterpret_cast<const uint8_t*>(App.BookmarkList),
                       reinterpret_cast<const uint8_t*>(App.BookmarkList + App.BookmarkCount));
    k.bookmarks.push_back(0);
    k.bookmarks.push_back(0);
    return k;
}

// The session: a lesson by hand, the next one and back, copy, append, a bookmark, reverse, exit.
// Later steps reach further into the program; each is one script.
const char* const kSteps[] = {
    "key Right\n",
    "key Down\nkey Down\nkey PageDown\n",
    "key ctrl+C\n",
    "key ctrl+E\n",
    "command 123\n",
    "command 122\n",
    "key Left\nkey Left\n",
};

class AllocFailureTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (!AllocFailureBuilt()) GTEST_SKIP() << "this build has no allocation-failure switch";
        // A reader who has been here before: a font, a lesson of their own, bookmarks, a search.
        WriteSettingText(u"FontName", u"DejaVu Sans");
        WriteSettingNumber(u"FontSize", 18);
        WriteSettingNumber(u"Lesson", 12);
        WriteSettingNumber(u"Flags", int32_t(kDefaultFlags | kFlagLessonChosen));
        WriteSettingNumber(u"PreviousLesson", 3);
        static const uint8_t kMarks[] = {7, 0, 12, 0, 0, 0};
        WriteSettingBytes(u"Bookmarks", kMarks, sizeof kMarks);
        static const uint8_t kSearch[] = {0xE0, 0xE1, 0};
        WriteSettingBytes(u"SearchString", kSearch, sizeof kSearch);
        SaveAndReread();
        original = ReadWholeFile(file);
        before = ReadKept();
        RegReloadStore();
    }
    void TearDown() override {
        SetAllocFailure(0);
        ProgramTest::TearDown();
    }

    // One session with allocation `failAt` failing (0: none). With `states` given, records what
    // App would save after each step. Returns the allocations counted.
    long RunSession(long failAt, std::vector<Kept>* states = nullptr) {
        WriteWholeFile(file, original);
        RegReloadStore();
        ResetHeadless(kDisplayWidth, kDisplayHeight);
        ClearMessageBoxRecords();
        SetAllocFailure(failAt);
        std::vector<char*> argv = {const_cast<char*>("orvendal"), nullptr};
        int started = StartOrvendal(&run, 1, argv.data(), HeadlessBackend());
        running = true;
        for (size_t i = 0; started == 0 && i < std::size(kSteps); i++) {
            if (HeadlessLoadScript(kSteps[i]) != 0) break;
            if (RunMessageLoop(&run) != 0 || !IsWindow(App.MainWindow)) break;
            if (states) states->push_back(AppAsKept(before));
        }
        if (started == 0) HeadlessLoadScript("command 40005\n");
        RunMessageLoop(&run);
        EndOrvendal(&run);
        running = false;
        long counted = AllocCount();
        SetAllocFailure(0);
        RegReloadStore();
        return counted;
    }

    // Checks the file a run left: it parses, and holds a state the session passed through.
    void CheckAfterRun(long failAt, const std::vector<Kept>& states) {
        std::string text = ReadWholeFile(file);
        ASSERT_EQ(RegLoadStoreFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0)
            << "allocation " << failAt << ": the settings file does not parse:\n"
            << text;
        Kept after = ReadKept();
        RegReloadStore();
        bool known = after == before;
        for (const Kept& k : states) known = known || after == k;
        // A step that failed half-way may have done less than in the reference (no view: no other
        // lesson), so a state off the reference path is allowed when it is whole.
        std::string fault = known ? "" : WhatIsWrong(after);
        EXPECT_EQ(fault, "") << "allocation " << failAt << " left " << Describe(after) << "\nbefore: "
                             << Describe(before);
        int messages = 0;
        for (int i = 0; i < MessageBoxCount(); i++)
            if (!std::strcmp(MessageBoxAt(i)->text, kOutOfMemory)) messages++;
        EXPECT_LE(messages, 1) << "allocation " << failAt;
    }

    // What a saved state holds that this session could not have left; "" when nothing.
    std::string WhatIsWrong(const Kept& k) const {
        if (k.fontName != before.fontName || k.fontSize != before.fontSize ||
            k.fontAsciiBase != before.fontAsciiBase)
            return "the font was lost";
        if (k.searchString != before.searchString) return "the search string was lost";
        if (k.lesson < 1 || k.lesson > 53 || k.previousLesson < 0 || k.previousLesson > 53)
            return "a lesson out of range";
        if ((uint32_t(k.flags) ^ uint32_t(before.flags)) & ~(kFlagLessonChosen | kFlagReverse))
            return "flags the session does not touch changed";
        size_t n = k.bookmarks.size();
        if (n < 2 || n % 2 || k.bookmarks[n - 1] || k.bookmarks[n - 2]) return "a bookmark list without its end";
        int kept = 0;
        std::vector<int> seen;
        for (size_t i = 0; i + 2 < n; i += 2) {
            int lesson = k.bookmarks[i] | k.bookmarks[i + 1] << 8;
            if (lesson < 1 || lesson > 53) return "a bookmark out of range";
            for (int other : seen)
                if (other == lesson) return "a bookmark twice";
            seen.push_back(lesson);
            for (size_t j = 0; j + 2 < before.bookmarks.size(); j += 2)
                if (lesson == (before.bookmarks[j] | before.bookmarks[j + 1] << 8)) kept++;
        }
        // The session bookmarks once: it may remove one bookmark of the reader's, never two.
        if (kept + 1 < int(before.bookmarks.size() / 2 - 1)) return "bookmarks were lost";
        return "";
    }

    std::string original;
    Kept before;
};

TEST_F(AllocFailureTest, EveryAllocationOfASessionMayFail) {
    std::vector<Kept> states;
    long total = RunSession(0, &states);
    ASSERT_GT(total, 100);
    ASSERT_EQ(states.size(), std::size(kSteps));
    CheckAfterRun(0, states);
    EXPECT_EQ(ReadKept(), states.back()) << "the session without a failure saves its last state";
    RegReloadStore();

    // Start-up's allocations come first; each of those is tried in any case.
    std::vector<Kept> none;
    RunSession(0, &none);
    const char* full = std::getenv("ORVENDAL_FULL_SWEEP");
    bool every = full && !std::strcmp(full, "1");
    long tried = 0;
    for (long n = 1; n <= total; n++) {
        if (!every && n > 400 && n % kSampleStep != 0) continue;
        RunSession(n);
        CheckAfterRun(n, states);
        tried++;
        if (HasFailure()) break;
    }
    std::printf("allocation sweep: %ld of %ld allocations tried\n", tried, total);
}

// Memory that runs out while the settings are read, before the exit sequence is in place: the run
// ends with one message and leaves the settings file exactly as it was.
TEST_F(AllocFailureTest, RunningOutWhileTheSettingsAreReadEndsTheRunAndWritesNothing) {
    int endedEarly = 0;
    for (long n = 1;; n++) {
        WriteWholeFile(file, original);
        RegReloadStore();
        ResetHeadless(kDisplayWidth, kDisplayHeight);
        ClearMessageBoxRecords();
        SetAllocFailure(n);
        std::vector<char*> argv = {const_cast<char*>("orvendal"), nullptr};
        int started = StartOrvendal(&run, 1, argv.data(), HeadlessBackend());
        bool failedInStart = AllocFailureHappened();
        bool outOfMemory = RanOutOfMemory();
        SetAllocFailure(0);
        running = true;
        Finish("command 40005\n");
        if (!failedInStart) break;
        if (!outOfMemory) continue;
        endedEarly++;
        EXPECT_NE(started, 0) << "allocation " << n << ": the run went on";
        EXPECT_EQ(ReadWholeFile(file), original) << "allocation " << n << ": half-read settings written";
        EXPECT_EQ(MessageBoxCount(), 1) << "allocation " << n;
        if (HasFailure()) break;
    }
    EXPECT_GE(endedEarly, 7) << "each value the file holds is read through CheckedAlloc";
}

}  // namespace
