// The Wayland backend's input: the seat's keyboard through the shared xkbcommon keyboard
// (platform/native/keyboard.h), its pointer with the cursor from libwayland-cursor, and its touch screen
// as the finger. A seat may come without any of them, or lose one, at any time.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/native/keyboard.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wl_internal.h"
#include "platform/window/window.h"

namespace {

// ---- Keyboard --------------------------------------------------------------------------------
// The keymap, compose and repeat are the shared native keyboard's; this part only feeds it what the
// compositor sends.

void QueueKeyEvents(const BackendEvent* events, int n) {
    // Events go to the queue in the order the native keyboard produced them.
    for (int i = 0; i < n; i++) WlQueue(events[i]);
}

// The keymap arrives as a file of size bytes. It is used only when it is XKB text, is not empty
// and there is a native keyboard to take it; every path closes fd.
void OnKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0 || !W.keys) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    if (text == MAP_FAILED) return;
    SetNativeKeymapText(W.keys, static_cast<const char*>(text), size);
    munmap(text, size);
}

// Focus gained is queued only when no focus was held and no loss was pending, so a leave followed
// by an enter in one batch produces no focus event at all.
void OnKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    WlWindow* w = WlWindowOf(surface);
    if (!w) return;
    bool had = W.keyboardFocus != nullptr || W.keyboardFocusLost;
    W.keyboardFocus = w;
    W.keyboardFocusLost = 0;
    if (!had) {
        BackendEvent ev = WlBlank(kEventFocus);
        ev.active = 1;
        WlQueue(ev);
    }
}

// The loss is not queued here: WlFinishInputBatch queues it at the batch's end unless an enter
// came back. Held buttons and keys are cleared so none stays down while away.
void OnKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
    if (!W.keyboardFocus) return;
    W.keyboardFocus = nullptr;
    W.keyboardFocusLost = 1;
    W.buttonsHeld = 0;
    if (W.keys) NativeKeyboardReleaseAll(W.keys);
}

void OnKey(void*, wl_keyboard*, uint32_t serial, uint32_t, uint32_t code, uint32_t state) {
    if (!W.keys) return;
    int down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    // Only presses update the serial the clipboard is set with.
    if (down) W.inputSerial = serial;
    BackendEvent events[kNativeKeyEventsMax];
    // Adding 8 turns the evdev code the compositor sends into the XKB keycode the keymap uses.
    QueueKeyEvents(events, NativeKeyboardKey(W.keys, code + 8, down, WlNowMs(), events));
}

void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                 uint32_t group) {
    if (W.keys) SetNativeModifiers(W.keys, depressed, latched, locked, group);
}

void OnRepeatInfo(void*, wl_keyboard*, int32_t rate, int32_t delay) {
    // Negative values are clamped to 0; in wl_keyboard, a rate of 0 means no repeat.
    if (W.keys) SetNativeKeyRepeat(W.keys, std::max(rate, 0), std::max(delay, 0));
}

const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnKeyboardEnter, OnKeyboardLeave,
                                                OnKey,    OnModifiers,     OnRepeatInfo};

// ---- Pointer ---------------------------------------------------------------------------------

uint32_t ButtonBits() {
    // Only bit 0, the left button, goes out with a move.
    return W.buttonsHeld & 1u;
}

// Queues one pointer event at the surface point, converted to canvas pixels, with the current
// modifiers; a null window gives window 0.
void QueuePointer(BackendEventType type, int32_t button, int touch, WlWindow* w, double sx, double sy) {
    BackendEvent ev = WlBlank(type);
    WlToCanvas(w, sx, sy, &ev.x, &ev.y);
    ev.window = w ? w->id : 0;
    ev.button = button;
    ev.touch = touch;
    ev.mods = WlCurrentMods();
    WlQueue(ev);
}

