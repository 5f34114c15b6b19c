// Line layout: which records make lines, where lines break and sit, line units, the scroll limit
// and the line array's growth, on the headless canvas with real fonts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/view/view_fixtures.h"

namespace {

constexpr int32_t kViewX = 10;
constexpr int32_t kViewY = 20;

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ResetViewAppState(); }

    // A view at (kViewX, kViewY) in the monospaced face (or another). The monospaced face keeps its
    // letters at the Latin codes (alef 97): it has no Hebrew letters, and those would be drawn from a
    // proportional fallback face whose widths the tests' character counts do not describe.
    ViewSurface& MakeView(int32_t width, int32_t height = 400, int32_t size = 16,
                          const char16_t* face = kMonoFace) {
        int32_t alef = std::u16string_view(face) == kMonoFace ? kAlefLatin : kAlefUnicode;
        App.FontAsciiBase = alef;
        surface = std::make_unique<ViewSurface>(kViewX + width + 20, kViewY + height + 20,
                                                Rect{kViewX, kViewY, kViewX + width, kViewY + height},
                                                MakeFontDesc(face, size, alef));
        return *surface;
    }
    ArticleView* view() { return surface->view; }
    // The advance of one character in a style's font (the monospaced face: every character).
    int32_t Advance(int style) { return StyleExtent(view(), style, "a").cx; }
    std::string LineText(int k) {
        const LineRec& line = view()->lines[k];
        return std::string(reinterpret_cast<const char*>(view()->text) + line.offset, line.length);
    }

    std::unique_ptr<ViewSurface> surface;
};

TEST_F(LayoutTest, RefusesEmptyLessonsAndAcceptsALeadingSpecialRecord) {
    struct Case {
        std::vector<uint8_t> bytes;
        int rc;
        uint16_t records;
    } cases[] = {
        {{0x00}, kViewRefused, 0},
        {{0xB1, 0x00, 0x00}, kViewRefused, 0},                    // a first text record with no text
        {{0xC7, 0xD2, 0x00}, kViewOk, 1},                         // a whole lesson of one rule
        {{0xC7, 0x00, 0x00, 0xC7, 0xD2, 0x00}, kViewOk, 1},       // an empty special record first
        {{0x31, 0x00, 'a', 0x00, 0xB1, 0x00, 0x00}, kViewOk, 1},  // an empty text later makes no line
    };
    for (const Case& c : cases) {
        MakeView(200);
        LessonBuilder lesson;
        lesson.bytes = c.bytes;
        EXPECT_EQ(surface->Layout(lesson), c.rc) << testing::PrintToString(c.bytes);
        EXPECT_EQ(view()->recordCount, c.records);
        EXPECT_EQ(view()->text != nullptr, c.rc == kViewOk);
    }

    // The lone rule: as wide as the view, centred, and the last line keeps no blank line.
    MakeView(200);
    LessonBuilder rule;
    rule.Rule(0xC7, 0xD2);
    ASSERT_EQ(surface->Layout(rule), kViewOk);
    EXPECT_EQ(view()->lines[0].width, 200);
    EXPECT_EQ(view()->lines[0].x, kViewX);
    EXPECT_EQ(view()->lines[0].flags, 0x47);
    EXPECT_EQ(view()->lineCount, 1);
    EXPECT_EQ(view()->lines[1].flags, 0);  // the terminator
}

TEST_F(LayoutTest, ARefusedTextLeavesTheOldLayoutAndTheCallerOwnsIt) {
    MakeView(200);
    LessonBuilder good;
    good.Rule(0xC7, 0xD2);
    good.Rule(0x47, 0xD2);
    ASSERT_EQ(surface->Layout(good), kViewOk);
    uint8_t* owned = view()->text;
    LessonBuilder bad;
    bad.Raw({0x92, 0x00, 0x00});
    EXPECT_EQ(surface->Layout(bad), kViewRefused);
    EXPECT_EQ(view()->text, owned);
    EXPECT_EQ(view()->recordCount, 2);
    EXPECT_EQ(view()->lines[0].width, 200);
}

