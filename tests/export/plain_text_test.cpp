// The lesson's plain text: rules as hyphens, indents on the right side of Latin and Hebrew
// paragraphs, line ends and blank lines, the letter codes and the Reverse inversion for Unicode
// fonts, links as their text, the size estimate (for every lesson of the book and hostile records)
// and the refusal of a buffer that is too small.
#include "export/plain_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/lettercode.h"
#include "platform/services/system.h"
#include "shell/app_state.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<std::u16string> shownBoxes;
std::vector<bool> shownWithCaption;

int RecordBox(PlatformWindow*, const char16_t* text, const char16_t* caption, uint32_t) {
    shownBoxes.push_back(text);
    shownWithCaption.push_back(caption != nullptr);
    return IDOK;
}

class PlainTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        App.FontAsciiBase = kAlefUnicode;
        shownBoxes.clear();
        shownWithCaption.clear();
        previous = SetMessageBoxHandler(RecordBox);
    }
    void TearDown() override { SetMessageBoxHandler(previous); }
    MessageBoxHandler previous = nullptr;
};

// A fixture lesson: the records, the end marker, and the trailing 0 every loaded lesson has.
Bytes Lesson(Bytes records) {
    records.push_back(0);
    records.push_back(0);
    return records;
}

// The text BuildLessonText makes, checked against its own estimate.
std::u16string Build(const Bytes& lesson) {
    size_t size = EstimateTextSize(lesson.data(), uint32_t(lesson.size()));
    std::vector<char16_t> buffer(size / 2);
    int rc = BuildLessonText(lesson.data(), uint32_t(lesson.size()), buffer.data(), size);
    EXPECT_EQ(rc, 0);
    return rc == 0 ? std::u16string(buffer.data()) : u"";
}

std::u16string Repeat(char16_t c, size_t n) {
    return std::u16string(n, c);
}

TEST_F(PlainTextTest, TurnsEachKindOfRecordIntoItsLines) {
    struct Case {
        const char* what;
        int32_t alef;
        bool reverse;
        Bytes records;
        std::u16string text;
    } cases[] = {
        {"width code 40 gives 40 hyphens", 1488, false, {0x47, 40, 0}, Repeat('-', 40) + u"\r\n"},
        {"width code 170 gives 20 hyphens", 1488, false, {0x47, 170, 0}, Repeat('-', 20) + u"\r\n"},
        {"the book's 0xD2 rule with a blank line",
         1488,
         false,
         {0xC7, 0xD2, 0},
         Repeat('-', 100) + u"\r\n\r\n"},
        {"the book's 0xAC rule", 1488, false, {0x47, 0xAC, 0}, Repeat('-', 24) + u"\r\n"},
        {"a Latin record's indent comes first", 1488, false, {0x01, 0x03, 'a', 'b', 0}, u"   ab\r\n"},
        {"a Hebrew record's indent comes last",
         1488,
         false,
         {0x12, 0x03, 'a', 'b', 0},
         u"\u05D0\u05D1   \r\n"},
        {"the label bits are no indent", 1488, false, {0x01, 0xC2, 'x', 0}, u"  x\r\n"},
        {"bit 0x80 adds an empty line", 1488, false, {0x81, 0, 'x', 0, 0x01, 0, 'y', 0}, u"x\r\n\r\ny\r\n"},
        {"letter code 97 keeps the stored bytes", 97, true, {0x12, 0, 'a', 0x7B, 0x7E, 0}, u"a{~\r\n"},
        {"letter code 224 gives U+00E0 to U+00FA", 224, false, {0x12, 0, 'a', 0x7B, 0}, u"\u00E0\u00FA\r\n"},
        {"letter code 224 with Reverse reverses",
         224,
         true,
         {0x12, 0, 'a', '(', 'b', 0},
         u"\u00E1)\u00E0\r\n"},
        {"Latin text is never converted", 224, false, {0x01, 0, 'a', 0xE9, 0}, u"a\u00E9\r\n"},
        {"an empty text record is an empty line", 1488, false, {0x81, 0x02, 0}, u"  \r\n\r\n"},
        {"a Hebrew link is its converted text",
         1488,
         false,
         {0xD7, 0xA0, 0x05, 'a', 'b', 0},
         u"\u05D0\u05D1\r\n\r\n"},
        {"a link with two link bytes", 1488, false, {0x57, 0xA0, 0x05, 0x82, 'a', 0}, u"\u05D0\r\n"},
        {"a Latin link is its text unchanged",
         1488,
         false,
         {0xC7, 0xA0, 0x07, '<', '<', 'a', 0},
         u"<<a\r\n\r\n"},
        {"the back link is its words on a line",
         1488,
         false,
         {0x47, 0xA0, 0xFF, 0xFF, '<', '<', 0, 0x01, 0, 'z', 0},
         u"<<\r\nz\r\n"},
        {"an empty special record keeps its empty line",
         1488,
         false,
         {0x47, 0, 0, 0x01, 0, 'z', 0},
         u"\r\nz\r\n"},
        {"a link with id 0 keeps its empty line",
         1488,
         false,
         {0x47, 0xA0, 0x80, 0x01, 'x', 0, 0x01, 0, 'z', 0},
         u"\r\nz\r\n"},
    };
    for (const Case& c : cases) {
        App.FontAsciiBase = c.alef;
        App.Flags = c.reverse ? kFlagReverse : 0;
        EXPECT_EQ(Build(Lesson(c.records)), c.text) << c.what;
        EXPECT_EQ(ConvBuffer.alefOverride, kAlefLatin) << c.what;
    }
}

