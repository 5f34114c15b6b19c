// The demo's dialog of every control the layer has, for looking at by eye and for the benchmarks:
// statics (aligned, no-prefix, a picture), push, default and owner-drawn buttons, radio buttons and a
// check box, a sorted list box, single-line and multi-line edit boxes and a scroll-bar control.
#pragma once

#include <cstdint>

#include "platform/window/dialog.h"

// The template (built once, valid for the whole run).
const DialogTemplate* DemoDialogTemplate();
// Its dialog procedure: fills the list and the edit boxes at WM_INITDIALOG, draws the owner-drawn
// button as a blue link, moves the scroll bar, and ends the dialog with IDOK, IDCANCEL or the
// link's id. `report` (may be nullptr) hears each notification as "command ID CODE".
intptr_t DemoDialogProc(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
void SetDemoDialogReport(void (*report)(int id, int code));