// The cursor of the user's theme (XCURSOR_THEME, XCURSOR_SIZE) at the window's scale; without a
// theme the compositor's own stays.
void SetCursor(uint32_t serial) {
    // The cursor scale is the backend's scale rounded up to a whole number and never below 1, so
    // 1.25 gives 2.
    int32_t scale = std::max<int32_t>(1, (W.scale + kScaleOne - 1) / kScaleOne);
    // The theme is loaded again only when there is none or the scale changed.
    if (!W.cursorTheme || W.cursorScale != scale) {
        if (W.cursorTheme) wl_cursor_theme_destroy(W.cursorTheme);
        const char* sizeText = getenv("XCURSOR_SIZE");
        int size = sizeText ? atoi(sizeText) : 0;
        // A missing, non-positive or over-512 XCURSOR_SIZE falls back to 24. The theme is loaded
        // at size × scale pixels, for example 48 at scale 2.
        if (size <= 0 || size > 512) size = 24;
        W.cursorTheme = wl_cursor_theme_load(getenv("XCURSOR_THEME"), size * scale, W.shm);
        W.cursorScale = scale;
    }
    wl_cursor* cursor = W.cursorTheme ? wl_cursor_theme_get_cursor(W.cursorTheme, "left_ptr") : nullptr;
    if (!cursor) cursor = W.cursorTheme ? wl_cursor_theme_get_cursor(W.cursorTheme, "default") : nullptr;
    // Without a left_ptr or default cursor that has an image, the compositor's own cursor stays.
    if (!cursor || cursor->image_count == 0) return;
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    if (!W.cursorSurface) W.cursorSurface = wl_compositor_create_surface(W.compositor);
    wl_surface_set_buffer_scale(W.cursorSurface, scale);
    wl_surface_attach(W.cursorSurface, buffer, 0, 0);
    wl_surface_damage_buffer(W.cursorSurface, 0, 0, int32_t(image->width), int32_t(image->height));
    wl_surface_commit(W.cursorSurface);
    // The hotspot is in buffer pixels while set_cursor takes surface units, hence the division by
    // the buffer scale.
    wl_pointer_set_cursor(W.pointer, serial, W.cursorSurface, int32_t(image->hotspot_x) / scale,
                          int32_t(image->hotspot_y) / scale);
}

// Enter queues nothing. It records the window and position for later motion and buttons, and sets
// the cursor with this enter's serial.
void OnPointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    W.pointerFocus = WlWindowOf(surface);
    W.pointerX = wl_fixed_to_double(x);
    W.pointerY = wl_fixed_to_double(y);
    W.pointerEnterSerial = serial;
    SetCursor(serial);
}

// Held buttons are cleared, and a leave event is queued whether or not the pointer was over one of
// our windows.
void OnPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {
    W.pointerFocus = nullptr;
    W.buttonsHeld = 0;
    WlQueue(WlBlank(kEventPointerLeave));
}

void OnPointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    // Motion outside our windows is dropped.
    if (!W.pointerFocus) return;
    W.pointerX = wl_fixed_to_double(x);
    W.pointerY = wl_fixed_to_double(y);
    QueuePointer(kEventPointerMove, int32_t(ButtonBits()), 0, W.pointerFocus, W.pointerX, W.pointerY);
}

void OnPointerButton(void*, wl_pointer*, uint32_t serial, uint32_t, uint32_t code, uint32_t state) {
    // Left, middle and right become 1, 2 and 3. Other buttons are ignored, and so is any button
    // while no window has the pointer.
    int32_t button = code == BTN_LEFT ? 1 : code == BTN_MIDDLE ? 2 : code == BTN_RIGHT ? 3 : 0;
    if (!button || !W.pointerFocus) return;
    bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (down) {
        W.inputSerial = serial;
        // Bit button − 1 tracks each held button, so right down sets bit 2 (value 4).
        W.buttonsHeld |= 1u << (button - 1);
    } else {
        W.buttonsHeld &= ~(1u << (button - 1));
    }
    QueuePointer(down ? kEventPointerDown : kEventPointerUp, button, 0, W.pointerFocus, W.pointerX,
                 W.pointerY);
}

// The wheel in 120ths of a step: from axis_value120 (version 8), axis_discrete (5 to 7), or the
// smooth value where neither comes, ten units a step as most compositors send a wheel's click.
void AddWheel(int32_t value120) {
    // Whole steps move to wheelSteps and the rest stays for later. Division truncates toward zero,
    // so 250 gives 2 steps and keeps 10, and −250 gives −2 and keeps −10.
    W.wheel120 += value120;
    int32_t steps = W.wheel120 / 120;
    if (!steps) return;
    W.wheel120 -= steps * 120;
    W.wheelSteps += steps;
}

void OnAxis(void*, wl_pointer* pointer, uint32_t, uint32_t axis, wl_fixed_t value) {
    // Only vertical scroll counts. From version 5 on, the discrete or value120 events carry the
    // wheel, and the smooth value would count it twice.
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
    if (wl_pointer_get_version(pointer) >= WL_POINTER_AXIS_DISCRETE_SINCE_VERSION) return;
    // Multiplying by 12 makes ten smooth units one step: 10 becomes 120, and 15 becomes 180, which
    // is one step with 60 left.
    AddWheel(int32_t(std::lround(wl_fixed_to_double(value) * 12)));
}

