// The one place a program picks its display backend: each backend built in is tried in turn (or only
// the one ORVENDAL_BACKEND names: "x11", "wayland" or "sdl"), and the first that opens is used. It
// owns only the choice; each backend owns its own connection and window.
#pragma once

#include <cstdint>

#include "platform/window/backend.h"

struct DisplayOptions {
    const char* title;      // UTF-8; nullptr: "Orvendal"
    int32_t width, height;  // the window's client size in logical pixels; 0: the portrait default
};

// Opens the first backend that can open its display. Returns it, valid until DestroyDisplayBackend,
// or nullptr when none could; DisplayBackendError then names each one tried and why it failed.
const Backend* CreateDisplayBackend(const DisplayOptions& options);
// Closes the backend CreateDisplayBackend opened (nothing when none is open).
void DestroyDisplayBackend();
// Why the last CreateDisplayBackend failed (one line, no newline), or an empty string.
const char* DisplayBackendError();
// The signal (SIGTERM, SIGINT or SIGHUP) that ended the open or last backend's session, or 0.
int DisplayEndingSignal();
// Installs what runs, once, when the open backend's display connection breaks (see the backend's
// header); the process then ends with status 1. Call it once the backend is open.
void SetDisplayLostHandler(void (*onLost)());
// Whether the display the program would open is a Wayland compositor's (the backend named by
// ORVENDAL_BACKEND, else WAYLAND_DISPLAY without DISPLAY), for naming the single instance.
int DisplayIsWayland();
// Hands a launcher's activation token (XDG_ACTIVATION_TOKEN) to the backend, which uses it to bring
// its window forward where the compositor asks for one: this start's at the first show, a later
// start's at the next raise. Copied; nullptr or "" forgets it. Backends that need none ignore it.
void SetDisplayActivationToken(const char* token);
