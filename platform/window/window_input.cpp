// Turning the backend's input events into window messages: keys to the focus window (F1 to the help
// message), typed characters, presses and releases at client coordinates, touch taps and drags on a
// scrolling window, the wheel, the scroll bar, hover, resizing, focus, close and session end.
#include <cstdlib>

#include "platform/window/commandbar.h"
#include "platform/window/scale.h"
#include "platform/window/window_internal.h"

namespace {

// Event positions are turned into logical pixels by LogicalEvent before these handlers run, so
// these distances are logical.
constexpr int32_t kTouchSlop = 8;        // a finger moving less than this is still a tap
constexpr int32_t kDragLinePixels = 20;  // finger travel that scrolls one line
constexpr int kWheelLines = 3;           // lines per wheel step

// lParam carries client coordinates, while the queued message keeps the screen position in its own
// x and y.
void PostPointer(PlatformWindow* w, uint32_t message, int32_t x, int32_t y, uintptr_t keys) {
    int32_t cx = x, cy = y;
    ScreenToClient(w, &cx, &cy);
    PostInput(w, message, keys, PackPoint(cx, cy), x, y);
}

// Walks up from the window under the point to the nearest ancestor with WS_VSCROLL. If there is
// none, the active window is used when it scrolls; a disabled result gives nullptr.
PlatformWindow* ScrollingWindowAt(int32_t x, int32_t y) {
    PlatformWindow* w = WindowFromPoint(x, y);
    while (w && !(w->style & WS_VSCROLL)) w = w->parent;
    if (!w && Layer.active && (Layer.active->style & WS_VSCROLL)) w = Layer.active;
    return w && IsWindowEnabled(w) ? w : nullptr;
}

// Keys go to the focus window while it still exists, else to the active window, which may be null.
PlatformWindow* KeyTarget() {
    PlatformWindow* f = Layer.focus;
    if (f && IsWindow(f)) return f;
    return Layer.active;
}

// The windows that stand for the program as a whole: top-level windows without an owner.
void PostToMainWindows(uint32_t message) {
    // Loops over a copy, so the loop does not depend on Layer.topLevels staying unchanged while it
    // runs.
    for (PlatformWindow* w : std::vector<PlatformWindow*>(Layer.topLevels))
        if (!w->owner && !w->destroying) PostMessage(w, message, 0, 0);
}

void OnKeyDown(const BackendEvent& ev) {
    PlatformWindow* target = KeyTarget();
    if (!target) return;
    // Plain F1 goes as WM_HELP to the active window, not to the focus window, and is never posted
    // as a key.
    if (ev.vk == VK_F1 && !(ev.mods & (kModCtrl | kModAlt | kModShift))) {
        if (Layer.active) PostInput(Layer.active, WM_HELP, 0, 0, Layer.pointer.x, Layer.pointer.y);
        return;
    }
    // F10 or the Apps key opens the command bar's menu when nothing holds capture and the active
    // window has a bar; otherwise the key falls through to WM_KEYDOWN.
    if ((ev.vk == VK_F10 || ev.vk == VK_APPS) && !Layer.capture) {
        if (PlatformWindow* bar = FindCommandBar(Layer.active)) {
            PostInput(bar, kMsgBarOpenMenu, 0, 0, Layer.pointer.x, Layer.pointer.y);
            return;
        }
    }
    // Alt with the letter a menu button underlines opens that menu.
    if ((ev.mods & (kModAlt | kModCtrl)) == kModAlt && ev.vk >= 'A' && ev.vk <= 'Z' && !Layer.capture) {
        PlatformWindow* bar = FindCommandBar(Layer.active);
        // Alt plus a letter, with Shift allowed but not Ctrl, opens the menu only when a menu
        // button underlines that letter. menuLetter lets OnText drop the character the same
        // keystroke types.
        if (BarMenuButtonForLetter(bar, char16_t(ev.vk)) >= 0) {
            PostInput(bar, kMsgBarOpenMenu, uintptr_t(ev.vk), 0, Layer.pointer.x, Layer.pointer.y);
            Layer.menuLetter = char16_t(ev.vk);
            return;
        }
    }
    // lParam has a repeat count of 1 in its low bits; bit 30 is set for an auto-repeated key.
    intptr_t flags = 1 | (ev.repeat ? (intptr_t(1) << 30) : 0);
    PostInput(target, WM_KEYDOWN, uintptr_t(ev.vk), flags, Layer.pointer.x, Layer.pointer.y);
}

void OnText(const BackendEvent& ev) {
    PlatformWindow* target = KeyTarget();
    if (!target || ev.ch == 0) return;
    char32_t c = ev.ch;
    char32_t letter = Layer.menuLetter;
    Layer.menuLetter = 0;
    // vk letters are upper case, so letter + 32 is the lower-case form, for example 'F' (70) and
    // 'f' (102). menuLetter is cleared on every text event and key down, so only the next
    // character can be dropped.
    if (letter && (c == letter || c == letter + 32)) return;
    // Characters past U+FFFF go as a UTF-16 surrogate pair. U+1F600 leaves 0xF600, giving 0xD83D
    // then 0xDE00; values above U+10FFFF are dropped.
    if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        PostInput(target, WM_CHAR, 0xD800 + (c >> 10), 1, Layer.pointer.x, Layer.pointer.y);
        PostInput(target, WM_CHAR, 0xDC00 + (c & 0x3FF), 1, Layer.pointer.x, Layer.pointer.y);
    } else if (c < 0x10000) {
        PostInput(target, WM_CHAR, uintptr_t(c), 1, Layer.pointer.x, Layer.pointer.y);
    }
}

