/*
 * Provides system services: message boxes through a replaceable handler, the local date and time,
 * the last component of the time zone's name, the executable's path, and UTF-8/UTF-16 conversion.
 * The handler, fake clock and fake zone are file-scope state shared by every caller, and each
 * stays in force until it is reset with nullptr. Both converters 0-terminate within cap when cap
 * is positive and return the units written, not counting the terminator.
 */
#include "platform/services/system.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

MessageBoxHandler messageBoxHandler;
bool clockFaked;
LocalDateTime fakeClock;
bool zoneFaked;
char fakeZone[64];

// With no window to show, the box is printed to stderr as "caption: text", with no colon when the
// caption is empty and each part cut to its buffer. It is answered at once: IDYES for MB_YESNO and
// MB_YESNOCANCEL, IDOK otherwise.
int DefaultMessageBox(PlatformWindow*, const char16_t* text, const char16_t* caption, uint32_t flags) {
    char t[1024] = "", c[256] = "";
    if (text) Utf16ToUtf8(text, t, sizeof t);
    if (caption) Utf16ToUtf8(caption, c, sizeof c);
    std::fprintf(stderr, "%s%s%s\n", c, *c ? ": " : "", t);
    uint32_t kind = flags & 0xF;
    return (kind == MB_YESNO || kind == MB_YESNOCANCEL) ? IDYES : IDOK;
}

// The zone's IANA name from TZ ("Asia/Jerusalem" or ":Asia/Jerusalem"; a POSIX rule such as
// "IST-2" names no zone), else the target of /etc/localtime, else /etc/timezone.
bool IanaZoneName(char* out, size_t cap) {
    const char* tz = std::getenv("TZ");
    if (tz && *tz) {
        if (*tz == ':') tz++;
        // A full path such as "/usr/share/zoneinfo/Europe/Paris" is cut to the part after
        // "zoneinfo/", giving "Europe/Paris".
        const char* zoneinfo = std::strstr(tz, "zoneinfo/");
        if (zoneinfo) tz = zoneinfo + 9;
        // A value with a slash is taken even when it has digits, as "Etc/GMT+2" is. One without a
        // slash must start with a letter and hold no digit or comma, so "UTC" is taken and "IST-2"
        // falls through to the files.
        if (std::strchr(tz, '/') || std::isalpha((unsigned char)tz[0])) {
            bool rule = false;
            for (const char* p = tz; *p; p++)
                if (std::isdigit((unsigned char)*p) || *p == ',') rule = true;
            if (!rule || std::strchr(tz, '/')) {
                std::snprintf(out, cap, "%s", tz);
                return true;
            }
        }
    }
    char link[512];
    // readlink does not 0-terminate, so one byte is kept free for the terminator written below.
    ssize_t n = readlink("/etc/localtime", link, sizeof link - 1);
    if (n > 0) {
        link[n] = 0;
        const char* zoneinfo = std::strstr(link, "zoneinfo/");
        if (zoneinfo) {
            std::snprintf(out, cap, "%s", zoneinfo + 9);
            return true;
        }
    }
    FILE* f = std::fopen("/etc/timezone", "r");
    if (f) {
        char line[256] = "";
        bool ok = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        // Cuts at the first space, tab or line end, so "Europe/Paris\n" becomes "Europe/Paris".
        // The buffer starts empty, so a failed read leaves nothing.
        line[std::strcspn(line, "\r\n \t")] = 0;
        if (ok && *line) {
            std::snprintf(out, cap, "%s", line);
            return true;
        }
    }
    return false;
}

}  // namespace

int MessageBox(PlatformWindow* owner, const char16_t* text, const char16_t* caption, uint32_t flags) {
    MessageBoxHandler h = messageBoxHandler ? messageBoxHandler : DefaultMessageBox;
    return h(owner, text, caption, flags);
}

// Returns the previous handler so that a caller can restore it; nullptr brings back the stderr
// default.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler old = messageBoxHandler;
    messageBoxHandler = handler;
    return old;
}

void GetLocalDateTime(LocalDateTime* now) {
    if (clockFaked) {
        *now = fakeClock;
        return;
    }
    // Months come out as 1-12, years in full (tm_year counts from 1900), and weekday is 0 for
    // Sunday.
    time_t t = time(nullptr);
    struct tm tm;
    localtime_r(&t, &tm);
    now->year = tm.tm_year + 1900;
    now->month = tm.tm_mon + 1;
    now->day = tm.tm_mday;
    now->hour = tm.tm_hour;
    now->minute = tm.tm_min;
    now->second = tm.tm_sec;
    now->weekday = tm.tm_wday;
}

