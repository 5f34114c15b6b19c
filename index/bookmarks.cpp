#include "index/bookmarks.h"

#include <cstdlib>
#include <cstring>

#include "platform/services/alloc.h"
#include "platform/services/system.h"
#include "shell/app_state.h"
#include "shell/settings.h"

namespace {

constexpr char16_t kBookmarksValue[] = u"Bookmarks";

int ListHolds(uint16_t lesson) {
    if (!App.BookmarkList) return 0;
    for (const uint16_t* word = App.BookmarkList; *word; word++)
        if (*word == lesson) return 1;
    return 0;
}

}  // namespace

void LoadBookmarks() {
    App.BookmarkList = nullptr;
    App.BookmarkCount = 0;
    uint32_t size = 0;
    uint8_t* bytes = ReadSettingBytesSized(kBookmarksValue, nullptr, &size);
    if (!bytes) return;
    // The program always writes whole words ending with 0, but the file may say otherwise: keep
    // the whole words and add a 0 word after them, so no walk can run past the end.
    uint32_t words = size / 2;
    // A list that cannot be held must end the run rather than be saved back as empty: CheckedAlloc.
    uint16_t* list = static_cast<uint16_t*>(CheckedAlloc((size_t(words) + 1) * 2));
    if (list) std::memcpy(list, bytes, size_t(words) * 2);
    std::free(bytes);
    if (!list) return;
    list[words] = 0;
    uint32_t count = 0;
    while (list[count]) count++;
    App.BookmarkList = list;
    App.BookmarkCount = uint16_t(count);
}

void SaveBookmarks() {
    if (!App.BookmarkList) {
        static const uint16_t kEmpty = 0;
        WriteSettingBytes(kBookmarksValue, &kEmpty, 2);
        return;
    }
    WriteSettingBytes(kBookmarksValue, App.BookmarkList, (uint32_t(App.BookmarkCount) + 1) * 2);
}

void FreeBookmarks() {
    std::free(App.BookmarkList);
    App.BookmarkList = nullptr;
    App.BookmarkCount = 0;
}

int IsBookmarked() {
    return ListHolds(App.Lesson);
}

void AddBookmark() {
    // A 0 word would end the list early; lesson 0 is never a lesson.
    if (App.Lesson == 0 || ListHolds(App.Lesson)) return;
    uint32_t count = App.BookmarkCount;
    if (count >= 0xFFFF) return;
    uint16_t* list = static_cast<uint16_t*>(AllocMemory((size_t(count) + 2) * 2));
    if (!list) return;
    if (count) std::memcpy(list, App.BookmarkList, size_t(count) * 2);
    std::free(App.BookmarkList);
    list[count] = App.Lesson;
    list[count + 1] = 0;
    App.BookmarkList = list;
    App.BookmarkCount = uint16_t(count + 1);
}

void RemoveBookmark() {
    uint16_t* list = App.BookmarkList;
    if (!list) return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < App.BookmarkCount; i++)
        if (list[i] != App.Lesson) list[kept++] = list[i];
    list[kept] = 0;
    App.BookmarkCount = uint16_t(kept);
}

void ToggleBookmark(int bookmarked) {
    if (!bookmarked) {
        AddBookmark();
        return;
    }
    if (!(App.BookmarkFlags & kBookmarkDontAsk)) {
        int answer = MessageBox(App.MainWindow, u"Remove Bookmark?\n\nCancel - Don't ask again", u"Bookmark",
                                MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            App.BookmarkFlags |= kBookmarkDontAsk;
        else if (answer != IDYES)
            return;  // No, or a box that could not be shown: the bookmark stays
    }
    RemoveBookmark();
}