TEST_F(LayoutTest, WithoutAViewOrAText) {
    EXPECT_EQ(LayoutLesson(nullptr, nullptr, 1), kViewMissing);
    MakeView(200);
    LessonBuilder lesson;
    lesson.Rule(0xC7, 0xD2);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    EXPECT_EQ(LayoutLesson(view(), nullptr, 0), kViewNoText);
    EXPECT_NE(view()->text, nullptr);
    EXPECT_EQ(LayoutLesson(view(), nullptr, 1), kViewNoText);
    EXPECT_EQ(view()->text, nullptr);
}

TEST_F(LayoutTest, RulesTakeTheirWidthAndAlignment) {
    struct Case {
        int32_t viewWidth;
        uint8_t flags, code;
        int32_t x, width;
    } cases[] = {
        {300, 0xC7, 0xD2, 0, 300},    // 100 %
        {300, 0xC7, 0xAC, 114, 72},   // 24 %, centred
        {100, 0xC7, 0xA0, 0, 100},    // 160 pixels, cut to the view
        {300, 0xC7, 0xFF, 0, 300},    // 190 %, cut to the view
        {301, 0xC7, 0x64, 100, 100},  // centring divides toward zero
        {300, 0xA7, 0x64, 200, 100},  // right
        {300, 0x87, 0x64, 0, 100},    // left
        {300, 0xE7, 0x64, 0, 100},    // 0x60 is left too
    };
    for (const Case& c : cases) {
        MakeView(c.viewWidth);
        LessonBuilder lesson;
        lesson.Rule(c.flags, c.code);
        ASSERT_EQ(surface->Layout(lesson), kViewOk);
        const LineRec& line = view()->lines[0];
        EXPECT_EQ(line.x, kViewX + c.x) << std::hex << int(c.code);
        EXPECT_EQ(line.width, c.width) << std::hex << int(c.code);
        EXPECT_EQ(line.length, 0);
        EXPECT_EQ(line.offset, 2);
        EXPECT_EQ(line.height, StyleMetrics(view(), 1).height);  // no text before: the style-1 font's
    }
}

TEST_F(LayoutTest, SkippedRecordsMakeNoLines) {
    MakeView(200);
    LessonBuilder lesson;
    lesson.Rule(0xC7, 0xD2);
    lesson.Raw({0xC7, 0x00, 0x00});               // empty special record
    lesson.Raw({0xD7, 0xA0, 0x80, 'x', 'y', 0});  // link byte 0x80 and no second byte: id 0
    lesson.Raw({0xB1, 0x00, 0x00});               // empty text
    uint32_t last = lesson.Here();
    lesson.Rule(0x47, 0x64);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    EXPECT_EQ(view()->recordCount, 2);
    EXPECT_EQ(view()->lines[1].offset, last + 2);
    EXPECT_EQ(view()->lines[1].width, 100);
    EXPECT_EQ(view()->links, nullptr);
}

TEST_F(LayoutTest, LinkRecordsReadTheirIdAndUseTheSmallFont) {
    MakeView(400);
    LessonBuilder lesson;
    lesson.Text(0xDC, 0, "bcd");  // a large title first, so the font must change
    uint32_t back = lesson.Link(0xC7, {0xFF, 0xFF}, "<<<");
    uint32_t five = lesson.Link(0xD7, {0x05}, "efg");
    uint32_t far = lesson.Link(0xCF, {0x05, 0x82}, "hi");  // bold bit ignored: still small
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(view()->recordCount, 4);
    int32_t smallHeight = StyleMetrics(view(), 0x02).height;
    ASSERT_NE(smallHeight, StyleMetrics(view(), 0x1C).height);
    struct Expect {
        uint32_t offset;
        uint16_t length, linkId;
        int style;
        const char* text;
    } expect[] = {{back, 3, 0x3FFF, 0x02, "<<<"}, {five, 3, 5, 0x12, "efg"}, {far, 2, 261, 0x02, "hi"}};
    for (int k = 0; k < 3; k++) {
        const LineRec& line = view()->lines[k + 1];
        EXPECT_EQ(line.offset, expect[k].offset);
        EXPECT_EQ(line.length, expect[k].length);
        EXPECT_EQ(line.linkId, expect[k].linkId);
        EXPECT_EQ(line.height, smallHeight);
        EXPECT_EQ(line.width, StyleExtent(view(), expect[k].style, expect[k].text).cx);
    }
    EXPECT_EQ(view()->lines[1].flags, 0xC7);
    EXPECT_EQ(view()->lines[3].flags, 0x4F);  // the lesson's last line keeps no blank line
    ASSERT_NE(view()->links, nullptr);
    EXPECT_EQ(view()->links[0].line, nullptr);  // room for the links, filled by the draw
}

