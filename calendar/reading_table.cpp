/*
 * Writes a Saturday reading table as lines of text, each led by an optional directive such as
 * @title, @rule or @small. WriteReadingTable writes an introduction, then for each Hebrew year a
 * heading with the year's facts and one line per Saturday from 1 Tishri up to the next 1 Tishri.
 * Each Saturday line asks DescribeWeek for the diaspora and the Israel schedule and prints one
 * reading when they agree, both when they differ. Text is built in a fixed Line buffer that
 * truncates instead of overflowing. Any failed fprintf returns -1 up to the caller, which also
 * checks the stream after flushing.
 */
#include "calendar/reading_table.h"

#include <cstdarg>

#include "calendar/calendar.h"
#include "calendar/this_week.h"

namespace {

// Indexed by schedule values: a single portion is its own index, and a negative value -k names
// portions k and k+1 read together.
const char* const kPortionNames[kPortionCount] = {
    "בראשית", "נח",       "לך לך",  "וירא",   "חיי שרה", "תולדות",  "ויצא",  "וישלח",  "וישב",
    "מקץ",    "ויגש",     "ויחי",   "שמות",   "וארא",    "בא",      "בשלח",  "יתרו",   "משפטים",
    "תרומה",  "תצוה",     "כי תשא", "ויקהל",  "פקודי",   "ויקרא",   "צו",    "שמיני",  "תזריע",
    "מצורע",  "אחרי מות", "קדושים", "אמור",   "בהר",     "בחוקותי", "במדבר", "נשא",    "בהעלותך",
    "שלח",    "קרח",      "חוקת",   "בלק",    "פינחס",   "מטות",    "מסעי",  "דברים",  "ואתחנן",
    "עקב",    "ראה",      "שופטים", "כי תצא", "כי תבוא", "נצבים",   "וילך",  "האזינו", "וזאת הברכה",
};

// "in <month>", by Hebrew month 1 (Nisan) .. 13 (Adar II); Adar I is entry 12 in a leap year.
const char* const kInMonth[14] = {
    "",      "בניסן",  "באייר", "בסיון", "בתמוז", "באב",  "באלול",
    "בתשרי", "בחשוון", "בכסלו", "בטבת",  "בשבט",  "באדר", "באדר ב'",
};

// Indexed by WeekdayOf, 0 Sunday .. 6 Saturday.
const char* const kWeekdayNames[7] = {"ראשון", "שני", "שלישי", "רביעי", "חמישי", "שישי", "שבת"};

const char kNoWeeklyReading[] = "אין קריאת פרשת השבוע";

// One paragraph of the source, built up in place.
struct Line {
    // Add never writes past 1023 bytes of text, so the last byte stays free for the terminator.
    char text[1024];
    int length;
};

// vsnprintf returns the full length it wanted, so on truncation length advances only by room - 1.
// With length 1020, room is 4: a 10-byte piece writes 3 bytes and its terminator, length becomes
// 1023, and every later Add returns at room <= 1. A negative result adds nothing.
void Add(Line* line, const char* format, ...) {
    int room = static_cast<int>(sizeof line->text) - line->length;
    if (room <= 1) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line->text + line->length, room, format, args);
    va_end(args);
    if (n > 0) line->length += n < room ? n : room - 1;
}

// Day first, then month and year, all unpadded.
void AddGregorian(Line* line, int32_t abs) {
    CalendarDate g;
    GregorianFromAbs(&g, abs);
    Add(line, "%d.%d.%d", g.day, g.month, g.year);
}

// Month 12 in a leap year is Adar I, which the kInMonth entry for common years doesn't name, so it
// gets its own text.
void AddHebrewDate(Line* line, const CalendarDate& h) {
    char day[16];
    HebrewNumeral(day, sizeof day, h.day);
    bool adar1 = h.month == 12 && IsHebrewLeapYear(h.year);
    Add(line, "%s %s", day, adar1 ? "באדר א'" : kInMonth[h.month]);
}