// Down the page is positive here and toward the start is positive in the layer's steps.
void OnPointerFrame(void*, wl_pointer*) {
    // The steps gathered since the last frame become one wheel event for the window under the
    // pointer. Without a window or whole steps they are dropped, while the partial turn in
    // wheel120 stays.
    if (!W.wheelSteps || !W.pointerFocus) {
        W.wheelSteps = 0;
        return;
    }
    BackendEvent ev = WlBlank(kEventWheel);
    WlToCanvas(W.pointerFocus, W.pointerX, W.pointerY, &ev.x, &ev.y);
    ev.window = W.pointerFocus->id;
    // Negated, so a positive sum (down the page) becomes negative steps.
    ev.steps = -W.wheelSteps;
    ev.mods = WlCurrentMods();
    W.wheelSteps = 0;
    WlQueue(ev);
}

void OnAxisSource(void*, wl_pointer*, uint32_t) {}
void OnAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}

void OnAxisDiscrete(void*, wl_pointer*, uint32_t axis, int32_t discrete) {
    // Each detent counts as 120.
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) AddWheel(discrete * 120);
}

void OnAxisValue120(void*, wl_pointer*, uint32_t axis, int32_t value120) {
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) AddWheel(value120);
}

// Before version 5 there is no frame: each axis event is one.
void OnAxisOld(void* data, wl_pointer* pointer, uint32_t time, uint32_t axis, wl_fixed_t value) {
    OnAxis(data, pointer, time, axis, value);
    if (wl_pointer_get_version(pointer) < WL_POINTER_FRAME_SINCE_VERSION) OnPointerFrame(data, pointer);
}

const wl_pointer_listener kPointerListener = {
    OnPointerEnter, OnPointerLeave, OnPointerMotion, OnPointerButton, OnAxisOld,
    OnPointerFrame, OnAxisSource,   OnAxisStop,      OnAxisDiscrete,  OnAxisValue120};

// ---- Touch -----------------------------------------------------------------------------------
// Only the first finger down points; the others are ignored until it lifts.

// Where the finger last was: a lift does not say.
double FingerX, FingerY;

void OnTouchDown(void*, wl_touch*, uint32_t serial, uint32_t, wl_surface* surface, int32_t id, wl_fixed_t x,
                 wl_fixed_t y) {
    WlWindow* w = WlWindowOf(surface);
    // A second finger, or a touch on no window of ours, is ignored while one finger is down.
    if (W.fingerDown || !w) return;
    W.fingerDown = 1;
    W.finger = id;
    W.fingerWindow = w;
    // A touch down also sets the clipboard serial, like a key or button press.
    W.inputSerial = serial;
    FingerX = wl_fixed_to_double(x);
    FingerY = wl_fixed_to_double(y);
    QueuePointer(kEventPointerDown, 1, 1, w, FingerX, FingerY);
}

void OnTouchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t id) {
    // Only the tracked finger's lift counts, and it is reported where that finger last moved.
    if (!W.fingerDown || id != W.finger) return;
    W.fingerDown = 0;
    QueuePointer(kEventPointerUp, 1, 1, W.fingerWindow, FingerX, FingerY);
}

void OnTouchMotion(void*, wl_touch*, uint32_t, int32_t id, wl_fixed_t x, wl_fixed_t y) {
    if (!W.fingerDown || id != W.finger) return;
    FingerX = wl_fixed_to_double(x);
    FingerY = wl_fixed_to_double(y);
    QueuePointer(kEventPointerMove, 1, 1, W.fingerWindow, FingerX, FingerY);
}

void OnTouchFrame(void*, wl_touch*) {}

// The compositor took the touch for itself (a gesture): the finger is up where it last was.
void OnTouchCancel(void*, wl_touch*) {
    // A cancel with no finger down does nothing.
    if (!W.fingerDown) return;
    W.fingerDown = 0;
    QueuePointer(kEventPointerUp, 1, 1, W.fingerWindow, FingerX, FingerY);
}

