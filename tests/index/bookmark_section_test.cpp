/*
 * Checks how the bookmarked lessons in App become a section ahead of the index list.
 * BuildBookmarkSection turns App.BookmarkList into a heading, one entry per bookmarked leaf, and
 * an end marker. MergeIndexLists joins two lists, and AddBookmarkSection does both only when there
 * are bookmarks. SetUp builds a four-record index of leaves 3, 40 and 12 around one heading.
 * Bookmarks installs a zero-ended list that TearDown clears, and Bytes takes over each malloc'ed
 * result.
 */
#include "index/bookmark_section.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "content/records.h"
#include "shell/app_state.h"
#include "tests/index/index_fixtures.h"

namespace {

class BookmarkSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        index.Leaf(3, 0x8C, 1, "abc");
        index.Heading(0x3FD7, 0x8C, 1, "xyz");
        index.Leaf(40, 0x01, 2, "de f");
        index.Leaf(12, 0x8C, 1, "g");
    }
    void TearDown() override {
        App.BookmarkList = nullptr;
        App.BookmarkCount = 0;
    }
    // The words live in the member `list`, so App.BookmarkList stays valid until the next call;
    // the appended 0 ends the list, and BookmarkCount leaves it out.
    void Bookmarks(std::vector<uint16_t> lessons) {
        list = lessons;
        list.push_back(0);
        App.BookmarkList = list.data();
        App.BookmarkCount = uint16_t(lessons.size());
    }
    // Takes ownership of a malloc'ed list: it copies `length` bytes and frees the buffer.
    static std::vector<uint8_t> Bytes(IndexList l) {
        std::vector<uint8_t> out(l.bytes, l.bytes + l.length);
        std::free(l.bytes);
        return out;
    }
    IndexBuilder index;
    std::vector<uint16_t> list;
};

const std::vector<uint8_t> kHeading = {0x77, 0x88, 0xC1, 0x01, 0x6A, 0x69, 0x79, 0x75, 0x00};
const std::vector<uint8_t> kEnd = {0, 0, 0, 0, 0};

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The section's bytes: the heading, one entry per bookmarked lesson found in the index in list order
// (id low byte first, style 0x81, level 2, the leaf's title), the end marker.
TEST_F(BookmarkSectionTest, BuildsTheHeadingAndOneEntryPerLessonFoundInTheIndex) {
    // Lesson 40 is 0x28, so id 0x4028 is stored as 0x28, 0x40. Style 0x81 and level 2 replace
    // whatever the leaf had, such as 0x8C and 1 for lesson 3.
    std::vector<uint8_t> e40 = {0x28, 0x40, 0x81, 0x02, 'd', 'e', ' ', 'f', 0};
    std::vector<uint8_t> e3 = {0x03, 0x40, 0x81, 0x02, 'a', 'b', 'c', 0};
    std::vector<uint8_t> e12 = {0x0C, 0x40, 0x81, 0x02, 'g', 0};
    struct Case {
        std::vector<uint16_t> lessons;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{}, Join({kHeading, kEnd})},
        {{40}, Join({kHeading, e40, kEnd})},
        {{12, 3, 40}, Join({kHeading, e12, e3, e40, kEnd})},
        {{12, 7, 0x3FD7, 0xC003, 3}, Join({kHeading, e12, e3, kEnd})},  // not leaves of the index
    };
    for (const Case& c : cases) {
        Bookmarks(c.lessons);
        IndexList built = index.List();
        EXPECT_EQ(Bytes(BuildBookmarkSection(built)), c.bytes) << c.lessons.size();
        // The index passed to BuildBookmarkSection is still the test's to free.
        std::free(built.bytes);
    }
    Bookmarks({3});
    // A null, zero-length index still yields the heading and end marker, even though lesson 3 is
    // bookmarked.
    EXPECT_EQ(Bytes(BuildBookmarkSection(IndexList{})), Join({kHeading, kEnd})) << "no index: the heading alone";
}

TEST_F(BookmarkSectionTest, MergingPutsTheFirstListsRecordsBeforeTheSeconds) {
    IndexBuilder a;
    a.Leaf(1, 0x81, 1, "a");
    IndexList first = a.List(), second = index.List();
    // Each list's own end marker is dropped, and a single marker ends the joined list.
    std::vector<uint8_t> expected = Join({a.bytes, index.bytes, kEnd});
    EXPECT_EQ(Bytes(MergeIndexLists(first, second)), expected);

    IndexList only = index.List();
    // When one side is empty, the other list comes back as the very same buffer, so the one free
    // at the end covers it.
    IndexList same = MergeIndexLists(IndexList{}, only);
    EXPECT_EQ(same.bytes, only.bytes);
    same = MergeIndexLists(same, IndexList{});
    EXPECT_EQ(same.bytes, only.bytes);
    std::free(same.bytes);
}

TEST_F(BookmarkSectionTest, TheDialogsListHasTheSectionOnlyWithBookmarks) {
    IndexList plain = index.List();
    const uint8_t* bytes = plain.bytes;
    plain = AddBookmarkSection(plain);
    EXPECT_EQ(plain.bytes, bytes) << "no bookmarks: the index as it is";
    Bookmarks({12});
    std::vector<uint8_t> merged = Bytes(AddBookmarkSection(plain));
    EXPECT_EQ(merged, Join({kHeading, {0x0C, 0x40, 0x81, 0x02, 'g', 0}, index.bytes, kEnd}));

    // The stored index: 54 records; lesson 45 goes under the heading.
    IndexList stored = LoadIndexData();
    ASSERT_NE(stored.bytes, nullptr);
    Bookmarks({45});
    IndexList shown = AddBookmarkSection(stored);
    IndexRecord r;
    std::vector<uint16_t> ids;
    // NextIndexRecord fills r, and r.next is the offset of the following record; the walk stops at
    // the first result other than kWalkRecord.
    for (uint32_t off = 0; NextIndexRecord(shown.bytes, shown.length, off, &r) == kWalkRecord; off = r.next)
        ids.push_back(r.id);
    std::free(shown.bytes);
    // Two added records (the heading and lesson 45's entry, where 0x402D is 0x4000 | 45) come
    // before the 54 stored ones; the stored section heading is the 40th stored record.
    ASSERT_EQ(ids.size(), 2u + 54u);
    EXPECT_EQ(ids[0], 0x8877);
    EXPECT_EQ(ids[1], 0x402D);
    EXPECT_EQ(ids[2], 0x4001);
    EXPECT_EQ(ids[2 + 39], 0xBFD7);
}

// A stored list that repeats a lesson thousands of times cannot push the list past what the view's
// 16-bit offsets reach.
TEST_F(BookmarkSectionTest, AHugeListStopsShortOfSixtyFourKilobytes) {
    // At 9 bytes per entry for lesson 40, 20000 entries would need 180000 bytes, far past 0xFFFF.
    std::vector<uint16_t> many(20000, 40);
    Bookmarks(many);
    IndexList built = index.List();
    IndexList section = BuildBookmarkSection(built);
    EXPECT_LE(section.length + built.length, 0xFFFFu);
    IndexList merged = MergeIndexLists(section, built);
    EXPECT_LE(merged.length, 0xFFFFu);
    IndexSurface s(200, 200, Rect{0, 0, 200, 200}, MakeFontDesc(kMonoFace, 14));
    // A result of 0 means the view took over `merged`, so nothing here frees it.
    EXPECT_EQ(s.Layout(merged), 0);
}

}  // namespace
