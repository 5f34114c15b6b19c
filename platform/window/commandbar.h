// The bar that carries the program's menu and its image buttons: a command bar docked at the top of
// a window, or the shell's menu bar docked at the bottom (made from the menu-bar data resource), each
// with text menu buttons, image buttons from a bitmap resource, tooltips shown on hover and on a long
// press, and, on request, a close button. The menus themselves are in menu.h.
#pragma once

#include <cstdint>

#include "platform/window/menu.h"
#include "platform/window/window.h"

// A toolbar button record, as the toolbar messages take it.
struct TBBUTTON {
    int32_t iBitmap;  // image index; -2 for a button without an image
    int32_t idCommand;
    uint8_t fsState;  // TBSTATE_*
    uint8_t fsStyle;  // TBSTYLE_*
    intptr_t dwData;
    intptr_t iString;  // const char16_t* text, or 0
};
constexpr uint8_t TBSTATE_ENABLED = 0x4;
constexpr uint8_t TBSTYLE_BUTTON = 0x0;
constexpr uint8_t TBSTYLE_SEP = 0x1;
constexpr uint8_t TBSTYLE_DROPDOWN = 0x8;
constexpr uint8_t TBSTYLE_AUTOSIZE = 0x10;

// Messages a bar accepts.
constexpr uint32_t TB_ADDBUTTONS = 0x444;      // wParam count, lParam const TBBUTTON*; returns 1
constexpr uint32_t TB_SETTOOLTIPS = 0x451;     // wParam count, lParam const char16_t* const*; returns 1
constexpr uint32_t SHCMBM_GETSUBMENU = 0x591;  // lParam a menu button's command; returns PlatformMenu*

constexpr int32_t kCommandBarHeight = 26;

// A command bar at the top of parent's client area, full width. Returns the bar's window (destroyed
// with its parent or by DestroyWindow), or nullptr.
PlatformWindow* CreateCommandBar(PlatformWindow* parent, int32_t id);
int32_t CommandBarHeight(const PlatformWindow* bar);  // 0 for no bar
// Loads menu resource `menuId` into the bar: each of its popups becomes a text button at `button`
// and after. The bar owns the menu. Returns 1, 0 when the resource is missing or malformed.
int CommandBarInsertMenubar(PlatformWindow* bar, uint16_t menuId, int button);
// The menu the bar holds (the whole menu resource, whose popups the buttons open), or nullptr.
PlatformMenu* CommandBarGetMenu(const PlatformWindow* bar, int button);
// Adds `count` images of width x height from bitmap resource `bitmapId`. Returns the index of the
// first image added, or -1.
int CommandBarAddBitmap(PlatformWindow* bar, uint16_t bitmapId, int count, int32_t width, int32_t height);
int CommandBarAddButtons(PlatformWindow* bar, int count, const TBBUTTON* buttons);  // 1 or 0
// Tooltip texts, one per button in bar order (menu buttons included); copied.
int CommandBarSetTooltips(PlatformWindow* bar, int count, const char16_t* const* tips);
// Adds the close button at the right end; it sends WM_CLOSE to the parent. Returns 1.
int CommandBarAddAdornments(PlatformWindow* bar, uint32_t flags, uint32_t reserved);
int CommandBarShow(PlatformWindow* bar, int show);
// The bar among the children of `window`, or nullptr.
PlatformWindow* FindCommandBar(const PlatformWindow* window);

// The shell's menu bar, at the bottom of the parent's client area.
struct SHMENUBARINFO {
    uint32_t cbSize;
    PlatformWindow* hwndParent;
    uint32_t dwFlags;     // SHCMBF_*: accepted and ignored (there is no input-panel button)
    uint16_t nToolBarId;  // the menu-bar data resource
    void* hInstRes;
    int32_t nBmpId;
    int32_t cBmpImages;
    PlatformWindow* hwndMB;  // out: the bar
};
constexpr uint32_t SHCMBF_HIDESIPBUTTON = 0x4;
// Makes the bar from the menu-bar data resource (menu id, one button with its command, text string
// and submenu index). Returns 1 with hwndMB set, 0 when the parent or the resources are missing.
int SHCreateMenuBar(SHMENUBARINFO* info);

// For tests and pictures: the number of buttons, a button's rectangle in bar coordinates, and the
// tooltip window while one shows.
int CommandBarButtonCount(const PlatformWindow* bar);
int CommandBarButtonRect(const PlatformWindow* bar, int index, Rect* r);
PlatformWindow* CommandBarTooltip(const PlatformWindow* bar);
