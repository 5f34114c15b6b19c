// The Bookmarks section of the index: index records built from the bookmark list (App.BookmarkList),
// each bookmarked lesson under its title from the book's index, put in front of the book's own
// records for the index dialog. Also loading the stored index. The bookmark list itself is kept by
// index/bookmarks.h.
#pragma once

#include <cstdint>

#include "index/index_view.h"

// The heading record: id 0x8877, style 0xC1 (visible, open, plain), level 1, the title "jiyu".
constexpr uint8_t kBookmarkHeading[9] = {0x77, 0x88, 0xC1, 0x01, 0x6A, 0x69, 0x79, 0x75, 0x00};
constexpr uint8_t kBookmarkEntryStyle = 0x81;  // visible, plain
constexpr uint8_t kBookmarkEntryLevel = 2;

// The book's index records, decompressed (the caller frees bytes); no list when it cannot be loaded.
IndexList LoadIndexData();
// The Bookmarks section for `index` (which may be no list): the heading, then for each bookmarked
// lesson in list order that has a leaf in the index, an entry with that leaf's title, then the end
// marker. Lessons without a leaf are left out, as are entries that would take the index with its
// section past 64 KB. Returns a new malloc'ed list, or no list when memory is short.
IndexList BuildBookmarkSection(IndexList index);
// The records of `first` followed by those of `second` and one end marker, in a new malloc'ed list;
// both inputs are freed. When either is no list the other is returned as it is. When memory is
// short, or the joined list would be 64 KB or longer, `first` is freed and `second` returned.
IndexList MergeIndexLists(IndexList first, IndexList second);
// What the index dialog shows: with bookmarks, the section merged in front of `index` (which it takes
// over); otherwise, or when the section cannot be built, `index` unchanged.
IndexList AddBookmarkSection(IndexList index);
