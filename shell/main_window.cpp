#include "shell/main_window.h"

#include "export/plain_text.h"
#include "index/bookmarks.h"
#include "index/index_dialog.h"
#include "index/navigation.h"
#include "platform/services/system.h"
#include "platform/window/window.h"
#include "search/search.h"
#include "search/search_dialog.h"
#include "shell/about_dialog.h"
#include "shell/app_state.h"
#include "shell/font_dialog.h"
#include "shell/menubar.h"
#include "shell/settings_io.h"
#include "view/article_view.h"
#include "view/host.h"

namespace {

constexpr uint32_t kKeyPageStepHalf1 = 0x200000;
constexpr uint32_t kKeyPageStepHalf2 = 0x400000;
// Window-position flags from this bit up, with SWP_NOACTIVATE, end the program.
constexpr uint32_t kWindowPosEndBits = 0xFFFF0000;

uint16_t LowWord(uintptr_t v) {
    return uint16_t(v & 0xFFFF);
}
uint16_t HighWord(uintptr_t v) {
    return uint16_t((v >> 16) & 0xFFFF);
}

// PgUp and PgDn move half the lines drawn for step values 2 and 4 in bits 20..22 of Flags, else the
// lines drawn less one.
int32_t KeyPageStep(const ArticleView* view) {
    uint32_t m = App.Flags & kFlagKeyPageStepMask;
    return (m == kKeyPageStepHalf1 || m == kKeyPageStepHalf2) ? view->pageLines / 2 : view->pageLines - 1;
}

void ScrollView(PlatformWindow* window, int32_t delta) {
    if (!App.View) return;
    ScrollLines(App.View, delta, 1, 1);
    UpdateScrollBar(window);
}

// PgUp right after PgDn (or a tap in the lower half) comes back to exactly the line it left.
void PageView(PlatformWindow* window, int32_t delta, int back) {
    if (!App.View) return;
    PageLines(App.View, delta, back, 1);
    UpdateScrollBar(window);
}

void OnCreate(PlatformWindow* window) {
    App.MainWindow = window;
    BuildMenuBar();
    // A bar that ran out of memory has ended the run (the exit sequence released the state): no
    // view is made after it, which nothing would release.
    if (ExitSequenceRan()) return;
    // A lesson that cannot be shown leaves the window up with an empty view.
    HostView(window);
    UpdateReverseCheck(window, 1);
    UpdateBookmarkCheck(window, 1);
}

void OnDestroy(PlatformWindow* window) {
    if (App.View && App.View->dc) {
        ReleaseDC(window, App.View->dc);
        App.View->dc = nullptr;
    }
    if (App.MenuBar) DestroyWindow(App.MenuBar);
    App.MenuBar = nullptr;
    SaveAndQuit();
}

void OnActivate(PlatformWindow* window, uintptr_t wParam) {
    if (LowWord(wParam) == WA_INACTIVE) return;
    SHFullScreen(window, FullScreen ? (SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON)
                                    : SHFS_HIDESIPBUTTON);
}

// Returns 0 for a key of the table, 1 for any other key.
intptr_t OnKeyDown(PlatformWindow* window, int vk) {
    const ArticleView* view = App.View;
    switch (vk) {
        case VK_RETURN:
            // A link the reader moved the focus to comes before the search.
            if (FollowFocusedLink(window)) return 0;
            if (App.SearchString[0]) DoCommand(window, kCmdSearchAgain);
            return 0;
        case VK_TAB:
            TabToLink(window, GetKeyState(VK_SHIFT) ? -1 : 1);
            return 0;
        case VK_BACK:
            TakeBackLink(window);
            return 0;
        case VK_PRIOR:
            if (view) PageView(window, -KeyPageStep(view), 1);
            return 0;
        case VK_NEXT:
            if (view) PageView(window, KeyPageStep(view), 0);
            return 0;
        case VK_END:
            if (view) ScrollView(window, view->scrollLimit ? view->scrollLimit : KeyPageStep(view));
            return 0;
        case VK_HOME:
            if (view) ScrollView(window, view->firstLine ? -int32_t(view->firstLine) : -KeyPageStep(view));
            return 0;
        case VK_LEFT:
            if (GetKeyState(VK_MENU))
                TakeBackLink(window);
            else
                StepLesson(window, -1);
            return 0;
        case VK_UP:
            ScrollView(window, -1);
            return 0;
        case VK_RIGHT:
            StepLesson(window, +1);
            return 0;
        case VK_DOWN:
            ScrollView(window, +1);
            return 0;
        default:
            return 1;
    }
}

int32_t ScrollCodeDelta(int code, int32_t thumb) {
    const ArticleView* view = App.View;
    if (!view) return 0;
    int32_t v = view->pageLines, f = view->firstLine;
    switch (code) {
        case SB_LINEUP:
            return -1;
        case SB_LINEDOWN:
            return 1;
        case SB_PAGEUP:
            return 1 - v;
        case SB_PAGEDOWN:
            return v - 1;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            return thumb - f;
        case SB_TOP:
            return -f;
        case SB_BOTTOM:
            return 1;  // one line on, not to the end
        default:
            return 0;
    }
}

void OnVScroll(PlatformWindow* window, uintptr_t wParam, intptr_t lParam) {
    int32_t delta = ScrollCodeDelta(LowWord(wParam), int16_t(HighWord(wParam)));
    if (delta) ScrollLines(App.View, delta, 1, 1);
    DefWindowProc(window, WM_VSCROLL, wParam, lParam);
    if (delta) UpdateScrollBar(window);
}

void OnWindowPosChanged(PlatformWindow* window, intptr_t lParam) {
    const WindowPos* pos = reinterpret_cast<const WindowPos*>(lParam);
    if (pos && (pos->flags & kWindowPosEndBits) && (pos->flags & SWP_NOACTIVATE)) DestroyWindow(window);
}

}  // namespace

