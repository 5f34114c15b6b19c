#include "calendar/this_week.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/services/system.h"
#include "shell/app_state.h"
#include "shell/settings.h"
#include "tests/platform/services/settings_fixture.h"

namespace {

int32_t Day(int32_t year, int32_t month, int32_t day) {
    return AbsFromGregorian(month, day, year);
}

struct WeekCase {
    const char* name;
    int32_t year, month, day;
    uint32_t options;
    int32_t scheduled, portion, lesson;
};

TEST(ThisWeekTest, ReadingsOfKnownSaturdays) {
    static const WeekCase kCases[] = {
        {"Vayigash", 2023, 12, 23, 0, 10, 10, 34},
        {"Vayigash in Israel", 2023, 12, 23, kScheduleIsrael, 10, 10, 34},
        {"Bereshit", 2024, 10, 26, 0, 0, 0, 4},
        {"Bereshit in Israel", 2024, 10, 26, kScheduleIsrael, 0, 0, 4},
        // Sukkot, and Yom Kippur before it: the festival takes the next portion, and Bereshit there
        // becomes the last portion, which has no lesson.
        {"Sukkot", 2024, 10, 19, 0, kFestival, kLastPortion, 0},
        {"Yom Kippur", 2024, 10, 12, 0, kFestival, kLastPortion, 0},
        {"Yom Kippur in Israel", 2024, 10, 12, kScheduleIsrael, kFestival, kLastPortion, 0},
        {"Tazria-Metzora", 2023, 4, 22, 0, -26, -26, 0},
        {"Acharei Mot", 2022, 4, 30, 0, 28, 28, 0},
        {"Kedoshim in Israel", 2022, 4, 30, kScheduleIsrael, 29, 29, 0},
        // 5784 begins on a Saturday: its first Saturday is Rosh Hashanah and takes Haazinu.
        {"Rosh Hashanah", 2023, 9, 16, 0, kFestival, 52, 0},
        {"Rosh Hashanah in Israel", 2023, 9, 16, kScheduleIsrael, kFestival, 52, 0},
        {"Vayechi", 2025, 1, 11, 0, 11, 11, 37},
        {"Shemot", 2025, 1, 18, 0, 12, 12, 0},
    };
    for (const WeekCase& c : kCases) {
        SCOPED_TRACE(c.name);
        WeekReading week;
        ASSERT_EQ(DescribeWeek(&week, Day(c.year, c.month, c.day), c.options), 0);
        EXPECT_EQ(week.saturday, Day(c.year, c.month, c.day));
        EXPECT_EQ(week.scheduled, c.scheduled);
        EXPECT_EQ(week.portion, c.portion);
        EXPECT_EQ(week.lesson, c.lesson);
    }
}

TEST(ThisWeekTest, EveryDayOfAWeekBelongsToItsSaturday) {
    int32_t saturday = Day(2023, 12, 23);
    for (int32_t day = saturday - 6; day <= saturday + 1; day++) {
        WeekReading week;
        DescribeWeek(&week, day, 0);
        SCOPED_TRACE(day - saturday);
        if (day <= saturday) {
            EXPECT_EQ(week.saturday, saturday);
            EXPECT_EQ(week.portion, 10);
        } else {
            EXPECT_EQ(week.saturday, saturday + 7);
            EXPECT_EQ(week.portion, 11);
        }
    }
}

TEST(ThisWeekTest, LessonToOpen) {
    EXPECT_EQ(LessonToOpen(0), 1);
    EXPECT_EQ(LessonToOpen(54), 1);
    EXPECT_EQ(LessonToOpen(34), 34);
    EXPECT_EQ(LessonToOpen(53), 53);
}

TEST(ThisWeekTest, ToolLines) {
    char line[128];
    WeekReading week;
    DescribeWeek(&week, Day(2023, 12, 23), 0);
    FormatWeekLine(line, sizeof line, Day(2023, 12, 23), &week);
    EXPECT_STREQ(line, "2023-12-23\t2023-12-23\t5784-10-11\t10\t34\n");
    DescribeWeek(&week, Day(2024, 10, 26), kScheduleIsrael);
    FormatWeekLine(line, sizeof line, Day(2024, 10, 26), &week);
    EXPECT_STREQ(line, "2024-10-26\t2024-10-26\t5785-07-24\t0\t4\n");
    // A Thursday in Sukkot: its Saturday skips to the last portion, and lesson 1 opens.
    DescribeWeek(&week, Day(2024, 10, 17), 0);
    FormatWeekLine(line, sizeof line, Day(2024, 10, 17), &week);
    EXPECT_STREQ(line, "2024-10-17\t2024-10-19\t5785-07-17\t53\t1\n");
    DescribeWeek(&week, Day(2023, 4, 22), 0);
    FormatWeekLine(line, sizeof line, Day(2023, 4, 22), &week);
    EXPECT_STREQ(line, "2023-04-22\t2023-04-22\t5783-02-01\t-26\t1\n");
    // A short buffer gets a cut, terminated line.
    EXPECT_EQ(FormatWeekLine(line, 11, Day(2023, 4, 22), &week), 10);
    EXPECT_STREQ(line, "2023-04-22");
}

TEST(ThisWeekTest, YearTypeTableHoldsTheTwentyEightTypes) {
    int rows = 0;
    for (const ScheduleRow* row : YearTypeTable) rows += row != nullptr;
    EXPECT_EQ(rows, 28);
}

// The expansion of one row value into the portions read: a pair reads two.
int PortionsRead(int32_t value, int32_t* first) {
    if (value == kFestival) return 0;
    *first = value < 0 ? -value : value;
    return value < 0 ? 2 : 1;
}

// Whether a Hebrew date is a festival day on which no weekly portion is read; outside Israel the
// festivals of pilgrimage hold one more day.
bool IsFestivalDay(const CalendarDate& h, bool israel) {
    switch (h.month) {
        case kTishri:
            return h.day <= 2 || h.day == 10 || (h.day >= 15 && h.day <= (israel ? 22 : 23));
        case kNisan:
            return h.day >= 15 && h.day <= (israel ? 21 : 22);
        case 3:  // Sivan
            return h.day == 6 || (!israel && h.day == 7);
        default:
            return false;
    }
}

// Over every Hebrew year of the calendar's range and both schedules: the year type has a row, the
// row has exactly one value for each Saturday of the year, a Saturday has no portion exactly when
// it is a festival day there, and the portions run through the Torah in order without a gap or a
// repeat, across the turn of every year.
TEST(ThisWeekPropertyTest, EveryYearHasARowThatCoversItsSaturdays) {
    for (uint32_t options : {0u, kScheduleIsrael}) {
        int32_t expected = -1;
        for (int32_t year = 3761; year <= 13760; year++) {
            YearSchedule schedule = {};
            schedule.options = options;
            ASSERT_EQ(SelectYearSchedule(&schedule, year), 0) << "year " << year;
            ASSERT_NE(schedule.row, nullptr);
            const ScheduleRow& row = *schedule.row;
            int32_t saturdays = (AbsFromHebrew(kTishri, 1, year + 1) - schedule.firstSaturday + 6) / 7;
            ASSERT_LE(saturdays, kScheduleRowLength) << "year " << year;
            for (int i = saturdays; i < kScheduleRowLength; i++)
                ASSERT_EQ(row[i], 0) << "year " << year << " has a value after its last Saturday";
            for (int i = 0; i < saturdays; i++) {
                CalendarDate h;
                HebrewFromAbs(&h, schedule.firstSaturday + 7 * i);
                ASSERT_EQ(row[i] == kFestival, IsFestivalDay(h, options & kScheduleIsrael))
                    << "year " << year << " options " << options << " week " << i << " is " << h.month << "/"
                    << h.day;
                int32_t first = 0;
                int count = PortionsRead(row[i], &first);
                if (count == 0) continue;
                if (expected >= 0) {
                    ASSERT_EQ(first, expected) << "year " << year << " options " << options << " week " << i;
                }
                expected = (first + count) % kLastPortion;
            }
        }
    }
}

// Where the maker's "Israel" value lives, and a settings file of the test's own for it.
class IsraelDecisionTest : public SettingsFileTest {
protected:
    void TearDown() override {
        SetFakeTimeZone(nullptr);
        SettingsFileTest::TearDown();
    }
    void SetIsraelValue(uint32_t value) {
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        ASSERT_EQ(StoreValue(kMakerKey, u"Israel", REG_DWORD, bytes), kRegOk);
    }
};

TEST_F(IsraelDecisionTest, TimeZoneNames) {
    struct ZoneCase {
        const char* zone;
        bool israel;
    };
    static const ZoneCase kCases[] = {
        {"Asia/Jerusalem", true},
        {"Asia/Tel_Aviv", true},
        {"Israel", true},
        {"israel", true},
        {"Israel Daylight", true},
        {"jerusalem", true},
        {"JERUSALEM/Extra", false},
        {"Isra", false},
        {"Europe/London", false},
        {"Asia/Israeli", true},
        {"", false},
        {"Jerusale", false},
    };
    for (const ZoneCase& c : kCases) {
        SCOPED_TRACE(c.zone);
        SetFakeTimeZone(c.zone);
        EXPECT_EQ(UseIsraelSchedule(), c.israel);
    }
}

TEST_F(IsraelDecisionTest, MakersValueDecidesOutsideIsraelZones) {
    SetFakeTimeZone("America/New_York");
    EXPECT_FALSE(UseIsraelSchedule());
    // Read on every decision: a change shows at once.
    SetIsraelValue(1);
    EXPECT_TRUE(UseIsraelSchedule());
    SetIsraelValue(0);
    EXPECT_FALSE(UseIsraelSchedule());
    SetIsraelValue(7);
    EXPECT_TRUE(UseIsraelSchedule());
    // An Israel zone does not need it.
    SetIsraelValue(0);
    SetFakeTimeZone("Asia/Jerusalem");
    EXPECT_TRUE(UseIsraelSchedule());
}

// SetLesson runs against App, the clock, the zone and a settings file of the test's own.
class SetLessonTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        ResetAppState();
        SetFakeTimeZone("Europe/London");
    }
    void TearDown() override {
        SetFakeClock(nullptr);
        SetFakeTimeZone(nullptr);
        ResetAppState();
        SettingsFileTest::TearDown();
    }
    void SetToday(int32_t year, int32_t month, int32_t day) {
        LocalDateTime moment = {year, month, day, 9, 0, 0, 0};
        SetFakeClock(&moment);
    }
    void SetState(uint16_t lesson, uint16_t position, uint32_t flags) {
        App.Lesson = lesson;
        App.LastPosition = position;
        App.Flags = flags;
    }
};

