// The search dialog (template 115): the edit box where the search string is typed, pasted or tapped
// on the Hebrew keyboard picture (bitmap 119) below it, OK that stores the string and runs Search
// Again, and Cancel. The search itself is search/search.h; the dialog manager and the controls are
// the window layer's (platform/window/dialog.h, controls.h).
#pragma once

#include <cstdint>

struct PlatformWindow;

constexpr uint16_t kSearchDialogId = 115;
constexpr int32_t kSearchEditId = 1013;
constexpr uint16_t kKeyboardBitmapId = 119;
constexpr int32_t kSearchTextLimit = 33;  // characters the edit box takes
constexpr int kNoKey = -1;

// The keyboard picture's cells: nine keys of 17 x 25 pixels in each of the top three rows, numbered
// from the right, and the space bar (key 0) over columns 2 to 6 of the bottom row.
constexpr int32_t kKeyboardWidth = 154;
constexpr int32_t kKeyboardHeight = 95;
constexpr int32_t kKeyWidth = 17;
constexpr int32_t kKeyHeight = 25;
// The stored letter each key 1..27 types (key k: index k - 1).
extern const char KeyboardTable[28];

// The dialog procedure.
intptr_t SearchDialog(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Runs the dialog modally over `owner` (the main window). Returns 1 when OK found and showed a hit,
// else 0 (Cancel, OK with an empty box, or no dialog).
int RunSearchDialog(PlatformWindow* owner);

// The key (0..27) under a tap at client pixel (x, y) of the dialog, or kNoKey.
int KeyAtPoint(PlatformWindow* dialog, int32_t x, int32_t y);
// Types key `key`'s character into the edit box in place of its selection and puts the caret
// before it, so that the next key goes to its left. Keys outside 0..27 do nothing.
void InsertKey(PlatformWindow* dialog, int key);
