/*
 * Tests the calendar conversions between Gregorian dates, Hebrew dates and a running day count in
 * which day 1 is 1 January of year 1, a Monday. Table tests check known dates, weekday arithmetic,
 * Hebrew year facts and TodayLocal read through a fake clock. The property tests walk every day of
 * the supported Gregorian range and every Hebrew year it touches, checking round trips,
 * consecutive days and month and year lengths. GregorianFromAbs and HebrewFromAbs fill the
 * caller's CalendarDate and return that same pointer, which the tests compare.
 */
#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include "platform/services/system.h"

namespace {

// One known date with its day number and weekday; the day count must convert back to the same
// date.
struct GregorianCase {
    int32_t month, day, year;
    int32_t abs;
    int32_t weekday;
};

TEST(CalendarTest, AbsoluteDayNumbersOfGregorianDates) {
    // The day numbers check each other: 730485 - 730179 = 306, the days from 29 February to 31
    // December 2000, and 730485 - 729024 = 1461, four years with one leap day.
    static const GregorianCase kCases[] = {
        {1, 1, 1, 1, kMonday},
        {2, 29, 2000, 730179, kTuesday},
        {7, 3, 2007, 732860, kTuesday},
        {12, 31, 2000, 730485, kSunday},   // the 100-year count reaches 4
        {12, 31, 1996, 729024, kTuesday},  // the 1-year count reaches 4
        {9, 16, 2023, 738779, kSaturday},
    };
    for (const GregorianCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(AbsFromGregorian(c.month, c.day, c.year), c.abs);
        EXPECT_EQ(WeekdayOf(c.abs), c.weekday);
        CalendarDate back;
        EXPECT_EQ(GregorianFromAbs(&back, c.abs), &back);
        EXPECT_EQ(back.month, c.month);
        EXPECT_EQ(back.day, c.day);
        EXPECT_EQ(back.year, c.year);
    }
}

// Days are counted from 1 January as day 1; 2000 and 2024 are leap years and 1900 is not, so 1
// March is day 61 in 2024 and 60 in 2023.
TEST(CalendarTest, GregorianDayOfYear) {
    EXPECT_EQ(GregorianDayOfYear(12, 31, 2000), 366);
    EXPECT_EQ(GregorianDayOfYear(12, 31, 1900), 365);
    EXPECT_EQ(GregorianDayOfYear(3, 1, 2024), 61);
    EXPECT_EQ(GregorianDayOfYear(3, 1, 2023), 60);
    EXPECT_EQ(GregorianDayOfYear(2, 29, 2024), 60);
}

// Hebrew months are numbered from Nisan as 1, so Tammuz is 4, Tishri 7, Tevet 10 and Adar 12, with
// Adar II as a thirteenth month in leap years.
struct HebrewCase {
    int32_t gMonth, gDay, gYear;
    int32_t hMonth, hDay, hYear;
};

TEST(CalendarTest, HebrewDatesOfGregorianDates) {
    static const HebrewCase kCases[] = {
        {7, 3, 2007, 4, 17, 5767},       {9, 16, 2023, kTishri, 1, 5784},
        {3, 21, 2024, kAdar2, 11, 5784}, {2, 20, 2024, 12, 11, 5784},  // Adar I of a leap year
        {3, 13, 2025, 12, 13, 5785},                                   // Adar of a common year
        {4, 13, 2025, kNisan, 15, 5785}, {12, 23, 2023, 10, 11, 5784},
    };
    for (const HebrewCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.gYear << "-" << c.gMonth << "-" << c.gDay);
        // Each case goes Gregorian to day count to Hebrew and then Hebrew back to the same day
        // count.
        int32_t abs = AbsFromGregorian(c.gMonth, c.gDay, c.gYear);
        CalendarDate h;
        EXPECT_EQ(HebrewFromAbs(&h, abs), &h);
        EXPECT_EQ(h.month, c.hMonth);
        EXPECT_EQ(h.day, c.hDay);
        EXPECT_EQ(h.year, c.hYear);
        EXPECT_EQ(AbsFromHebrew(c.hMonth, c.hDay, c.hYear), abs);
    }
}

struct YearCase {
    int32_t year;
    bool leap;
    int32_t length;
    bool longHeshvan, shortKislev;
    int32_t firstDayWeekday;
};