TEST_F(PlainTextTest, UnicodeFontsGetTheReverseSettingInverted) {
    Bytes lesson = Lesson({0x12, 0, 'a', '(', 'b', 0});
    struct Case {
        int32_t alef;
        uint32_t flags;
        std::u16string text;
    } cases[] = {
        {1488, 0, u"\u05D1)\u05D0\r\n"},             // Reverse off: reading order
        {1488, kFlagReverse, u"\u05D0(\u05D1\r\n"},  // Reverse on: stored (visual) order
        {224, 0, u"\u00E0(\u00E1\r\n"},              // not a Unicode font: as set
    };
    for (const Case& c : cases) {
        App.FontAsciiBase = c.alef;
        App.Flags = c.flags | 0x40;
        char16_t* text = BuildExportText(lesson.data(), uint32_t(lesson.size()));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), c.text) << c.alef << " " << c.flags;
        EXPECT_EQ(App.Flags, c.flags | 0x40) << "the setting is given back";
        std::free(text);
    }
}

// Stored Hebrew text is in visual order; put in reading order, its numbers, dates and Latin words
// keep their own left-to-right order instead of being reversed with the letters.
TEST_F(PlainTextTest, ReadingOrderKeepsNumbersAndLatinWords) {
    struct Case {
        const char* what;
        int32_t alef;
        Bytes text;  // a Hebrew paragraph's stored (visual) bytes
        std::u16string read;
    } cases[] = {
        {"a year", 1488, {'5', '7', '8', '5', ' ', 'a'}, u"\u05D0 5785"},
        {"a date", 1488, {'5', '.', '1', '0', '.', '2', '0', '2', '4', ' ', 'b'}, u"\u05D1 5.10.2024"},
        {"Latin words", 1488, {'P', 'A', 'G', 'E', ' ', 'U', 'P', ' ', 'b', 'a'}, u"\u05D0\u05D1 PAGE UP"},
        {"a number between words", 1488, {'b', ' ', '1', '3', '0', ' ', 'a'}, u"\u05D0 130 \u05D1"},
        {"brackets turn back", 1488, {'a', '(', 'b'}, u"\u05D1)\u05D0"},
        {"letter code 224 with Reverse", 224, {'2', '0', ' ', 'a'}, u"\u00E0 20"},
    };
    for (const Case& c : cases) {
        App.FontAsciiBase = c.alef;
        App.Flags = c.alef == 1488 ? 0 : kFlagReverse;  // a Unicode font's text has the setting inverted
        Bytes records = {0x12, 0};
        records.insert(records.end(), c.text.begin(), c.text.end());
        records.push_back(0);
        Bytes lesson = Lesson(records);
        char16_t* text = BuildExportText(lesson.data(), uint32_t(lesson.size()));
        ASSERT_NE(text, nullptr) << c.what;
        EXPECT_EQ(std::u16string(text), c.read + u"\r\n") << c.what;
        std::free(text);
    }
}

// On the clipboard, plain text has this desktop's line ends and no spaces at the end of a line.
TEST_F(PlainTextTest, DesktopLinesEndInLfWithoutTrailingSpaces) {
    struct Case {
        std::u16string text, lines;
    } cases[] = {
        {u"ab   \r\n\r\n   cd\r\n", u"ab\n\n   cd\n"},
        {u"a \rb  ", u"a\nb"},
        {u"  \r\n", u"\n"},
        {u"", u""},
    };
    for (Case& c : cases) {
        std::u16string t = c.text;
        MakeDesktopLines(t.data());
        EXPECT_EQ(std::u16string(t.c_str()), c.lines);
    }
}

