// The search engine on fixture lessons: the wildcard matcher, one lesson's walk, the start offset
// from the view's place and selection, the title banner, and reading-order text put in visual order.
#include "search/search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "content/content.h"
#include "platform/services/resources.h"
#include "search/search_text.h"
#include "tests/view/view_fixtures.h"

namespace {

void SetSearch(const std::string& pattern) {
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    std::memcpy(App.SearchString, pattern.data(), pattern.size());
}

struct MatchCase {
    const char* text;
    const char* pattern;
    int end;  // index of the hit's last byte, -1 for none
    int length;
};

const MatchCase kMatchCases[] = {
    {"abc", "b", 1, 1},                                  // one byte: wherever it occurs, length 1
    {"abcb", "b", 3, 1},                                 // the highest position first
    {"abc", "abc", 2, 3},      {"xabcabx", "ab", 5, 2},  // the hit ending highest
    {"abc", "a?c", 2, 3},                                // ? is one byte
    {"ac", "a?c", -1, 0},                                // ... never none
    {"abc", "ab?", -1, 0},                               // the last byte is literal
    {"ab?", "ab?", 2, 3},      {"abc", "ab*", -1, 0},
    {"ab*", "ab*", 2, 3},      {"abbc", "a*c", 3, 4},  // * covers a run
    {"ac", "a*c", 1, 2},                               // ... or nothing
    {"a*c", "a*c", 2, 3},                              // a text * matches the pattern's * literally
    {"a?c", "a?c", 2, 3},      {"axbxc", "a*c", 4, 5},
    {"abxabyc", "ab*c", 6, 4},                       // * takes the nearest occurrence of the part before it
    {"bc", "a*c", -1, 0},                            // the part before * not found: no hit
    {"abc", "*c", -1, 0},                            // a leading * never matches
    {"abc", "*", -1, 0},       {"c", "abc", -1, 0},  // the text runs out first
    {"xyz", "", -1, 0},                              // empty pattern
    {"a1b2c", "a*b*c", 4, 5},  {"ab", "?b", 1, 2},
    {"b", "?b", -1, 0},
};

TEST(WildcardMatch, Cases) {
    for (const MatchCase& c : kMatchCases) {
        const uint8_t* text = reinterpret_cast<const uint8_t*>(c.text);
        const uint8_t* pattern = reinterpret_cast<const uint8_t*>(c.pattern);
        int32_t n = int32_t(std::strlen(c.text));
        int32_t length = -7;
        const uint8_t* hit =
            WildcardMatch(text, pattern, int32_t(std::strlen(c.pattern)), text + n - 1, &length);
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        if (c.end < 0) {
            EXPECT_EQ(hit, nullptr);
        } else {
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit - text, c.end);
            EXPECT_EQ(length, c.length);
        }
    }
}

TEST(WildcardMatch, StaysInsideItsRangeAndToleratesNoLength) {
    const uint8_t text[] = "abcabc";
    const uint8_t pattern[] = "bc";
    EXPECT_EQ(WildcardMatch(text, pattern, 2, text + 4, nullptr), text + 2) << "the hit at 5 lies above last";
    EXPECT_EQ(WildcardMatch(text + 2, pattern, 2, text + 4, nullptr), nullptr) << "b at 1 lies below first";
    EXPECT_EQ(WildcardMatch(text + 3, pattern, 2, text + 2, nullptr), nullptr) << "an empty range";
}

class SearchLessonTest : public ::testing::Test {
protected:
    void SetUp() override { ResetViewAppState(); }
    void TearDown() override { ResetViewAppState(); }
    uint16_t Search(const LessonBuilder& lesson, uint16_t start, uint16_t* length) {
        uint8_t* text = lesson.Bytes();
        uint16_t at = SearchLesson(text, start, length);
        std::free(text);
        return at;
    }
};