// The festival that a Saturday without a weekly portion falls on, from its Hebrew date.
const char* FestivalName(const CalendarDate& h) {
    // Only Saturdays scheduled as kFestival reach here; any Hebrew date not matched below falls
    // through to the generic word.
    if (h.month == kTishri) {
        if (h.day <= 2) return "ראש השנה";
        if (h.day == 10) return "יום הכיפורים";
        if (h.day == 15 || h.day == 16) return "חג הסוכות";
        if (h.day >= 17 && h.day <= 21) return "חול המועד סוכות";
        if (h.day == 22) return "שמיני עצרת";
        if (h.day == 23) return "שמחת תורה";
    } else if (h.month == kNisan) {
        if (h.day == 15 || h.day == 16) return "חג הפסח";
        if (h.day >= 17 && h.day <= 20) return "חול המועד פסח";
        if (h.day == 21) return "שביעי של פסח";
        if (h.day == 22) return "אחרון של פסח";
    } else if (h.month == 3 && (h.day == 6 || h.day == 7)) {
        return "חג השבועות";
    }
    return "חג";
}

// What a Saturday with the schedule value `scheduled` reads, as it follows the date.
void AddReading(Line* line, int32_t scheduled, const CalendarDate& h) {
    // kFestival is tested first, so its value is never used as an index. A negative value -21
    // prints entries 21 and 22 joined by a hyphen.
    if (scheduled == kFestival)
        Add(line, "%s - %s", FestivalName(h), kNoWeeklyReading);
    else if (scheduled < 0)
        Add(line, "פרשות %s-%s", kPortionNames[-scheduled], kPortionNames[-scheduled + 1]);
    else
        Add(line, "פרשת %s", kPortionNames[scheduled]);
}

// The space goes in only when both parts are non-empty, so "@rule" prints alone and bare
// paragraphs start without a space.
int Emit(FILE* out, const char* directive, const char* text) {
    const char* gap = *directive && *text ? " " : "";
    return std::fprintf(out, "%s%s%s\n", directive, gap, text) < 0 ? -1 : 0;
}

int EmitLine(FILE* out, const char* directive, const Line& line) {
    return Emit(out, directive, line.text);
}

// The Hebrew date is taken from the diaspora description only, since both describe the same
// Saturday. When the schedules differ the Israel reading comes first, then the diaspora one.
int WriteSaturday(FILE* out, int32_t saturday) {
    WeekReading diaspora, israel;
    DescribeWeek(&diaspora, saturday, 0);
    DescribeWeek(&israel, saturday, kScheduleIsrael);
    Line line = {};
    AddGregorian(&line, saturday);
    Add(&line, ", ");
    AddHebrewDate(&line, diaspora.hebrew);
    Add(&line, ": ");
    if (diaspora.scheduled == israel.scheduled) {
        if (diaspora.scheduled == kFestival) Add(&line, "שבת ");
        AddReading(&line, diaspora.scheduled, diaspora.hebrew);
    } else {
        Add(&line, "בארץ ישראל ");
        AddReading(&line, israel.scheduled, israel.hebrew);
        Add(&line, "; בחוץ לארץ ");
        AddReading(&line, diaspora.scheduled, diaspora.hebrew);
    }
    return EmitLine(out, "@small", line);
}

// Only year % 1000 is written: 5785 becomes 785, which gives two hundred-letters, a ten-letter and
// a unit, shown with gershayim before the last. A short Kislev is checked before a long Heshvan; a
// year with neither is regular.
int WriteYearHeading(FILE* out, int32_t year, int32_t start) {
    char numeral[32];
    HebrewNumeral(numeral, sizeof numeral, year % 1000);
    Line heading = {};
    Add(&heading, "שנת %s", numeral);
    Line facts = {};
    int32_t length = HebrewYearLength(year);
    const char* kind = IsShortKislev(year) ? "חסרה" : IsLongHeshvan(year) ? "שלמה" : "כסדרה";
    Add(&facts, "%d: שנה %s %s, %d ימים. ראש השנה ביום %s, ", year,
        IsHebrewLeapYear(year) ? "מעוברת" : "פשוטה", kind, length, kWeekdayNames[WeekdayOf(start)]);
    AddGregorian(&facts, start);
    Add(&facts, ".");
    // The separator rule, then the centred heading, then the facts line; the first failure stops
    // the rest.
    if (Emit(out, "@rule", "") || EmitLine(out, "@center", heading)) return -1;
    return EmitLine(out, "@left", facts);
}