void Hover(PlatformWindow* now) {
    PointerState& p = Layer.pointer;
    // WM_MOUSELEAVE goes only to the old hover window, and only if it still exists; the new one
    // gets no entering message.
    if (p.hover == now) return;
    if (p.hover && IsWindow(p.hover)) PostInput(p.hover, WM_MOUSELEAVE, 0, 0, p.x, p.y);
    p.hover = now;
}

void OnPointerDown(const BackendEvent& ev) {
    PointerState& p = Layer.pointer;
    // Only button 1 is tracked; other buttons are ignored here and in OnPointerUp.
    if (ev.button != 1) return;
    p.down = 1;
    p.touch = ev.touch;
    p.deferred = 0;
    p.dragging = 0;
    p.downX = ev.x;
    p.downY = ev.y;
    p.lastY = ev.y;
    p.dragRemainder = 0;
    p.downTime = ev.timeMs;
    p.downMods = ev.mods;
    p.scrollBarWindow = nullptr;
    p.captionWindow = nullptr;
    p.target = nullptr;
    // A capturing window receives every press wherever it lands, with no activation, caption or
    // scroll-bar handling.
    if (Layer.capture) {
        p.target = Layer.capture;
        PostPointer(Layer.capture, WM_LBUTTONDOWN, ev.x, ev.y, MK_LBUTTON);
        return;
    }
    PlatformWindow* target = WindowFromPoint(ev.x, ev.y);
    if (!target || !IsWindowEnabled(target)) return;
    Hover(target);
    PlatformWindow* top = TopLevelOf(target);
    // Activation can destroy the pressed window, hence the IsWindow check that follows.
    if (top != Layer.active && !(top->exStyle & WS_EX_NOACTIVATE)) SetActive(top);
    if (!IsWindow(target)) return;
    p.target = target;
    // The press is offered to the caption's OK button first, then the scroll bar, then the touch
    // drag; each claims it and ends the handler.
    if (RectContains(CaptionOkCanvasRect(target), ev.x, ev.y)) {
        p.captionWindow = target;
        CaptionOkPress(target);
        return;
    }
    if (RectContains(ScrollBarCanvasRect(target), ev.x, ev.y)) {
        p.scrollBarWindow = target;
        ScrollBarPress(target, ev.x, ev.y);
        return;
    }
    // Nothing is posted yet. OnPointerMove decides whether this becomes a drag; otherwise
    // OnPointerUp posts a press and release at the press point.
    if (ev.touch && (target->style & WS_VSCROLL)) {
        // A finger on a scrolling window may be starting a drag: the press waits until it is known.
        p.deferred = 1;
        return;
    }
    PostPointer(target, WM_LBUTTONDOWN, ev.x, ev.y, MK_LBUTTON);
}

