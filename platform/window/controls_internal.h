// Inside the controls: what the control files share (their window procedures, notifying the parent,
// the font a control draws with, a measuring device context). Nothing outside platform/window may
// include this file; the portable API is controls.h.
#pragma once

#include <cstdint>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window_internal.h"

intptr_t StaticProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t ButtonProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t ListBoxProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t EditProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t ScrollBarProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Sends WM_COMMAND with the control's id and `code` to its parent.
void NotifyParent(PlatformWindow* w, uint32_t code);
// The font the control draws with: its WM_SETFONT font, else the layer's UI font.
PlatformFont* ControlFont(const PlatformWindow* w);
// A device context for measuring text in the control's font (not clipped to anything; draws
// nowhere useful). Release with DestroyDeviceContext.
DeviceContext* MeasuringDc(const PlatformWindow* w);
// The common handling of WM_SETFONT and WM_GETFONT; returns 1 when the message was one of them.
int HandleFontMessage(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam,
                      intptr_t* result);
// Lower-cases a UTF-16 unit for comparisons that ignore case (ASCII and Latin-1 letters).
char16_t FoldCase(char16_t c);