TEST_F(LayoutTest, HebrewParagraphBreaksFromItsFirstWordInReadingOrder) {
    MakeView(1);  // resized below once the font's advance is known
    int32_t twoLetters = StyleExtent(view(), 0x11, "ab").cx;
    ASSERT_EQ(ResizeArticleView(view(), twoLetters, 400), kViewNoText);
    LessonBuilder lesson;
    uint32_t text = lesson.Text(0xB1, 0, "ab cd");  // visual order: "cd" is read first
    lesson.Rule(0x47, 0xD2);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(view()->recordCount, 3);
    EXPECT_EQ(view()->lines[0].offset, text + 3);
    EXPECT_EQ(view()->lines[0].length, 2);
    EXPECT_EQ(view()->lines[0].flags, 0x31);
    EXPECT_EQ(view()->lines[1].offset, text);
    EXPECT_EQ(view()->lines[1].length, 2);
    EXPECT_EQ(view()->lines[1].flags, 0xB1);
    for (int k = 0; k < 2; k++) {
        EXPECT_EQ(view()->lines[k].width, twoLetters);
        EXPECT_EQ(view()->lines[k].x, kViewX);
    }
    EXPECT_EQ(view()->lineCount, 4);
}

TEST_F(LayoutTest, LinesSitByAlignmentAndIndent) {
    struct Case {
        uint8_t flags, indent;
        int32_t viewWidth;
        int32_t expectX(int32_t e) const {
            int32_t in = indent & 0x3F;
            switch (flags & 0x60) {
                case 0x20:
                    return viewWidth - in - e;
                case 0x40:
                    return (viewWidth - in - e) / 2 + in;
                default:
                    return in;
            }
        }
    } cases[] = {
        {0xB1, 0, 300},  {0xB2, 12, 300}, {0x41, 0, 240}, {0x41, 12, 241},
        {0x01, 12, 300}, {0x61, 7, 300},  {0x92, 0, 300}, {0x21, 63, 300},
    };
    for (const Case& c : cases) {
        MakeView(c.viewWidth);
        LessonBuilder lesson;
        lesson.Text(c.flags, c.indent, "abc de");
        ASSERT_EQ(surface->Layout(lesson), kViewOk);
        int32_t e = StyleExtent(view(), c.flags, "abc de").cx;
        EXPECT_EQ(view()->lines[0].width, e);
        EXPECT_EQ(view()->lines[0].x, kViewX + c.expectX(e))
            << std::hex << int(c.flags) << " " << int(c.indent);
    }
    // The design's own figures: a right-aligned line ends at view x + 300, or 288 with indent 12; a
    // centred line 100 wide in 240 pixels starts 70 in.
    MakeView(300);
    LessonBuilder right;
    right.Text(0xB1, 0, "abcd");
    right.Text(0xB2, 12, "abcd");
    ASSERT_EQ(surface->Layout(right), kViewOk);
    EXPECT_EQ(view()->lines[0].x + view()->lines[0].width, kViewX + 300);
    EXPECT_EQ(view()->lines[1].x + view()->lines[1].width, kViewX + 288);
}

