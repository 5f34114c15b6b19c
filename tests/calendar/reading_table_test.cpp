/*
 * Tests the reading table writer and its helpers: HebrewNumeral's letter numerals, PortionName's
 * lookup, and WriteReadingTable's output as a lesson source in the book's directive format.
 * TableLines writes the table to a temporary file and splits it into lines. SplitLine, DecodeUtf8
 * and HebrewParagraphFault check each line's directive and characters while a running count
 * estimates the lesson's coded size. A second test looks up exact lines for known Saturdays of
 * five years.
 */
#include "calendar/reading_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/this_week.h"

namespace {

// A one-letter numeral ends with an apostrophe, and a longer one has a double quote before its
// last letter; 15 and 16 use the letters the table shows.
TEST(ReadingTableTest, HebrewNumerals) {
    struct Case {
        int32_t n;
        const char* text;
    };
    static const Case kCases[] = {
        {1, "א'"},     {9, "ט'"},       {10, "י'"},      {11, "י\"א"},     {15, "ט\"ו"},
        {16, "ט\"ז"},  {24, "כ\"ד"},    {30, "ל'"},      {400, "ת'"},      {785, "תשפ\"ה"},
        {800, "ת\"ת"}, {814, "תתי\"ד"}, {515, "תקט\"ו"}, {999, "תתקצ\"ט"},
    };
    char out[32];
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.n);
        // The returned count is the number of UTF-8 bytes written, not of letters.
        EXPECT_EQ(HebrewNumeral(out, sizeof out, c.n), static_cast<int>(std::string(c.text).size()));
        EXPECT_STREQ(out, c.text);
    }
    // Zero and 1000 lie outside the numerals written, give 0 and leave an empty string.
    EXPECT_EQ(HebrewNumeral(out, sizeof out, 0), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(HebrewNumeral(out, sizeof out, 1000), 0);
    // A short buffer is cut and stays terminated.
    EXPECT_EQ(HebrewNumeral(out, 4, 785), 3);
    EXPECT_EQ(out[3], 0);
}

// Portions are numbered from 0 up to kLastPortion; 54 and -1 give nullptr.
TEST(ReadingTableTest, PortionNames) {
    EXPECT_STREQ(PortionName(0), "בראשית");
    EXPECT_STREQ(PortionName(21), "ויקהל");
    EXPECT_STREQ(PortionName(52), "האזינו");
    EXPECT_STREQ(PortionName(kLastPortion), "וזאת הברכה");
    EXPECT_EQ(PortionName(54), nullptr);
    EXPECT_EQ(PortionName(-1), nullptr);
}

// Returns no lines when no temporary file can be made, which the caller's size assertion then
// reports; the writer must return 0.
std::vector<std::string> TableLines(int32_t firstYear, int32_t years) {
    std::vector<std::string> lines;
    FILE* f = std::tmpfile();
    if (!f) return lines;
    EXPECT_EQ(WriteReadingTable(f, firstYear, years), 0);
    std::rewind(f);
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    // Text left after the last newline means the output did not end with one.
    EXPECT_TRUE(line.empty()) << "the last line has no newline";
    std::fclose(f);
    return lines;
}

// Splits a source line into its directive ("" for a body paragraph) and its text.
void SplitLine(const std::string& line, std::string* directive, std::string* text) {
    // The directive runs up to the first space: "@center x" gives "@center" and "x", and a bare
    // "@back" gives "@back" and empty text.
    directive->clear();
    *text = line;
    if (line.empty() || line[0] != '@') return;
    size_t space = line.find(' ');
    *directive = line.substr(0, space);
    *text = space == std::string::npos ? "" : line.substr(space + 1);
}

// The lead byte sets the count of continuation bytes, and 0x3F >> extra masks its payload bits: D7
// 90 gives (0x17 << 6) | 0x10 = 0x5D0, the first Hebrew letter. A sequence cut by the end of the
// string keeps the bits read so far.
std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < s.size(); k++) code = (code << 6) | (s[i + k] & 0x3F);
        out.push_back(code);
        i += extra + 1;
    }
    return out;
}

// What the book format lets a Hebrew paragraph hold: Hebrew letters and bytes below 0x100, but no
// Latin lower-case letters (their codes are the letters') and no '~'; no space at either end and
// no two in a row.
std::string HebrewParagraphFault(const std::u32string& text) {
    // Returns the first fault found as a short description, or an empty string when the text
    // passes.
    if (text.empty()) return "empty";
    if (text.front() == U' ' || text.back() == U' ') return "space at an end";
    for (size_t i = 0; i < text.size(); i++) {
        char32_t c = text[i];
        if (c >= U'a' && c <= U'z') return "Latin lower-case letter";
        if (c == U'~') return "tilde";
        // 0x5D0 to 0x5EA is the Unicode range of the Hebrew letters; all other code points at or
        // above 0x100 are refused.
        if (c >= 0x100 && (c < 0x5D0 || c > 0x5EA)) return "character outside the coding";
        if (c == U' ' && i > 0 && text[i - 1] == U' ') return "two spaces";
    }
    return "";
}