TEST_F(SearchLessonTest, RecordsInOrderEachFromItsEndAndNeverAcrossTwoRecords) {
    LessonBuilder lesson;
    uint32_t a = lesson.Text(0xB1, 0, "xab-ab");
    lesson.Rule(0xC7, 0xD2);
    uint32_t b = lesson.Text(0xB1, 0, "cd ab");
    uint16_t length = 0;
    SetSearch("ab");
    EXPECT_EQ(Search(lesson, 0, &length), a + 5) << "the first record from its end";
    EXPECT_EQ(length, 2);
    EXPECT_EQ(Search(lesson, uint16_t(a + 3), &length), a + 2) << "below the start in its record";
    EXPECT_EQ(Search(lesson, uint16_t(a + 1), &length), b + 4) << "nothing below: the next record";
    EXPECT_EQ(Search(lesson, uint16_t(b + 2), &length), 0) << "records before the start are skipped";
    EXPECT_EQ(Search(lesson, 0xFFFF, &length), 0);
    EXPECT_EQ(length, 0);
    SetSearch("bc");
    EXPECT_EQ(Search(lesson, 0, &length), 0) << "b ends one record, c starts another";
    SetSearch("");
    EXPECT_EQ(Search(lesson, 0, &length), 0) << "an empty search string finds nothing";
}

TEST_F(SearchLessonTest, TheTwoHeaderBytesAreNeverSearchedButALinksBytesAre) {
    LessonBuilder lesson;
    lesson.Text(0x61, 0x62, "xyz");  // StyleFlags 'a', IndentByte 'b'
    uint32_t link = lesson.Link(0xD7, {0x63}, "q");
    uint16_t length = 0;
    SetSearch("ab");
    EXPECT_EQ(Search(lesson, 0, &length), 0);
    SetSearch("c");
    EXPECT_EQ(Search(lesson, 0, &length), link - 1) << "the link byte belongs to the searched bytes";
}

// A `*` at either end of the stored pattern is any run, none included, and a `?` at its end any one
// character, inside one record: the reading "yitzch*" and "?tzchak" of a user. Elsewhere the
// wildcards keep their meaning, and a pattern of stars alone stays literal.
TEST_F(SearchLessonTest, WildcardsAtTheEndsOfThePattern) {
    LessonBuilder lesson;
    uint32_t a = lesson.Text(0xB1, 0, "qcdab");
    uint32_t b = lesson.Text(0xB1, 0, "xy*z");
    struct Case {
        const char* pattern;
        uint16_t hit;
        uint16_t length;
    } cases[] = {
        {"*cd", uint16_t(a + 2), 2},  // a stored-first star: the reading end of a word
        {"**cd", uint16_t(a + 2), 2},
        {"ab*", uint16_t(a + 4), 2},  // a stored-last star
        {"*ab*", uint16_t(a + 4), 2},
        {"cd?", uint16_t(a + 3), 3},  // a stored-last ?: one character after
        {"ab?", 0, 0},                // the record ends after "ab": the next record's byte is no match
        {"xy?", uint16_t(b + 2), 3},
        {"?ab", uint16_t(a + 4), 3},
        {"c*b", uint16_t(a + 4), 4},  // inside, as ever
        {"*", uint16_t(b + 2), 1},    // stars alone: the literal star
        {"qc??", uint16_t(a + 3), 4},
        {"z?", 0, 0},  // nothing after the record's last byte
    };
    for (const Case& c : cases) {
        SetSearch(c.pattern);
        uint16_t length = 0;
        EXPECT_EQ(Search(lesson, 0, &length), c.hit) << c.pattern;
        EXPECT_EQ(length, c.length) << c.pattern;
    }
}

TEST_F(SearchLessonTest, StartBelowAHitAtItsRecordsFirstByteGoesToTheNextRecord) {
    LessonBuilder lesson;
    uint32_t a = lesson.Text(0xB1, 0, "ab ab");
    uint32_t next = lesson.Here();
    lesson.Text(0xB1, 0, "zzab");
    uint8_t* text = lesson.Bytes();
    EXPECT_EQ(StartBelow(text, uint16_t(a + 3)), a + 2);
    EXPECT_EQ(StartBelow(text, uint16_t(a)), next)
        << "not the header bytes, which would search 'ab ab' again";
    // Every hit once, in order, as orvendal-tool lists them.
    SetSearch("ab");
    std::vector<uint16_t> hits;
    uint16_t length = 0;
    for (uint16_t at = SearchLesson(text, 0, &length); at && hits.size() < 10;
         at = SearchLesson(text, StartBelow(text, uint16_t(at - length + 1)), &length))
        hits.push_back(at);
    EXPECT_EQ(hits, (std::vector<uint16_t>{uint16_t(a + 4), uint16_t(a + 1), uint16_t(next + 5)}));
    std::free(text);
}

