#include "shell/settings_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "index/bookmarks.h"
#include "index/navigation.h"
#include "platform/draw/gdi.h"
#include "platform/services/registry.h"
#include "platform/services/system.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "shell/font_dialog.h"
#include "shell/settings.h"
#include "view/article_view.h"

namespace {

constexpr int kModulePathChars = 260;
constexpr int32_t kDefaultFontAsciiBase = 1488;
constexpr uint16_t kClosedBitmapId = 201;
constexpr uint16_t kOpenBitmapId = 202;
constexpr uint16_t kLeafBitmapId = 203;
// A window smaller than this is not worth coming back to.
constexpr int32_t kSmallestKeptSize = 64;
// Nor is one larger than any screen; the backend fits what is kept to the screen it opens on.
constexpr int32_t kLargestKeptSize = 16384;

void WriteProgramPath() {
    char16_t path[kModulePathChars] = {};
    GetModuleFileName(path, kModulePathChars);
    if (path[0]) WriteSettingText(u"Program Path", path);
}

void ReadFontName() {
    char16_t* name = ReadSettingText(u"FontName");
    if (name && name[0]) {
        int i = 0;
        for (; i < 31 && name[i]; i++) App.FontName[i] = name[i];
        App.FontName[i] = 0;
    }
    std::free(name);
}

// A number read at start that lies outside lo..hi, or is missing, takes lo, the default of every
// value read this way; the rest of the file is read as it is.
int32_t ReadSettingInRange(const char16_t* name, int32_t lo, int32_t hi) {
    int32_t value = ReadSettingNumber(name, lo);
    return value < lo || value > hi ? lo : value;
}

// 0 (the view's built-in sizes) or a size within the font dialog's table; a size beyond either end
// of the table is taken to that end, a negative one is no size.
int32_t ReadFontSize() {
    int32_t size = ReadSettingNumber(u"FontSize", 0);
    if (size <= 0) return 0;
    return std::clamp(size, kFontSizes[0], kFontSizes[kFontSizeCount - 1]);
}

void DeleteBitmapField(PlatformBitmap** bitmap) {
    if (*bitmap) DeleteBitmap(*bitmap);
    *bitmap = nullptr;
}

void WriteWindowSize() {
    if (!IsWindow(App.MainWindow) || IsFullScreen()) return;
    Rect r;
    GetWindowRect(App.MainWindow, &r);
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (w < kSmallestKeptSize || h < kSmallestKeptSize) return;
    WriteSettingNumber(u"WindowWidth", w);
    WriteSettingNumber(u"WindowHeight", h);
}

// Releases what App holds (the bitmaps, the view with its device context, the bookmarks).
void ReleaseAppState() {
    DeleteBitmapField(&App.ClosedBitmap);
    DeleteBitmapField(&App.OpenBitmap);
    DeleteBitmapField(&App.LeafBitmap);
    if (App.View) {
        // Reached before the window's destruction (memory ran out), the view still holds its
        // device context.
        if (App.View->dc) ReleaseDC(App.MainWindow, App.View->dc);
        DestroyArticleView(App.View, 1);
        App.View = nullptr;
    }
    FreeBookmarks();
}

// A line on standard error and, while the main window is still there and the session is not ending,
// a message box: what is said when the settings file could not be written, or was damaged and has
// been kept aside. A box at the end of a session would keep the program from ending.
void Tell(const std::string& text, const char16_t* caption) {
    std::fprintf(stderr, "orvendal: %s\n", text.c_str());
    if (!App.MainWindow || !IsWindow(App.MainWindow) || SessionEnding()) return;
    std::vector<char16_t> wide(text.size() + 1);
    Utf8ToUtf16(text.c_str(), wide.data(), int(wide.size()));
    // Owned by the main window, so that it stays above it.
    MessageBox(App.MainWindow, wide.data(), caption, MB_ICONEXCLAMATION);
}

// Writes the settings file and says what went wrong, if anything did.
void FlushAndReport() {
    int flushed = RegFlush();
    std::string file = RegStorePath();
    if (RegKeptDamagedFile()[0])
        Tell("the settings file " + file + " could not be read whole; it was kept as " +
                 RegKeptDamagedFile() + " and replaced",
             u"Orvendal");
    if (flushed != 0) Tell("the settings could not be saved to " + file + ": " + RegFlushFailure(), u"Error");
}

// The steps of SaveAndQuit, run once by RunExitSequence.
void ExitSequence() {
    if (App.SearchString[0]) WriteSettingByteString(u"SearchString", App.SearchString);
    if (App.FontName[0]) WriteSettingText(u"FontName", App.FontName);
    if (App.FontSize) WriteSettingNumber(u"FontSize", App.FontSize);
    if (App.FontAsciiBase) WriteSettingNumber(u"FontAsciiBase", App.FontAsciiBase);
    if (App.View) WriteSettingNumber(u"LastPosition", App.View->firstLine);
    WriteSettingNumber(u"Flags", int32_t(App.Flags));
    WriteSettingNumber(u"PreviousLesson", App.PreviousLesson);
    WriteSettingNumber(u"PreviousPosition", App.PreviousPosition);
    if (App.Lesson) WriteSettingNumber(u"Lesson", App.Lesson);
    if (App.MaxTextWidth != kMaxTextWidthComfortable) WriteSettingNumber(u"MaxTextWidth", App.MaxTextWidth);
    WriteWindowSize();
    SaveBookmarks();
    // Before the quit message, which would end a message box's loop at once.
    FlushAndReport();
    ReleaseAppState();
    PostQuitMessage(0);
}

void ExitWithoutSaving() {
    ReleaseAppState();
    PostQuitMessage(0);
}

void SetSettingsMergeRules() {
    // What a reader on another display saved since this one started is kept wherever this reader
    // did not change it; a font or a place is taken whole from one reader, bookmarks are a set.
    static const char16_t* const kFontValues[] = {u"FontName", u"FontSize", u"FontAsciiBase"};
    static const char16_t* const kPlaceValues[] = {u"Lesson", u"LastPosition", u"PreviousLesson",
                                                   u"PreviousPosition"};
    static const char16_t* const kWindowValues[] = {u"WindowWidth", u"WindowHeight"};
    static const char16_t* const kBookmarkValue[] = {u"Bookmarks"};
    RegSetMergeRule(kProgramKey, kFontValues, 3, kRegMergeGroup);
    RegSetMergeRule(kProgramKey, kPlaceValues, 4, kRegMergeGroup);
    RegSetMergeRule(kProgramKey, kWindowValues, 2, kRegMergeGroup);
    RegSetMergeRule(kProgramKey, kBookmarkValue, 1, kRegMergeWordSet);
}

}  // namespace

