// The reader's bookmark list: lessons in the order they were bookmarked, kept in App.BookmarkList
// (16-bit words ended by a 0 word, App.BookmarkCount words before it), read from and written to the
// settings value "Bookmarks". Building the index's Bookmarks section from the list belongs to the
// index dialog, not to this file.
#pragma once

#include <cstdint>

// Reads "Bookmarks" into App.BookmarkList and App.BookmarkCount. A missing value gives no list. A
// stored value is taken up to its first 0 word; one without a 0 word, or with an odd last byte, is
// ended after its last whole word, so the list is never read past its end. A list that cannot be
// allocated is left out (no bookmarks).
void LoadBookmarks();
// Writes the list and its 0 word to "Bookmarks"; without a list, a single 0 word (2 bytes).
void SaveBookmarks();
// Releases the list and clears App.BookmarkList and App.BookmarkCount.
void FreeBookmarks();
// 1 when App.Lesson is in the list, else 0.
int IsBookmarked();
// Adds App.Lesson at the end of the list unless it is already there (or is 0). When the larger list
// cannot be allocated nothing changes and nothing is reported.
void AddBookmark();
// Drops every occurrence of App.Lesson from the list, keeping the order of the others.
void RemoveBookmark();
// The Bookmark command: adds the lesson when `bookmarked` is 0; otherwise asks "Remove Bookmark?"
// (Yes removes, No keeps, Cancel removes and stops the asking until the program ends) unless the
// asking was stopped, in which case it removes at once.
void ToggleBookmark(int bookmarked);

// App.BookmarkFlags bit: do not ask before removing a bookmark (never saved).
constexpr uint16_t kBookmarkDontAsk = 0x1;