// Heshvan (month 8) has 29 or 30 days and Kislev (month 9) 30 or 29; month 12 has 30 days only in
// a leap year, where it is Adar I.
TEST(CalendarTest, HebrewYearFacts) {
    static const YearCase kCases[] = {
        {5784, true, 383, false, true, kSaturday},
        {5785, false, 355, true, false, kThursday},
        {5786, false, 354, false, false, kTuesday},
    };
    for (const YearCase& c : kCases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(IsHebrewLeapYear(c.year), c.leap);
        EXPECT_EQ(HebrewYearLength(c.year), c.length);
        EXPECT_EQ(IsLongHeshvan(c.year), c.longHeshvan);
        EXPECT_EQ(IsShortKislev(c.year), c.shortKislev);
        // 5784's new year on a Saturday matches 16 September 2023, a Saturday, in the table above.
        EXPECT_EQ(WeekdayOf(AbsFromHebrew(kTishri, 1, c.year)), c.firstDayWeekday);
        EXPECT_EQ(HebrewMonthLength(8, c.year), c.longHeshvan ? 30 : 29);
        EXPECT_EQ(HebrewMonthLength(9, c.year), c.shortKislev ? 29 : 30);
        EXPECT_EQ(HebrewMonthLength(12, c.year), c.leap ? 30 : 29);
    }
}

// WeekdayOnOrBefore(k, d + 6) gives the first weekday k on or after d: the Tuesday 732860 plus 6
// is 732866, and the Saturday on or before it is 732864; a day that is already a Saturday gives
// itself.
TEST(CalendarTest, SaturdayOnOrAfter) {
    int32_t tuesday = AbsFromGregorian(7, 3, 2007);
    EXPECT_EQ(WeekdayOnOrBefore(kSaturday, tuesday + 6), 732864);
    EXPECT_EQ(WeekdayOnOrBefore(kSaturday, 732864 + 6), 732864);
    // Two weeks starting at 732858, the Sunday before that Tuesday, so each weekday is tried
    // twice.
    for (int32_t day = 732858; day < 732858 + 14; day++) {
        int32_t saturday = WeekdayOnOrBefore(kSaturday, day + 6);
        EXPECT_EQ(WeekdayOf(saturday), kSaturday);
        EXPECT_GE(saturday, day);
        EXPECT_LT(saturday - day, 7);
    }
    // Day 1 lies in a Hebrew year that began before it: the weekday arithmetic stays exact there.
    EXPECT_EQ(WeekdayOnOrBefore(kSaturday, -100), -106);
    // -100 goes to -106 rather than toward zero, so negative day numbers keep the same seven-day
    // cycle in which day 0 is a Sunday.
    EXPECT_EQ(WeekdayOf(-106), kSaturday);
    EXPECT_EQ(WeekdayOf(0), kSunday);
}

TEST(CalendarTest, MonthAfterAdar) {
    CalendarDate h;
    HebrewFromAbs(&h, AbsFromHebrew(12, 29, 5785) + 1);  // common year: Adar is followed by Nisan
    EXPECT_EQ(h.month, kNisan);
    EXPECT_EQ(h.day, 1);
    HebrewFromAbs(&h, AbsFromHebrew(12, 30, 5784) + 1);  // leap year: Adar I by Adar II
    EXPECT_EQ(h.month, kAdar2);
    EXPECT_EQ(h.day, 1);
    HebrewFromAbs(&h, AbsFromHebrew(kAdar2, 29, 5784) + 1);
    EXPECT_EQ(h.month, kNisan);
}

// In the early centuries 1 Tishri can fall in late August, before the month at which the search of
// an August date starts (Tammuz of the new year); the date must still come out in Tishri.
TEST(CalendarTest, TishriBeginningInAugust) {
    // Thirty August of year 7 must be in Tishri of 3768, with a day number that converts back
    // exactly.
    int32_t abs = AbsFromGregorian(8, 30, 7);
    CalendarDate h;
    HebrewFromAbs(&h, abs);
    EXPECT_EQ(h.year, 3768);
    EXPECT_EQ(h.month, kTishri);
    EXPECT_GE(h.day, 1);
    EXPECT_EQ(AbsFromHebrew(h.month, h.day, h.year), abs);
}

