// The shell's set-up of a dialog that fills the screen, shared by the index and font dialogs: the
// shell sizes it to the whole display (on a desktop, the main window's area), and in full-screen mode
// it is moved up to the top edge. What each dialog shows is its own business.
#pragma once

#include <cstdint>

struct PlatformWindow;

// Flags the index dialog passes: sized to the full screen, input panel down, no menu bar.
constexpr uint32_t kIndexDialogShellFlags = 0x1E;

// Runs SHInitDialog for `dialog` with `flags` and the caption's OK button; in full-screen mode moves
// the dialog to y 0, keeping its left edge, with its right and bottom edges as width and height,
// without repainting.
void InitFullScreenDialog(PlatformWindow* dialog, uint32_t flags);
