// Services of the system the program runs on that are not windows or drawing: message boxes (shown
// by the window layer, recorded by the headless backend), the local date and time, the time zone's
// name and the program's file name. Tests replace the clock and the zone.
#pragma once

#include <cstdint>

struct PlatformWindow;

// Message-box flags and results, with the values the program's callers pass and expect.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONASTERISK = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal message box and returns the id of the button chosen. text and caption may be
// nullptr. Until a window layer installs its handler, the text goes to standard error and the
// result is IDOK (or IDYES for the yes/no kinds).
int MessageBox(PlatformWindow* owner, const char16_t* text, const char16_t* caption, uint32_t flags);
using MessageBoxHandler = int (*)(PlatformWindow* owner, const char16_t* text, const char16_t* caption,
                                  uint32_t flags);
// Installs a handler; returns the one it replaces. nullptr restores the default.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

struct LocalDateTime {
    int32_t year, month, day;  // month 1..12
    int32_t hour, minute, second;
    int32_t weekday;           // 0 Sunday .. 6 Saturday
};
void GetLocalDateTime(LocalDateTime* now);
// Makes GetLocalDateTime report this moment (nullptr: the real clock again).
void SetFakeClock(const LocalDateTime* moment);

// The name of the user's time zone: the last component of its IANA name ("Jerusalem" for
// Asia/Jerusalem), taken from TZ, else /etc/localtime, else /etc/timezone; empty when unknown.
// Aliases of Asia/Jerusalem report "Jerusalem". Returns the length written (at most cap - 1).
int GetTimeZoneName(char* out, int cap);
// Makes GetTimeZoneName report this name (nullptr: the system's zone again).
void SetFakeTimeZone(const char* name);

// The full path of the running program, UTF-16, 0-terminated; returns its length (0 when unknown).
int GetModuleFileName(char16_t* out, int cap);

// UTF-8 <-> UTF-16 helpers for the platform's edges. Return the length written, excluding the
// terminating 0 that is always stored (cap > 0). Invalid input becomes U+FFFD.
int Utf8ToUtf16(const char* in, char16_t* out, int cap);
int Utf16ToUtf8(const char16_t* in, char* out, int cap);