// A view of mono lines, 10 characters to a line: each record below is laid out as the lines given.
class StartOffsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViewAppState();
        surface = new ViewSurface(400, 400, Rect{0, 0, 200, 60}, MakeFontDesc(kMonoFace, 16, kAlefLatin));
        App.View = surface->view;
        for (int i = 0; i < 12; i++)
            starts[i] = lesson.Text(i == 3 ? 0x81 : 0x01, 0, "line" + std::to_string(10 + i));
        ASSERT_EQ(surface->Layout(lesson), 0);
        view = surface->view;
        ASSERT_EQ(view->lineCount, 13);  // one record with a blank line after it
        ASSERT_GT(view->scrollLimit, 4);
    }
    void TearDown() override {
        App.View = nullptr;
        delete surface;
        ResetViewAppState();
    }
    void Place(uint16_t first, uint16_t selStart, uint16_t selEnd) {
        view->firstLine = first;
        view->selStart = selStart;
        view->selEnd = selEnd;
    }
    ViewSurface* surface = nullptr;
    ArticleView* view = nullptr;
    LessonBuilder lesson;
    uint32_t starts[12];
};

TEST_F(StartOffsetTest, EachRule) {
    // Nothing selected, the view can scroll on: the top line's last byte.
    Place(0, 0, 0);
    EXPECT_EQ(SearchStartOffset(), starts[0] + 5);
    Place(2, 0, 0);
    EXPECT_EQ(SearchStartOffset(), starts[2] + 5);
    // Nothing selected at the scroll limit: nothing in this lesson.
    Place(view->scrollLimit, 0, 0);
    EXPECT_EQ(SearchStartOffset(), 0xFFFF);
    // A hit inside the top line: just below it.
    Place(2, uint16_t(starts[2] + 2), uint16_t(starts[2] + 4));
    EXPECT_EQ(SearchStartOffset(), starts[2] + 1);
    // A hit starting the top line: after the line below it.
    Place(2, uint16_t(starts[2]), uint16_t(starts[2] + 2));
    EXPECT_EQ(SearchStartOffset(), starts[3] + 6);
    // The selection scrolled out of the top line: the top line's last byte again.
    Place(4, uint16_t(starts[2] + 2), uint16_t(starts[2] + 4));
    EXPECT_EQ(SearchStartOffset(), starts[3] + 5)
        << "line 4 is the blank unit below record 3: its line is the top";
    Place(5, uint16_t(starts[2] + 2), uint16_t(starts[2] + 4));
    EXPECT_EQ(SearchStartOffset(), starts[4] + 5) << "the record after a double-spaced line counts two units";
    // ... but at the scroll limit the selection still counts.
    Place(view->scrollLimit, uint16_t(starts[2] + 2), uint16_t(starts[2] + 4));
    EXPECT_EQ(SearchStartOffset(), starts[2] + 1);
}

TEST_F(StartOffsetTest, AHitStartingTheLastLineLeavesNothingInThisLesson) {
    Place(12, uint16_t(starts[11]), uint16_t(starts[11] + 2));  // unit 12: the last line on top
    EXPECT_EQ(SearchStartOffset(), 0xFFFF) << "not offset 0, which would search the lesson again";
}

// The banner at the bottom of a 300 x 200 view at (10, 20).
class BannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViewAppState();
        surface = new ViewSurface(320, 240, Rect{10, 20, 310, 220}, MakeFontDesc(kMonoFace, 16, kAlefLatin));
    }
    void TearDown() override {
        delete surface;
        ResetViewAppState();
    }
    ArticleView* Draw(const LessonBuilder& lesson) {
        EXPECT_EQ(surface->Layout(lesson), 0);
        FillRectColour(surface->dc, Rect{0, 0, 320, 240}, Rgb(0, 128, 0));
        HitBanner(surface->view);
        WriteCanvasPng(surface->canvas, (TestOutputDir() + "/search_banner.png").c_str());
        return surface->view;
    }
    Colour At(int32_t x, int32_t y) const { return surface->At(x, y); }
    // Checks the five frames of the banner rectangle r, outermost first, along its left edge and top.
    void ExpectFrames(const Rect& r) {
        const Colour kExpected[] = {Rgb(255, 0, 0), Rgb(255, 0, 0), Rgb(255, 255, 255), Rgb(0, 0, 255),
                                    Rgb(0, 0, 255)};
        int32_t midY = (r.top + r.bottom) / 2, midX = (r.left + r.right) / 2;
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(At(r.left + i, midY), kExpected[i]) << "left frame " << i;
            EXPECT_EQ(At(r.right - 1 - i, midY), kExpected[i]) << "right frame " << i;
            EXPECT_EQ(At(midX, r.top + i), kExpected[i]) << "top frame " << i;
            EXPECT_EQ(At(midX, r.bottom - 1 - i), kExpected[i]) << "bottom frame " << i;
        }
        EXPECT_EQ(At(r.left - 1, midY), Rgb(0, 128, 0)) << "nothing outside";
        EXPECT_EQ(At(midX, r.top - 1), Rgb(0, 128, 0));
        EXPECT_EQ(At(r.left + 5, r.bottom - 6), kColourYellow) << "yellow inside";
    }
    ViewSurface* surface = nullptr;
};