// A right-aligned paragraph indented from the right keeps as much clear on the left: its full lines
// stand between even margins instead of touching the left edge.
TEST_F(LayoutTest, FullLinesKeepTheRightIndentAsTheirLeftMargin) {
    for (int32_t width : {200, 480}) {
        MakeView(width);
        LessonBuilder lesson;
        std::string words;
        for (int k = 0; k < 60; k++) words += "abcde ";
        lesson.Text(0xB2, 12, words);
        ASSERT_EQ(surface->Layout(lesson), kViewOk);
        ASSERT_GT(view()->lineCount, 2);
        int32_t leftmost = width;
        for (int k = 0; k + 1 < view()->lineCount; k++) {
            const LineRec& line = view()->lines[k];
            EXPECT_EQ(line.x + line.width, kViewX + width - 12) << width << " line " << k;
            leftmost = std::min<int32_t>(leftmost, line.x - kViewX);
        }
        EXPECT_GE(leftmost, 12) << width;
        EXPECT_LT(leftmost, 12 + 6 * Advance(0xB2)) << width << ": the lines are full";
    }
}

TEST_F(LayoutTest, BreaksAtSpacesAndHyphensAndCutsLongWords) {
    struct Case {
        const char* text;
        int chars;  // the view holds this many characters
        std::vector<std::string> lines;
    } cases[] = {
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"ab cdef", 4, {"ab", "cdef"}},
        {"abc-defgh", 6, {"abc-", "defgh"}},
        {"a-b-cdefg", 4, {"a-b-", "cdef", "g"}},
        {"ab  cd", 3, {"ab ", "cd"}},  // ends on a space: no backing up
        {"abc defg hi", 8, {"abc defg", "hi"}},
        {"-abcdef", 4, {"-abc", "def"}},  // a hyphen at the start is no break
    };
    for (const Case& c : cases) {
        MakeView(1);
        ASSERT_EQ(ResizeArticleView(view(), c.chars * Advance(1), 400), kViewNoText);
        LessonBuilder lesson;
        lesson.Text(0x01, 0, c.text);
        ASSERT_EQ(surface->Layout(lesson), kViewOk);
        std::vector<std::string> got;
        for (int k = 0; k < view()->recordCount; k++) got.push_back(LineText(k));
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

TEST_F(LayoutTest, AViewNarrowerThanOneCharacterStillEnds) {
    MakeView(3);
    LessonBuilder lesson;
    uint32_t latin = lesson.Text(0x01, 0, "abc");
    uint32_t hebrew = lesson.Text(0x11, 0, "de");
    uint32_t label = lesson.Text(0x01, 0xC0, "lab xy");  // a level-3 label column wider than the view
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(view()->recordCount, 7);
    uint32_t offsets[] = {latin, latin + 1, latin + 2, hebrew + 1, hebrew};
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(view()->lines[k].offset, offsets[k]);
        EXPECT_EQ(view()->lines[k].length, 1);
        EXPECT_EQ(view()->lines[k].width, Advance(1));
    }
    EXPECT_EQ(view()->lines[5].offset, label);  // a labelled line points at its label
    EXPECT_EQ(view()->lines[5].length, 1);      // "x", beside the label
    EXPECT_EQ(view()->lines[5].labelWidth, 2 * StyleMetrics(view(), 1).maxCharWidth);
    EXPECT_EQ(view()->lines[6].length, 1);
}

