/*
 * Checks the bookmark list kept in App. ToggleBookmark adds the current lesson, or removes it
 * after asking; AddBookmark appends it without duplicates. SaveBookmarks and LoadBookmarks keep
 * the list as little-endian 16-bit words, ended by a 0 word, in the program's "Bookmarks" value.
 * The fixture sends every message box to AnswerBox, which answers from a queue and records the
 * last question. TearDown puts the previous handler back and frees the list.
 */
#include "index/bookmarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/system.h"
#include "shell/app_state.h"
#include "shell/settings.h"
#include "tests/platform/services/settings_fixture.h"

namespace {

// Message boxes answered from a queue, with what each was asked.
struct BoxLog {
    std::vector<int> answers;
    int asked = 0;
    std::u16string text, caption;
    uint32_t flags = 0;
    PlatformWindow* owner = nullptr;
};
// This is a global because the handler is a plain function pointer with no context; SetUp points
// it at the fixture's log.
BoxLog* boxes;

int AnswerBox(PlatformWindow* owner, const char16_t* text, const char16_t* caption, uint32_t flags) {
    BoxLog& log = *boxes;
    log.text = text ? text : u"";
    log.caption = caption ? caption : u"";
    log.flags = flags;
    log.owner = owner;
    // Once the queue runs out, every box answers IDOK, and the first test shows that IDOK keeps
    // the bookmark.
    int answer = log.asked < int(log.answers.size()) ? log.answers[log.asked] : IDOK;
    log.asked++;
    return answer;
}

class BookmarksTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        ResetAppState();
        boxes = &log;
        // The old handler is kept so TearDown can restore it before the settings fixture is torn
        // down.
        previous = SetMessageBoxHandler(AnswerBox);
    }
    void TearDown() override {
        SetMessageBoxHandler(previous);
        FreeBookmarks();
        SettingsFileTest::TearDown();
    }
    std::vector<uint16_t> List() const {
        std::vector<uint16_t> words;
        for (uint32_t i = 0; App.BookmarkList && i < App.BookmarkCount; i++)
            words.push_back(App.BookmarkList[i]);
        return words;
    }
    void Bookmark(uint16_t lesson) {
        App.Lesson = lesson;
        // Passing the current state makes each call a toggle: it adds an unmarked lesson and asks
        // before removing a marked one.
        ToggleBookmark(IsBookmarked());
    }
    std::vector<uint8_t> Stored() {
        uint32_t type;
        return StoredValue(kProgramKey, u"Bookmarks", &type);
    }
    BoxLog log;
    MessageBoxHandler previous = nullptr;
};

TEST_F(BookmarksTest, BookmarksKeepTheOrderMadeAndAreStoredAsZeroEndedWords) {
    LoadBookmarks();
    EXPECT_EQ(App.BookmarkList, nullptr) << "no value: no list";
    for (uint16_t lesson : {12, 3, 40, 3}) Bookmark(lesson);
    EXPECT_EQ(List(), (std::vector<uint16_t>{12, 3, 40})) << "lesson 3 twice is one bookmark";
    // The queue was empty, so that one box answered IDOK and lesson 3 stayed.
    EXPECT_EQ(log.asked, 1) << "only the second 3 was a removal";
    log = {};
    App.Lesson = 3;
    AddBookmark();
    EXPECT_EQ(List(), (std::vector<uint16_t>{12, 3, 40}))
        << "adding a bookmarked lesson does not duplicate it";

    SaveBookmarks();
    // Each lesson is two bytes, low byte first, and a 0 word ends the list, so 12, 3, 40 become
    // eight bytes.
    EXPECT_EQ(Stored(), (std::vector<uint8_t>{12, 0, 3, 0, 40, 0, 0, 0}));
    SaveAndReread();
    FreeBookmarks();
    LoadBookmarks();
    EXPECT_EQ(List(), (std::vector<uint16_t>{12, 3, 40}));
    App.Lesson = 40;
    EXPECT_EQ(IsBookmarked(), 1);
    App.Lesson = 41;
    EXPECT_EQ(IsBookmarked(), 0);
}

TEST_F(BookmarksTest, AnEmptyListIsSavedAsOneZeroWord) {
    SaveBookmarks();
    EXPECT_EQ(Stored(), (std::vector<uint8_t>{0, 0})) << "no list at all";
    // The first Bookmark(7) adds without asking, so the single queued IDYES answers the removal.
    log.answers = {IDYES};
    Bookmark(7);
    Bookmark(7);
    EXPECT_TRUE(List().empty());
    SaveBookmarks();
    EXPECT_EQ(Stored(), (std::vector<uint8_t>{0, 0})) << "the only bookmark removed";
}

TEST_F(BookmarksTest, TheRemovalQuestionAndItsDontAskAnswer) {
    for (uint16_t lesson : {5, 6, 7}) Bookmark(lesson);
    ASSERT_EQ(log.asked, 0) << "adding never asks";

    log.answers = {IDNO, IDYES, IDCANCEL};
    Bookmark(5);
    EXPECT_EQ(List(), (std::vector<uint16_t>{5, 6, 7})) << "No keeps the bookmark";
    EXPECT_EQ(log.text, u"Remove Bookmark?\n\nCancel - Don't ask again");
    EXPECT_EQ(log.caption, u"Bookmark");
    EXPECT_EQ(log.flags, MB_YESNOCANCEL);
    Bookmark(5);
    EXPECT_EQ(List(), (std::vector<uint16_t>{6, 7})) << "Yes removes";
    // Yes removes without setting the don't-ask flag; Cancel removes and also sets it.
    EXPECT_EQ(App.BookmarkFlags & kBookmarkDontAsk, 0);
    Bookmark(6);
    EXPECT_EQ(List(), (std::vector<uint16_t>{7})) << "Cancel removes too";
    EXPECT_NE(App.BookmarkFlags & kBookmarkDontAsk, 0);
    Bookmark(7);
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(log.asked, 3) << "after Cancel the next removal does not ask";
}

TEST_F(BookmarksTest, StoredValuesAreNeverReadPastTheirEnd) {
    struct Case {
        std::vector<uint8_t> stored;
        std::vector<uint16_t> list;
    } cases[] = {
        {{}, {}},
        {{9}, {}},                        // one odd byte
        {{9, 0}, {9}},                    // no 0 word
        {{9, 0, 4}, {9}},                 // no 0 word, odd last byte
        {{9, 0, 0, 0, 4, 0, 0, 0}, {9}},  // the list ends at its first 0 word
        {{0x35, 0x01, 0, 0}, {0x135}},    // a number that is no lesson stays, harmlessly
    };
    for (const Case& c : cases) {
        // The value is written raw as REG_BINARY, so LoadBookmarks sees exactly these bytes, odd
        // lengths included.
        ASSERT_EQ(StoreValue(kProgramKey, u"Bookmarks", REG_BINARY, c.stored), kRegOk);
        LoadBookmarks();
        EXPECT_EQ(List(), c.list) << "case " << &c - cases;
        ASSERT_NE(App.BookmarkList, nullptr);
        // Even an empty or unended value leaves an allocated list with a 0 word at index
        // BookmarkCount.
        EXPECT_EQ(App.BookmarkList[App.BookmarkCount], 0);
        App.Lesson = 4;
        EXPECT_EQ(IsBookmarked(), 0) << "case " << &c - cases;
        AddBookmark();
        // AddBookmark appends 4 after whatever was loaded; the list is then freed before the next
        // case stores its value.
        EXPECT_EQ(App.BookmarkList[App.BookmarkCount - 1], 4);
        FreeBookmarks();
    }
}

}  // namespace
