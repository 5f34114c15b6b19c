// The native Wayland backend: the real window under the window layer (platform/window/backend.h) on
// libwayland-client, with no toolkit between them. This file owns the connection, the windows and
// the translation of the compositor's input; the layer owns every window, message and pixel.
// Supports: an xdg_toplevel (app id "org.orvendal.Orvendal", title, minimum size, full screen),
//   server-side decorations where the compositor offers xdg-decoration; the canvas shown through
//   double wl_shm buffers, committed no faster than the compositor's frame callbacks; HiDPI as
//   device pixels: wp_fractional_scale_v1 with wp_viewporter where offered, else the outputs'
//   integer scale as the buffer scale; keys through xkbcommon (the compositor's keymap, compose,
//   repeat from repeat_info; letters and digits by key position on a layout that is not Latin);
//   wl_pointer (buttons, wheel in 120ths where offered, a cursor from libwayland-cursor honouring
//   XCURSOR_THEME and XCURSOR_SIZE); wl_touch as the finger (the first one only); no seat or no
//   keyboard; dialogs and message boxes as xdg_toplevels of their own with set_parent and a fixed
//   size; the clipboard (wl_clipboard.h); xdg_activation_v1 for raise; SIGTERM, SIGINT and SIGHUP
//   as the session ending; the compositor going away.
// Stands in for: the handheld's screen and input devices, its full-screen switch.
#pragma once

#include <cstdint>

#include "platform/window/backend.h"

struct WaylandOptions {
    const char* title;      // UTF-8; nullptr: "Orvendal"
    int32_t width, height;  // the window's size in logical pixels; 0: 480 x 800
};

// Whether a Wayland compositor can be reached: WAYLAND_DISPLAY names one (a socket in
// $XDG_RUNTIME_DIR, or an absolute path), or $XDG_RUNTIME_DIR/wayland-0 exists. Sets *name to the
// display name a connection would use (WAYLAND_DISPLAY, or "wayland-0"), valid until the
// environment changes.
int WaylandDisplayReachable(const char** name);

// Connects, makes the window and waits for the compositor's first configure. Returns the backend,
// valid until DestroyWaylandBackend, or nullptr when no compositor answers or a protocol the window
// needs is missing; WaylandBackendError then says why in one line. Only one backend at a time.
const Backend* CreateWaylandBackend(const WaylandOptions& options);
// Closes the windows and the connection and restores the signal handlers that were there before.
void DestroyWaylandBackend();
const char* WaylandBackendError();
// The signal (SIGTERM, SIGINT or SIGHUP) that ended the session, or 0.
int WaylandEndingSignal();

// The exit status of a process whose compositor went away.
constexpr int kWaylandDisplayLostExit = 1;
// Installs what runs, once, when the connection to the compositor breaks: on the user-interface
// thread, from inside the backend call that found it; it must not use the display again. The
// process then ends with kWaylandDisplayLostExit without running static destructors.
void SetWaylandDisplayLostHandler(void (*onLost)());

// An activation token a start was given by its launcher (XDG_ACTIVATION_TOKEN): this start's own
// activates the window when it is first shown, a later start's at the next raise. Copied; nullptr or
// "" forgets it.
void SetWaylandActivationToken(const char* token);

// The scale the window is drawn at (120ths): the compositor's preferred fractional scale when it
// sends one (fractional > 0), else the largest integer scale of the outputs the window is on
// (outputScale, 1 when none is known) times 120.
int32_t WaylandScale(int32_t fractional, int32_t outputScale);
// A logical length in device pixels at `scale` (120ths), rounded half away from zero as
// wp_fractional_scale_v1 asks.
int32_t WaylandDeviceLength(int32_t logical, int32_t scale);
// A device length back in logical pixels, at least 1 for a length above 0.
int32_t WaylandLogicalLength(int32_t device, int32_t scale);