void DragScroll(PlatformWindow* w, int32_t y) {
    PointerState& p = Layer.pointer;
    // Finger travel is added up, one line is posted per 20 pixels, and the remainder is kept.
    // Moving 45 pixels down posts two SB_LINEUP and keeps 5.
    p.dragRemainder += y - p.lastY;
    p.lastY = y;
    // A finger moving down pulls the text down, toward the start of the lesson.
    while (p.dragRemainder >= kDragLinePixels) {
        PostMessage(w, WM_VSCROLL, SB_LINEUP, 0);
        p.dragRemainder -= kDragLinePixels;
    }
    while (p.dragRemainder <= -kDragLinePixels) {
        PostMessage(w, WM_VSCROLL, SB_LINEDOWN, 0);
        p.dragRemainder += kDragLinePixels;
    }
}

void OnPointerMove(const BackendEvent& ev) {
    PointerState& p = Layer.pointer;
    // While a scroll-bar thumb is held, every move goes to that scroll bar, even outside it.
    if (p.scrollBarWindow && IsWindow(p.scrollBarWindow)) {
        ScrollBarDrag(p.scrollBarWindow, ev.x, ev.y);
        return;
    }
    if (p.down && p.deferred && IsWindow(p.target)) {
        // A drag starts once the finger moves more than 8 pixels on either axis. lastY returns to
        // downY so the travel within the slop counts toward the first line.
        if (!p.dragging && (std::abs(ev.y - p.downY) > kTouchSlop || std::abs(ev.x - p.downX) > kTouchSlop)) {
            p.dragging = 1;
            p.lastY = p.downY;
        }
        if (p.dragging) DragScroll(p.target, ev.y);
        return;
    }
    // MK_LBUTTON marks moves made while the button is held.
    uintptr_t keys = p.down ? MK_LBUTTON : 0;
    if (Layer.capture) {
        PostPointer(Layer.capture, WM_MOUSEMOVE, ev.x, ev.y, keys);
        return;
    }
    PlatformWindow* target = WindowFromPoint(ev.x, ev.y);
    Hover(target);
    if (target && IsWindowEnabled(target)) PostPointer(target, WM_MOUSEMOVE, ev.x, ev.y, keys);
}

void OnPointerUp(const BackendEvent& ev) {
    PointerState& p = Layer.pointer;
    // A release without a tracked press is ignored.
    if (ev.button != 1 || !p.down) return;
    p.down = 0;
    PlatformWindow* target = p.target;
    p.target = nullptr;
    // The release ends whichever gesture its press began. Caption and scroll-bar gestures post no
    // WM_LBUTTONUP.
    if (p.captionWindow) {
        if (IsWindow(p.captionWindow)) CaptionOkRelease(p.captionWindow, ev.x, ev.y);
        p.captionWindow = nullptr;
        return;
    }
    if (p.scrollBarWindow) {
        if (IsWindow(p.scrollBarWindow)) ScrollBarRelease(p.scrollBarWindow);
        p.scrollBarWindow = nullptr;
        return;
    }
    if (p.deferred) {
        p.deferred = 0;
        if (!IsWindow(target)) return;
        if (p.dragging) {
            p.dragging = 0;
            PostMessage(target, WM_VSCROLL, SB_ENDSCROLL, 0);
            return;
        }
        // A tap posts both messages at the press position, not the release position.
        PostPointer(target, WM_LBUTTONDOWN, p.downX, p.downY, MK_LBUTTON);
        PostPointer(target, WM_LBUTTONUP, p.downX, p.downY, 0);
        return;
    }
    if (Layer.capture) {
        PostPointer(Layer.capture, WM_LBUTTONUP, ev.x, ev.y, 0);
        return;
    }
    // Without capture, the release goes to the window under the pointer now, which may not be the
    // one pressed.
    PlatformWindow* under = WindowFromPoint(ev.x, ev.y);
    if (under && IsWindowEnabled(under)) PostPointer(under, WM_LBUTTONUP, ev.x, ev.y, 0);
}

