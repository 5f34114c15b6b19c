// The weekly Torah portion of a Saturday and the lesson "This Week" opens: the fixed schedule tables
// (one row of portions per Hebrew year type, Israel and diaspora), the Israel decision, and
// SetLesson, which owns how the current lesson in App changes. The date arithmetic is
// calendar/calendar.h; loading and showing the lesson is the caller's.
#pragma once

#include <cstdint>

#include "calendar/calendar.h"

// Portion values: 0 (Bereshit) .. 52 (Haazinu); kLastPortion (Vezot Haberakhah) is never a
// Saturday's regular portion; a combined pair is the negative of its first portion (-21 = 21+22);
// kFestival marks a Saturday with no regular portion.
constexpr int32_t kFestival = -1;
constexpr int32_t kLastPortion = 53;
constexpr int32_t kPortionCount = 54;

// One Hebrew year's portions, one byte per Saturday from the first Saturday on or after 1 Tishri,
// filled with 0 after the year's last Saturday.
constexpr int kScheduleRowLength = 56;
constexpr int kScheduleRowCount = 15;
using ScheduleRow = int8_t[kScheduleRowLength];
extern const ScheduleRow ScheduleRows[kScheduleRowCount];

// The row of a year type, or nullptr for types that never occur, at index
// israel + 2 * (kind + 3 * (weekdayIndex + 4 * leap)); kind 0 short Kislev, 1 regular, 2 long
// Heshvan; weekdayIndex the weekday of 1 Tishri divided by 2.
constexpr int kYearTypeCount = 48;
extern const ScheduleRow* const YearTypeTable[kYearTypeCount];

// The first portion of each pair that can be read together, ended by 0.
extern const uint8_t CombinedPortionKeys[8];
// The lesson of each portion 0..53, then of each combined pair in the order of CombinedPortionKeys
// (entry 54 + i); 0 when the book has none.
constexpr int kPortionLessonCount = 61;
extern const uint8_t PortionLessonTable[kPortionLessonCount];

// YearSchedule::options bit: use the Israel schedule rather than the diaspora's.
constexpr uint32_t kScheduleIsrael = 0x200;

struct YearSchedule {
    uint32_t options;        // kScheduleIsrael or 0
    const ScheduleRow* row;  // the year's row
    int32_t firstSaturday;   // absolute day of the first Saturday on or after 1 Tishri
};

// Fills the row and first Saturday of Hebrew year hebrewYear for schedule->options. Returns 0, or
// -1 (row nullptr) for a year type that has no row, which the calendar never produces.
int SelectYearSchedule(YearSchedule* schedule, int32_t hebrewYear);

// What one Saturday reads.
struct WeekReading {
    int32_t saturday;     // absolute day: the Saturday on or after the day asked about
    CalendarDate hebrew;  // the Hebrew date of that Saturday
    int32_t scheduled;    // the year row's value for it: a portion, a pair or kFestival
    int32_t portion;      // the portion read in its place: a festival takes the next Saturday's
                          // portion, and kLastPortion where that would be portion 0
    int32_t lesson;       // the book's lesson for portion; 0 when it has none
};

// The reading of the week that ends on the Saturday on or after day, under options
// (kScheduleIsrael or 0). Fills *week and returns 0; -1 for a year without a row (week->lesson
// is then 0).
int DescribeWeek(WeekReading* week, int32_t day, uint32_t options);

// The Israel decision: the time zone's name begins with "Israel" or "Jerusalem" (either case), else
// the maker's value "Israel" under "software\Kelvarin" is non-zero. Reads the registry on every call
// that the zone does not settle.
bool UseIsraelSchedule();

// The lesson of the week that ends on the Saturday on or after today (an absolute day): 0 when the
// book has none for its portion. Reads the time zone and one registry value; changes nothing.
int32_t ThisWeekLesson(int32_t today);

// The lesson that opens for a ThisWeekLesson result: lesson 1 for a week without one (0 or above 53).
int32_t LessonToOpen(int32_t thisWeekLesson);

// Sets the current lesson. lesson != 0 is an explicit choice: App.Flags gets kFlagLessonChosen, and
// a different lesson becomes current at LastPosition 0. lesson 0 recomputes This Week from today's
// date, unless the current lesson was chosen explicitly and force is false; the lesson then
// follows the calendar (kFlagLessonChosen cleared). Loading and showing the lesson is the caller's.
void SetLesson(uint16_t lesson, bool force);

// The line "orvendal-tool this-week" prints for a day: the day, its Saturday, that Saturday's Hebrew
// date (year-month-day), the portion and the lesson that opens, separated by tabs, with a newline.
// Returns the length written (at most cap - 1).
int FormatWeekLine(char* out, int cap, int32_t day, const WeekReading* week);
