#include "shell/menubar.h"

#include "index/bookmarks.h"
#include "platform/window/commandbar.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "shell/main_window.h"

namespace {

constexpr int32_t kCommandBarId = 1;
constexpr uint32_t kMenuBarInfoSize = 32;
constexpr int kButtonImages = 7;
constexpr int32_t kButtonImageSize = 16;

// The bar's tooltips: entry 0 belongs to the Go menu button, the others to the buttons in order.
const char16_t* const kTooltips[] = {
    u"",       u"Previous Article", u"This Week",      u"Next Article", u"Choose Font",
    u"Search", u"Search Again",     u"Choose Article",
};

const TBBUTTON kButtons[] = {
    {0, kCmdPreviousArticle, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {1, kCmdThisWeek, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {2, kCmdNextArticle, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {3, kCmdFont, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {4, kCmdSearch, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {5, kCmdSearchAgain, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {6, kCmdChooseArticle, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
};

// Platform versions from 4.21 on have the shell menu bar, whatever the maker's switch says.
bool HasShellMenuBar() {
    OsVersion v = {};
    GetVersionEx(&v);
    return v.major > 4 || (v.major == 4 && v.minor >= 21);
}

void CreateTopCommandBar() {
    PlatformWindow* bar = CreateCommandBar(App.MainWindow, kCommandBarId);
    App.MenuBar = bar;
    App.MenuBarHeight = CommandBarHeight(bar);
    CommandBarInsertMenubar(bar, kMenuResource, 0);
}

// The shell menu bar is docked inside the client area beside the scroll bar, so unlike a bar laid
// over the whole screen width it needs no narrowing for the scroll bar.
void CreateBottomMenuBar() {
    SHMENUBARINFO info = {};
    info.cbSize = kMenuBarInfoSize;
    info.hwndParent = App.MainWindow;
    info.dwFlags = SHCMBF_HIDESIPBUTTON;
    info.nToolBarId = kMenuResource;
    info.hInstRes = App.Instance;
    if (SHCreateMenuBar(&info)) App.MenuBar = info.hwndMB;
    Rect r = {};
    if (App.MenuBar) GetWindowRect(App.MenuBar, &r);
    App.MenuBarHeight = r.bottom - r.top;
}

}  // namespace

void BuildMenuBar() {
    if (HasShellMenuBar()) App.MenuBarOnBottom = 1;
    if (!App.MenuBarOnBottom)
        CreateTopCommandBar();
    else
        CreateBottomMenuBar();
    // The bar and its menu fail only for want of memory, and a reader without them has no commands
    // and no shortcut keys (they come from the menu): that is said and ends the run like any other
    // want of memory.
    if (!App.MenuBar || !GoMenu()) {
        ReportOutOfMemory();
        return;
    }
    PlatformWindow* bar = App.MenuBar;
    SendMessage(bar, TB_SETTOOLTIPS, sizeof kTooltips / sizeof kTooltips[0], intptr_t(kTooltips));
    CommandBarAddBitmap(bar, kToolbarBitmap, kButtonImages, kButtonImageSize, kButtonImageSize);
    SendMessage(bar, TB_ADDBUTTONS, sizeof kButtons / sizeof kButtons[0], intptr_t(kButtons));
    // With the task bar hidden the command bar carries the window's close button.
    if (FullScreen && !App.MenuBarOnBottom) CommandBarAddAdornments(bar, 0, 0);
    CommandBarShow(bar, 1);
}

PlatformMenu* GoMenu() {
    if (!App.MenuBar) return nullptr;
    if (App.MenuBarOnBottom)
        return reinterpret_cast<PlatformMenu*>(SendMessage(App.MenuBar, SHCMBM_GETSUBMENU, 0, kCmdGoMenu));
    return CommandBarGetMenu(App.MenuBar, 0);
}

int SetMenuCheck(PlatformMenu* menu, int mode, uint32_t command, int wanted) {
    int state = menu ? GetMenuState(menu, command, MF_BYCOMMAND) : -1;
    int marked;
    if (mode == 1)
        marked = wanted ? 1 : 0;
    else if (state != -1)
        marked = (state & MF_CHECKED) ? 0 : 1;
    else
        marked = wanted ? 0 : 1;  // no item to read the mark from
    if (state != -1) CheckMenuItem(menu, command, MF_BYCOMMAND | (marked ? MF_CHECKED : MF_UNCHECKED));
    return marked;
}

int UpdateBookmarkCheck(PlatformWindow*, int mode) {
    return SetMenuCheck(GoMenu(), mode, kCmdBookmark, IsBookmarked());
}

int UpdateReverseCheck(PlatformWindow*, int mode) {
    int marked = SetMenuCheck(GoMenu(), mode, kCmdReverse, (App.Flags & kFlagReverse) ? 1 : 0);
    if (marked)
        App.Flags |= kFlagReverse;
    else
        App.Flags &= ~kFlagReverse;
    return marked;
}
