// The article view in the main window: creating it with the current lesson when the window is made
// (HostView), keeping its size in step with the window, painting and immediate redraws, taps on the
// view (links and tap paging), the keys that reach the links, and the window's vertical scroll bar. The view
// object itself, its layout, drawing and scrolling are in view/article_view.h; the window procedure is the
// shell's.
#pragma once

#include <cstdint>

struct ArticleView;
struct DeviceContext;
struct PlatformWindow;

// Paint flags of PaintView and RedrawView: draw the view; clear its rectangle first.
constexpr uint32_t kPaintDraw = 0x1;
constexpr uint32_t kPaintClear = 0x100;
constexpr uint32_t kPaintAll = 0x1FF;  // what every caller passes

// Creates App.View on a device context of `window` that the view keeps for its whole life, inside
// the client area less the bar and the gutter, and lays out App.Lesson at App.LastPosition with the
// back link shown when App.PreviousLesson is not 0. Draws nothing. Returns 0 when the view shows the
// lesson; 1 when no view could be made (App.View stays nullptr); when the lesson cannot be loaded,
// the result of the "Resource not found" message box (the view then stays empty).
int HostView(PlatformWindow* window);
// Fits the view to a new client size (width in the low 16 bits of `size`, height in the high 16
// bits) less the gutter and the bar, laying it out again only when its size changes. Draws nothing.
void OnViewSize(PlatformWindow* window, uint32_t size);
// Draws the view per `flags` (kPaint*). With dc nullptr this is the window's paint: the update
// region is validated (BeginPaint/EndPaint) while the view draws with its own device context.
void PaintView(DeviceContext* dc, PlatformWindow* window, uint32_t flags);
// Draws the view now into `window` (nullptr: App.MainWindow) and updates its scroll bar.
void RedrawView(PlatformWindow* window, uint32_t flags);

// Sets the vertical scroll bar of `window` to the range 0..scrollLimit and the position firstLine
// of App.View, when App.Flags asks for a scroll bar.
void UpdateScrollBar(PlatformWindow* window);

// The title of a lesson (its first title paragraph) in reading order as Unicode text, 0-terminated,
// cut to capacity - 1 characters. Returns its length; 0 when the text has none (or is nullptr).
int LessonTitle(const uint8_t* text, char16_t* out, int capacity);
// Titles the main window "<the lesson's title> — Orvendal" (plain "Orvendal" without a lesson), so
// that a task bar or a window switcher shows what is open. Painting the main window calls it; it
// sets the title only when it changed.
void ShowLessonTitle(PlatformWindow* window);
// A tap at (x, y) on `view`: follows the link under it (the back link returns to
// App.PreviousLesson at App.PreviousPosition), or with tap paging on pages the view back or forward
// by the half of the view it fell in. Returns 1 when the tap was used, 0 when not.
int HandleTap(PlatformWindow* window, ArticleView* view, int32_t x, int32_t y, int redraw);
// Follows link `id` as a tap on it does: the linked lesson at its top, remembering the place left,
// or for the back link (0x3FFF) App.PreviousLesson at App.PreviousPosition when there is one.
// Returns 1 (a failure to load is the navigation's to handle).
int FollowLink(PlatformWindow* window, int id);

// The links from the keyboard, on App.View. Tab (direction 1) and Shift+Tab (-1) move the focus
// frame (MoveLinkFocus) and redraw when it moved. Enter follows the focused link when the page shows
// it and returns 1, else returns 0 and does nothing. Backspace and Alt+Left take the back link when
// the lesson shows one and return 1, else 0.
void TabToLink(PlatformWindow* window, int direction);
int FollowFocusedLink(PlatformWindow* window);
int TakeBackLink(PlatformWindow* window);
