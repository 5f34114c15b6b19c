// Gregorian and Hebrew calendar arithmetic on absolute day numbers (day 1 = Monday, 1 January of
// year 1, proleptic Gregorian). Pure functions that hold no state, allocate nothing and report no
// errors; only TodayLocal reads the clock. Which portion a Saturday reads is calendar/this_week.h.
#pragma once

#include <cstdint>

// A date in either calendar. Gregorian months are 1 (January) .. 12; Hebrew months are counted from
// Nisan: 1 Nisan .. 6 Elul, 7 Tishri .. 12 Adar (Adar I in a leap year), 13 Adar II.
struct CalendarDate {
    int32_t month;
    int32_t day;
    int32_t year;
};

// Weekdays of absolute day numbers (day mod 7).
constexpr int32_t kSunday = 0;
constexpr int32_t kMonday = 1;
constexpr int32_t kTuesday = 2;
constexpr int32_t kWednesday = 3;
constexpr int32_t kThursday = 4;
constexpr int32_t kFriday = 5;
constexpr int32_t kSaturday = 6;

constexpr int32_t kNisan = 1;
constexpr int32_t kTishri = 7;
constexpr int32_t kAdar2 = 13;

// The Gregorian years in which the operations are exact (the tests check every day of them).
constexpr int32_t kFirstSupportedYear = 1;
constexpr int32_t kLastSupportedYear = 9999;

// Day of the Gregorian year, 1..366.
int32_t GregorianDayOfYear(int32_t month, int32_t day, int32_t year);
int32_t AbsFromGregorian(int32_t month, int32_t day, int32_t year);
// Fills *date with the Gregorian date of absolute day abs (abs >= 1) and returns date.
CalendarDate* GregorianFromAbs(CalendarDate* date, int32_t abs);

bool IsHebrewLeapYear(int32_t year);
// A day count e such that 1 Tishri of the year is absolute day e - 1373429 + 1: the molad of
// Tishri with its postponements.
int32_t HebrewElapsedDays(int32_t year);
// 353, 354 or 355 days in a common year, 383, 384 or 385 in a leap year.
int32_t HebrewYearLength(int32_t year);
bool IsLongHeshvan(int32_t year);
bool IsShortKislev(int32_t year);
// 29 or 30.
int32_t HebrewMonthLength(int32_t month, int32_t year);
int32_t AbsFromHebrew(int32_t month, int32_t day, int32_t year);
// Fills *date with the Hebrew date of absolute day abs and returns date.
CalendarDate* HebrewFromAbs(CalendarDate* date, int32_t abs);

// The weekday of an absolute day, 0 Sunday .. 6 Saturday.
int32_t WeekdayOf(int32_t abs);
// The last day on or before abs whose weekday is weekday (0 Sunday .. 6 Saturday). The Saturday on
// or after a day a is WeekdayOnOrBefore(kSaturday, a + 6).
int32_t WeekdayOnOrBefore(int32_t weekday, int32_t abs);

// Today's local Gregorian date from the platform clock; fills *date and returns it.
CalendarDate* TodayLocal(CalendarDate* date);