TEST_F(PlainTextTest, RefusesABufferTooSmallWithoutWritingPastIt) {
    Bytes lesson = Lesson({0x01, 0, 'a', 'b', 'c', 0});  // "abc\r\n" and the zero unit: 6 units
    for (size_t size : {size_t(0), size_t(2), size_t(11), size_t(10)}) {
        shownBoxes.clear();
        std::vector<char16_t> buffer(8, u'#');
        EXPECT_EQ(BuildLessonText(lesson.data(), uint32_t(lesson.size()), buffer.data(), size), 1) << size;
        for (size_t i = size / 2; i < buffer.size(); i++) EXPECT_EQ(buffer[i], u'#') << size;
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_EQ(shownBoxes[0], u"(obuf > (start + size))");
        EXPECT_FALSE(shownWithCaption[0]);
    }
    std::vector<char16_t> buffer(6);
    EXPECT_EQ(BuildLessonText(lesson.data(), uint32_t(lesson.size()), buffer.data(), 12), 0);
    EXPECT_EQ(std::u16string(buffer.data()), u"abc\r\n");
}

// The estimate exceeds the text for every lesson of the book in every letter code and setting.
TEST_F(PlainTextTest, EstimateHoldsForEveryLessonOfTheBook) {
    for (int n = 1; n <= 53; n++) {
        uint8_t* lesson = LoadLesson(n, nullptr);
        ASSERT_NE(lesson, nullptr) << n;
        for (int32_t alef : {97, 224, 1488}) {
            App.FontAsciiBase = alef;
            size_t size = EstimateTextSize(lesson, kLessonUntilEndMarker);
            std::vector<char16_t> buffer(size / 2);
            ASSERT_EQ(BuildLessonText(lesson, kLessonUntilEndMarker, buffer.data(), size), 0) << n;
            EXPECT_LT(std::u16string(buffer.data()).size() * 2 + 2, size + 1) << n;
        }
        std::free(lesson);
    }
    EXPECT_TRUE(shownBoxes.empty());
}

// Records made to produce as much text as they can per byte: 190 % rules, indents of 63 on empty
// paragraphs, blank lines, links with two link bytes, and random mixes of them; also lessons cut off
// before their end marker.
TEST_F(PlainTextTest, EstimateHoldsForHostileRecords) {
    std::vector<Bytes> lessons = {
        Lesson({0xC7, 0xFF, 0, 0xC7, 0xFF, 0, 0xC7, 0xFF, 0}),
        Lesson({0xFB, 0x3F, 0, 0xFB, 0xFF, 0, 0x83, 0x3F, 0}),
        Lesson({0xF7, 0xA0, 0x85, 0x81, 'a', 0, 0xC7, 0xA0, 0xFF, 0xFF, 0}),
        Lesson({0xC7, 0, 0, 0xC7, 0, 0, 0x81, 0x3F, 0}),
        Bytes{0x81, 0x3F, 'a', 'b'},  // no terminating 0, no end marker
        Bytes{0xC7, 0xFF},            // a rule cut off
    };
    std::mt19937 random(13);
    for (int i = 0; i < 300; i++) {
        Bytes records;
        int count = 1 + int(random() % 40);
        for (int k = 0; k < count; k++) {
            uint8_t style = uint8_t(1 + random() % 255);
            records.push_back(style);
            records.push_back(uint8_t(random()));
            int textBytes = int(random() % 4);
            for (int t = 0; t < textBytes; t++) records.push_back(uint8_t(1 + random() % 255));
            records.push_back(0);
        }
        lessons.push_back(Lesson(records));
    }
    for (const Bytes& lesson : lessons) {
        for (int32_t alef : {97, 1488}) {
            App.FontAsciiBase = alef;
            App.Flags = kFlagReverse;
            size_t size = EstimateTextSize(lesson.data(), uint32_t(lesson.size()));
            std::vector<char16_t> buffer(size / 2);
            ASSERT_EQ(BuildLessonText(lesson.data(), uint32_t(lesson.size()), buffer.data(), size), 0);
        }
    }
    EXPECT_TRUE(shownBoxes.empty());
}

TEST_F(PlainTextTest, JoinsTextWithoutASeparator) {
    std::u16string old = u"old\r\n";
    size_t bytes = 0;
    char16_t* joined =
        JoinPlainText(reinterpret_cast<const uint8_t*>(old.data()), old.size() * 2, u"new\r\n", &bytes);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(std::u16string(joined), u"old\r\nnew\r\n");
    EXPECT_EQ(bytes, 22u);  // ten units and the zero unit
    std::free(joined);
    joined = JoinPlainText(nullptr, 0, u"new", &bytes);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(std::u16string(joined), u"new");
    EXPECT_EQ(bytes, 8u);
    std::free(joined);
}

}  // namespace
