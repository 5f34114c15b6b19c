#include "index/index_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "index/bookmark_section.h"
#include "index/index_current.h"
#include "tests/index/index_fixtures.h"

namespace {

constexpr uint16_t kSection = 0x3FD7;  // the stored index's one section
constexpr uint16_t kSectionId = 0x8000 | kSection;

class IndexSectionsTest : public ::testing::Test {
protected:
    IndexSurface& MakeView(int32_t width = 460, int32_t height = 600) {
        // The old surface goes first: it releases the bitmaps App holds, which the new one loads.
        surface.reset();
        surface = std::make_unique<IndexSurface>(700, 1300, Rect{0, 10, width, 10 + height},
                                                 MakeFontDesc(kMonoFace, 14));
        return *surface;
    }
    // The stored index, with the Bookmarks section for `bookmarks` in front.
    IndexSurface& StoredIndex(std::vector<uint16_t> bookmarks = {}, int32_t width = 460,
                              int32_t height = 600) {
        IndexSurface& s = MakeView(width, height);
        bookmarks.push_back(0);
        App.BookmarkList = bookmarks.size() > 1 ? bookmarks.data() : nullptr;
        App.BookmarkCount = uint16_t(bookmarks.size() - 1);
        IndexList list = AddBookmarkSection(LoadIndexData());
        App.BookmarkList = nullptr;
        App.BookmarkCount = 0;
        EXPECT_EQ(s.Layout(list), 0);
        return s;
    }
    // The line of the first entry with this id (and its entry's lines), or the terminating line.
    uint32_t LineOf(uint16_t id, uint32_t from = 0) {
        uint32_t i = from;
        while (surface->Line(i).style && surface->Line(i).id != id) i++;
        return i;
    }
    // The y of the middle of visible line i on the current page.
    int32_t MiddleOf(uint32_t i) {
        IndexView* v = surface->view;
        int32_t y = v->top;
        for (uint32_t k = IndexPageStart(v); k < i; k++)
            if (surface->Visible(k)) y += surface->Line(k).height;
        return y + surface->Line(i).height / 2;
    }
    std::vector<uint16_t> Leaves(uint16_t from, uint16_t to) {
        std::vector<uint16_t> ids;
        for (uint16_t n = from; n <= to; n++) ids.push_back(0x4000 | n);
        return ids;
    }
    std::unique_ptr<IndexSurface> surface;
};

TEST_F(IndexSectionsTest, TheStoredIndexShowsLessonsOneToThirtyNineAndTheClosedSection) {
    IndexSurface& s = StoredIndex();
    std::vector<uint16_t> expected = Leaves(1, 39);
    expected.push_back(kSectionId);
    EXPECT_EQ(s.VisibleIds(), expected);
    EXPECT_EQ(s.view->visibleCount, 40);
}

// With lesson 45 current the closed heading is followed by 45 and 46 only; with 53 by 53 alone; a
// bookmarked current lesson is found in the Bookmarks section and opens nothing.
TEST_F(IndexSectionsTest, TheCurrentLessonsSectionShowsTheLessonAndTheOneAfterIt) {
    struct Case {
        uint16_t lesson;
        std::vector<uint16_t> bookmarks;
        std::vector<uint16_t> after;  // visible ids after the heading
    } cases[] = {
        {45, {}, {0x402D, 0x402E}},
        {53, {}, {0x4035}},
        {40, {}, {0x4028, 0x4029}},
        {45, {45}, {}},
        {12, {}, {}},  // already visible
    };
    for (const Case& c : cases) {
        IndexSurface& s = StoredIndex(c.bookmarks);
        OpenSectionOfLesson(s.view, c.lesson);
        std::vector<uint16_t> ids = s.VisibleIds();
        auto heading = std::find(ids.begin(), ids.end(), kSectionId);
        ASSERT_NE(heading, ids.end());
        EXPECT_EQ(std::vector<uint16_t>(heading + 1, ids.end()), c.after) << c.lesson;
        EXPECT_FALSE(s.Line(LineOf(kSectionId)).style & kIndexStyleOpen) << "the heading stays closed";
        EXPECT_EQ(s.view->visibleCount, ids.size());
    }
}

TEST_F(IndexSectionsTest, OpeningAndClosingTheSectionShowsAndHidesAllItsLessons) {
    IndexSurface& s = StoredIndex();
    OpenSectionOfLesson(s.view, 45);
    uint32_t heading = LineOf(kSectionId);
    EXPECT_EQ(ToggleSection(s.view, heading), -int32_t(kSection));
    EXPECT_TRUE(s.Line(heading).style & kIndexStyleOpen);
    std::vector<uint16_t> expected = Leaves(1, 39);
    expected.push_back(kSectionId);
    for (uint16_t id : Leaves(40, 53)) expected.push_back(id);
    EXPECT_EQ(s.VisibleIds(), expected);

    EXPECT_EQ(ToggleSection(s.view, heading), -int32_t(kSection));
    EXPECT_FALSE(s.Line(heading).style & kIndexStyleOpen);
    EXPECT_EQ(s.view->visibleCount, 40) << "closing hides the lessons OpenSectionOfLesson showed too";
}

TEST_F(IndexSectionsTest, NestedSectionsOpenOneLevelAtATime) {
    IndexSurface& s = MakeView();
    IndexBuilder b;
    b.Heading(1, 0x81, 1, "aa");  // closed
    b.Leaf(2, 0x01, 2, "bb");
    b.Heading(3, 0x41, 2, "cc");  // open, but hidden inside the closed one
    b.Leaf(4, 0x01, 3, "dd");
    b.Leaf(5, 0x01, 2, "ee");
    b.Leaf(6, 0x81, 1, "ff");
    ASSERT_EQ(s.Layout(b), 0);
    ToggleSection(s.view, 0);
    EXPECT_EQ(s.VisibleIds(), (std::vector<uint16_t>{0x8001, 0x4002, 0x8003, 0x4005, 0x4006}));
    ToggleSection(s.view, 0);
    EXPECT_EQ(s.VisibleIds(), (std::vector<uint16_t>{0x8001, 0x4006}));
}

// A heading with nothing indented under it, like a Bookmarks section whose lessons are all missing
// from the index, only changes its box: the entries after it are not its children.
TEST_F(IndexSectionsTest, AnEmptySectionHidesNothingAfterIt) {
    IndexSurface& s = MakeView();
    IndexBuilder b;
    b.Heading(1, 0xC1, 1, "aa");
    b.Leaf(2, 0x81, 1, "bb");
    b.Leaf(3, 0x81, 1, "cc");
    ASSERT_EQ(s.Layout(b), 0);
    EXPECT_EQ(ToggleSection(s.view, 0), -1);
    EXPECT_FALSE(s.Line(0).style & kIndexStyleOpen);
    EXPECT_EQ(s.view->visibleCount, 3);
}

// Records whose style byte holds nothing but the visible and open bits stay in the list when a
// section closes over them or a heading closes.
TEST_F(IndexSectionsTest, ClosingNeverTurnsALineIntoTheEndOfTheList) {
    IndexSurface& s = MakeView();
    IndexBuilder b;
    b.Heading(1, 0xC0, 1, "aa");
    b.Leaf(2, 0x80, 2, "bb");
    b.Heading(3, 0x40, 1, "cc");
    b.Leaf(4, 0x81, 1, "dd");
    ASSERT_EQ(s.Layout(b), 0);
    ToggleSection(s.view, 0);
    ToggleSection(s.view, 2);
    EXPECT_EQ(s.view->lineCount, 4);
    EXPECT_EQ(s.VisibleIds(), (std::vector<uint16_t>{0x8001, 0x4004}));
    ToggleSection(s.view, 0);
    EXPECT_EQ(s.VisibleIds(), (std::vector<uint16_t>{0x8001, 0x4002, 0x4004}));
}

// A heading whose title takes two lines keeps both when it is closed and opened, from either line.
TEST_F(IndexSectionsTest, ATwoLineHeadingKeepsBothLines) {
    IndexSurface& s = MakeView();
    int32_t a = s.Advance();
    s.view->width = kIndexLevelIndent + 4 * a;
    IndexBuilder b;
    b.Heading(1, 0xC1, 1, "aaa bbb");
    b.Leaf(2, 0x81, 2, "cc");
    ASSERT_EQ(s.Layout(b), 0);
    ASSERT_EQ(s.view->lineCount, 3);
    ToggleSection(s.view, 1);
    EXPECT_EQ(s.VisibleIds(), (std::vector<uint16_t>{0x8001, 0x8001}));
    EXPECT_FALSE(s.Line(0).style & kIndexStyleOpen) << "the box on the first line shows closed";
    ToggleSection(s.view, 0);
    EXPECT_EQ(s.VisibleIds(), (std::vector<uint16_t>{0x8001, 0x8001, 0x4002}));
}

// A row answers a tap anywhere across the view, its indent and the space beside its box included,
// and becomes the current row.
TEST_F(IndexSectionsTest, TapsAnywhereOnARowOpenLessonsAndToggleHeadings) {
    IndexSurface& s = StoredIndex({}, 460, 1200);
    ASSERT_EQ(DrawIndex(s.view, 1), 0);
    uint32_t leaf = LineOf(0x4003), heading = LineOf(kSectionId);
    const IndexLine& l = s.Line(leaf);
    int32_t y = MiddleOf(leaf), right = l.x + l.extent;
    int32_t viewLeft = s.view->left, viewRight = s.view->left + s.view->width;
    for (int32_t x : {int32_t(l.x), right + 13, int32_t(l.x) - 1, viewLeft, viewRight}) {
        s.view->currentEntry = 0;
        EXPECT_EQ(HitTestIndex(s.view, x, y), 3) << x;
        EXPECT_EQ(CurrentIndexLine(s.view), int32_t(leaf)) << x;
    }
    EXPECT_EQ(HitTestIndex(s.view, viewRight + 1, y), 0) << "outside the view";

    const IndexLine& h = s.Line(heading);
    int32_t hy = MiddleOf(heading);
    EXPECT_EQ(s.view->visibleCount, 40);
    EXPECT_EQ(HitTestIndex(s.view, viewLeft, hy), -int32_t(kSection)) << "left of the heading's text";
    EXPECT_EQ(s.view->visibleCount, 54);
    EXPECT_EQ(CurrentIndexLine(s.view), int32_t(heading));
    EXPECT_EQ(HitTestIndex(s.view, viewRight, hy), -int32_t(kSection)) << "right of its box";
    EXPECT_EQ(s.view->visibleCount, 40);

    // Below the last line: nothing changes.
    int32_t below = MiddleOf(heading) + h.height;
    EXPECT_EQ(HitTestIndex(s.view, h.x + 1, below), kIndexBelowLines);
    EXPECT_EQ(s.view->visibleCount, 40);
}

TEST_F(IndexSectionsTest, ATapBelowTheLastLineThatFitsIsBelowTheLines) {
    IndexSurface& s = StoredIndex({}, 460, 100);
    const IndexLine& first = s.Line(0);
    int32_t fit = 100 / first.height;
    EXPECT_EQ(HitTestIndex(s.view, first.x + 1, s.view->top + fit * first.height - 1), fit);
    EXPECT_EQ(HitTestIndex(s.view, first.x + 1, s.view->top + fit * first.height + 2), kIndexBelowLines)
        << "the partly shown line is not on the page";
    ASSERT_EQ(s.view->lineCount, 54) << "one line per entry at this width";
    ScrollIndex(s.view, 3, 1, 1);
    EXPECT_EQ(HitTestIndex(s.view, s.Line(3).x + 1, s.view->top + 1), 4) << "taps follow the scroll";
}

TEST_F(IndexSectionsTest, ClosingNearTheEndWhileScrolledShrinksTheScrollLimit) {
    IndexSurface& s = StoredIndex({}, 460, 200);
    uint32_t heading = LineOf(kSectionId);
    ToggleSection(s.view, heading);
    uint16_t openLimit = s.view->scrollLimit;
    ScrollIndex(s.view, openLimit, 1, 1);
    ASSERT_EQ(s.view->firstLine, openLimit);
    ToggleSection(s.view, heading);
    EXPECT_LT(s.view->scrollLimit, openLimit);
    EXPECT_LE(openLimit, s.view->visibleCount);
    EXPECT_EQ(s.view->firstLine, openLimit) << "within the visible count the first line stays";
}

// A new layout at another width brings back what the user opened; the Bookmarks section, stored
// open, is open again even after the user closed it, while the stored-closed section keeps its state.
TEST_F(IndexSectionsTest, TheOpenStateSurvivesALayoutAtAnotherWidth) {
    IndexSurface& s = StoredIndex({3, 12});
    OpenSectionOfLesson(s.view, 47);
    ToggleSection(s.view, LineOf(0x8877));      // close Bookmarks
    ToggleSection(s.view, LineOf(kSectionId));  // open the section
    std::vector<uint16_t> before = s.VisibleIds();
    ASSERT_EQ(before.size(), 1 + 39 + 1 + 14);

    uint16_t* saved = SaveOpenState(s.view);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(ResizeIndexView(s.view, 120, 300), 0);
    std::vector<uint16_t> fresh = s.VisibleIds();
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    EXPECT_EQ(fresh.size(), 1 + 2 + 40) << "the layout starts from the stored bits";
    EXPECT_EQ(RestoreOpenState(s.view, saved), 0);
    std::free(saved);

    std::vector<uint16_t> after = s.VisibleIds();
    std::vector<uint16_t> expected = {0x8877, 0x4003, 0x400C};
    for (uint16_t id : Leaves(1, 39)) expected.push_back(id);
    expected.push_back(kSectionId);
    for (uint16_t id : Leaves(40, 53)) expected.push_back(id);
    // Every line of each entry comes back: compare entries, not lines.
    after.erase(std::unique(after.begin(), after.end()), after.end());
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(s.Line(LineOf(kSectionId)).style & kIndexStyleOpen);
    EXPECT_TRUE(s.Line(LineOf(0x8877)).style & kIndexStyleOpen);
    EXPECT_EQ(s.view->scrollLimit, ComputeIndexScrollLimit(s.view));

    EXPECT_EQ(RestoreOpenState(s.view, nullptr), -1);
}

TEST_F(IndexSectionsTest, ALessonBookmarkedAndShownInItsSectionComesBackInBoth) {
    IndexSurface& s = StoredIndex({45});
    ToggleSection(s.view, LineOf(kSectionId));
    uint16_t* saved = SaveOpenState(s.view);
    ASSERT_NE(saved, nullptr);
    ResizeIndexView(s.view, 200, 600);
    RestoreOpenState(s.view, saved);
    std::free(saved);
    uint32_t inSection = LineOf(0x402D, LineOf(kSectionId));
    EXPECT_TRUE(s.Visible(inSection));
    std::vector<uint16_t> entries = s.VisibleIds();
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    EXPECT_EQ(entries.size(), 1 + 1 + 40 + 14);
}

}  // namespace