// start and next are the absolute days of 1 Tishri of this year and the next. start + 6 makes the
// first Saturday the one on or after start, which is start itself when 1 Tishri is a Saturday.
// Saturdays on or after next belong to the following year.
int WriteYear(FILE* out, int32_t year) {
    int32_t start = AbsFromHebrew(kTishri, 1, year);
    int32_t next = AbsFromHebrew(kTishri, 1, year + 1);
    if (WriteYearHeading(out, year, start)) return -1;
    for (int32_t saturday = WeekdayOnOrBefore(kSaturday, start + 6); saturday < next; saturday += 7)
        if (WriteSaturday(out, saturday)) return -1;
    return 0;
}

// Each paragraph is written with an empty directive, as plain text.
const char* const kIntroduction[] = {
    "בכל שבת קוראים בבית הכנסת פרשה אחת מן התורה, לפי סדר קבוע, וכך מסיימים את כל חמשת חומשי התורה "
    "בשנה אחת. הלוח שלפניכם מפרט, לכל שבת בשנים שבכותרת, את התאריך הלועזי, את התאריך העברי ואת "
    "הפרשה שקוראים בה. כל שנה בלוח מתחילה בשבת הראשונה שלה, שהיא שבת ראש השנה עצמו כשראש השנה חל "
    "בשבת, ומסתיימת בשבת האחרונה שלפני ראש השנה הבא.",
    "מספר השבתות בשנה איננו קבוע. בשנה פשוטה יש חמישים או חמישים ואחת שבתות, ובשנה מעוברת, שיש בה "
    "חודש נוסף, חמישים וארבע או חמישים וחמש. חלק מן השבתות האלה חלות בחגים, ובהן לא קוראים את פרשת "
    "השבוע. לכן בשנה פשוטה מחברים כמה זוגות של פרשות סמוכות וקוראים את שתיהן באותה שבת, כמו "
    "ויקהל-פקודי או תזריע-מצורע, ובשנה מעוברת קוראים את רובן בנפרד.",
    "שבת שחל בה חג, כמו יום הכיפורים או חול המועד סוכות ופסח, איננה שבת של פרשת השבוע: קוראים בה "
    "קריאה מיוחדת לחג, ופרשת השבוע נדחית לשבת שאחריה. שבתות כאלה מסומנות בלוח בשם החג.",
    "בחוץ לארץ חוגגים את החגים יום אחד יותר מאשר בארץ ישראל. כאשר היום האחרון של פסח או היום השני "
    "של שבועות חל בשבת, בחוץ לארץ קוראים בה קריאה של חג, ובארץ ישראל כבר ממשיכים לפרשה הבאה. מאותה "
    "שבת קוראים בשני המקומות פרשות שונות, עד שבחוץ לארץ מחברים שתי פרשות שבארץ ישראל קוראים בנפרד, "
    "והסדר חוזר להיות אחד. בשבתות האלה הלוח מציין את שתי הקריאות.",
    "פרשת וזאת הברכה, הפרשה האחרונה בתורה, איננה נקראת בשבת רגילה אלא בשמחת תורה, ומיד אחריה מתחילים "
    "שוב מבראשית. כאשר שמיני עצרת, שבארץ ישראל הוא גם שמחת תורה, חל בשבת, קוראים אותה בארץ ישראל באותה "
    "שבת, אבל כקריאת החג ולא כפרשת השבוע. לכן גם שבת כזאת מסומנת בלוח בשם החג.",
};

// Written after the introduction with the @small directive.
const char* const kNotes[] = {
    "התאריכים הלועזיים כתובים לפי הסדר יום, חודש ושנה. בראש כל שנה מצוין אם היא פשוטה או מעוברת, אם "
    "היא חסרה, כסדרה או שלמה, כמה ימים יש בה, ובאיזה יום בשבוע חל בה ראש השנה: אלה הנתונים שקובעים את "
    "סדר הפרשות באותה שנה.",
    "הלוח חושב בידי התוכנה עצמה, באותו חשבון של הלוח העברי שבו הפקודה \"השבוע\" מוצאת את פרשת השבוע. "
    "בשבועות של פרשות ספר בראשית היא פותחת את השיעור הראשי של הפרשה, ובשאר השבועות את דף הפתיחה.",
};