void OnTouchShape(void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {}
void OnTouchOrientation(void*, wl_touch*, int32_t, wl_fixed_t) {}

const wl_touch_listener kTouchListener = {OnTouchDown,   OnTouchUp,    OnTouchMotion,     OnTouchFrame,
                                          OnTouchCancel, OnTouchShape, OnTouchOrientation};

// ---- Seat ------------------------------------------------------------------------------------

template <typename T>
void Drop(T** device, uint32_t version, uint32_t releaseSince, void (*release)(T*), void (*destroy)(T*)) {
    // Release, when the seat version is high enough, tells the compositor the object is gone;
    // older ones are only destroyed locally. The pointer is nulled either way, so the device can
    // be obtained again.
    if (!*device) return;
    if (version >= releaseSince)
        release(*device);
    else
        destroy(*device);
    *device = nullptr;
}

// Obtains each device the seat now has and we lack, and drops each we hold that it no longer
// lists; a device already held is left as it is. The native keyboard is made once and kept while
// keyboards come and go.
void OnCapabilities(void*, wl_seat* seat, uint32_t caps) {
    bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD, pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    bool touch = caps & WL_SEAT_CAPABILITY_TOUCH;
    if (keyboard && !W.keyboard) {
        if (!W.keys) W.keys = CreateNativeKeyboard();
        W.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(W.keyboard, &kKeyboardListener, nullptr);
    } else if (!keyboard && W.keyboard) {
        Drop(&W.keyboard, W.seatVersion, WL_KEYBOARD_RELEASE_SINCE_VERSION, wl_keyboard_release,
             wl_keyboard_destroy);
        W.keyboardFocus = nullptr;
        // Keys held are released so none stays down when the keyboard goes.
        if (W.keys) NativeKeyboardReleaseAll(W.keys);
    }
    if (pointer && !W.pointer) {
        W.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(W.pointer, &kPointerListener, nullptr);
    } else if (!pointer && W.pointer) {
        Drop(&W.pointer, W.seatVersion, WL_POINTER_RELEASE_SINCE_VERSION, wl_pointer_release,
             wl_pointer_destroy);
        W.pointerFocus = nullptr;
    }
    if (touch && !W.touch) {
        W.touch = wl_seat_get_touch(seat);
        wl_touch_add_listener(W.touch, &kTouchListener, nullptr);
    } else if (!touch && W.touch) {
        Drop(&W.touch, W.seatVersion, WL_TOUCH_RELEASE_SINCE_VERSION, wl_touch_release, wl_touch_destroy);
        // A finger that was down is forgotten with no up event queued.
        W.fingerDown = 0;
    }
}

void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

}  // namespace

void WlBindSeat(wl_registry* registry, uint32_t name, uint32_t version) {
    // Capped at 8, the version of the pointer listener's last event (axis_value120); this version
    // also decides which devices support release.
    W.seatVersion = std::min(version, 8u);
    W.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, W.seatVersion));
    wl_seat_add_listener(W.seat, &kSeatListener, nullptr);
}

void WlReleaseInput() {
    // Capabilities of 0 drop the keyboard, pointer and touch the same way a seat losing them
    // would.
    OnCapabilities(nullptr, W.seat, 0);
    if (W.cursorSurface) wl_surface_destroy(W.cursorSurface);
    if (W.cursorTheme) wl_cursor_theme_destroy(W.cursorTheme);
    W.cursorSurface = nullptr;
    W.cursorTheme = nullptr;
    DestroyNativeKeyboard(W.keys);
    W.keys = nullptr;
    if (W.seat) {
        if (W.seatVersion >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(W.seat);
        else
            wl_seat_destroy(W.seat);
    }
    W.seat = nullptr;
}

int32_t WlRepeatTimeout() {
    // -1 with no keyboard or no focused window, meaning no repeat runs.
    if (!W.keys || !W.keyboardFocus) return -1;
    return NativeKeyRepeatDue(W.keys, WlNowMs());
}

void WlRunRepeat() {
    if (!W.keys || !W.keyboardFocus) return;
    BackendEvent events[kNativeKeyEventsMax];
    // Repeat events go to the queue just like key events.
    QueueKeyEvents(events, NativeKeyboardRepeat(W.keys, WlNowMs(), events));
}

void WlFinishInputBatch() {
    // Runs at a batch's end: a loss is queued only when a leave came and no enter followed it.
    if (!W.keyboardFocusLost || W.keyboardFocus) return;
    W.keyboardFocusLost = 0;
    BackendEvent ev = WlBlank(kEventFocus);
    ev.active = 0;
    WlQueue(ev);
}

uint32_t WlCurrentMods() {
    // 0 before any keyboard exists.
    return W.keys ? NativeKeyboardMods(W.keys) : 0;
}
