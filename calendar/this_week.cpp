/*
 * Finds the weekly Torah portion of a Saturday and the book lesson for it, and sets the app's
 * current lesson from that. SelectYearSchedule sorts a Hebrew year into one of 48 YearTypeTable
 * cells by leap, month-length kind, weekday of 1 Tishri and the Israel option; each cell points at
 * one of 15 ScheduleRows. DescribeWeek counts weeks from the year's first Saturday into that row,
 * carries festival Saturdays forward and maps the portion or pair to a lesson. ThisWeekLesson adds
 * the Israel decision, and SetLesson is the one writer of App.Lesson, App.LastPosition and
 * kFlagLessonChosen.
 */
#include "calendar/this_week.h"

#include <cstdio>

#include "platform/services/system.h"
#include "shell/app_state.h"
#include "shell/settings.h"

// clang-format off
const ScheduleRow ScheduleRows[kScheduleRowCount] = {
    // 0: 50 Saturdays
    {51, 52, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, -21, 23, 24, -1, 25, -26, -28, 30, -31, 33, 34, 35, 36, 37,
     38, 39, 40, -41, 43, 44, 45, 46, 47, 48, 49, -50, 0, 0, 0, 0, 0, 0},
    // 1: 50 Saturdays
    {51, 52, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, -21, 23, 24, -1, 25, -26, -28, 30, -31, 33, -1, 34, 35, 36,
     37, -38, 40, -41, 43, 44, 45, 46, 47, 48, 49, -50, 0, 0, 0, 0, 0, 0},
    // 2: 51 Saturdays
    {52, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, -21, 23, 24, -1, -1, 25, -26, -28, 30, -31, 33, 34, 35, 36,
     37, 38, 39, 40, -41, 43, 44, 45, 46, 47, 48, 49, 50, 0, 0, 0, 0, 0},
    // 3: 51 Saturdays
    {52, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, -21, 23, 24, -1, 25, -26, -28, 30, 31, 32, 33, 34, 35, 36,
     37, 38, 39, 40, -41, 43, 44, 45, 46, 47, 48, 49, 50, 0, 0, 0, 0, 0},
    // 4: 51 Saturdays
    {52, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, 21, 22, 23, 24, -1, 25, -26, -28, 30, -31, 33, 34, 35, 36,
     37, 38, 39, 40, -41, 43, 44, 45, 46, 47, 48, 49, 50, 0, 0, 0, 0, 0},
    // 5: 51 Saturdays
    {-1, 52, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
     15, 16, 17, 18, 19, 20, -21, 23, 24, -1, 25, -26, -28, 30, -31, 33, 34, 35, 36,
     37, 38, 39, 40, -41, 43, 44, 45, 46, 47, 48, 49, 50, 0, 0, 0, 0, 0},
    // 6: 51 Saturdays
    {-1, 52, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
     15, 16, 17, 18, 19, 20, -21, 23, 24, -1, 25, -26, -28, 30, -31, 33, 34, 35, 36,
     37, 38, 39, 40, -41, 43, 44, 45, 46, 47, 48, 49, -50, 0, 0, 0, 0, 0},
    // 7: 54 Saturdays
    {51, 52, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1, 28, 29, 30, 31, 32, 33,
     -1, 34, 35, 36, 37, -38, 40, -41, 43, 44, 45, 46, 47, 48, 49, -50, 0, 0},
    // 8: 54 Saturdays
    {51, 52, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1, 28, 29, 30, 31, 32, 33,
     34, 35, 36, 37, 38, 39, 40, -41, 43, 44, 45, 46, 47, 48, 49, -50, 0, 0},
    // 9: 55 Saturdays
    {51, 52, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1, -1, 28, 29, 30, 31, 32,
     33, 34, 35, 36, 37, 38, 39, 40, -41, 43, 44, 45, 46, 47, 48, 49, 50, 0},
    // 10: 55 Saturdays
    {51, 52, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1, 28, 29, 30, 31, 32, 33,
     34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 0},
    // 11: 55 Saturdays
    {52, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, -1, 29, 30, 31, 32, 33,
     34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 0},
    // 12: 55 Saturdays
    {52, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, -1, 29, 30, 31, 32, 33,
     34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, -50, 0},
    // 13: 55 Saturdays
    {-1, 52, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
     15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1, 28, 29, 30, 31, 32,
     33, 34, 35, 36, 37, 38, 39, 40, -41, 43, 44, 45, 46, 47, 48, 49, -50, 0},
    // 14: 55 Saturdays
    {-1, 52, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
     15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1, 28, 29, 30, 31, 32,
     33, -1, 34, 35, 36, 37, -38, 40, -41, 43, 44, 45, 46, 47, 48, 49, -50, 0},
};