// The table must open with a title, a subtitle and a back link and must end with a back link.
TEST(ReadingTableTest, TableIsAValidLessonSource) {
    std::vector<std::string> lines = TableLines(kReadingTableFirstYear, kReadingTableYears);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("@title ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("@subtitle ", 0), 0u);
    EXPECT_EQ(lines[2], "@back");
    EXPECT_EQ(lines.back(), "@back");

    // The coded size: one byte per character, a style and an indent byte and a 0 per paragraph,
    // three bytes per rule, eight for a back link, and the end marker.
    size_t coded = 1;
    // One centred heading is expected for each year, and each Saturday is an @small paragraph
    // beginning with a digit of its date.
    int headings = 0, saturdays = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        std::string directive, text;
        SplitLine(line, &directive, &text);
        // Rules and back links take no text and add a fixed number of bytes.
        if (directive == "@rule" || directive == "@back") {
            EXPECT_EQ(text, "");
            coded += directive == "@rule" ? 3 : 8;
            continue;
        }
        static const char* const kParagraphs[] = {"", "@title", "@subtitle", "@center", "@small", "@left"};
        bool known = false;
        for (const char* d : kParagraphs) known = known || directive == d;
        EXPECT_TRUE(known) << "unknown directive";
        std::u32string chars = DecodeUtf8(text);
        EXPECT_EQ(HebrewParagraphFault(chars), "");
        // Three bytes per paragraph beyond its characters: style, indent and terminator.
        coded += chars.size() + 3;
        headings += directive == "@center";
        saturdays += directive == "@small" && !text.empty() && text[0] >= '0' && text[0] <= '9';
    }
    EXPECT_EQ(headings, kReadingTableYears);
    int32_t first = AbsFromHebrew(kTishri, 1, kReadingTableFirstYear);
    int32_t end = AbsFromHebrew(kTishri, 1, kReadingTableFirstYear + kReadingTableYears);
    // The Saturdays from the first one on or after 1 Tishri of the first year up to the first new
    // year after the table; adding 6 before dividing by 7 rounds the count up.
    EXPECT_EQ(saturdays, (end - WeekdayOnOrBefore(kSaturday, first + 6) + 6) / 7);
    // The table is the book's largest lesson, 30 to 60 KB of text; a lesson holds at most 65535 bytes.
    EXPECT_GT(coded, 30u * 1024);
    // The lower bound keeps the table from being cut short, and the upper bound keeps it well
    // below the 65535-byte limit.
    EXPECT_LT(coded, 60u * 1024);
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& line : lines)
        if (line == wanted) return true;
    return false;
}

TEST(ReadingTableTest, SaturdaysOfKnownYears) {
    std::vector<std::string> lines = TableLines(5782, 5);
    static const char* const kWanted[] = {
        "@center שנת תשפ\"ה",
        "@left 5785: שנה פשוטה שלמה, 355 ימים. ראש השנה ביום חמישי, 3.10.2024.",
        "@left 5784: שנה מעוברת חסרה, 383 ימים. ראש השנה ביום שבת, 16.9.2023.",
        "@small 16.9.2023, א' בתשרי: שבת ראש השנה - אין קריאת פרשת השבוע",
        "@small 12.10.2024, י' בתשרי: שבת יום הכיפורים - אין קריאת פרשת השבוע",
        "@small 19.10.2024, י\"ז בתשרי: שבת חול המועד סוכות - אין קריאת פרשת השבוע",
        "@small 26.10.2024, כ\"ד בתשרי: פרשת בראשית",
        "@small 23.12.2023, י\"א בטבת: פרשת ויגש",
        "@small 22.4.2023, א' באייר: פרשות תזריע-מצורע",
        "@small 18.3.2023, כ\"ה באדר: פרשות ויקהל-פקודי",
        "@small 22.3.2025, כ\"ב באדר: פרשת ויקהל",
        "@small 30.7.2022, ב' באב: בארץ ישראל פרשת מסעי; בחוץ לארץ פרשות מטות-מסעי",
        "@small 2.3.2024, כ\"ב באדר א': פרשת כי תשא",
        "@small 23.4.2022, כ\"ב בניסן: בארץ ישראל פרשת אחרי מות; בחוץ לארץ אחרון של פסח - אין קריאת פרשת "
        "השבוע",
        "@small 30.4.2022, כ\"ט בניסן: בארץ ישראל פרשת קדושים; בחוץ לארץ פרשת אחרי מות",
        "@small 23.5.2026, ז' בסיון: בארץ ישראל פרשת נשא; בחוץ לארץ חג השבועות - אין קריאת פרשת השבוע",
    };
    for (const char* wanted : kWanted) EXPECT_TRUE(HasLine(lines, wanted)) << wanted;
    // Vezot Haberakhah is a festival reading: no Saturday of the table lists it as a weekly portion.
    for (const std::string& line : lines) {
        // A Saturday line has a digit right after the seven characters of "@small ".
        bool saturday = line.rfind("@small ", 0) == 0 && line[7] >= '0' && line[7] <= '9';
        EXPECT_FALSE(saturday && line.find("וזאת הברכה") != std::string::npos) << line;
    }
}

}  // namespace