// The fake moment is two seconds before midnight and must still give the same date; the clock is
// reset before the checks so later tests read the real one.
TEST(CalendarTest, TodayLocalReadsTheClock) {
    LocalDateTime moment = {2024, 10, 26, 23, 59, 58, kSaturday};
    SetFakeClock(&moment);
    CalendarDate today;
    EXPECT_EQ(TodayLocal(&today), &today);
    SetFakeClock(nullptr);
    EXPECT_EQ(today.month, 10);
    EXPECT_EQ(today.day, 26);
    EXPECT_EQ(today.year, 2024);
}

// Every day of Gregorian years 1..9999: both conversions are inverse to the running day count and
// to each other, and every Hebrew date produced is a valid date of its year.
TEST(CalendarPropertyTest, EveryDayConvertsBothWays) {
    // h always holds the Hebrew date of the day before abs; it is primed with day 1 so the first
    // comparison has a predecessor.
    int32_t abs = 1;
    CalendarDate h;
    HebrewFromAbs(&h, abs);
    int failures = 0;
    // The walk stops after five failures so one fault does not flood the output.
    for (int32_t year = kFirstSupportedYear; year <= kLastSupportedYear && failures < 5; year++) {
        for (int32_t month = 1; month <= 12; month++) {
            // The loop has no end test: it breaks, before abs is advanced, when the day count
            // lands in the next month, so that abs starts the next month.
            for (int32_t day = 1;; day++, abs++) {
                CalendarDate g;
                GregorianFromAbs(&g, abs);
                if (g.month != month) break;
                CalendarDate next;
                HebrewFromAbs(&next, abs);
                int32_t monthLength = HebrewMonthLength(next.month, next.year);
                // A day passes when both conversions agree with the counters and the Hebrew day
                // and month lie within the year's bounds; the following line accepts a Hebrew day
                // 1 only after a day 29 or 30.
                bool ok = g.day == day && g.year == year && AbsFromGregorian(month, day, year) == abs &&
                          next.day >= 1 && next.day <= monthLength && next.month >= 1 &&
                          next.month <= (IsHebrewLeapYear(next.year) ? 13 : 12) &&
                          AbsFromHebrew(next.month, next.day, next.year) == abs;
                // Consecutive days are consecutive Hebrew dates.
                if (abs > 1) ok = ok && (next.day == h.day + 1 || (next.day == 1 && h.day >= 29));
                if (!ok) {
                    ADD_FAILURE() << "day " << abs << " (" << year << "-" << month << "-" << day << ") gives "
                                  << g.year << "-" << g.month << "-" << g.day << " and Hebrew " << next.year
                                  << "-" << next.month << "-" << next.day;
                    failures++;
                }
                // The predecessor advances even after a failure, so each day is compared with the
                // real previous day.
                h = next;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Every Hebrew year the range produces (3761 holds 1 January of year 1, 13760 the end of 9999).
TEST(CalendarPropertyTest, EveryYearHasAValidLengthAndFirstDay) {
    for (int32_t year = 3761; year <= 13760; year++) {
        int32_t length = HebrewYearLength(year);
        bool leap = IsHebrewLeapYear(year);
        int32_t weekday = WeekdayOf(AbsFromHebrew(kTishri, 1, year));
        int32_t months = 0;
        for (int32_t m = 1; m <= (leap ? 13 : 12); m++) months += HebrewMonthLength(m, year);
        // Common years are 353 to 355 days and leap years 383 to 385; 1 Tishri never falls on a
        // Sunday, Wednesday or Friday; the month lengths must sum to the year length and match the
        // gap between two new years.
        bool ok = (leap ? length >= 383 && length <= 385 : length >= 353 && length <= 355) &&
                  weekday != kSunday && weekday != kWednesday && weekday != kFriday && months == length &&
                  AbsFromHebrew(kTishri, 1, year + 1) - AbsFromHebrew(kTishri, 1, year) == length;
        if (!ok) {
            ADD_FAILURE() << "year " << year << ": length " << length << ", 1 Tishri on weekday " << weekday
                          << ", months sum to " << months;
            // The first bad year ends the test.
            return;
        }
    }
}

}  // namespace
