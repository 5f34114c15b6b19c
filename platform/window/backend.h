// The contract between the portable window layer (platform/window/window.h) and a backend that owns the
// real display or stands in for it: the backend delivers input as portable events and presents the
// layer's canvas; the layer owns every window, message and pixel. This file owns only the event
// record and the table of backend operations; no SDL, X11 or other system type appears here.
#pragma once

#include <cstdint>

#include "platform/draw/canvas.h"

// Modifier bits of key and pointer events, and of Message::mods.
constexpr uint32_t kModShift = 0x1;
constexpr uint32_t kModCtrl = 0x2;
constexpr uint32_t kModAlt = 0x4;

enum BackendEventType : int32_t {
    kEventNone = 0,
    kEventKeyDown,       // vk (a VK_ code of window.h), mods, repeat
    kEventKeyUp,         // vk, mods
    kEventText,          // ch: one typed character (text input, on-screen keyboard, input method)
    kEventPointerDown,   // x, y, button (1 left, 2 middle, 3 right), touch, mods
    kEventPointerUp,     // x, y, button, touch, mods
    kEventPointerMove,   // x, y, buttons held (bit 0 left), touch, mods
    kEventPointerLeave,  // the pointer left the display area
    kEventWheel,         // x, y, steps: positive away from the user (scrolls toward the start)
    kEventResize,        // width, height: the display area's new size in pixels
    kEventFocus,         // active: 1 gained, 0 lost
    kEventClose,         // the user closed the display's window
    kEventQuit,          // the session is ending (SIGTERM, SIGINT, log-out)
    kEventLowMemory,     // the system asks the program to free memory or end
    kEventCommand,       // command: a menu command for the active top-level window (scripts)
    kEventWake,          // nothing happened; a waiting loop should look at its queue again
    kEventScale,         // scale: the display's scale changed (moved to another output, a new Xft.dpi)
};

// The display's scale: device pixels per logical pixel, in 120ths (120 is 1, 150 is 1.25, 180 is
// 1.5, 240 is 2). A backend deals in device pixels only: the display size, pointer positions and the
// canvas it presents are all device pixels; the layer turns them into logical units.
// kScaleOne (canvas.h) is 1.

// One input event. Coordinates are pixels of the display area, which is the layer's canvas.
struct BackendEvent {
    BackendEventType type;
    uint32_t timeMs;  // backend clock (nowMs) when the event happened
    int32_t x, y;     // pointer events; kEventResize: width in x, height in y
    int32_t vk;       // key events
    uint32_t mods;    // kMod* bits held at the time of the event
    int32_t repeat;   // key down: 1 when the key is auto-repeating
    char32_t ch;      // kEventText
    int32_t button;   // pointer down/up: 1 left, 2 middle, 3 right; move: buttons held (bit 0 left)
    int32_t touch;    // pointer events: 1 when made by a finger on a touch screen
    int32_t steps;    // kEventWheel
    int32_t active;   // kEventFocus
    int32_t command;  // kEventCommand
    int32_t scale;    // kEventScale: the new scale in 120ths (kScaleOne is 1)
    // The window of its own (openWindow's id) the event came from, 0 the display's window. Pointer
    // coordinates are canvas pixels either way: the backend adds the window's place on the canvas.
    int32_t window;
};

// The operations a backend provides. Every pointer must be set, except the windows of their own
// (openWindow to closeWindow), which are all set or all nullptr; an operation that has no meaning for
// a backend does nothing. All are called on the user-interface thread, except wake.
struct Backend {
    const char* name;
    // The display area's size when the layer starts (the window's client size, or the whole screen),
    // in device pixels.
    void (*getDisplaySize)(int32_t* width, int32_t* height);
    // The display's scale when the layer starts, in 120ths (kScaleOne when the backend knows none);
    // later changes come as kEventScale.
    int32_t (*getScale)();
    // Waits for the next event. timeoutMs < 0 waits without limit, 0 only looks. Returns 1 with *ev
    // filled, 0 when the time ran out (or after wake), -1 when no event will ever come again (a
    // script that has ended).
    int (*waitEvent)(BackendEvent* ev, int32_t timeoutMs);
    // Milliseconds of the backend's monotonic clock (a fake clock in the headless backend).
    uint32_t (*nowMs)();
    // Shows the part `area` of the canvas (canvas coordinates); the rest of the display is unchanged
    // since the previous present.
    void (*present)(const Canvas* canvas, const Rect& area);
    // Full screen: 1 covers the whole display, 0 returns to a normal window.
    void (*setFullScreen)(int on);
    // Text input (brings up the on-screen keyboard where there is one): 1 starts, 0 stops.
    void (*setTextInput)(int on);
    // Brings the display's window to the front and gives it the focus.
    void (*raise)();
    // The title of the display's window (UTF-16, 0-terminated).
    void (*setTitle)(const char16_t* title);
    // May be called from any thread: makes a pending or future waitEvent return (0 or kEventWake)
    // soon, so that the layer looks at messages posted from another thread.
    void (*wake)();

    // Windows of their own, for dialogs and message boxes: a real top-level window of the desktop,
    // titled, kept above the display's window (transient for it), showing the part `area` of a canvas
    // the size of the layer's, placed where that area lies over the display's window. nullptr in a
    // backend that shows every window inside the display (headless).
    // openWindow returns an id > 0, or 0 when no window could be made (the layer then draws the
    // window inside the display as before).
    int32_t (*openWindow)(const char16_t* title, const Rect& area);
    void (*placeWindow)(int32_t id, const Rect& area);
    void (*setWindowTitle)(int32_t id, const char16_t* title);
    // Shows the part `changed` (canvas coordinates, inside the window's area) of `canvas`, whose
    // address stays until closeWindow.
    void (*presentWindow)(int32_t id, const Canvas* canvas, const Rect& changed);
    void (*closeWindow)(int32_t id);
};
