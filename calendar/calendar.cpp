#include "calendar/calendar.h"

#include "platform/services/system.h"

namespace {

// Month lengths by [leap][month]; entry 0 of each row is unused.
const int32_t kGregorianMonthLength[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// The Hebrew month at which the search for a Hebrew date starts, by Gregorian month 1..12: the
// earliest Hebrew month that can contain a day of that Gregorian month.
const int32_t MonthGuessTable[13] = {0, 9, 10, 11, 12, 1, 2, 3, 4, 7, 7, 7, 8};

// Absolute day number of the day before 1 Tishri of Hebrew year 1, less HebrewElapsedDays' offset.
constexpr int32_t kHebrewEpochOffset = 1373429;

bool IsGregorianLeapYear(int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The remainder in 0..6 also for negative days: the first months of year 1 lie in a Hebrew year
// that began before day 1.
int32_t Mod7(int32_t n) {
    int32_t r = n % 7;
    return r < 0 ? r + 7 : r;
}

int32_t LastMonthOfYear(int32_t year) {
    return IsHebrewLeapYear(year) ? 13 : 12;
}

}  // namespace

int32_t GregorianDayOfYear(int32_t month, int32_t day, int32_t year) {
    int32_t n = day + 31 * (month - 1);
    if (month <= 2) return n;
    n -= (4 * month + 23) / 10;
    if (IsGregorianLeapYear(year)) n++;
    return n;
}

int32_t AbsFromGregorian(int32_t month, int32_t day, int32_t year) {
    int32_t prior = year - 1;
    return GregorianDayOfYear(month, day, year) + 365 * prior + prior / 4 - prior / 100 + prior / 400;
}

CalendarDate* GregorianFromAbs(CalendarDate* date, int32_t abs) {
    int32_t d0 = abs - 1;
    int32_t k400 = d0 / 146097, d1 = d0 % 146097;
    int32_t k100 = d1 / 36524, d2 = d1 % 36524;
    int32_t k4 = d2 / 1461, d3 = d2 % 1461;
    int32_t k1 = d3 / 365, d4 = d3 % 365;
    int32_t year = 400 * k400 + 100 * k100 + 4 * k4 + k1;
    if (k100 == 4 || k1 == 4) {
        // Only the last day of a 400-year or 4-year cycle (a leap year's 31 December) counts to 4.
        *date = {12, 31, year};
        return date;
    }
    year++;
    const int32_t* lengths = kGregorianMonthLength[IsGregorianLeapYear(year) ? 1 : 0];
    int32_t month = 1, day = d4 + 1;
    while (lengths[month] < day) day -= lengths[month++];
    *date = {month, day, year};
    return date;
}

bool IsHebrewLeapYear(int32_t year) {
    return (7 * year + 1) % 19 < 7;
}

int32_t HebrewElapsedDays(int32_t year) {
    int32_t cycleYear = (year - 1) % 19;
    int32_t monthsElapsed = 235 * ((year - 1) / 19) + 12 * cycleYear + (7 * cycleYear + 1) / 19;
    int32_t partsElapsed = 204 + 793 * (monthsElapsed % 1080);
    int32_t hoursElapsed = 5 + 12 * monthsElapsed + 793 * (monthsElapsed / 1080) + partsElapsed / 1080;
    int32_t conjunctionDay = 1 + 29 * monthsElapsed + hoursElapsed / 24;
    int32_t conjunctionParts = 1080 * (hoursElapsed % 24) + partsElapsed % 1080;

    int32_t day = conjunctionDay;
    if (conjunctionParts >= 19440 ||
        (conjunctionDay % 7 == 2 && conjunctionParts >= 9924 && !IsHebrewLeapYear(year)) ||
        (conjunctionDay % 7 == 1 && conjunctionParts >= 16789 && (7 * year - 6) % 19 < 7)) {
        day++;
    }
    int32_t weekday = day % 7;
    if (weekday == 0 || weekday == 3 || weekday == 5) day++;
    return day;
}

int32_t HebrewYearLength(int32_t year) {
    return HebrewElapsedDays(year + 1) - HebrewElapsedDays(year);
}

bool IsLongHeshvan(int32_t year) {
    return HebrewYearLength(year) % 10 == 5;
}

bool IsShortKislev(int32_t year) {
    return HebrewYearLength(year) % 10 == 3;
}

int32_t HebrewMonthLength(int32_t month, int32_t year) {
    switch (month) {
        case 2:
        case 4:
        case 6:
        case 10:
        case 13:
            return 29;
        case 8:
            return IsLongHeshvan(year) ? 30 : 29;
        case 9:
            return IsShortKislev(year) ? 29 : 30;
        case 12:
            return IsHebrewLeapYear(year) ? 30 : 29;
        default:
            return 30;
    }
}

int32_t AbsFromHebrew(int32_t month, int32_t day, int32_t year) {
    int32_t n = day;
    if (month >= kTishri) {
        for (int32_t m = kTishri; m < month; m++) n += HebrewMonthLength(m, year);
    } else {
        int32_t last = LastMonthOfYear(year);
        for (int32_t m = kTishri; m <= last; m++) n += HebrewMonthLength(m, year);
        for (int32_t m = kNisan; m < month; m++) n += HebrewMonthLength(m, year);
    }
    return n + HebrewElapsedDays(year) - kHebrewEpochOffset;
}

CalendarDate* HebrewFromAbs(CalendarDate* date, int32_t abs) {
    CalendarDate g;
    GregorianFromAbs(&g, abs);
    int32_t year = g.year + 3760;
    while (abs >= AbsFromHebrew(kTishri, 1, year + 1)) year++;
    int32_t last = LastMonthOfYear(year);
    int32_t month = MonthGuessTable[g.month];
    // In the first nine centuries 1 Tishri can fall in late August, before the guessed month
    // begins; the year's first month is then where the search must start.
    if (abs < AbsFromHebrew(month, 1, year)) month = kTishri;
    while (abs > AbsFromHebrew(month, HebrewMonthLength(month, year), year)) month = month % last + 1;
    *date = {month, abs - AbsFromHebrew(month, 1, year) + 1, year};
    return date;
}

int32_t WeekdayOf(int32_t abs) {
    return Mod7(abs);
}

int32_t WeekdayOnOrBefore(int32_t weekday, int32_t abs) {
    return abs - Mod7(abs - weekday);
}

CalendarDate* TodayLocal(CalendarDate* date) {
    LocalDateTime now;
    GetLocalDateTime(&now);
    *date = {now.month, now.day, now.year};
    return date;
}
