// orvendal-tool this-week and calendar-table: the weekly portion of given dates, and the source of the
// book's table of weekly readings.
#include <cstdio>
#include <cstring>

#include "calendar/calendar.h"
#include "calendar/reading_table.h"
#include "calendar/this_week.h"
#include "tools/commands.h"

namespace {

int ThisWeekUsage(const char* problem) {
    std::fprintf(stderr, "orvendal-tool this-week: %s\n", problem);
    std::fprintf(
        stderr,
        "usage: orvendal-tool this-week [--date YYYY-MM-DD] [--to YYYY-MM-DD] [--israel|--diaspora] "
        "[--labelled]\n");
    return 2;
}

// Reads exactly the given number of decimal digits, with no sign or spaces; the caller fixes their
// positions.
bool ParseNumber(const char* text, int digits, int32_t* value) {
    *value = 0;
    for (int i = 0; i < digits; i++) {
        if (text[i] < '0' || text[i] > '9') return false;
        *value = *value * 10 + (text[i] - '0');
    }
    return true;
}

// A Gregorian date YYYY-MM-DD within the calendar's exact range, as an absolute day.
bool ParseDate(const char* text, int32_t* abs) {
    int32_t year, month, day;
    if (std::strlen(text) != 10 || text[4] != '-' || text[7] != '-' || !ParseNumber(text, 4, &year) ||
        !ParseNumber(text + 5, 2, &month) || !ParseNumber(text + 8, 2, &day))
        return false;
    // The day is only bounded below here. The round trip below catches a day past the month's end:
    // 2023-02-30 comes back as a day in March, so the month differs and the date is refused.
    if (year < kFirstSupportedYear || year > kLastSupportedYear || month < 1 || month > 12 || day < 1)
        return false;
    *abs = AbsFromGregorian(month, day, year);
    // A day past the month's end would land in the next month.
    CalendarDate check;
    GregorianFromAbs(&check, *abs);
    return check.day == day && check.month == month;
}

// The tab-separated line scripts read, or the same fields named, one week a line.
int PrintWeek(int32_t day, uint32_t options, bool labelled) {
    WeekReading week;
    DescribeWeek(&week, day, options);
    char line[128];
    FormatWeekLine(line, sizeof line, day, &week);
    // For scripts, FormatWeekLine's line is printed unchanged. Otherwise it is cut at tabs and the
    // newline into at most five fields, each printed after its label and separated by ", ".
    if (!labelled) return std::fputs(line, stdout) < 0 ? -1 : 0;
    static const char* const kLabels[] = {"date", "saturday", "hebrew date", "portion", "lesson"};
    char* field = line;
    for (int i = 0; i < 5 && field; i++) {
        char* end = std::strpbrk(field, "\t\n");
        if (end) *end = 0;
        if (std::printf("%s%s: %s", i ? ", " : "", kLabels[i], field) < 0) return -1;
        field = end ? end + 1 : nullptr;
    }
    // Returns -1 on any failed write, which stops the loop in CmdThisWeek.
    return std::putchar('\n') < 0 ? -1 : 0;
}

}  // namespace

int CmdThisWeek(int argc, char** argv) {
    int32_t from = 0, to = 0;
    bool haveFrom = false, haveTo = false, israel = false, diaspora = false, labelled = false;
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        // A flag such as --date given as the last argument has no value, so it falls through to
        // the unknown-argument refusal.
        bool hasValue = i + 1 < argc;
        if (!std::strcmp(arg, "--date") && hasValue) {
            if (!ParseDate(argv[++i], &from)) return ThisWeekUsage("not a date of years 0001..9999");
            haveFrom = true;
        } else if (!std::strcmp(arg, "--to") && hasValue) {
            if (!ParseDate(argv[++i], &to)) return ThisWeekUsage("not a date of years 0001..9999");
            haveTo = true;
        } else if (!std::strcmp(arg, "--israel")) {
            israel = true;
        } else if (!std::strcmp(arg, "--diaspora")) {
            diaspora = true;
        } else if (!std::strcmp(arg, "--labelled")) {
            labelled = true;
        } else {
            return ThisWeekUsage("unknown argument or missing value");
        }
    }
    if (israel && diaspora) return ThisWeekUsage("--israel and --diaspora exclude each other");
    // Without --date, the first date is today's local date, and --to is then measured from today.
    if (!haveFrom) {
        CalendarDate today;
        TodayLocal(&today);
        from = AbsFromGregorian(today.month, today.day, today.year);
    }
    if (haveTo && to < from) return ThisWeekUsage("--to lies before the first date");
    // --israel forces the Israel schedule and --diaspora rules it out. With neither flag,
    // UseIsraelSchedule() decides.
    uint32_t options = israel || (!diaspora && UseIsraelSchedule()) ? kScheduleIsrael : 0;

    int rc = 0;
    if (!haveTo) {
        rc = PrintWeek(from, options, labelled);
    } else {
        // WeekdayOnOrBefore(kSaturday, from + 6) is the first Saturday on or after from: from
        // itself if it is a Saturday, otherwise a day within the next six. One line is printed per
        // Saturday up to and including to, stopping at the first failed write.
        for (int32_t saturday = WeekdayOnOrBefore(kSaturday, from + 6); saturday <= to && rc == 0;
             saturday += 7)
            rc = PrintWeek(saturday, options, labelled);
    }
    // The flush catches write errors still held in stdout's buffer.
    if (rc == 0 && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "orvendal-tool: could not write the output\n");
    return 1;
}

int CmdCalendarTable(int argc, char** argv) {
    const char* path = nullptr;
    // -o may be given more than once, and the last one wins.
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "-o") && i + 1 < argc) {
            path = argv[++i];
        } else {
            std::fprintf(stderr, "usage: orvendal-tool calendar-table [-o FILE]\n");
            return 2;
        }
    }
    // Without -o the table goes to stdout, which is not closed. A named file is closed and its
    // fclose is checked, because buffered writes may only fail then.
    FILE* out = path ? std::fopen(path, "w") : stdout;
    if (!out) {
        std::fprintf(stderr, "orvendal-tool: cannot write %s\n", path);
        return 1;
    }
    int rc = WriteReadingTable(out, kReadingTableFirstYear, kReadingTableYears);
    if (path && std::fclose(out) != 0) rc = -1;
    if (rc == 0) return 0;
    std::fprintf(stderr, "orvendal-tool: could not write %s\n", path ? path : "the output");
    return 1;
}