TEST_F(BannerTest, TwoTitleLinesCentredInTheirFrames) {
    LessonBuilder lesson;
    lesson.Text(0xCC, 0, "Title");
    lesson.Text(0xC1, 0, "A subtitle");
    lesson.Text(0x01, 0, "body");
    ArticleView* view = Draw(lesson);
    TextMetrics tm = StyleMetrics(view, kStyleSmall);
    int32_t h = tm.height, extent = StyleExtent(view, kStyleSmall, "A subtitle").cx;
    int32_t width = extent + 2 * (h + 4);
    Rect r = {10 + (300 - width) / 2, 20 + 200 - 2 * h - 12, 0, 20 + 200 - 2};
    r.right = r.left + width;
    ExpectFrames(r);
    // The subtitle's ink lies in the second row, centred in the inside; the title's in the first.
    auto inkIn = [&](const Rect& box) {
        return CountColour(surface->canvas, box, kColourYellow) <
               (box.right - box.left) * (box.bottom - box.top);
    };
    int32_t left = r.left + 5 + (width - 10 - extent) / 2;
    EXPECT_TRUE(inkIn(Rect{left, r.top + 5 + h, left + extent / 2, r.top + 5 + 2 * h}));
    EXPECT_FALSE(inkIn(Rect{r.left + 5, r.top + 5 + h, left - 1, r.top + 5 + 2 * h}));
    int32_t titleExtent = StyleExtent(view, kStyleSmall, "Title").cx;
    int32_t titleLeft = r.left + 5 + (width - 10 - titleExtent) / 2;
    EXPECT_TRUE(inkIn(Rect{titleLeft, r.top + 5, titleLeft + titleExtent / 2, r.top + 5 + h}));
    EXPECT_FALSE(inkIn(Rect{r.left + 5, r.top + 5, titleLeft - 1, r.top + 5 + h}));
    EXPECT_EQ(ConvBuffer.alefOverride, kAlefLatin);
}

TEST_F(BannerTest, OneLineAndNone) {
    LessonBuilder only;
    only.Text(0xD1, 0, "abc");  // a subtitle as the first record
    only.Text(0x01, 0, "body");
    ArticleView* view = Draw(only);
    int32_t h = StyleMetrics(view, kStyleSmall).height;
    // 0xD1 is a Hebrew style: the bytes are measured as Hebrew letters.
    int32_t width = StyleExtent(view, kStyleSmall | kStyleHebrew, "abc").cx + 2 * (h + 4);
    Rect r = {10 + (300 - width) / 2, 20 + 200 - h - 12, 0, 218};
    r.right = r.left + width;
    ExpectFrames(r);

    LessonBuilder none;
    none.Text(0x01, 0, "no title here");
    Draw(none);
    EXPECT_EQ(CountColour(surface->canvas, Rect{0, 0, 320, 240}, Rgb(0, 128, 0)), 320 * 240);
}

TEST_F(BannerTest, ATitleWiderThanTheViewFillsItAndSpreadsOverTheFrames) {
    LessonBuilder lesson;
    lesson.Text(0xCC, 0, std::string(60, 'W'));
    lesson.Text(0x01, 0, "body");
    ArticleView* view = Draw(lesson);
    int32_t h = StyleMetrics(view, kStyleSmall).height;
    Rect r = {10, 220 - h - 12, 310, 218};
    EXPECT_EQ(At(10, r.top + 1), Rgb(255, 0, 0)) << "the banner is as wide as the view";
    EXPECT_EQ(At(9, r.top + 1), Rgb(0, 128, 0));
    EXPECT_EQ(At(309, r.top + 1), Rgb(255, 0, 0));
    // The bytes that fit the view are centred on the 290-pixel inside, so they reach over its frames
    // on both sides alike; their cells cover the frames there.
    int32_t advance = StyleExtent(view, kStyleSmall, "W").cx;
    int32_t extent = (300 / advance) * advance;
    ASSERT_GT(extent, 290);
    int32_t x = 15 + (290 - extent) / 2, y = r.top + 5 + h / 2;
    EXPECT_LT(x, 15);
    EXPECT_EQ(15 - x, x + extent - 305) << "equally beyond both sides";
    auto isFrame = [](Colour c) {
        return c == Rgb(255, 0, 0) || c == Rgb(255, 255, 255) || c == kColourBlue;
    };
    for (int32_t i : {x, x + extent - 1}) EXPECT_FALSE(isFrame(At(i, y))) << i;
    EXPECT_TRUE(isFrame(At(x, r.top + 1))) << "the frames above the text stay";
}

