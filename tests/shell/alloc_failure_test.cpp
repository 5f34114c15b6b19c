// The reader when memory runs out: a scripted session on the headless backend run once for each
// allocation it makes, with that one allocation failing. Every run must end without a crash, show
// the out-of-memory message at most once, and leave a settings file that parses and holds either
// the state from before the session or the state after one of its steps. By default every
// allocation of start-up and every kSampleStep-th after it is tried; ORVENDAL_FULL_SWEEP=1 tries
// all, ORVENDAL_SWEEP_STEP=K every K-th from the first (for slow runs such as Valgrind's).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/services/alloc.h"
#include "platform/services/clipboard.h"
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
    std::string described = line;
    described += " search";
    for (uint8_t b : k.searchString) {
        std::snprintf(line, sizeof line, " %02x", b);
        described += line;
    }
    return described;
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
    if (App.SearchString[0]) {
        size_t n = std::strlen(reinterpret_cast<const char*>(App.SearchString));
        k.searchString.assign(App.SearchString, App.SearchString + n + 1);
    }
    k.bookmarks.assign(reinterpret_cast<const uint8_t*>(App.BookmarkList),
                       reinterpret_cast<const uint8_t*>(App.BookmarkList + App.BookmarkCount));
    k.bookmarks.push_back(0);
    k.bookmarks.push_back(0);
    return k;
}

// The session: a lesson by hand, a search (a word pasted into the dialog, then Search Again), the
// index opened and closed, Copy, Append, a bookmark, another font size, Reverse, two lessons back,
// exit. Each step is one script.
const char* const kSteps[] = {
    "key Right\n",
    "key Down\nkey Down\nkey PageDown\n",
    "key alt+F3\nkey ctrl+v\nkey Enter\n",
    "key F3\n",
    "key ctrl+D\nkey Down\nkey Down\nkey Escape\n",
    "key ctrl+C\n",
    "key ctrl+E\n",
    "command 123\n",
    "key ctrl+F\nkey Tab\nkey End\nkey Enter\n",
    "command 122\n",
    "key Left\nkey Left\n",
};
// The word on the clipboard when the session starts, for the search dialog's paste.
const char16_t kPasted[] = u"\u05D0\u05DE\u05E6\u05D0";

void PutOnClipboard(const char16_t* text, size_t bytes) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    if (text) SetClipboardData(CF_UNICODETEXT, text, bytes);
    CloseClipboard();
}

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
        // Copy and Append leave the lesson on the clipboard, which outlives the run.
        PutOnClipboard(nullptr, 0);
        ProgramTest::TearDown();
    }

    // One session with allocation `failAt` failing (0: none). With `states` given, records what
    // App would save after each step. Returns the allocations counted.
    long RunSession(long failAt, std::vector<Kept>* states = nullptr) {
        WriteWholeFile(file, original);
        RegReloadStore();
        ResetHeadless(kDisplayWidth, kDisplayHeight);
        ClearMessageBoxRecords();
        PutOnClipboard(kPasted, sizeof kPasted);
        SetAllocFailure(failAt);
        std::vector<char*> argv = {const_cast<char*>("orvendal"), nullptr};
        // Before the window layer is up, a message box goes to standard error.
        testing::internal::CaptureStderr();
        started = StartOrvendal(&run, 1, argv.data(), HeadlessBackend());
        said = testing::internal::GetCapturedStderr();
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
        std::string fault = known ? "" : WhatIsWrong(after, states);
        EXPECT_EQ(fault, "") << "allocation " << failAt << " left " << Describe(after) << "\nbefore: "
                             << Describe(before);
        int messages = OutOfMemoryMessages(said);
        EXPECT_LE(messages, 1) << "allocation " << failAt;
        // A start that could not get its memory ends; the reader must be told why.
        if (started != 0) {
            EXPECT_EQ(messages, 1) << "allocation " << failAt << ": the start failed without a word";
        }
    }

    // What a saved state holds that this session could not have left; "" when nothing.
    std::string WhatIsWrong(const Kept& k, const std::vector<Kept>& states) const {
        // The font and the search string are the reader's old ones or ones the session chose.
        std::vector<const Kept*> passed = {&before};
        for (const Kept& s : states) passed.push_back(&s);
        bool font = false, search = false;
        for (const Kept* s : passed) {
            font = font || (k.fontName == s->fontName && k.fontSize == s->fontSize &&
                            k.fontAsciiBase == s->fontAsciiBase);
            search = search || k.searchString == s->searchString;
        }
        if (!font) return "the font was lost";
        if (!search) return "the search string was lost";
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

    // The out-of-memory messages shown: in the layer's boxes, and on standard error (`said`) before
    // the layer was up.
    static int OutOfMemoryMessages(const std::string& said) {
        int messages = 0;
        for (int i = 0; i < MessageBoxCount(); i++)
            if (!std::strcmp(MessageBoxAt(i)->text, kOutOfMemory)) messages++;
        for (size_t at = said.find(kOutOfMemory); at != std::string::npos; at = said.find(kOutOfMemory, at + 1))
            messages++;
        return messages;
    }

    std::string original;
    Kept before;
    int started = 0;  // what the last session's StartOrvendal returned
    std::string said;  // what its start wrote on standard error
};

