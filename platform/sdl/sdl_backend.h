// The SDL2 backend: the real window under the window layer (platform/window/backend.h). This file owns the
// one SDL window, its renderer and texture, and the translation of SDL's events; the layer owns every
// window, message and pixel, and programs see none of SDL.
// Supports: a resizable window, portrait by default; full screen over the whole display (by the
//   window manager, or moved there by the backend itself on an X server without one); keys with
//   Shift, Ctrl and Alt as VK_ codes (letters and digits by key position when the layout is not
//   Latin, so Ctrl+F works on a Hebrew keyboard); typed text from text input, input methods and the
//   on-screen keyboard where SDL has one (text input then stays off until the layer asks for it, so
//   the keyboard does not cover the reader); mouse and touch (the first finger, flagged as touch; the
//   pointer's copy of a finger that a touch screen under X also sends is dropped); the wheel;
//   resizes, focus, closing; SIGTERM, SIGINT and SIGHUP as the session ending; the display
//   connection breaking (display_loss.cpp); the system's low-memory notice; wake from any thread;
//   the program icon (resource 101) and, on X, the class "orvendal"/"Orvendal" (WM_CLASS) on the
//   window; its title is the main window's. Dialogs and message boxes are desktop windows of their
//   own (sdl_windows.h), titled with their captions and transient for this one (a full-screen
//   dialog lies exactly over it); while the display is full screen they are drawn inside it. Only
//   the changed part of the canvas is uploaded; a window that lost its contents is shown again
//   once, by the next frame or before the next wait.
// Start-up: the canvas goes straight into the window's own surface (no renderer, texture or GL
//   driver); no forked attempt to start a session bus that cannot start; no thread before the
//   program's first wait (the signal watcher waits for it).
// HiDPI: the scale is the desktop's Xft.dpi on X, else the screen's resolution from SDL (dense
//   screens only); the window opens at its logical size times the scale. The canvas is in window
//   coordinates, as the window's surface is: on X these are device pixels; a compositor that
//   scales SDL's windows itself still scales the canvas.
// Stands in for: the handheld's screen and its input devices, the shell's full-screen switch and
//   the input panel (text input). The system clipboard is x11_clipboard.h's, started and served
//   from here: the X11 selection, or SDL's text clipboard without X.
#pragma once

#include <cstdint>

#include "platform/window/backend.h"
#include "platform/x11/x11_backend.h"

struct SdlOptions {
    const char* title;      // UTF-8; nullptr: "Orvendal"
    int32_t width, height;  // the window's client size, logical; 0: the portrait default for the screen
};

// Opens the display and the window (shown; white from the first wait unless a frame came first) and
// installs the SIGTERM, SIGINT and SIGHUP handlers.
// Returns the backend, valid until DestroySdlBackend, or nullptr when there is no display or SDL
// fails; SdlBackendError then says why in one line. Only one backend exists at a time.
const Backend* CreateSdlBackend(const SdlOptions& options);
// Closes the window and SDL and restores the signal handlers that were there before.
void DestroySdlBackend();
// Why the last CreateSdlBackend failed (one line, no newline), or an empty string.
const char* SdlBackendError();

// The default client size for a screen whose usable area is usableW x usableH: 480 x 800, shrunk
// keeping its shape to fit nine tenths of that area; 480 x 800 when the area is unknown (0).
void DefaultSdlWindowSize(int32_t usableW, int32_t usableH, int32_t* width, int32_t* height);

// The signal (SIGTERM, SIGINT or SIGHUP) that ended the last backend's session, or 0 when none did.
int SdlEndingSignal();

// The display connection's loss and the stale-window error are Xlib's, process-wide, and handled as
// the X11 backend handles them (platform/x11/x11_display_loss.cpp).
// The exit status of a process whose display connection broke.
constexpr int kSdlDisplayLostExit = kX11DisplayLostExit;
// Installs onLost as what runs, once, when the connection to the display breaks (the X server went
// away): it runs on the user-interface thread, from inside the backend call that found the loss, and
// must not use the window or the display again; the process then ends with kSdlDisplayLostExit
// without running static destructors. Call it once the backend is created.
inline void SetSdlDisplayLostHandler(void (*onLost)()) {
    SetX11DisplayLostHandler(onLost);
}
// Lets go a BadWindow answer to a message sent to a window already closed (SDL's wake-up of a waiting
// main thread). CreateSdlBackend calls it before SDL starts, so that SDL's own handler hands such
// errors on to it while SDL runs and puts it back when SDL ends.
inline void LetStaleWindowErrorsGo() {
    LetStaleX11WindowErrorsGo();
}
// Whether the display connection broke.
inline int SdlDisplayLost() {
    return X11DisplayLost();
}