// R(n) is the address of row n, so each cell reads as a row number. Example: a leap, long-Heshvan
// year with weekdayIndex 2 under Israel gives index 1 + 2 * (2 + 3 * (2 + 4)) = 41, the sixth cell
// of the "leap, Thursday" line, R(12).
#define R(n) &ScheduleRows[n]
// Columns: short Kislev (diaspora, Israel), regular (diaspora, Israel), long Heshvan (diaspora,
// Israel).
const ScheduleRow* const YearTypeTable[kYearTypeCount] = {
    R(0), R(0), nullptr, nullptr, R(1), R(0),            // common, 1 Tishri on Monday
    nullptr, nullptr, R(1), R(0), nullptr, nullptr,      // common, 1 Tishri on Tuesday
    nullptr, nullptr, R(2), R(3), R(4), R(4),            // common, 1 Tishri on Thursday
    R(5), R(5), nullptr, nullptr, R(6), R(6),            // common, 1 Tishri on Saturday
    R(7), R(8), nullptr, nullptr, R(9), R(10),           // leap, 1 Tishri on Monday
    nullptr, nullptr, R(9), R(10), nullptr, nullptr,     // leap, 1 Tishri on Tuesday
    R(11), R(11), nullptr, nullptr, R(12), R(12),        // leap, 1 Tishri on Thursday
    R(13), R(13), nullptr, nullptr, R(14), R(13),        // leap, 1 Tishri on Saturday
};
#undef R
// clang-format on

const uint8_t CombinedPortionKeys[8] = {21, 26, 28, 31, 38, 41, 50, 0};

// The book has lessons for the twelve portions of Genesis only.
const uint8_t PortionLessonTable[kPortionLessonCount] = {4, 6, 9, 12, 15, 18, 21, 24, 28, 30, 34, 37};