TEST_F(AllocFailureTest, EveryAllocationOfASessionMayFail) {
    std::vector<Kept> states;
    long total = RunSession(0, &states);
    ASSERT_GT(total, 100);
    ASSERT_EQ(states.size(), std::size(kSteps));
    CheckAfterRun(0, states);
    EXPECT_EQ(ReadKept(), states.back()) << "the session without a failure saves its last state";
    EXPECT_NE(states.back().searchString, before.searchString) << "the search ran";
    EXPECT_EQ(states.back().fontSize, 72) << "the font dialog chose the largest size";
    EXPECT_EQ(states.back().bookmarks.size(), before.bookmarks.size() + 2) << "a bookmark was added";
    RegReloadStore();

    // Start-up's allocations come first; each of those is tried in any case.
    std::vector<Kept> none;
    RunSession(0, &none);
    const char* full = std::getenv("ORVENDAL_FULL_SWEEP");
    const char* step = std::getenv("ORVENDAL_SWEEP_STEP");
    long everyFrom = 400, sample = kSampleStep;
    if (full && !std::strcmp(full, "1")) everyFrom = total;
    if (step && std::atol(step) > 0) everyFrom = 0, sample = std::atol(step);
    long tried = 0;
    for (long n = 1; n <= total; n++) {
        if (n > everyFrom && n % sample != 0) continue;
        RunSession(n);
        CheckAfterRun(n, states);
        tried++;
        if (HasFailure()) break;
    }
    std::printf("allocation sweep: %ld of %ld allocations tried\n", tried, total);
}

// Memory that runs out during start-up ends the run with one message. While the settings are read,
// before the exit sequence is in place, the file is left exactly as it was; once they are read whole
// (the window's bar), the exit sequence may save them, and the file then holds the same state.
TEST_F(AllocFailureTest, RunningOutWhileTheSettingsAreReadEndsTheRunAndWritesNothing) {
    int endedEarly = 0;
    for (long n = 1;; n++) {
        WriteWholeFile(file, original);
        RegReloadStore();
        ResetHeadless(kDisplayWidth, kDisplayHeight);
        ClearMessageBoxRecords();
        SetAllocFailure(n);
        std::vector<char*> argv = {const_cast<char*>("orvendal"), nullptr};
        testing::internal::CaptureStderr();
        int started = StartOrvendal(&run, 1, argv.data(), HeadlessBackend());
        std::string said = testing::internal::GetCapturedStderr();
        bool failedInStart = AllocFailureHappened();
        bool outOfMemory = RanOutOfMemory();
        SetAllocFailure(0);
        running = true;
        Finish("command 40005\n");
        if (!failedInStart) break;
        if (!outOfMemory) continue;
        endedEarly++;
        EXPECT_NE(started, 0) << "allocation " << n << ": the run went on";
        std::string text = ReadWholeFile(file);
        if (text != original) {
            ASSERT_EQ(RegLoadStoreFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0)
                << "allocation " << n << ": the settings file does not parse";
            EXPECT_EQ(ReadKept(), before) << "allocation " << n << ": half-read settings written";
            RegReloadStore();
        }
        EXPECT_EQ(OutOfMemoryMessages(said), 1) << "allocation " << n;
        if (HasFailure()) break;
    }
    EXPECT_GE(endedEarly, 7) << "each value the file holds is read through CheckedAlloc";
}

}  // namespace
