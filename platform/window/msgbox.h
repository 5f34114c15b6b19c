// Message boxes drawn by the window layer: a modal popup with a caption, an icon, text with line
// breaks and one to three buttons, worked by keys and taps. The layer installs LayerMessageBox as the
// handler behind MessageBox (platform/services/system.h) while it runs. This file also keeps a record of the
// boxes shown, and answers given in advance, for scripted runs and tests.
#pragma once

#include <cstdint>

#include "platform/services/system.h"

struct PlatformWindow;

constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;

// Shows the box over `owner` (nullptr: the active window), disables the owner's top-level window and
// runs a modal loop until a button is chosen. Enter chooses the focused button (at first the default
// one), Escape chooses Cancel, or No when there is no Cancel, or OK when OK is alone; Left, Right,
// Up, Down and Tab move the focus; Y, N, O and C choose Yes, No, OK and Cancel. Returns the button's
// id (IDOK, IDCANCEL, IDYES, IDNO). When the owner is destroyed or the input ends first, it returns
// what Escape would have chosen.
int LayerMessageBox(PlatformWindow* owner, const char16_t* text, const char16_t* caption, uint32_t flags);

// The next box returns `id` at once, without waiting for input (answers are used in order).
void QueueMessageBoxAnswer(int id);
void ClearMessageBoxAnswers();

struct MessageBoxRecord {
    char text[256];  // UTF-8, cut to fit
    char caption[64];
    uint32_t flags;
    int result;
};
// Boxes shown since the last clear, oldest first (the last 64 are kept).
int MessageBoxCount();
const MessageBoxRecord* MessageBoxAt(int index);
void ClearMessageBoxRecords();
// The box's window while one is open (for tests and pictures), else nullptr, and the rectangle of
// its button `index` (left to right) in canvas coordinates: 1, or 0 when there is none.
PlatformWindow* OpenMessageBoxWindow();
struct Rect;
int OpenMessageBoxButtonRect(int index, Rect* r);