namespace {

// Whether name begins with prefix, ASCII letters compared without regard to case.
bool StartsWithNoCase(const char* name, const char* prefix) {
    // Stops at prefix's terminator. A shorter name stops earlier, because its 0 never equals a
    // non-zero prefix byte, so no byte past its end is read. An empty prefix always matches.
    for (; *prefix; name++, prefix++) {
        char a = *name, b = *prefix;
        // Only ASCII A..Z are folded; every other byte, UTF-8 included, must match exactly.
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The portion read on the week'th Saturday of the year: a festival Saturday takes the portion of
// the next Saturday that has one; when that is Bereshit, the week belongs to the last portion,
// which closes the cycle on the festival itself. A 0 read directly stays 0.
int32_t PortionAfterFestivals(const ScheduleRow& row, int32_t week) {
    // Example, row 2 and week 1: row[1] is kFestival, so the loop reads row[2], also kFestival,
    // then row[3] = 0 (Bereshit), which becomes kLastPortion. Weeks 1 and 2 therefore both give
    // 53.
    int32_t v = row[week];
    while (v == kFestival && week + 1 < kScheduleRowLength) {
        v = row[++week];
        if (v == 0) v = kLastPortion;
    }
    return v;
}

// A portion indexes the table directly. A pair -p looks for p among the keys: -21 is key 0, so it
// reads entry 54. kFestival (-1) matches no key and gives 0. Entries the initializer leaves out
// are zero, so those portions and pairs give 0 as well.
int32_t LessonOfPortion(int32_t portion) {
    if (portion >= 0) return portion < kPortionCount ? PortionLessonTable[portion] : 0;
    for (int i = 0; CombinedPortionKeys[i] != 0; i++)
        if (CombinedPortionKeys[i] == -portion) return PortionLessonTable[kPortionCount + i];
    return 0;
}

}  // namespace

// Short Kislev is tested before long Heshvan, so a year counts as kind 2 only when it is not
// short. schedule->options must be set before the call, since it is the only field read. The row
// stays nullptr on -1, and the caller must check for that before dereferencing it.
int SelectYearSchedule(YearSchedule* schedule, int32_t hebrewYear) {
    int32_t leap = IsHebrewLeapYear(hebrewYear) ? 1 : 0;
    int32_t kind = IsShortKislev(hebrewYear) ? 0 : IsLongHeshvan(hebrewYear) ? 2 : 1;
    int32_t start = AbsFromHebrew(kTishri, 1, hebrewYear);
    int32_t weekdayIndex = WeekdayOf(start) / 2;
    int32_t israel = (schedule->options & kScheduleIsrael) ? 1 : 0;
    schedule->row = YearTypeTable[israel + 2 * (kind + 3 * (weekdayIndex + 4 * leap))];
    // The Saturday on or after 1 Tishri: six days on from start, then back to a Saturday.
    schedule->firstSaturday = WeekdayOnOrBefore(kSaturday, start + 6);
    return schedule->row ? 0 : -1;
}

// The Hebrew year comes from the Saturday, not from day. A weekday late in Elul therefore reads
// from the new year's row.
int DescribeWeek(WeekReading* week, int32_t day, uint32_t options) {
    week->saturday = WeekdayOnOrBefore(kSaturday, day + 6);
    HebrewFromAbs(&week->hebrew, week->saturday);
    YearSchedule schedule = {};
    // Only the Israel bit reaches SelectYearSchedule; other bits in options are dropped.
    schedule.options = options & kScheduleIsrael;
    if (SelectYearSchedule(&schedule, week->hebrew.year) != 0) {
        week->scheduled = week->portion = kFestival;
        week->lesson = 0;
        return -1;
    }
    // Both days are Saturdays in the same Hebrew year, so the difference is a non-negative
    // multiple of 7.
    int32_t index = (week->saturday - schedule.firstSaturday) / 7;
    week->scheduled = (*schedule.row)[index];
    week->portion = PortionAfterFestivals(*schedule.row, index);
    week->lesson = LessonOfPortion(week->portion);
    return 0;
}

// The zone name is cut to the 64-byte buffer, which is enough for the two prefixes. The stored
// value defaults to 0, which means diaspora.
bool UseIsraelSchedule() {
    char zone[64];
    GetTimeZoneName(zone, sizeof zone);
    if (StartsWithNoCase(zone, "Israel") || StartsWithNoCase(zone, "Jerusalem")) return true;
    return ReadNumber(kMakerKey, u"Israel", 0) != 0;
}

int32_t ThisWeekLesson(int32_t today) {
    WeekReading week;
    // The return value is not checked: on failure DescribeWeek has already set lesson to 0, and
    // callers treat 0 as "no lesson".
    DescribeWeek(&week, today, UseIsraelSchedule() ? kScheduleIsrael : 0);
    return week.lesson;
}

int32_t LessonToOpen(int32_t thisWeekLesson) {
    // Maps 0 and anything above 53 to lesson 1, so the result can always be opened.
    return thisWeekLesson == 0 || thisWeekLesson > 53 ? 1 : thisWeekLesson;
}

void SetLesson(uint16_t lesson, bool force) {
    // Choosing the lesson that is already current keeps LastPosition, so the reader stays where it
    // was.
    if (lesson != 0) {
        App.Flags |= kFlagLessonChosen;
        if (lesson != App.Lesson) {
            App.Lesson = lesson;
            App.LastPosition = 0;
        }
        return;
    }
    // An explicit choice survives calendar updates unless force is set.
    if ((App.Flags & kFlagLessonChosen) && !force) return;
    CalendarDate today;
    TodayLocal(&today);
    int32_t n = ThisWeekLesson(AbsFromGregorian(today.month, today.day, today.year));
    // Compared before lesson 1 stands in for a week without a lesson, so such a week always opens
    // lesson 1 at its top.
    if (n != App.Lesson) {
        App.LastPosition = 0;
        App.Lesson = static_cast<uint16_t>(n);
    }
    // App.Lesson is never left at 0 here.
    App.Lesson = static_cast<uint16_t>(LessonToOpen(App.Lesson));
    // Clearing the flag lets later SetLesson(0, false) calls follow the calendar again.
    App.Flags &= ~kFlagLessonChosen;
}

int FormatWeekLine(char* out, int cap, int32_t day, const WeekReading* week) {
    // With no room, nothing is written, not even a terminator.
    if (cap <= 0) return 0;
    CalendarDate d, s;
    GregorianFromAbs(&d, day);
    GregorianFromAbs(&s, week->saturday);
    // The lesson column passes through LessonToOpen, so a week without a lesson prints 1. The
    // portion is printed raw: a pair shows as negative, for example -21.
    int n = std::snprintf(out, cap, "%04d-%02d-%02d\t%04d-%02d-%02d\t%d-%02d-%02d\t%d\t%d\n", d.year, d.month,
                          d.day, s.year, s.month, s.day, week->hebrew.year, week->hebrew.month,
                          week->hebrew.day, week->portion, LessonToOpen(week->lesson));
    // snprintf returns the length it would have needed. A cut line reports cap - 1, the bytes
    // actually stored before the terminator.
    return n < cap ? n : cap - 1;
}