void SetFakeClock(const LocalDateTime* moment) {
    clockFaked = moment != nullptr;
    if (moment) fakeClock = *moment;
}

int GetTimeZoneName(char* out, int cap) {
    if (cap <= 0) return 0;
    char full[256];
    if (zoneFaked) {
        std::snprintf(full, sizeof full, "%s", fakeZone);
    } else if (!IanaZoneName(full, sizeof full)) {
        out[0] = 0;
        return 0;
    }
    // Only the last path component is returned, for a faked zone as well:
    // "America/Argentina/Buenos_Aires" gives "Buenos_Aires".
    const char* last = std::strrchr(full, '/');
    last = last ? last + 1 : full;
    // Asia/Tel_Aviv is an alias of Asia/Jerusalem.
    if (std::strcmp(last, "Tel_Aviv") == 0) last = "Jerusalem";
    // snprintf returns the untruncated length, so the result is clamped to what was written:
    // "Europe/Paris" with cap 4 gives "Par" and returns 3.
    int n = std::snprintf(out, cap, "%s", last);
    return n < cap ? n : cap - 1;
}

void SetFakeTimeZone(const char* name) {
    zoneFaked = name != nullptr;
    if (name) std::snprintf(fakeZone, sizeof fakeZone, "%s", name);
}

int GetModuleFileName(char16_t* out, int cap) {
    if (cap <= 0) return 0;
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        out[0] = 0;
        return 0;
    }
    path[n] = 0;
    return Utf8ToUtf16(path, out, cap);
}

int Utf8ToUtf16(const char* in, char16_t* out, int cap) {
    if (cap <= 0) return 0;
    int n = 0;
    const unsigned char* p = (const unsigned char*)in;
    while (*p && n < cap - 1) {
        uint32_t c = *p++;
        int extra = 0;
        if (c >= 0xF0 && c < 0xF8) { c &= 0x07; extra = 3; }
        else if (c >= 0xE0) { c &= 0x0F; extra = 2; }
        else if (c >= 0xC0) { c &= 0x1F; extra = 1; }
        else if (c >= 0x80) { c = 0xFFFD; }
        bool bad = false;
        for (int i = 0; i < extra; i++) {
            // A byte that is not a continuation byte, including the terminator of a string cut off
            // mid-sequence, ends the sequence as U+FFFD without being consumed. It is then read
            // again as the next lead byte.
            if ((*p & 0xC0) != 0x80) { bad = true; break; }
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (bad) c = 0xFFFD;
        if (c >= 0x10000) {
            // A pair is never split: when both halves do not fit, conversion stops. For U+1F600,
            // subtracting 0x10000 gives 0xF600, hence the units 0xD83D and 0xDE00.
            if (n + 2 > cap - 1) break;
            c -= 0x10000;
            out[n++] = char16_t(0xD800 + (c >> 10));
            out[n++] = char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out[n++] = char16_t(c);
        }
    }
    out[n] = 0;
    return n;
}

int Utf16ToUtf8(const char16_t* in, char* out, int cap) {
    if (cap <= 0) return 0;
    int n = 0;
    for (; *in; in++) {
        uint32_t c = *in;
        // A high surrogate followed by a low one is combined; a surrogate on its own becomes
        // U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && in[1] >= 0xDC00 && in[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[1] - 0xDC00);
            in++;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        char buf[4];
        int len;
        if (c < 0x80) { buf[0] = char(c); len = 1; }
        else if (c < 0x800) { buf[0] = char(0xC0 | (c >> 6)); buf[1] = char(0x80 | (c & 0x3F)); len = 2; }
        else if (c < 0x10000) {
            buf[0] = char(0xE0 | (c >> 12)); buf[1] = char(0x80 | ((c >> 6) & 0x3F));
            buf[2] = char(0x80 | (c & 0x3F)); len = 3;
        } else {
            buf[0] = char(0xF0 | (c >> 18)); buf[1] = char(0x80 | ((c >> 12) & 0x3F));
            buf[2] = char(0x80 | ((c >> 6) & 0x3F)); buf[3] = char(0x80 | (c & 0x3F)); len = 4;
        }
        // A character that does not fit whole ends the output, so it never ends mid-sequence.
        // U+00E9, for example, needs the two bytes 0xC3 0xA9.
        if (n + len > cap - 1) break;
        for (int i = 0; i < len; i++) out[n++] = buf[i];
    }
    out[n] = 0;
    return n;
}
