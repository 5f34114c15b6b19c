// The main window's bar (the command bar at the top, or the shell menu bar at the bottom) with the
// "Go" menu and the seven toolbar buttons, and the two check marks of the Go menu: Reverse (bit
// 0x800 of App.Flags) and Bookmark (whether App.Lesson is bookmarked). The bar widget and the menus
// themselves are the window layer's (platform/window/commandbar.h, platform/window/menu.h).
#pragma once

#include <cstdint>

struct PlatformMenu;
struct PlatformWindow;

constexpr uint16_t kMenuResource = 102;  // menu 102 and the menu-bar data 102
constexpr uint16_t kToolbarBitmap = 114;

// Builds the bar for App.MainWindow and sets App.MenuBar, App.MenuBarHeight and, on platform
// versions from 4.21 up, App.MenuBarOnBottom. A bar that cannot be made leaves App.MenuBar nullptr.
void BuildMenuBar();
// The Go menu of the bar (owned by the bar), or nullptr when there is no bar.
PlatformMenu* GoMenu();
// Sets the check mark of command `command` in `menu`: mode 1 from `wanted` (non-zero = marked),
// mode 0 flips the item's present mark. Returns 1 when the item is now marked, else 0. Without a
// menu or such an item, mode 0 flips `wanted` instead.
int SetMenuCheck(PlatformMenu* menu, int mode, uint32_t command, int wanted);
// The Bookmark mark from IsBookmarked(); returns the new mark.
int UpdateBookmarkCheck(PlatformWindow* window, int mode);
// The Reverse mark, mode 1 from App.Flags, mode 0 flipped; bit 0x800 of App.Flags follows the
// mark. Returns the new mark.
int UpdateReverseCheck(PlatformWindow* window, int mode);