TEST_F(LayoutTest, LabelColumnsIndentEveryLineOfTheParagraph) {
    for (int level = 1; level <= 3; level++) {
        MakeView(1);
        int32_t widest = StyleMetrics(view(), 1).maxCharWidth;
        int32_t column = (level + 1) * widest / 2;
        int32_t adv = Advance(1);
        // Room beside the label for "one t" but not "one two": the first line backs up to "one".
        ASSERT_EQ(ResizeArticleView(view(), 4 + column + 5 * adv, 400), kViewNoText);
        LessonBuilder lesson;
        uint32_t text = lesson.Text(0x01, uint8_t(level << 6 | 4), "lab one two");
        ASSERT_EQ(surface->Layout(lesson), kViewOk);
        ASSERT_EQ(view()->recordCount, 2) << level;
        const LineRec* lines = view()->lines;
        EXPECT_EQ(lines[0].labelWidth, column);
        EXPECT_EQ(lines[0].offset, text);  // a non-Hebrew line points at its label
        EXPECT_EQ(lines[0].length, 3);
        EXPECT_EQ(lines[0].x, kViewX + 4 + column);
        EXPECT_EQ(lines[1].labelWidth, 0);
        EXPECT_EQ(LineText(1), "two");
        EXPECT_EQ(lines[1].x, kViewX + 4 + column);
    }

    // A Hebrew label is the first word in reading order, which is stored last.
    MakeView(1);
    int32_t column = StyleMetrics(view(), 0x31).maxCharWidth;
    int32_t adv = StyleExtent(view(), 0x31, "a").cx;
    ASSERT_EQ(ResizeArticleView(view(), column + 5 * adv, 400), kViewNoText);
    LessonBuilder lesson;
    uint32_t text = lesson.Text(0x31, 0x40, "owt eno bal");  // reads "lab one two"
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(view()->recordCount, 2);
    EXPECT_EQ(view()->lines[0].offset, text + 4);
    EXPECT_EQ(LineText(0), "eno");
    EXPECT_EQ(view()->lines[0].labelWidth, column);
    EXPECT_EQ(view()->lines[0].x + view()->lines[0].width, kViewX + 5 * adv);  // left of the column
    EXPECT_EQ(LineText(1), "owt");
    EXPECT_EQ(view()->lines[1].x + view()->lines[1].width, kViewX + 5 * adv);
}

TEST_F(LayoutTest, AContinuationKeepsTheTextColumnOfTheRecordBefore) {
    MakeView(400);
    int32_t column = StyleMetrics(view(), 1).maxCharWidth;
    LessonBuilder lesson;
    lesson.Text(0x01, 0x44, "lab one");    // level 1, indent 4
    lesson.Text(0x01, 0x4C, " more");      // level 1, indent 12, starts with a space: continues
    lesson.Text(0x01, 0x4C, " yet more");  // same indent byte: the column stays
    lesson.Text(0x01, 0x48, "new label");  // no leading space: a labelled paragraph of its own
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(view()->recordCount, 4);
    const LineRec* lines = view()->lines;
    EXPECT_EQ(lines[0].x, kViewX + 4 + column);
    EXPECT_EQ(lines[1].labelWidth, 0);
    EXPECT_EQ(LineText(1), "more");
    EXPECT_EQ(lines[1].x, kViewX + 4 + column + 8);
    EXPECT_EQ(lines[2].x, kViewX + 4 + column + 8);
    EXPECT_EQ(lines[3].labelWidth, column);
    EXPECT_EQ(lines[3].x, kViewX + 8 + column);
}

TEST_F(LayoutTest, BlankLinesCountAsUnitsExceptAfterTheLastLine) {
    MakeView(400);
    LessonBuilder lesson;
    for (const char* t : {"ab", "cd", "ef"}) lesson.Text(0xB1, 0, t);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    EXPECT_EQ(view()->recordCount, 3);
    EXPECT_EQ(view()->lineCount, 5);
    EXPECT_EQ(view()->lines[0].flags, 0xB1);
    EXPECT_EQ(view()->lines[1].flags, 0xB1);
    EXPECT_EQ(view()->lines[2].flags, 0x31);
}

TEST_F(LayoutTest, ScrollLimitKeepsTheLastPageFull) {
    struct Case {
        int rules;
        uint8_t flags;  // 0xC7 with a blank line after each rule, 0x47 without
        int32_t viewHeight;
        uint16_t lineCount, limit;
    } cases[] = {
        {12, 0x47, 100, 12, 7}, {12, 0xC7, 100, 23, 18},
        {12, 0xC7, 90, 23, 19},  // the last page starts with the blank line below the tenth line
        {1, 0x47, 100, 1, 0},   {3, 0x47, 10, 3, 3},  // not one line fits
    };
    for (const Case& c : cases) {
        MakeView(200, c.viewHeight, 20);
        ASSERT_EQ(StyleMetrics(view(), 1).height, 20);
        LessonBuilder lesson;
        for (int k = 0; k < c.rules; k++) lesson.Rule(c.flags, 0xD2);
        ASSERT_EQ(surface->Layout(lesson), kViewOk);
        EXPECT_EQ(view()->lineCount, c.lineCount);
        EXPECT_EQ(view()->scrollLimit, c.limit) << c.rules << " rules, height " << c.viewHeight;
        EXPECT_EQ(ComputeScrollLimit(view()), c.limit);
    }
    EXPECT_EQ(ComputeScrollLimit(nullptr), -1);
    MakeView(200);
    EXPECT_EQ(ComputeScrollLimit(view()), -1);  // nothing laid out
}