void OnWheel(const BackendEvent& ev) {
    PlatformWindow* w = ScrollingWindowAt(ev.x, ev.y);
    if (!w || ev.steps == 0) return;
    // A positive step scrolls up, and each step is three lines: steps -2 posts six SB_LINEDOWN and
    // then SB_ENDSCROLL.
    int code = ev.steps > 0 ? SB_LINEUP : SB_LINEDOWN;
    int lines = std::abs(ev.steps) * kWheelLines;
    for (int i = 0; i < lines; i++) PostMessage(w, WM_VSCROLL, uintptr_t(code), 0);
    PostMessage(w, WM_VSCROLL, SB_ENDSCROLL, 0);
}

// After the display's size or scale changed: windows that fill the display follow it (their WM_SIZE
// lays them out again), the rest keep their place, popups re-centre, and everything is drawn anew.
void DisplayChanged(bool rescaled) {
    for (PlatformWindow* w : std::vector<PlatformWindow*>(Layer.topLevels)) {
        if (!IsWindow(w)) continue;
        Rect client;
        GetClientRect(w, &client);
        // Measured before MoveWindow: true when the window already had the display's logical size.
        bool sameSize =
            w->rect.right - w->rect.left == Layer.width && w->rect.bottom - w->rect.top == Layer.height;
        if (w->fillDisplay) MoveWindow(w, 0, 0, Layer.width, Layer.height, 1);
        RetargetKeptDcs(w);
        // The fonts' glyphs change with the scale even where the logical size does not: the window
        // lays itself out again as after a resize.
        if (rescaled && w->fillDisplay && sameSize)
            SendMessage(w, WM_SIZE, 0, PackPoint(client.right, client.bottom));
        if (rescaled && w->apartId) {
            // Clearing the stored area makes SyncApartWindow see a different area, so it places
            // the window again at the new device size and redraws it.
            w->apartArea = {0, 0, 0, 0};
            SyncApartWindow(w);
        }
    }
    // A second pass, after every window has been moved, before kMsgDisplayChanged is sent to each.
    for (PlatformWindow* w : std::vector<PlatformWindow*>(Layer.topLevels))
        if (IsWindow(w)) SendMessage(w, kMsgDisplayChanged, 0, 0);
    InvalidateCanvasArea({0, 0, Layer.width, Layer.height}, nullptr);
}

void OnResize(const BackendEvent& ev) {
    // A non-positive or unchanged size is ignored; if the resize fails, the layer keeps its old
    // size.
    if (ev.x <= 0 || ev.y <= 0 || !Layer.canvas) return;
    if (ev.x == Layer.canvas->width && ev.y == Layer.canvas->height) return;
    if (ResizeCanvas(Layer.canvas, ev.x, ev.y) != 0) return;
    Layer.width = CanvasLogicalWidth(Layer.canvas);
    Layer.height = CanvasLogicalHeight(Layer.canvas);
    // The apart canvases take the new canvas size before DisplayChanged moves and redraws windows
    // into them.
    ResizeApartCanvases();
    DisplayChanged(false);
}

void OnScale(const BackendEvent& ev) {
    int32_t scale = EffectiveScale(ev.scale);
    // An unchanged effective scale does nothing.
    if (!Layer.canvas || scale == Layer.scale) return;
    SetLayerScale(scale);
    DisplayChanged(true);
}

// The event with its pointer position in logical pixels: backends report device pixels.
BackendEvent LogicalEvent(const BackendEvent& ev) {
    BackendEvent e = ev;
    // The type test depends on the enum order: only the types from kEventPointerDown to
    // kEventWheel, minus kEventPointerLeave, have their positions converted.
    if (ev.type >= kEventPointerDown && ev.type <= kEventWheel && ev.type != kEventPointerLeave) {
        e.x = LogicalCoord(ev.x, Layer.scale);
        e.y = LogicalCoord(ev.y, Layer.scale);
    }
    return e;
}