void LoadSettings() {
    SetSettingsMergeRules();
    WriteProgramPath();
    ReadFontName();
    ReadSearchString(u"SearchString", App.SearchString, kSearchStringSize);
    App.FontSize = ReadFontSize();
    App.FontAsciiBase = ReadSettingNumber(u"FontAsciiBase", kDefaultFontAsciiBase);
    if (App.FontAsciiBase != 97 && App.FontAsciiBase != 224 && App.FontAsciiBase != 1488)
        App.FontAsciiBase = kDefaultFontAsciiBase;
    App.LastPosition = uint16_t(ReadSettingInRange(u"LastPosition", 0, 0xFFFF));
    App.Flags = uint32_t(ReadSettingNumber(u"Flags", int32_t(kDefaultFlags)));
    App.PreviousLesson = uint16_t(ReadSettingInRange(u"PreviousLesson", 0, kLessonCount));
    App.PreviousPosition = uint16_t(ReadSettingInRange(u"PreviousPosition", 0, 0xFFFF));
    if (!App.PreviousLesson) App.PreviousPosition = 0;
    // 0 lets the calendar choose: a lesson the book does not have opens This Week.
    App.Lesson = uint16_t(ReadSettingInRange(u"Lesson", 0, kLessonCount));
    if (!App.Lesson) App.Flags &= ~kFlagLessonChosen;
    App.MaxTextWidth = ReadSettingInRange(u"MaxTextWidth", kMaxTextWidthComfortable, kLargestKeptSize);
    App.ClosedBitmap = LoadBitmapResource(kClosedBitmapId);
    App.OpenBitmap = LoadBitmapResource(kOpenBitmapId);
    App.LeafBitmap = LoadBitmapResource(kLeafBitmapId);
    LoadBookmarks();
    SetExitSequence(ExitSequence);
}

void SaveAndQuit() {
    RunExitSequence();
}

void ReportDamagedSettings() {
    if (RegKeepDamagedFile() != 0) return;
    Tell(std::string("the settings file ") + RegStorePath() + " could not be read whole; it was kept as " +
             RegKeptDamagedFile() + ", and what could be read is used",
         u"Orvendal");
}

void ReadWindowSize(int32_t* width, int32_t* height) {
    *width = ReadSettingNumber(u"WindowWidth", 0);
    *height = ReadSettingNumber(u"WindowHeight", 0);
    if (*width < kSmallestKeptSize || *height < kSmallestKeptSize || *width > kLargestKeptSize ||
        *height > kLargestKeptSize)
        *width = *height = 0;
}

void DiscardSettingsAtExit() {
    RegReloadStore();
    SetExitSequence(ExitWithoutSaving);
}