TEST_F(LayoutTest, TheLineArrayGrows128RecordsAtATime) {
    struct Case {
        int lines;
        uint16_t capacity;
    } cases[] = {{100, 100}, {228, 228}, {229, 356}};
    for (const Case& c : cases) {
        MakeView(200);
        ASSERT_EQ(view()->capacity, 100);
        LessonBuilder lesson;
        for (int k = 0; k < c.lines; k++) lesson.Rule(0x47, uint8_t(1 + k % 150));
        ASSERT_EQ(surface->Layout(lesson), kViewOk);
        EXPECT_EQ(view()->recordCount, c.lines);
        EXPECT_EQ(view()->capacity, c.capacity);
        for (int k = 0; k < c.lines; k++) ASSERT_EQ(view()->lines[k].width, 1 + k % 150) << k;
        EXPECT_EQ(view()->lines[c.lines].flags, 0);
    }
}

// Line indexes are 16-bit: a lesson of more lines than that stops with -2 instead of wrapping the
// array's capacity, and the view is left consistent.
TEST_F(LayoutTest, ALessonOfTooManyLinesStopsWithoutOverrunningTheArray) {
    MakeView(200);
    LessonBuilder withLink;
    withLink.Link(0xC7, {0x05}, "abc");
    ASSERT_EQ(surface->Layout(withLink), kViewOk);
    ASSERT_NE(view()->links, nullptr);
    uint8_t* old = view()->text;

    LessonBuilder huge;
    for (int k = 0; k < 70000; k++) huge.Rule(0x47, 0x10);
    uint8_t* text = huge.Bytes();
    EXPECT_EQ(LayoutLesson(view(), text, 0), kViewNoMemory);
    EXPECT_EQ(view()->text, old);  // the new text is still the caller's
    EXPECT_EQ(view()->links, nullptr);
    EXPECT_EQ(view()->scrollLimit, 0);
    uint32_t ended = 0;
    while (view()->lines[ended].flags) ended++;
    EXPECT_EQ(ended, view()->capacity);
    EXPECT_GT(ended, 65000u);
    EXPECT_EQ(DrawArticle(view(), 1), kViewOk);  // draws the partial lines; no link table to fill

    EXPECT_EQ(LayoutLesson(view(), text, 1), kViewNoMemory);
    EXPECT_EQ(view()->text, nullptr);  // the old text went with the release flag
    std::free(text);
}

TEST_F(LayoutTest, ScrollToOffsetFindsTheLineHoldingAnOffset) {
    MakeView(400, 3 * 16, 16);
    LessonBuilder lesson;
    std::vector<uint32_t> at;
    for (const char* t : {"aa", "bb", "cc", "dd", "ee"}) at.push_back(lesson.Text(0x81, 0, t));
    uint32_t end = lesson.Here();
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_EQ(view()->lineCount, 9);
    ASSERT_EQ(view()->scrollLimit, 6);  // the last page: the fourth line, its blank line, the fifth
    struct Case {
        uint32_t offset;
        int found;
        uint16_t firstLine;
    } cases[] = {
        {at[0], 1, 0},     {at[1] + 2, 1, 2},                 // where the stretch ends counts
        {at[2] + 1, 1, 4}, {at[3], 1, 6},     {at[4], 1, 6},  // unit 8, held at the scroll limit
        {end + 5, 0, 3},                                      // beyond the text: not found, firstLine stays
    };
    for (const Case& c : cases) {
        view()->firstLine = 3;
        EXPECT_EQ(ScrollToOffset(view(), uint16_t(c.offset)), c.found) << c.offset;
        EXPECT_EQ(view()->firstLine, c.firstLine) << c.offset;
    }
}