TEST_F(SetLessonTest, ExplicitChoice) {
    SetState(5, 40, kDefaultFlags);
    SetLesson(7, false);
    EXPECT_EQ(App.Lesson, 7);
    EXPECT_EQ(App.LastPosition, 0);
    EXPECT_EQ(App.Flags, kDefaultFlags | kFlagLessonChosen);

    // The current lesson again keeps its place.
    SetState(7, 40, 0);
    SetLesson(7, true);
    EXPECT_EQ(App.Lesson, 7);
    EXPECT_EQ(App.LastPosition, 40);
    EXPECT_EQ(App.Flags, kFlagLessonChosen);
}

TEST_F(SetLessonTest, ChosenLessonSurvivesAStartWithoutToday) {
    SetToday(2023, 12, 20);
    SetState(9, 40, kDefaultFlags | kFlagLessonChosen);
    SetLesson(0, false);
    EXPECT_EQ(App.Lesson, 9);
    EXPECT_EQ(App.LastPosition, 40);
    EXPECT_EQ(App.Flags, kDefaultFlags | kFlagLessonChosen);
}

TEST_F(SetLessonTest, ThisWeekRecomputes) {
    struct Case {
        const char* name;
        uint16_t lesson, position;
        uint32_t flags;
        bool force;
        int32_t year, month, day;
        uint16_t wantLesson, wantPosition;
    };
    static const Case kCases[] = {
        {"forced over a chosen lesson", 9, 40, kDefaultFlags | kFlagLessonChosen, true, 2023, 12, 20, 34, 0},
        {"start following the calendar", 9, 40, kDefaultFlags, false, 2023, 12, 20, 34, 0},
        {"same lesson keeps its place", 34, 40, kDefaultFlags, false, 2023, 12, 23, 34, 40},
        {"no lesson this week", 9, 40, kDefaultFlags, false, 2024, 10, 17, 1, 0},
        // The week's 0 differs from the current 1, so the place resets though lesson 1 stays.
        {"no lesson, lesson 1 current", 1, 40, kDefaultFlags, false, 2024, 10, 17, 1, 0},
        {"first start", 0, 0, kDefaultFlags, false, 2024, 10, 26, 4, 0},
        {"stored lesson out of range", 60, 40, kDefaultFlags, false, 2022, 4, 30, 1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SetToday(c.year, c.month, c.day);
        SetState(c.lesson, c.position, c.flags);
        SetLesson(0, c.force);
        EXPECT_EQ(App.Lesson, c.wantLesson);
        EXPECT_EQ(App.LastPosition, c.wantPosition);
        EXPECT_EQ(App.Flags, kDefaultFlags);
    }
}

}  // namespace
