// What the Wayland backend's files share: the connection's globals, the windows, the input state and
// the queue of events made from the compositor's. Internal to platform/wayland; everything here runs
// on the user-interface thread.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/window/backend.h"

struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;
struct wp_viewporter;
struct wp_viewport;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct xdg_activation_v1;
struct wl_cursor_theme;
struct NativeKeyboard;

struct WlBuffer {
    wl_buffer* buffer;
    uint32_t* pixels;
    size_t bytes;
    int32_t width, height;
    int busy;    // the compositor has not released it yet
    Rect stale;  // what changed on the canvas since this buffer was last drawn
};

// One xdg_toplevel: the display's window (id 0) or a dialog's window of its own.
struct WlWindow {
    int32_t id;
    wl_surface* surface;
    xdg_surface* xdgSurface;
    xdg_toplevel* toplevel;
    zxdg_toplevel_decoration_v1* decoration;
    wp_viewport* viewport;
    wp_fractional_scale_v1* fractional;
    wl_callback* frame;  // a frame callback is pending: the next commit waits for it
    WlBuffer buffers[2];
    int32_t logicalW, logicalH;  // the surface's size
    Rect area;                   // the canvas part it shows (device pixels); the display's: its size
    const Canvas* canvas;        // the last presented, nullptr before the first
    Rect damage;                 // changed since the last commit
    int configured;
    int needsCommit;
    int shown;                // a buffer was committed
    int32_t fractionalScale;  // 120ths, 0 before the compositor says
    std::vector<wl_output*> outputs;
};

struct WlOutput {
    wl_output* output;
    uint32_t name;
    int32_t scale;
};

struct WlState {
    wl_display* display;
    wl_registry* registry;
    wl_compositor* compositor;
    wl_shm* shm;
    xdg_wm_base* wmBase;
    wl_seat* seat;
    uint32_t seatVersion;
    wl_keyboard* keyboard;
    wl_pointer* pointer;
    wl_touch* touch;
    wl_data_device_manager* dataManager;
    zxdg_decoration_manager_v1* decorations;
    wp_viewporter* viewporter;
    wp_fractional_scale_manager_v1* fractionalManager;
    xdg_activation_v1* activation;
    std::vector<WlOutput> outputs;

    WlWindow* main;
    std::vector<WlWindow*> apart;  // dialogs' windows
    int32_t nextId;
    int32_t scale;  // what the layer was last told, 120ths
    int fullScreen;

    // Input.
    NativeKeyboard* keys;  // from the first keyboard the seat had
    WlWindow* keyboardFocus;
    WlWindow* pointerFocus;
    int keyboardFocusLost;      // left this batch; the loss is handed out when nothing came back
    double pointerX, pointerY;  // surface coordinates of pointerFocus
    uint32_t buttonsHeld;
    uint32_t pointerEnterSerial;
    int32_t wheel120;  // wheel turn not yet a whole step
    int32_t wheelSteps;
    int fingerDown;
    int32_t finger;
    WlWindow* fingerWindow;
    uint32_t inputSerial;  // the last key press, button press or touch: what the clipboard is set with
    wl_cursor_theme* cursorTheme;
    wl_surface* cursorSurface;
    int32_t cursorScale;

    std::deque<BackendEvent> ready;
    std::string activationToken;
    int lost;
};

extern WlState W;

uint32_t WlNowMs();
BackendEvent WlBlank(BackendEventType type);
void WlQueue(const BackendEvent& ev);
// The window a surface belongs to, or nullptr.
WlWindow* WlWindowOf(wl_surface* surface);
// Surface coordinates of a window as canvas (device) pixels.
void WlToCanvas(const WlWindow* w, double sx, double sy, int32_t* x, int32_t* y);
// The scale may have changed (outputs entered or left, a new preferred scale): tells the layer.
void WlUpdateScale();

// Input (wl_input.cpp): the seat's devices come and go with its capabilities.
void WlBindSeat(wl_registry* registry, uint32_t name, uint32_t version);
void WlReleaseInput();
// The key repeat's deadline in ms from now (-1: none); and its firing when due.
int32_t WlRepeatTimeout();
void WlRunRepeat();
// Batch end: a keyboard leave that no enter followed is a focus loss.
void WlFinishInputBatch();
uint32_t WlCurrentMods();

// Clipboard (wl_clipboard.cpp).
void WlStartClipboard();
void WlStopClipboard();
// Poll descriptors of transfers under way (events for each), and serving them.
void WlClipboardPollFds(std::vector<struct pollfd>* fds);
void WlServeClipboard(const std::vector<struct pollfd>& fds, size_t first);
