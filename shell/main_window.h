// The main window's procedure and its commands: every message the main window gets becomes an
// action of the view, the navigation, the bar or the exit sequence. The window class, start-up and
// the message loop are in shell/startup.h; what each action does is in the files it calls.
#pragma once

#include <cstdint>

struct PlatformWindow;

// Command ids of the Go menu, the toolbar buttons and the menu-bar button.
constexpr uint16_t kCmdChooseArticle = 107;
constexpr uint16_t kCmdThisWeek = 108;
constexpr uint16_t kCmdNextArticle = 109;
constexpr uint16_t kCmdPreviousArticle = 110;
constexpr uint16_t kCmdSearch = 116;
constexpr uint16_t kCmdSearchAgain = 117;
constexpr uint16_t kCmdIndex = 119;
constexpr uint16_t kCmdReverse = 122;
constexpr uint16_t kCmdBookmark = 123;
constexpr uint16_t kCmdCheckForUpdates = 129;
constexpr uint16_t kCmdGoMenu = 40001;
constexpr uint16_t kCmdAbout = 40004;
constexpr uint16_t kCmdExit = 40005;
constexpr uint16_t kCmdFont = 40006;
constexpr uint16_t kCmdCopy = 40007;
constexpr uint16_t kCmdAppend = 40009;

// The procedure of the "Orvendal" window class.
intptr_t MainWindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Runs command `command` for the main window. Returns 0 when it was handled, 1 when not.
int DoCommand(PlatformWindow* window, uint16_t command);
// Lays the view out again in App.Font and brings the scroll bar in step with it.
void ApplyReadingFont(PlatformWindow* window);
