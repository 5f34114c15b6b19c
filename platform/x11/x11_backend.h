// The X11 backend on Xlib: the real window under the window layer (platform/window/backend.h) on an
// X server, with no toolkit between. This file owns the connection, the display's window and the
// translation of X events; the layer owns every window, message and pixel, and programs see no X type.
// Supports: a resizable window, portrait by default (480 x 800 logical pixels at the display's scale,
//   shrunk to fit the screen); the scale from Xft.dpi (RESOURCE_MANAGER, watched for changes) or the
//   screen's physical resolution; full screen through the window manager (_NET_WM_STATE_FULLSCREEN),
//   or by moving the window over the screen where none runs; keys through xkbcommon with the
//   server's keymap and group (platform/native/keyboard.h), repeats as the server sends them
//   (detectable auto-repeat); mouse, wheel, and touch through XInput 2 where the server has it (the
//   first finger, flagged as touch; the pointer's copy of it dropped); resizes, focus, closing
//   (WM_DELETE_WINDOW); SIGTERM, SIGINT and SIGHUP as the session ending; the connection breaking
//   (x11_display_loss.cpp); wake from any thread; WM_CLASS "orvendal"/"Orvendal", _NET_WM_PID, the
//   title (WM_NAME, _NET_WM_NAME), the program icon (resource 101), startup notification
//   (DESKTOP_STARTUP_ID); raising through _NET_ACTIVE_WINDOW. Dialogs and message boxes are windows
//   of their own (x11_windows.cpp), transient for this one and typed as dialogs. Presenting copies
//   only the changed part, through MIT-SHM where the server shares memory with us, else XPutImage.
// Start-up: only what the first frame needs comes before it; the keymap, XInput, the icon and the
//   clipboard are set up at the program's first wait.
// Stands in for: the handheld's screen and its input devices, the shell's full-screen switch. The
//   system clipboard is x11_clipboard.h's, served from the same wait. There is no low-memory notice.
#pragma once

#include <cstdint>

#include "platform/window/backend.h"

struct X11Options {
    const char* title;      // UTF-8; nullptr: "Orvendal"
    int32_t width, height;  // the window's client size in logical pixels (sized at the scale the layer draws
                            // at); 0: the portrait default
};

// Opens the display named by DISPLAY and the window (mapped; white until the first frame) and
// installs the SIGTERM, SIGINT and SIGHUP handlers. Returns the backend, valid until
// DestroyX11Backend, or nullptr when there is no display; X11BackendError then says why in one line.
// Only one backend exists at a time.
const Backend* CreateX11Backend(const X11Options& options);
// Closes the windows and the connection and restores the signal handlers that were there before.
void DestroyX11Backend();
// Why the last CreateX11Backend failed (one line, no newline), or an empty string.
const char* X11BackendError();
// The signal (SIGTERM, SIGINT or SIGHUP) that ended the last backend's session, or 0 when none did.
int X11EndingSignal();

// The exit status of a process whose display connection broke.
constexpr int kX11DisplayLostExit = 1;
// Installs onLost as what runs, once, when the connection to the display breaks: it runs on the
// user-interface thread, from inside the backend call that found the loss, and must not use the
// window or the display again; the process then ends with kX11DisplayLostExit without running
// static destructors.
void SetX11DisplayLostHandler(void (*onLost)());
// Lets go a BadWindow answer to a message sent to a window already closed, which Xlib's default
// handler would end the program for; other request errors go to the handler that was there before.
// CreateX11Backend calls it.
void LetStaleX11WindowErrorsGo();
// Whether the display connection broke.
int X11DisplayLost();
