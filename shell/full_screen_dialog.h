// The shell's set-up of a dialog that fills the screen, shared by the font dialog and the index
// dialog. The dialogs themselves are in shell/font_dialog.h and index/.
#pragma once

#include <cstdint>

struct PlatformWindow;

// SHInitDialog with `flags` (SHIDIF_*), adding the caption's Done button unless the program runs in
// full screen; in full screen the dialog is moved to the top of the display instead.
void InitFullScreenDialog(PlatformWindow* dialog, uint32_t flags);