// A new width keeps on top the line that holds the old top line's first byte in reading order, also
// where a word cut at a line's end makes that byte the end of the line before it.
TEST_F(LayoutTest, RelayoutKeepsTheLineHoldingTheTopLinesFirstByte) {
    struct Case {
        uint8_t flags;
        int32_t fromChars, toChars;  // the view's width in characters, before and after
        uint16_t top;                // the top line before
    } cases[] = {
        {0x01, 10, 5, 1}, {0x01, 10, 15, 3}, {0x01, 7, 3, 4},
        {0x11, 10, 5, 1}, {0x11, 10, 15, 3}, {0x11, 7, 3, 4},
    };
    for (const Case& c : cases) {
        MakeView(100, 40);
        int32_t a = Advance(c.flags);
        view()->width = c.fromChars * a;
        LessonBuilder lesson;
        std::string word;
        for (int k = 0; k < 60; k++) word += char((c.flags & kStyleHebrew) ? 0xE0 + k % 27 : 'a' + k % 26);
        lesson.Text(c.flags, 0, word);
        ASSERT_EQ(surface->Layout(lesson), kViewOk);
        ASSERT_GT(view()->scrollLimit, c.top);
        view()->firstLine = c.top;
        const LineRec& old = view()->lines[c.top];
        uint16_t first = (c.flags & kStyleHebrew) ? uint16_t(old.offset + old.length - 1) : old.offset;
        ASSERT_EQ(ResizeArticleView(view(), c.toChars * a, 40), kViewOk);
        const LineRec& now = view()->lines[view()->firstLine];
        EXPECT_TRUE(now.offset <= first && first < now.offset + now.length)
            << int(c.flags) << " " << c.fromChars << "->" << c.toChars << ": top [" << now.offset << ", +"
            << now.length << ") does not hold " << first;
    }
}

// A layout that breaks the lines as before leaves every first line where it was, a page that starts
// on a blank line of double spacing included.
TEST_F(LayoutTest, RelayoutThatBreaksTheSameLinesKeepsFirstLine) {
    MakeView(300, 3 * 16);
    LessonBuilder lesson;
    for (const char* t : {"aa", "bb", "cc", "dd", "ee", "ff"}) lesson.Text(0x81, 0, t);
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    ASSERT_GT(view()->scrollLimit, 5);
    for (uint16_t first = 0; first <= view()->scrollLimit; first++) {
        for (int32_t width : {300, 320}) {
            view()->firstLine = first;
            ASSERT_EQ(ResizeArticleView(view(), width, 3 * 16), kViewOk);
            EXPECT_EQ(view()->firstLine, first) << width;
        }
    }
}

TEST_F(LayoutTest, LayoutClearsTheSelection) {
    MakeView(200);
    LessonBuilder lesson;
    lesson.Text(0x01, 0, "abc");
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    view()->selStart = 2;
    view()->selEnd = 4;
    ASSERT_EQ(ResizeArticleView(view(), 150, 400), kViewOk);
    EXPECT_EQ(view()->selStart, 0);
    EXPECT_EQ(view()->selEnd, 0);
}

// A paragraph of characters far narrower than the face's average: the layout measures a line's worth
// at a time and must still find every line's full fit.
TEST_F(LayoutTest, NarrowCharactersFillWholeLines) {
    MakeView(300, 400, 16, u"Ellinia CLM");
    int32_t bang = StyleExtent(view(), 1, "!").cx;
    ASSERT_GT(bang, 0);
    ASSERT_LT(bang * 2, StyleMetrics(view(), 1).aveCharWidth);
    LessonBuilder lesson;
    lesson.Text(0x01, 0, std::string(1000, '!'));
    ASSERT_EQ(surface->Layout(lesson), kViewOk);
    int perLine = 300 / bang;
    ASSERT_EQ(view()->recordCount, (1000 + perLine - 1) / perLine);
    for (int k = 0; k + 1 < view()->recordCount; k++) ASSERT_EQ(view()->lines[k].length, perLine) << k;
    EXPECT_EQ(view()->lines[view()->recordCount - 1].length, 1000 - (view()->recordCount - 1) * perLine);
}

}  // namespace