// The subtitle names the first and last year by their last three digits, as the year headings do.
int WriteIntroduction(FILE* out, int32_t firstYear, int32_t lastYear) {
    char first[32], last[32];
    HebrewNumeral(first, sizeof first, firstYear % 1000);
    HebrewNumeral(last, sizeof last, lastYear % 1000);
    Line subtitle = {};
    Add(&subtitle, "פרשות השבוע ותאריכי השבתות, בארץ ישראל ובחוץ לארץ, לשנים %s עד %s", first, last);
    if (Emit(out, "@title", "לוח קריאת התורה בשבתות") || EmitLine(out, "@subtitle", subtitle) ||
        Emit(out, "@back", ""))
        return -1;
    for (const char* paragraph : kIntroduction)
        if (Emit(out, "", paragraph)) return -1;
    for (const char* note : kNotes)
        if (Emit(out, "@small", note)) return -1;
    return 0;
}

}  // namespace

// Returns nullptr outside 0..kPortionCount-1.
const char* PortionName(int32_t portion) {
    return portion >= 0 && portion < kPortionCount ? kPortionNames[portion] : nullptr;
}

// Returns the bytes written. It returns 0, leaving an empty string when cap > 0, for n outside
// 1..999. The hundreds above 400 repeat the 400 letter: 900 is two of them and then 100.
int HebrewNumeral(char* out, int cap, int32_t n) {
    if (cap <= 0) return 0;
    out[0] = 0;
    if (n < 1 || n > 999) return 0;
    static const char* const kUnits[] = {"", "א", "ב", "ג", "ד", "ה", "ו", "ז", "ח", "ט"};
    static const char* const kTens[] = {"", "י", "כ", "ל", "מ", "נ", "ס", "ע", "פ", "צ"};
    static const char* const kHundreds[] = {"", "ק", "ר", "ש", "ת"};
    const char* letters[12];
    int count = 0;
    for (; n >= 400; n -= 400) letters[count++] = kHundreds[4];
    if (n >= 100) letters[count++] = kHundreds[n / 100];
    n %= 100;
    // Fifteen and sixteen are written nine and six, nine and seven, not with the letters of the Name.
    if (n == 15 || n == 16) {
        letters[count++] = kUnits[9];
        letters[count++] = kUnits[n - 9];
    } else {
        if (n >= 10) letters[count++] = kTens[n / 10];
        if (n % 10) letters[count++] = kUnits[n % 10];
    }
    // A gershayim before the last of several letters, a geresh after a single one.
    int length = 0;
    // The loop runs count + 1 times. The extra pass only adds a geresh after a single letter: 5
    // gives the letter and '. With several letters, the gershayim goes in front of the last one,
    // as in 15, which is written nine, gershayim, six.
    for (int i = 0; i <= count; i++) {
        const char* part = i < count ? letters[i] : count == 1 ? "'" : "";
        const char* mark = count > 1 && i == count - 1 ? "\"" : "";
        int n = std::snprintf(out + length, cap - length, "%s%s", mark, part);
        // When a piece doesn't fit, snprintf has still written what fits and a terminator, and cap
        // - 1 is returned as the buffer's filled length.
        if (n < 0 || n >= cap - length) return cap - 1;
        length += n;
    }
    return length;
}

// With years <= 0 only the introduction and the closing lines are written. The final fflush and
// ferror catch write failures held in the stream's buffer that the fprintf results didn't show.
int WriteReadingTable(FILE* out, int32_t firstYear, int32_t years) {
    if (WriteIntroduction(out, firstYear, firstYear + years - 1)) return -1;
    for (int32_t year = firstYear; year < firstYear + years; year++)
        if (WriteYear(out, year)) return -1;
    if (Emit(out, "@rule", "") || Emit(out, "@back", "")) return -1;
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : -1;
}
