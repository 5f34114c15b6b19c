// Search Again in the whole program on the headless backend with the real book: F3 and Enter,
// wrap-around through the lessons, the current lesson searched last as a whole, a lesson that
// cannot be loaded, no hit, and what a hit leaves on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/lettercode.h"
#include "content/records.h"
#include "search/search.h"
#include "search/search_text.h"
#include "tests/shell/program_fixture.h"

namespace {

// Words (reading order) and the lessons that hold them, from orvendal-tool search.
constexpr char16_t kOnlyInLesson2[] = u"\u05D0\u05DE\u05E6\u05D0";         // once, in lesson 2
constexpr char16_t kInLessons5And6[] = u"\u05D1\u05E0\u05D9\u05D9\u05DF";  // once in 5, 6, 22, 44
constexpr char16_t kNowhere[] = u"\u05E9\u05DC\u05D5\u05DD\u05E9\u05DC\u05D5\u05DD\u05E9";

class SearchProgramTest : public ProgramTest {
protected:
    // The word as the search dialog would store it.
    std::string Store(const char16_t* reading) {
        char16_t visual[kSearchStringSize];
        VisualSearchText(reading, App.FontAsciiBase, visual, kSearchStringSize);
        EncodeSearchText(visual);
        return reinterpret_cast<const char*>(App.SearchString);
    }
    std::string Selected() const {
        const ArticleView* v = View();
        return std::string(reinterpret_cast<const char*>(v->text) + v->selStart, v->selEnd - v->selStart);
    }
    Colour Screen(int32_t x, int32_t y) const { return CanvasPixel(LayerCanvas(), x, y); }
};

TEST_F(SearchProgramTest, F3WrapsRoundToTheOnlyHitAndThenFindsItAgainInTheWholeLessonLast) {
    Start();
    ASSERT_EQ(App.Lesson, kThisWeekLesson);
    std::string word = Store(kOnlyInLesson2);
    Feed("key F3\n");
    EXPECT_EQ(App.Lesson, 2) << "5..53, then 1 and 2";
    EXPECT_EQ(App.Flags, kDefaultFlags | kFlagLessonChosen);
    EXPECT_EQ(App.LastPosition, 0);
    EXPECT_EQ(App.PreviousLesson, 0) << "the back link is left alone";
    EXPECT_EQ(Selected(), word);
    EXPECT_EQ(MessageBoxCount(), 0);
    // The hit's line is at the top, unless the lesson cannot scroll that far.
    uint16_t at = View()->selEnd - 1;
    uint32_t units = 0;
    for (const LineRec* line = View()->lines; line->flags; line++) {
        if (line->offset <= at && at <= line->offset + line->length) break;
        units += (line->flags & kStyleBlankAfter) ? 2 : 1;
    }
    EXPECT_EQ(FirstLine(), std::min<uint32_t>(units, View()->scrollLimit));
    // The banner: its outer red frame just above the view's bottom edge, yellow inside.
    const ArticleView* v = View();
    EXPECT_EQ(Screen(v->x + v->width / 2, v->y + v->height - 3), Rgb(255, 0, 0));
    EXPECT_EQ(Screen(v->x + v->width / 2, v->y + v->height - 8), kColourYellow);
    Feed("snapshot search_hit_lesson2.png\n");

    Feed("key F3\n");
    EXPECT_EQ(App.Lesson, 2) << "every other lesson searched, then all of lesson 2";
    EXPECT_EQ(View()->selEnd - 1, at);
    EXPECT_EQ(MessageBoxCount(), 0);
}

TEST_F(SearchProgramTest, EnterAndF3GoOnThroughTheLessonsAndSkipOneThatCannotBeLoaded) {
    std::vector<ResourceEntry> entries;
    uint32_t count = 0;
    const ResourceEntry* all = BuiltinResources(&count);
    for (uint32_t i = 0; i < count; i++)
        if (!(all[i].type == RT_RCDATA && all[i].id == 1005)) entries.push_back(all[i]);
    SetResourceTable(entries.data(), uint32_t(entries.size()));
    Start();
    std::string word = Store(kInLessons5And6);
    Feed("key Enter\n");
    EXPECT_EQ(App.Lesson, 6) << "lesson 5 cannot be loaded";
    EXPECT_EQ(Selected(), word);
    Feed("key F3\n");
    EXPECT_EQ(App.Lesson, 22) << "lesson 6 has it once: on to the next lesson that has it";
    EXPECT_EQ(Selected(), word);
    Feed("key F3\n");
    EXPECT_EQ(App.Lesson, 44);
    Feed("key F3\n");
    EXPECT_EQ(App.Lesson, 6) << "round the book again, past the missing lesson 5";
}

TEST_F(SearchProgramTest, NoHitShowsNotFoundAndChangesNothing) {
    Start();
    Feed("key Down\nkey Down\n");
    uint16_t first = FirstLine();
    const uint8_t* text = View()->text;
    Store(kNowhere);
    Feed("answer 1\nkey F3\n");
    ASSERT_EQ(MessageBoxCount(), 1);
    EXPECT_STREQ(MessageBoxAt(0)->text, "Not Found!");
    EXPECT_STREQ(MessageBoxAt(0)->caption, "Orvendal");
    EXPECT_EQ(App.Lesson, kThisWeekLesson);
    EXPECT_EQ(App.Flags, kDefaultFlags);
    EXPECT_EQ(View()->text, text);
    EXPECT_EQ(FirstLine(), first);
    EXPECT_EQ(View()->selStart, 0);
    EXPECT_EQ(View()->selEnd, 0);
}

TEST_F(SearchProgramTest, AnEmptySearchStringDoesNothing) {
    Start();
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    EXPECT_EQ(SearchAgain(App.MainWindow), 0);
    Feed("key F3\nkey Enter\n");
    EXPECT_EQ(MessageBoxCount(), 0);
    EXPECT_EQ(App.Lesson, kThisWeekLesson);
    EXPECT_EQ(View()->selEnd, 0);
}

// F3 with nothing to search again for asks for the word: the keys typed next go into the search
// dialog, and Enter searches for them.
TEST_F(SearchProgramTest, F3WithNoSearchStringOpensTheSearchDialog) {
    Start();
    ASSERT_EQ(App.SearchString[0], 0);
    Feed("key F3\ntext \u05D0\u05DE\u05E6\u05D0\nkey Enter\n");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(App.SearchString)), Store(kOnlyInLesson2));
    EXPECT_EQ(App.Lesson, 2);
    EXPECT_EQ(GetActiveWindow(), App.MainWindow);
}

}  // namespace
