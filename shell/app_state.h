// The program's one application record, AppState, and the few program-wide values beside it.
// Every subsystem reads and writes the shared run-time state here; the settings store fills it at
// start-up and writes it back at exit. This file owns no behaviour beyond the exit-sequence guard.
#pragma once

#include <cstddef>
#include <cstdint>

struct ArticleView;
struct PlatformWindow;
struct PlatformBitmap;
struct PlatformFont;

// Face name of the reading font, its size (character-cell height in pixels; 0 = built-in sizes)
// and the code at which that font keeps the letter alef (97, 224 or 1488).
struct FontDesc {
    char16_t faceName[32];
    int32_t size;
    int32_t alefCode;
};

// Bits of AppState::Flags.
constexpr uint32_t kFlagLessonChosen = 0x4;       // the lesson was chosen by the reader, not the calendar
constexpr uint32_t kFlagScrollBarMask = 0xC0;     // either bit: the main window has a scroll bar
constexpr uint32_t kFlagReverse = 0x800;          // reverse the display order of Hebrew runs
constexpr uint32_t kFlagKeyPageStepMask = 0x700000;
constexpr uint32_t kFlagTapPageStepMask = 0x7000000;
constexpr uint32_t kFlagTapVertical = 0x10000000;  // tap paging splits the view into upper/lower halves
constexpr uint32_t kFlagTapPaging = 0x80000000;    // a tap that hits no link pages the text
constexpr uint32_t kDefaultFlags = 0xD1140040;

constexpr int kSearchStringSize = 34;
constexpr int32_t kMaxTextWidthComfortable = -1;  // MaxTextWidth's default: about 70 characters  // 33 bytes of stored-coding text and the terminating 0

struct AppState {
    void* Instance;
    // FontName, FontSize and FontAsciiBase are the application's FontDesc, in that order; Font
    // names the three together where a whole FontDesc is handed on.
    union {
        FontDesc Font;
        struct {
            char16_t FontName[32];
            int32_t FontSize;
            int32_t FontAsciiBase;
        };
    };
    uint16_t LastPosition;
    uint32_t Flags;
    uint16_t Lesson;
    uint8_t SearchString[kSearchStringSize];
    ArticleView* View;
    int32_t MenuBarOnBottom;
    int32_t MenuBarHeight;
    int32_t SurroundingGutter;
    PlatformWindow* MenuBar;
    PlatformWindow* MainWindow;
    PlatformBitmap* ClosedBitmap;
    PlatformBitmap* OpenBitmap;
    PlatformBitmap* LeafBitmap;
    uint16_t PreviousLesson;
    uint16_t PreviousPosition;
    uint16_t BookmarkCount;
    uint16_t* BookmarkList;
    uint16_t BookmarkFlags;
    int32_t TodaySwitch;
    // The widest the text column may be, in pixels: 0 no limit, below 0 (the default) about 70
    // characters of the body font. On a wider view the column is centred.
    int32_t MaxTextWidth;
};

// The buffer through which stored bytes become the 16-bit characters that are measured and drawn.
// alefOverride is 97 whenever no Hebrew run is being measured or drawn.
struct ConvBufferRec {
    char16_t* chars;    // capacity + 1 characters, owned
    int32_t capacity;   // characters held, not counting the terminating 0
    int32_t alefOverride;
};

extern AppState App;
extern int32_t IgnoreActivate;
extern int32_t FullScreen;
extern int32_t AllowSipInHebrewSearch;
extern PlatformWindow* TaskBarWindow;
extern PlatformFont* AboutLinkFont;
extern ConvBufferRec ConvBuffer;

// Clears AppState and the values beside it to their start-of-run state (ConvBuffer keeps its
// storage; its alefOverride is 97).
void ResetAppState();

// The exit sequence (save the settings, release the view and the bookmarks, post the quit
// message). The shell installs it at start-up; RunExitSequence runs it at most once per run,
// however many paths reach it (an out-of-memory message and then the window's destruction).
// Returns 1 when it ran now, 0 when it had already run or none is installed.
using ExitSequenceFn = void (*)();
void SetExitSequence(ExitSequenceFn fn);
int RunExitSequence();
// For tests that start the program more than once in one process; also forgets RanOutOfMemory.
void RearmExitSequence();
// 1 once the exit sequence has run in this run: the settings are written and App released.
int ExitSequenceRan();
// 1 once CheckedAlloc has failed in this run. Start-up checks it after each step that reads: a run
// that ran out of memory before its exit sequence was installed ends without saving anything.
int RanOutOfMemory();

// malloc for memory the program cannot go on without. On failure it shows "There is not enough
// memory, aborting" (caption "Error", error icon; once per run), runs the exit sequence (at most
// once per run) and returns nullptr; the caller then unwinds without touching the program's state
// further. Release with free.
void* CheckedAlloc(size_t size);
// What CheckedAlloc does when malloc fails (the message once, the exit sequence once), for memory
// the program could not go on without that was asked for elsewhere (the window layer's canvas).
void ReportOutOfMemory();
