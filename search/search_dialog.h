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
// from the right; in the bottom row the erase key over columns 0 and 1, the space bar (key 0) over
// columns 2 to 6, and the search signs ? and * in columns 7 and 8.
constexpr int32_t kKeyboardWidth = 154;
constexpr int32_t kKeyboardHeight = 95;
constexpr int32_t kKeyWidth = 17;
constexpr int32_t kKeyHeight = 25;
// The stored letter each key 1..27 types (key k: index k - 1).
extern const char KeyboardTable[28];
constexpr int kKeyQuestion = 28;  // types ?, one character of any kind in a search
constexpr int kKeyStar = 29;      // types *, any run of characters
constexpr int kKeyErase = 30;     // erases the selection, or the character typed last

// The dialog procedure.
intptr_t SearchDialog(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Runs the dialog modally over `owner` (the main window). Returns 1 when OK found and showed a hit,
// else 0 (Cancel, OK with an empty box, or no dialog).
int RunSearchDialog(PlatformWindow* owner);

// The key (0..kKeyErase) under a tap at client pixel (x, y) of the dialog, or kNoKey.
int KeyAtPoint(PlatformWindow* dialog, int32_t x, int32_t y);
// Types key `key`'s character into the edit box in place of its selection and puts the caret
// before it, so that the next key goes to its left. kKeyErase takes the selection away, or else the
// character right of the caret (the one typed last), or at the end of the text the one left of it.
// Other keys outside 0..kKeyStar do nothing.
void InsertKey(PlatformWindow* dialog, int key);
