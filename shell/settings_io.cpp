#include "shell/settings_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "index/bookmarks.h"
#include "platform/draw/gdi.h"
#include "platform/services/registry.h"
#include "platform/services/system.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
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

// A line on standard error and, while the main window is still there, a message box: what is
// said when the settings file could not be written, or was damaged and has been kept aside.
void Tell(const std::string& text, const char16_t* caption) {
    std::fprintf(stderr, "orvendal: %s\n", text.c_str());
    if (!App.MainWindow || !IsWindow(App.MainWindow)) return;
    std::vector<char16_t> wide(text.size() + 1);
    Utf8ToUtf16(text.c_str(), wide.data(), int(wide.size()));
    MessageBox(nullptr, wide.data(), caption, MB_ICONEXCLAMATION);
}

// Writes the settings file and says what went wrong, if anything did.
void FlushAndReport() {
    int flushed = RegFlush();
    std::string file = RegStorePath();
    if (RegKeptDamagedFile()[0])
        Tell("the settings file " + file + " could not be read whole; it was kept as " + RegKeptDamagedFile() +
                 " and replaced",
             u"Orvendal");
    if (flushed != 0)
        Tell("the settings could not be saved to " + file + ": " + RegFlushFailure(), u"Error");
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

}  // namespace

void LoadSettings() {
    WriteProgramPath();
    ReadFontName();
    ReadSearchString(u"SearchString", App.SearchString, kSearchStringSize);
    App.FontSize = ReadSettingNumber(u"FontSize", 0);
    App.FontAsciiBase = ReadSettingNumber(u"FontAsciiBase", kDefaultFontAsciiBase);
    App.LastPosition = uint16_t(ReadSettingNumber(u"LastPosition", 0));
    App.Flags = uint32_t(ReadSettingNumber(u"Flags", int32_t(kDefaultFlags)));
    App.PreviousLesson = uint16_t(ReadSettingNumber(u"PreviousLesson", 0));
    App.PreviousPosition = uint16_t(ReadSettingNumber(u"PreviousPosition", 0));
    App.Lesson = uint16_t(ReadSettingNumber(u"Lesson", 0));
    App.MaxTextWidth = ReadSettingNumber(u"MaxTextWidth", kMaxTextWidthComfortable);
    if (App.MaxTextWidth < 0) App.MaxTextWidth = kMaxTextWidthComfortable;
    App.ClosedBitmap = LoadBitmapResource(kClosedBitmapId);
    App.OpenBitmap = LoadBitmapResource(kOpenBitmapId);
    App.LeafBitmap = LoadBitmapResource(kLeafBitmapId);
    LoadBookmarks();
    SetExitSequence(ExitSequence);
}

void SaveAndQuit() {
    RunExitSequence();
}

void ReadWindowSize(int32_t* width, int32_t* height) {
    *width = ReadSettingNumber(u"WindowWidth", 0);
    *height = ReadSettingNumber(u"WindowHeight", 0);
    if (*width < kSmallestKeptSize || *height < kSmallestKeptSize) *width = *height = 0;
}

void DiscardSettingsAtExit() {
    RegReloadStore();
    SetExitSequence(ExitWithoutSaving);
}
