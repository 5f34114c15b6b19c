// The index list's current row on the stored index: where it starts, how the keys move it, open and
// close sections, keep it on the page, what Enter does, and how it is drawn.
#include "index/index_current.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "index/bookmark_section.h"
#include "index/index_sections.h"
#include "tests/index/index_fixtures.h"

namespace {

constexpr uint16_t kSectionId = 0xBFD7;  // the stored index's one section, lessons 40..53

class IndexCurrentTest : public ::testing::Test {
protected:
    // The stored index with the Bookmarks section for `bookmarks`, in a view `height` pixels high.
    IndexView* Stored(std::vector<uint16_t> bookmarks, int32_t height = 600) {
        surface.reset();  // the old surface releases the box pictures the new one loads
        surface = std::make_unique<IndexSurface>(700, 1300, Rect{0, 10, 460, 10 + height},
                                                 MakeFontDesc(kMonoFace, 14));
        bookmarks.push_back(0);
        App.BookmarkList = bookmarks.size() > 1 ? bookmarks.data() : nullptr;
        App.BookmarkCount = uint16_t(bookmarks.size() - 1);
        IndexList list = AddBookmarkSection(LoadIndexData());
        App.BookmarkList = nullptr;
        App.BookmarkCount = 0;
        EXPECT_EQ(surface->Layout(list), 0);
        ComputeIndexScrollLimit(surface->view);
        DrawIndex(surface->view, 1);
        return surface->view;
    }
    uint16_t CurrentId() const {
        int32_t i = CurrentIndexLine(surface->view);
        return i < 0 ? 0 : surface->Line(uint32_t(i)).id;
    }
    // The keys in turn; the id of the current row after them.
    uint16_t After(std::initializer_list<int> keys) {
        for (int vk : keys) EXPECT_EQ(MoveIndexCurrent(surface->view, vk), 1) << vk;
        return CurrentId();
    }
    std::unique_ptr<IndexSurface> surface;
};

TEST_F(IndexCurrentTest, TheRowStartsOnTheLessonBeingReadAndComesIntoView) {
    IndexView* v = Stored({}, 200);
    OpenSectionOfLesson(v, 45);
    ComputeIndexScrollLimit(v);
    SetCurrentIndexLesson(v, 45);
    EXPECT_EQ(CurrentId(), 0x402D);
    EXPECT_GT(v->firstLine, 0) << "scrolled down to it";
    DrawIndex(v, 1);
    int32_t row = CurrentIndexLine(v), above = 0;
    for (int32_t i = 0; i < row; i++) above += surface->Visible(uint32_t(i));
    EXPECT_GE(above, v->firstLine);
    EXPECT_LT(above, v->firstLine + v->linesDrawn) << "the row is on the page";

    // A bookmarked lesson is found under Bookmarks, and nothing else needs opening.
    v = Stored({12, 3});
    SetCurrentIndexLesson(v, 3);
    EXPECT_EQ(CurrentIndexLine(v), 2) << "heading, 12, then 3";
    SetCurrentIndexLesson(v, 999);
    EXPECT_EQ(CurrentIndexLine(v), 0) << "a lesson not shown: the first row";
}

TEST_F(IndexCurrentTest, KeysMoveTheRow) {
    IndexView* v = Stored({12, 3});
    SetCurrentIndexLesson(v, 3);
    struct Case {
        std::initializer_list<int> keys;
        uint16_t id;
    } const cases[] = {
        {{VK_UP}, 0x400C},      {{VK_UP, VK_UP, VK_UP}, 0x8877},  // stops at the Bookmarks heading
        {{VK_DOWN}, 0x4001},  // the book's first lesson after the bookmarks
        {{VK_END}, kSectionId}, {{VK_END, VK_DOWN}, kSectionId}, {{VK_HOME}, 0x8877},
    };
    for (const Case& c : cases) {
        SetCurrentIndexLesson(v, 3);
        EXPECT_EQ(After(c.keys), c.id) << "case " << &c - cases;
    }
    // Page Down moves a page less a line, and scrolls with it.
    SetCurrentIndexLesson(v, 3);
    v->firstLine = 0;
    DrawIndex(v, 1);
    int32_t page = v->linesDrawn;
    ASSERT_GT(page, 3);
    // Rows: the heading, 12, 3, then lesson n in row n + 2.
    EXPECT_EQ(After({VK_NEXT}), 0x4000 | (page - 1)) << "from row 2, page - 1 rows on";
    EXPECT_EQ(After({VK_PRIOR, VK_PRIOR}), 0x8877) << "and back up, stopping at the top";
    EXPECT_EQ(MoveIndexCurrent(v, VK_TAB), 0) << "not a key of the list";
}

TEST_F(IndexCurrentTest, LeftOpensRightClosesAndEnterActs) {
    IndexView* v = Stored({});
    SetCurrentIndexLesson(v, 1);
    EXPECT_EQ(After({VK_END}), kSectionId);
    uint16_t closed = v->visibleCount;
    EXPECT_EQ(After({VK_LEFT}), kSectionId) << "a closed heading opens and keeps the row";
    EXPECT_EQ(v->visibleCount, closed + 14);
    EXPECT_EQ(After({VK_LEFT}), 0x4028) << "an open heading hands it to its first lesson";
    EXPECT_EQ(After({VK_DOWN, VK_DOWN}), 0x402A);
    EXPECT_EQ(ActOnIndexCurrent(v), 42);
    EXPECT_EQ(After({VK_RIGHT}), kSectionId) << "from a lesson to its heading";
    EXPECT_EQ(After({VK_RIGHT}), kSectionId);
    EXPECT_EQ(v->visibleCount, closed) << "closed again";
    EXPECT_EQ(ActOnIndexCurrent(v), -0x3FD7);
    EXPECT_EQ(v->visibleCount, closed + 14) << "Enter on a heading opens it";
    EXPECT_EQ(After({VK_UP, VK_RIGHT}), 0x4027) << "a top-level lesson has no heading to go to";
    EXPECT_EQ(After({VK_LEFT}), 0x4027) << "nor anything to open";
}

// The row is drawn in white on dark blue across the view; nothing else is.
TEST_F(IndexCurrentTest, TheRowIsDrawnHighlighted) {
    IndexView* v = Stored({});
    auto darkRows = [&] {
        std::vector<int32_t> ys;
        for (int32_t y = v->top; y < v->top + v->height; y++)
            if (CanvasPixel(surface->canvas, v->left + 2, y) == Rgb(0, 0, 128)) ys.push_back(y);
        return ys;
    };
    EXPECT_TRUE(darkRows().empty()) << "no row yet";
    SetCurrentIndexLesson(v, 2);
    DrawIndex(v, 1);
    std::vector<int32_t> ys = darkRows();
    int32_t h = surface->Line(0).height;
    ASSERT_EQ(int32_t(ys.size()), h);
    EXPECT_EQ(ys.front(), v->top + h) << "the second row";
    EXPECT_EQ(CanvasPixel(surface->canvas, v->left + v->width - 1, ys.front()), Rgb(0, 0, 128));
}

}  // namespace