void OnFocus(const BackendEvent& ev) {
    // WM_ACTIVATE is posted only when the display's focus actually changes; losing focus also
    // cancels any capture.
    int focused = ev.active ? 1 : 0;
    if (focused == Layer.displayFocused) return;
    Layer.displayFocused = focused;
    if (Layer.active) PostMessage(Layer.active, WM_ACTIVATE, focused ? WA_ACTIVE : WA_INACTIVE, 0);
    if (!focused && Layer.capture) PostMessage(Layer.capture, WM_CANCELMODE, 0, 0);
}

}  // namespace

void PostInput(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t x, int32_t y) {
    // Each input message is stamped with the last event time and the current modifiers. The queue
    // is pushed under Layer.queueLock.
    Message m = {w, message, wParam, lParam, Layer.lastTime, x, y, Layer.inputMods};
    std::lock_guard<std::mutex> lock(Layer.queueLock);
    Layer.queue.push_back(m);
}

void SetLayerScale(int32_t scale) {
    Layer.scale = scale;
    // The scale goes to the layer's canvas and every apart canvas, and the logical size is then
    // read back from the canvas.
    Layer.canvas->scale = scale;
    for (PlatformWindow* t : Layer.topLevels)
        if (t->apartCanvas) t->apartCanvas->scale = scale;
    Layer.width = CanvasLogicalWidth(Layer.canvas);
    Layer.height = CanvasLogicalHeight(Layer.canvas);
}

void HandleBackendEvent(const BackendEvent& deviceEvent) {
    const BackendEvent ev = LogicalEvent(deviceEvent);
    switch (ev.type) {
        case kEventKeyDown:
            Layer.inputMods = ev.mods;
            // Any new key down clears menuLetter, so only the character of the keystroke that
            // opened the menu is dropped.
            Layer.menuLetter = 0;
            OnKeyDown(ev);
            break;
        case kEventKeyUp:
            Layer.inputMods = ev.mods;
            if (PlatformWindow* t = KeyTarget())
                PostInput(t, WM_KEYUP, uintptr_t(ev.vk), 1, Layer.pointer.x, Layer.pointer.y);
            break;
        case kEventText:
            OnText(ev);
            break;
        case kEventPointerDown:
        case kEventPointerMove:
        case kEventPointerUp:
            Layer.inputMods = ev.mods;
            // Records which backend window the pointer event came from.
            Layer.pointerSource = ev.window;
            Layer.pointer.x = ev.x;
            Layer.pointer.y = ev.y;
            if (ev.type == kEventPointerDown)
                OnPointerDown(ev);
            else if (ev.type == kEventPointerMove)
                OnPointerMove(ev);
            else
                OnPointerUp(ev);
            break;
        case kEventPointerLeave:
            Hover(nullptr);
            break;
        case kEventWheel:
            Layer.pointerSource = ev.window;
            OnWheel(ev);
            break;
        case kEventResize:
            OnResize(ev);
            break;
        case kEventFocus:
            OnFocus(ev);
            break;
        case kEventClose:
            // Closing a dialog's own window is closing the dialog; closing the display's, the program.
            if (PlatformWindow* apart = ApartWindowOfId(ev.window))
                PostMessage(apart, WM_CLOSE, 0, 0);
            else
                PostToMainWindows(WM_CLOSE);
            break;
        case kEventQuit:
            Layer.sessionEnding = 1;
            PostToMainWindows(WM_CLOSE);
            break;
        case kEventLowMemory:
            PostToMainWindows(WM_HIBERNATE);
            break;
        case kEventCommand:
            // The command id is cut to 16 bits before it is posted.
            if (Layer.active) PostMessage(Layer.active, WM_COMMAND, uintptr_t(uint16_t(ev.command)), 0);
            break;
        case kEventScale:
            OnScale(ev);
            break;
        case kEventNone:
        case kEventWake:
            break;
    }
}

// Drops every pointer reference to w so later events cannot reach it; a pending touch press or
// drag on it ends without messages.
void ForgetWindowInput(PlatformWindow* w) {
    PointerState& p = Layer.pointer;
    if (p.target == w) {
        p.target = nullptr;
        p.deferred = 0;
        p.dragging = 0;
    }
    if (p.scrollBarWindow == w) p.scrollBarWindow = nullptr;
    if (p.captionWindow == w) p.captionWindow = nullptr;
    if (p.hover == w) p.hover = nullptr;
}