TEST(VisualSearchText, ReadingOrderBecomesVisualOrder) {
    struct Case {
        const char16_t* logical;
        int32_t alef;
        const char16_t* visual;
    };
    const Case kCases[] = {
        {u"\u05D0\u05D1\u05D2", 1488, u"\u05D2\u05D1\u05D0"},
        {u"\u05D0\u05D1 \u05D2", 1488, u"\u05D2 \u05D1\u05D0"},
        {u"\u05D0*\u05D1?", 1488, u"?\u05D1*\u05D0"},
        {u"  \u05D1\u05B0\u05BC\u05E8\u05B5\u0591\u05D0\u05E9\u05B4\u05C1\u05D9\u05EA\n", 1488,
         u"\u05EA\u05D9\u05E9\u05D0\u05E8\u05D1"},         // points and cantillation dropped, ends trimmed
        {u"\u05D0 12 \u05D1", 1488, u"\u05D1 12 \u05D0"},  // numbers keep their order
        {u"\u05D0(\u05D1)", 1488, u"(\u05D1)\u05D0"},      // brackets mirrored
        {u"\u05D0\u05BE\u05D1", 224, u"\u00E1-\u00E0"},    // maqaf as a hyphen; letter code 224
        {u"\u05D0\u05EA", 97, u"{a"},
        {u"\u2603\u05D0", 1488, u"\u05D0"},
    };
    for (const Case& c : kCases) {
        char16_t out[34];
        int32_t n = VisualSearchText(c.logical, c.alef, out, 34);
        EXPECT_EQ(std::u16string(out, size_t(n > 0 ? n : 0)), std::u16string(c.visual));
    }
    char16_t small[4];
    EXPECT_EQ(VisualSearchText(u"\u05D0\u05D1\u05D2\u05D3\u05D4", 1488, small, 4), 3)
        << "cut to the capacity";
    EXPECT_EQ(std::u16string(small), u"\u05D2\u05D1\u05D0") << "the first three read, in visual order";
}

}  // namespace

namespace {

// The quick test before a lesson's walk may say "no" only where the walk finds nothing: checked on
// every lesson of the book for words, ? and * patterns, literal wildcards and one-byte patterns.
TEST(LessonMayMatch, NeverHidesAHitOfTheBook) {
    ResetViewAppState();
    // "{jzayb" is the stored, visual form of the word Bereshit.
    const char* const kPatterns[] = {"{jzayb", "{j?ayb", "{j*b", "j*ayb", "{jzayb{", "e*{jz", "e",
                                     "?e",     "*ar",    "ar*",  "QQ*e",  "e*QQ",    "zzzz",  "a?b?c",
                                     "m*?e",   "ar?",    "e??",  "a*?",   "?*?"};
    int filtered = 0, found = 0;
    for (int32_t n = 1; n <= 53; n++) {
        uint32_t size = 0;
        const uint8_t* item = FindResourceBytes(RT_RCDATA, uint16_t(1000 + n), &size);
        uint32_t length = 0;
        uint8_t* text = item ? UnpackDataItem(item, size, &length, nullptr) : nullptr;
        ASSERT_NE(text, nullptr) << n;
        for (const char* p : kPatterns) {
            SetSearch(p);
            uint16_t hitLength = 0;
            bool hit = SearchLesson(text, 0, &hitLength) != 0;
            bool may = LessonMayMatch(text, length) != 0;
            EXPECT_TRUE(may || !hit) << "lesson " << n << " pattern " << p;
            filtered += !may;
            found += hit;
        }
        std::free(text);
    }
    EXPECT_GT(filtered, 53) << "the quick test leaves lessons out";
    EXPECT_GT(found, 53);
}

}  // namespace