void ApplyReadingFont(PlatformWindow* window) {
    SetViewFont(App.View, &App.Font);
    UpdateScrollBar(window);
}

int DoCommand(PlatformWindow* window, uint16_t command) {
    switch (command) {
        case kCmdChooseArticle:
        case kCmdIndex:
            ChooseFromIndex(window);
            return 0;
        case kCmdThisWeek:
            GoToLesson(window, 0, 0, 0);
            return 0;
        case kCmdNextArticle:
            StepLesson(window, +1);
            return 0;
        case kCmdPreviousArticle:
            StepLesson(window, -1);
            return 0;
        case kCmdSearch:
            // The dialog's closing repaints the view over the banner of a hit: draw it again.
            if (RunSearchDialog(window) && App.View) {
                UpdateWindow(window);
                HitBanner(App.View);
            }
            return 0;
        case kCmdSearchAgain:
            // Nothing to search again for yet: ask for it, rather than do nothing without a word.
            if (!App.SearchString[0]) return DoCommand(window, kCmdSearch);
            SearchAgain(window);
            return 0;
        case kCmdReverse:
            UpdateReverseCheck(window, 0);
            if (App.View) DrawArticle(App.View, 1);
            return 0;
        case kCmdBookmark:
            ToggleBookmark(IsBookmarked());
            UpdateBookmarkCheck(window, 1);
            return 0;
        case kCmdCopy:
            ExportLesson(App.View, 0);
            return 0;
        case kCmdAppend:
            ExportLesson(App.View, 1);
            return 0;
        case kCmdCheckForUpdates:
            OpenUpdatePage(window);
            return 0;
        case kCmdAbout:
            RunAboutDialog(window);
            return 0;
        case kCmdFont:
            if (RunFontDialog(window, &App.Font) == IDOK) ApplyReadingFont(window);
            return 0;
        case kCmdExit:
            DestroyWindow(window);
            return 0;
        default:
            return 1;
    }
}

intptr_t MainWindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case WM_CREATE:
            OnCreate(window);
            return 0;
        case WM_DESTROY:
            OnDestroy(window);
            return 0;
        case WM_SIZE:
            OnViewSize(window, uint32_t(lParam));
            return 0;
        case WM_ACTIVATE:
            if (IgnoreActivate) return DefWindowProc(window, message, wParam, lParam);
            OnActivate(window, wParam);
            return 0;
        case WM_PAINT:
            PaintView(reinterpret_cast<DeviceContext*>(wParam), window, kPaintAll);
            return 0;
        case WM_SETTINGCHANGE:
            SHHandleWMSettingChange(window, wParam, lParam);
            return 0;
        case WM_WINDOWPOSCHANGED:
            OnWindowPosChanged(window, lParam);
            return 0;
        case WM_HELP:
            if (ExitSequenceRan()) return 0;
            RunAboutDialog(window);
            return 0;
        case WM_KEYDOWN:
            if (ExitSequenceRan()) return 0;
            return OnKeyDown(window, int(wParam));
        case WM_COMMAND:
            // Once memory ran out the settings are saved and released: input still queued would
            // change what nothing saves any more, so only the way out is left.
            if (ExitSequenceRan() && LowWord(wParam) != kCmdExit) return 0;
            if (DoCommand(window, LowWord(wParam)) == 1)
                return DefWindowProc(window, message, wParam, lParam);
            return 0;
        case WM_VSCROLL:
            OnVScroll(window, wParam, lParam);
            return 1;
        case WM_LBUTTONDOWN:
            if (App.View)
                HandleTap(window, App.View, LowWord(uintptr_t(lParam)), HighWord(uintptr_t(lParam)), 1);
            return 0;
        case WM_HIBERNATE:
            DestroyWindow(window);
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}
