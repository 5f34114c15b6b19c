// The source text (book format, UTF-8) of the book's lesson that tables the weekly Torah readings and
// their Saturday dates, Israel and diaspora, for a run of Hebrew years; "orvendal-tool
// calendar-table" writes it to book/lessons/53.txt. The readings come from calendar/this_week.h;
// compiling the text into the book is the book compiler's.
#pragma once

#include <cstdint>
#include <cstdio>

// The years the book's table covers: it is the book's largest lesson, and its coded text must stay
// below the 65535 bytes that a lesson can hold.
constexpr int32_t kReadingTableFirstYear = 5785;
constexpr int32_t kReadingTableYears = 21;

// The Hebrew name of a portion 0..53 (UTF-8), or nullptr.
const char* PortionName(int32_t portion);

// Writes the Hebrew numeral of n (1..999: "כ\"ד", "תשפ\"ה", "ט\"ו") into out as UTF-8, with a
// gershayim before the last letter or a geresh after a single letter. Returns the length written
// (at most cap - 1); 0 when n is out of range.
int HebrewNumeral(char* out, int cap, int32_t n);

// Writes the lesson source for Hebrew years firstYear .. firstYear + years - 1 to out. Returns 0,
// or -1 when writing failed.
int WriteReadingTable(FILE* out, int32_t firstYear, int32_t years);
