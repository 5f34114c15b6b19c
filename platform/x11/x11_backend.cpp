// The X11 backend's connection, display window and event translation. See x11_backend.h for what it
// supports. Everything here runs on the user-interface thread except wake.
#include "platform/x11/x11_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <dlfcn.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/native/event_loop.h"
#include "platform/native/keyboard.h"
#include "platform/native/program_icon.h"
#include "platform/native/window_size.h"
#include "platform/window/scale.h"
#include "platform/x11/x11_clipboard.h"
#include "platform/x11/x11_internal.h"

namespace {

constexpr int32_t kMinWidth = 200;
constexpr int32_t kMinHeight = 240;

static const char* const kAtomNames[kAtomCount] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_PING",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_STATE",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_ICON",
    "_NET_STARTUP_ID",
    "_NET_STARTUP_INFO_BEGIN",
    "_NET_STARTUP_INFO",
    "RESOURCE_MANAGER",
};

struct X11State {
    Window window;
    int32_t width, height;  // the window's size as last reported
    int32_t scale;
    X11Image image;
    const Canvas* lastCanvas;  // the layer's canvas, whose address stays for the layer's life
    int redrawPending;         // the window lost its contents; shown again by the next frame or wait
    std::deque<BackendEvent> ready;
    int setUp;  // what waits for the program's first wait is done
    NativeKeyboard* keyboard;
    int xkbEventBase;  // -1 without XKB
    int xiOpcode;      // -1 without XInput 2.2
    int fingerDown;
    int finger;
    int mouseHeld;         // the left button's press was handed out and its release not yet
    uint32_t copyButtons;  // buttons whose press was a finger's copy (bit 1 << n)
    Window focused;        // the program's window that has the keyboard, None when none has
    int focusReported;
    int coveringByHand;  // full screen without a window manager: the window moved over the screen
    int windowedX, windowedY, windowedW, windowedH;
    std::string startupId;
};

X11State S;
Backend TheBackend;
char ErrorText[256];

// What only the program's first wait needs comes from libraries opened then, not at start: the
// keyboard's (xkbcommon-x11, which brings XCB's XKB and Xlib's XCB bridge) and XInput's. A library
// that is missing leaves its part out (no keys, or no touch).
struct LateLibraries {
    decltype(&XGetXCBConnection) xcbConnection;
    decltype(&xkb_x11_setup_xkb_extension) setUpXkb;
    decltype(&xkb_x11_get_core_keyboard_device_id) coreKeyboard;
    decltype(&xkb_x11_keymap_new_from_device) keymapOfDevice;
    decltype(&xkb_x11_state_new_from_device) stateOfDevice;
    decltype(&XIQueryVersion) xiQueryVersion;
    decltype(&XISelectEvents) xiSelectEvents;
};
LateLibraries Late;

template <typename F>
bool Find(void* library, const char* name, F* function) {
    *function = library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
    return *function != nullptr;
}

// The libraries stay loaded to the end of the process (they are opened once).
bool OpenKeyboardLibraries() {
    static void* bridge = dlopen("libX11-xcb.so.1", RTLD_NOW | RTLD_LOCAL);
    static void* xkb = dlopen("libxkbcommon-x11.so.0", RTLD_NOW | RTLD_LOCAL);
    return Find(bridge, "XGetXCBConnection", &Late.xcbConnection) &&
           Find(xkb, "xkb_x11_setup_xkb_extension", &Late.setUpXkb) &&
           Find(xkb, "xkb_x11_get_core_keyboard_device_id", &Late.coreKeyboard) &&
           Find(xkb, "xkb_x11_keymap_new_from_device", &Late.keymapOfDevice) &&
           Find(xkb, "xkb_x11_state_new_from_device", &Late.stateOfDevice);
}

bool OpenInputLibrary() {
    static void* xi = dlopen("libXi.so.6", RTLD_NOW | RTLD_LOCAL);
    return Find(xi, "XIQueryVersion", &Late.xiQueryVersion) &&
           Find(xi, "XISelectEvents", &Late.xiSelectEvents);
}

// ---- Helpers ---------------------------------------------------------------------------------

BackendEvent Blank(BackendEventType type) {
    BackendEvent ev = {};
    ev.type = type;
    ev.timeMs = NativeNowMs();
    return ev;
}

void Queue(const BackendEvent& ev) {
    S.ready.push_back(ev);
}

bool TakeReady(BackendEvent* ev) {
    if (S.ready.empty()) return false;
    *ev = S.ready.front();
    S.ready.pop_front();
    return true;
}

uint32_t ModsOfState(unsigned state) {
    uint32_t m = 0;
    if (state & ShiftMask) m |= kModShift;
    if (state & ControlMask) m |= kModCtrl;
    if (state & Mod1Mask) m |= kModAlt;
    return m;
}

// The text of a property of the root window (RESOURCE_MANAGER), or an empty string.
std::string RootText(Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(XC.dpy, XC.root, property, 0, 1 << 20, False, XA_STRING, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return text;
}

// The scale from the desktop's Xft.dpi, else from the screen's physical resolution.
int32_t ScaleOfScreen(const char* resources) {
    int32_t scale = resources ? ScaleFromXftDpi(XftDpiFromResources(resources)) : 0;
    int mm = DisplayWidthMM(XC.dpy, XC.screen);
    if (!scale && mm > 0) scale = ScaleFromPhysicalDpi(DisplayWidth(XC.dpy, XC.screen) * 25.4 / mm);
    return scale ? scale : kScaleOne;
}

void SendToRoot(Window about, Atom type, long a, long b, long c, long d) {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = about;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = a;
    e.xclient.data.l[1] = b;
    e.xclient.data.l[2] = c;
    e.xclient.data.l[3] = d;
    XSendEvent(XC.dpy, XC.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// ---- What waits for the first wait -----------------------------------------------------------

// The server's keymap and group through xkbcommon; repeats come from the server, marked (detectable
// auto-repeat), and changes of the keymap are announced.
void LoadKeymap() {
    xcb_connection_t* conn = Late.xcbConnection(XC.dpy);
    int32_t device = Late.coreKeyboard(conn);
    if (device < 0) return;
    xkb_context* context = NativeKeyboardContext(S.keyboard);
    xkb_keymap* keymap = Late.keymapOfDevice(context, conn, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    SetNativeKeymap(S.keyboard, keymap, keymap ? Late.stateOfDevice(keymap, conn, device) : nullptr);
}

void SetUpKeyboard() {
    S.xkbEventBase = -1;
    if (!OpenKeyboardLibraries()) return;
    S.keyboard = CreateNativeKeyboard();
    if (!S.keyboard) return;
    int opcode, error, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(XC.dpy, &opcode, &S.xkbEventBase, &error, &major, &minor)) {
        S.xkbEventBase = -1;
        return;
    }
    if (!Late.setUpXkb(Late.xcbConnection(XC.dpy), XKB_X11_MIN_MAJOR_XKB_VERSION,
                       XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                       nullptr, nullptr))
        return;
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(XC.dpy, True, &detectable);
    unsigned mask = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(XC.dpy, XkbUseCoreKbd, mask, mask);
    LoadKeymap();
}

void SetUpTouch() {
    S.xiOpcode = -1;
    int opcode, event, error, major = 2, minor = 2;
    if (!XQueryExtension(XC.dpy, "XInputExtension", &opcode, &event, &error) || !OpenInputLibrary()) return;
    if (Late.xiQueryVersion(XC.dpy, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
        return;
    S.xiOpcode = opcode;
    SelectX11Touch(S.window);
}

// The program icon (_NET_WM_ICON: width, height, then the pixels, each in a long).
void SetProgramIcon() {
    int32_t w = 0, h = 0;
    uint32_t* pixels = LoadProgramIcon(&w, &h);
    size_t count = pixels ? size_t(w) * size_t(h) : 0;
    auto* data = pixels ? static_cast<unsigned long*>(malloc((count + 2) * sizeof(unsigned long))) : nullptr;
    if (data) {
        data[0] = static_cast<unsigned long>(w);
        data[1] = static_cast<unsigned long>(h);
        for (size_t i = 0; i < count; i++) data[2 + i] = pixels[i];
        XChangeProperty(XC.dpy, S.window, XC.atoms[kAtomNetWmIcon], XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data), int(count + 2));
        free(data);
    }
    free(pixels);
}

// Tells the launcher that started us that the window is up ("remove"), so that its busy cursor stops.
void EndStartupNotification() {
    if (S.startupId.empty()) return;
    std::string message = "remove: ID=\"";
    for (char c : S.startupId) {
        if (c == '"' || c == '\\') message += '\\';
        message += c;
    }
    message += '"';
    message += '\0';
    for (size_t at = 0; at < message.size(); at += 20) {
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.window = S.window;
        e.xclient.message_type = XC.atoms[at == 0 ? kAtomNetStartupInfoBegin : kAtomNetStartupInfo];
        e.xclient.format = 8;
        memcpy(e.xclient.data.b, message.data() + at, std::min<size_t>(20, message.size() - at));
        XSendEvent(XC.dpy, XC.root, False, PropertyChangeMask, &e);
    }
    S.startupId.clear();
}

void SetUpAfterFirstFrame() {
    if (S.setUp) return;
    S.setUp = 1;
    SetUpKeyboard();
    SetUpTouch();
    SetProgramIcon();
    EndStartupNotification();
    StartX11Clipboard(nullptr, nullptr);
    XFlush(XC.dpy);
}

// ---- Translating events ----------------------------------------------------------------------

void QueuePointer(BackendEventType type, Window from, int32_t x, int32_t y, int32_t button, int touch,
                  unsigned state) {
    BackendEvent ev = Blank(type);
    Rect area;
    ev.window = X11WindowOfEvent(from, &area);
    if (ev.window) {
        x += area.left;
        y += area.top;
    }
    ev.x = x;
    ev.y = y;
    ev.button = button;
    ev.touch = touch;
    ev.mods = ModsOfState(state);
    Queue(ev);
}

bool OurWindow(Window w) {
    return w == S.window || X11WindowOfEvent(w, nullptr) != 0;
}

void TranslateKey(const XKeyEvent& k) {
    if (!S.keyboard) return;
    // The core state carries the modifiers and, in bits 13 and 14, the XKB group.
    SetNativeModifiers(S.keyboard, k.state & 0xFF, 0, 0, (k.state >> 13) & 3);
    BackendEvent out[kNativeKeyEventsMax];
    int n = NativeKeyboardKey(S.keyboard, k.keycode, k.type == KeyPress, NativeNowMs(), out);
    for (int i = 0; i < n; i++) Queue(out[i]);
}

void TranslateButton(const XButtonEvent& b) {
    bool down = b.type == ButtonPress;
    if (b.button == Button4 || b.button == Button5) {
        if (!down) return;
        BackendEvent ev = Blank(kEventWheel);
        Rect area;
        ev.window = X11WindowOfEvent(b.window, &area);
        ev.x = b.x + (ev.window ? area.left : 0);
        ev.y = b.y + (ev.window ? area.top : 0);
        ev.steps = b.button == Button4 ? 1 : -1;
        ev.mods = ModsOfState(b.state);
        Queue(ev);
        return;
    }
    if (b.button < Button1 || b.button > Button3) return;
    uint32_t bit = 1u << b.button;
    // A touch screen's pointer copy of a finger: the finger's own events are the ones kept.
    if (down && S.fingerDown) {
        S.copyButtons |= bit;
        return;
    }
    if (!down && (S.copyButtons & bit)) {
        S.copyButtons &= ~bit;
        return;
    }
    if (b.button == Button1) S.mouseHeld = down;
    QueuePointer(down ? kEventPointerDown : kEventPointerUp, b.window, b.x, b.y, int32_t(b.button), 0,
                 b.state);
}

void TranslateMotion(const XMotionEvent& m) {
    if (S.fingerDown || S.copyButtons) return;
    int32_t held = ((m.state & Button1Mask) ? 1 : 0) | ((m.state & Button2Mask) ? 2 : 0) |
                   ((m.state & Button3Mask) ? 4 : 0);
    QueuePointer(kEventPointerMove, m.window, m.x, m.y, held, 0, m.state);
}

// Only the first finger down points; the others are ignored until it lifts. A finger that lands while
// the mouse's left button is held is ignored too.
void TranslateTouch(XGenericEventCookie* cookie) {
    auto* t = static_cast<XIDeviceEvent*>(cookie->data);
    int32_t x = int32_t(std::lround(t->event_x)), y = int32_t(std::lround(t->event_y));
    unsigned state = unsigned(t->mods.effective);
    if (t->evtype == XI_TouchBegin) {
        if (S.fingerDown || S.mouseHeld) return;
        S.fingerDown = 1;
        S.finger = t->detail;
        QueuePointer(kEventPointerDown, t->event, x, y, 1, 1, state);
    } else if (S.fingerDown && t->detail == S.finger) {
        if (t->evtype == XI_TouchUpdate) {
            QueuePointer(kEventPointerMove, t->event, x, y, 1, 1, state);
        } else {
            S.fingerDown = 0;
            QueuePointer(kEventPointerUp, t->event, x, y, 1, 1, state);
        }
    }
}

void TranslateConfigure(const XConfigureEvent& c) {
    if (c.window != S.window || (c.width == S.width && c.height == S.height)) return;
    S.width = c.width;
    S.height = c.height;
    BackendEvent ev = Blank(kEventResize);
    ev.x = c.width;
    ev.y = c.height;
    Queue(ev);
    S.redrawPending = 1;
}

void TranslateClientMessage(const XClientMessageEvent& c) {
    if (c.message_type != XC.atoms[kAtomWmProtocols] || c.format != 32) return;
    Atom what = Atom(c.data.l[0]);
    if (what == XC.atoms[kAtomNetWmPing]) {
        XEvent reply;
        reply.xclient = c;
        reply.xclient.window = XC.root;
        XSendEvent(XC.dpy, XC.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
    } else if (what == XC.atoms[kAtomWmDeleteWindow] && OurWindow(c.window)) {
        BackendEvent ev = Blank(kEventClose);
        ev.window = X11WindowOfEvent(c.window, nullptr);
        Queue(ev);
    }
}

void TranslateScaleChange() {
    std::string resources = RootText(XC.atoms[kAtomResourceManager]);
    int32_t scale = ScaleOfScreen(resources.c_str());
    if (scale == S.scale) return;
    S.scale = scale;
    BackendEvent ev = Blank(kEventScale);
    ev.scale = scale;
    Queue(ev);
}

// The focus moving between the program's own windows is no loss: the state is judged once the
// events that came together are all read.
void TranslateFocus(const XFocusChangeEvent& f) {
    if (f.mode == NotifyGrab || f.mode == NotifyUngrab || f.detail == NotifyPointer ||
        f.detail == NotifyInferior)
        return;
    if (f.type == FocusIn && OurWindow(f.window))
        S.focused = f.window;
    else if (f.type == FocusOut && f.window == S.focused)
        S.focused = None;
}

void ReportFocus() {
    int active = S.focused != None;
    if (active == S.focusReported) return;
    S.focusReported = active;
    if (!active) S.mouseHeld = 0;
    if (!active && S.keyboard) NativeKeyboardReleaseAll(S.keyboard);
    BackendEvent ev = Blank(kEventFocus);
    ev.active = active;
    Queue(ev);
}

void TranslateXkb(const XEvent& e) {
    int type = reinterpret_cast<const XkbAnyEvent&>(e).xkb_type;
    if (type == XkbNewKeyboardNotify || type == XkbMapNotify) LoadKeymap();
}

void Translate(XEvent& e) {
    if (S.xkbEventBase >= 0 && e.type == S.xkbEventBase) return TranslateXkb(e);
    switch (e.type) {
        case KeyPress:
        case KeyRelease:
            TranslateKey(e.xkey);
            break;
        case ButtonPress:
        case ButtonRelease:
            TranslateButton(e.xbutton);
            break;
        case MotionNotify:
            TranslateMotion(e.xmotion);
            break;
        case LeaveNotify:
            if (e.xcrossing.window == S.window && e.xcrossing.mode == NotifyNormal)
                Queue(Blank(kEventPointerLeave));
            break;
        case FocusIn:
        case FocusOut:
            TranslateFocus(e.xfocus);
            break;
        case ConfigureNotify:
            TranslateConfigure(e.xconfigure);
            break;
        case Expose:
            if (e.xexpose.count > 0) break;
            if (e.xexpose.window == S.window)
                S.redrawPending = 1;
            else if (int32_t id = X11WindowOfEvent(e.xexpose.window, nullptr))
                RedrawX11Window(id);
            break;
        case ClientMessage:
            TranslateClientMessage(e.xclient);
            break;
        case PropertyNotify:
            if (e.xproperty.window == XC.root && e.xproperty.atom == XC.atoms[kAtomResourceManager])
                TranslateScaleChange();
            break;
        case GenericEvent:
            if (e.xcookie.extension == S.xiOpcode && XGetEventData(XC.dpy, &e.xcookie)) {
                TranslateTouch(&e.xcookie);
                XFreeEventData(XC.dpy, &e.xcookie);
            }
            break;
        default:
            break;
    }
}

void ReadEvents() {
    while (XPending(XC.dpy) > 0) {
        XEvent e;
        XNextEvent(XC.dpy, &e);
        Translate(e);
    }
    ReportFocus();
}

// Shows the whole canvas again, white where it does not reach.
void Redraw() {
    S.redrawPending = 0;
    const Canvas* c = S.lastCanvas;
    int32_t cw = c && c->pixels ? c->width : 0, ch = c && c->pixels ? c->height : 0;
    if (cw < S.width) ClearWindowWhite(S.window, cw, 0, S.width - cw, S.height);
    if (ch < S.height) ClearWindowWhite(S.window, 0, ch, std::min(cw, S.width), S.height - ch);
    if (cw && ch) PutCanvasArea(&S.image, S.window, c, {0, 0, cw, ch}, 0, 0, S.width, S.height);
    XFlush(XC.dpy);
}

// ---- The backend's operations ----------------------------------------------------------------

void GetDisplaySize(int32_t* width, int32_t* height) {
    *width = S.width;
    *height = S.height;
}

int32_t GetScale() {
    return S.scale;
}

int WaitEvent(BackendEvent* ev, int32_t timeoutMs) {
    if (TakeReady(ev)) return 1;
    if (timeoutMs != 0) SetUpAfterFirstFrame();
    uint32_t start = NativeNowMs();
    bool polled = false, woke = false;
    for (;;) {
        PumpX11Clipboard();
        ReadEvents();
        if (TakeReady(ev)) return 1;
        if (woke) return 0;
        if (timeoutMs != 0 && S.redrawPending) Redraw();
        XFlush(XC.dpy);
        if (XQLength(XC.dpy) > 0) continue;
        int32_t left = timeoutMs < 0 ? -1 : std::max(0, timeoutMs - int32_t(NativeNowMs() - start));
        if (polled && left == 0) return 0;
        int fds[2] = {ConnectionNumber(XC.dpy), X11ClipboardFd()};
        int found = WaitNativeLoop(fds, 2, left);
        polled = true;
        if (found & kLoopSignal) Queue(Blank(kEventQuit));
        if (found & kLoopWoken) woke = true;
    }
}

void Present(const Canvas* canvas, const Rect& area) {
    if (!canvas || !canvas->pixels || !S.window || X11DisplayLost()) return;
    bool whole =
        S.redrawPending || canvas != S.lastCanvas || S.image.width != S.width || S.image.height != S.height;
    S.lastCanvas = canvas;
    if (whole) return Redraw();
    PutCanvasArea(&S.image, S.window, canvas, area, 0, 0, S.width, S.height);
}

void MainPosition(int* x, int* y) {
    Window child;
    if (!XTranslateCoordinates(XC.dpy, S.window, XC.root, 0, 0, x, y, &child)) *x = *y = 0;
}

// Full screen where no window manager would carry it out (a bare X server, as on a kiosk or a
// handheld): the window moves itself over the whole screen and back.
void CoverScreenByHand(int on) {
    if (on && !S.coveringByHand) {
        MainPosition(&S.windowedX, &S.windowedY);
        S.windowedW = S.width;
        S.windowedH = S.height;
        S.coveringByHand = 1;
        XMoveResizeWindow(XC.dpy, S.window, 0, 0, unsigned(DisplayWidth(XC.dpy, XC.screen)),
                          unsigned(DisplayHeight(XC.dpy, XC.screen)));
        XRaiseWindow(XC.dpy, S.window);
    } else if (!on && S.coveringByHand) {
        S.coveringByHand = 0;
        XMoveResizeWindow(XC.dpy, S.window, S.windowedX, S.windowedY, unsigned(S.windowedW),
                          unsigned(S.windowedH));
    }
    XFlush(XC.dpy);
}

void SetFullScreen(int on) {
    if (S.coveringByHand || (on && !WindowManagerRuns())) return CoverScreenByHand(on);
    SendToRoot(S.window, XC.atoms[kAtomNetWmState], on ? 1 : 0, long(XC.atoms[kAtomNetWmStateFullscreen]), 0,
               1);
    XFlush(XC.dpy);
}

void SetTextInput(int) {}

void Raise() {
    XMapRaised(XC.dpy, S.window);
    if (WindowManagerRuns())
        SendToRoot(S.window, XC.atoms[kAtomNetActiveWindow], 1, CurrentTime, 0, 0);
    else
        FocusWindow(S.window);
    XFlush(XC.dpy);
}

void SetTitle(const char16_t* title) {
    if (!title) return;
    SetWindowTitle(S.window, title, nullptr);
    XFlush(XC.dpy);
}

void SetError(const char* what) {
    snprintf(ErrorText, sizeof ErrorText, "%s", what);
}

void SetSizeHints(int32_t scale) {
    XSizeHints hints = {};
    hints.flags = PMinSize;
    hints.min_width = kMinWidth * scale / kScaleOne;
    hints.min_height = kMinHeight * scale / kScaleOne;
    XSetWMNormalHints(XC.dpy, S.window, &hints);
}

bool OpenWindow(const X11Options& options) {
    // The window is sized at the scale the layer will draw at, overrides included; a size the reader
    // kept is in logical pixels and is fitted to the screen.
    int32_t scale = EffectiveScale(S.scale);
    int32_t screenW = DisplayWidth(XC.dpy, XC.screen), screenH = DisplayHeight(XC.dpy, XC.screen);
    int32_t w = options.width, h = options.height;
    if (w <= 0 || h <= 0) {
        DefaultWindowSize(screenW, screenH, scale, &w, &h);
    } else {
        w = std::min<int64_t>(int64_t(w) * scale / kScaleOne, screenW);
        h = std::min<int64_t>(int64_t(h) * scale / kScaleOne, screenH);
    }
    XSetWindowAttributes attrs = {};
    attrs.background_pixmap = None;
    attrs.bit_gravity = NorthWestGravity;
    attrs.event_mask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask |
                       ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask;
    S.window = XCreateWindow(XC.dpy, XC.root, 0, 0, unsigned(w), unsigned(h), 0, XC.depth, InputOutput,
                             XC.visual, CWBackPixmap | CWBitGravity | CWEventMask, &attrs);
    if (!S.window) return false;
    S.width = w;
    S.height = h;
    SetCommonProperties(S.window);
    SetWindowTitle(S.window, nullptr, options.title ? options.title : "Orvendal");
    SetSizeHints(scale);
    if (!S.startupId.empty())
        XChangeProperty(XC.dpy, S.window, XC.atoms[kAtomNetStartupId], XC.atoms[kAtomUtf8String], 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(S.startupId.data()),
                        int(S.startupId.size()));
    // The scale follows the desktop's Xft.dpi, which lives on the root window.
    XSelectInput(XC.dpy, XC.root, PropertyChangeMask);
    XMapWindow(XC.dpy, S.window);
    // The window has no contents until the first frame, which usually follows at once.
    S.redrawPending = 1;
    return true;
}

bool OpenDisplay() {
    const char* name = getenv("DISPLAY");
    if (!name || !name[0]) {
        SetError("no display: DISPLAY is not set");
        return false;
    }
    XC.dpy = XOpenDisplay(nullptr);
    if (!XC.dpy) {
        snprintf(ErrorText, sizeof ErrorText, "cannot open the X display %s", name);
        return false;
    }
    XC.screen = DefaultScreen(XC.dpy);
    XC.root = RootWindow(XC.dpy, XC.screen);
    XC.visual = DefaultVisual(XC.dpy, XC.screen);
    XC.depth = DefaultDepth(XC.dpy, XC.screen);
    if (XC.depth != 24 && XC.depth != 32) {
        snprintf(ErrorText, sizeof ErrorText, "the X display %s has %d-bit colour; 24 or 32 bits are needed",
                 name, XC.depth);
        return false;
    }
    XInternAtoms(XC.dpy, const_cast<char**>(kAtomNames), kAtomCount, False, XC.atoms);
    XC.gc = XCreateGC(XC.dpy, XC.root, 0, nullptr);
    return true;
}

void CloseEverything() {
    StopX11Clipboard(1);
    StopNativeLoop();
    if (XC.dpy && !X11DisplayLost()) {
        CloseAllX11Windows();
        FreeX11Image(&S.image);
        if (S.window) XDestroyWindow(XC.dpy, S.window);
        if (XC.gc) XFreeGC(XC.dpy, XC.gc);
        XCloseDisplay(XC.dpy);
    }
    DestroyNativeKeyboard(S.keyboard);
    S = {};
    XC = {};
}

}  // namespace

void SelectX11Touch(Window window) {
    if (S.xiOpcode < 0) return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_TouchBegin);
    XISetMask(bits, XI_TouchUpdate);
    XISetMask(bits, XI_TouchEnd);
    XIEventMask mask = {XIAllMasterDevices, int(sizeof bits), bits};
    Late.xiSelectEvents(XC.dpy, window, &mask, 1);
}

Window MainX11Window() {
    return S.window;
}

void MainWindowPosition(int* x, int* y) {
    MainPosition(x, y);
}

const Backend* CreateX11Backend(const X11Options& options) {
    ErrorText[0] = 0;
    if (XC.dpy) {
        SetError("the display is already open");
        return nullptr;
    }
    S = {};
    S.xkbEventBase = S.xiOpcode = -1;
    // The launcher's startup id is ours to answer; programs we start must not inherit it.
    if (const char* id = getenv("DESKTOP_STARTUP_ID")) {
        S.startupId = id;
        unsetenv("DESKTOP_STARTUP_ID");
    }
    LetStaleX11WindowErrorsGo();
    if (!OpenDisplay()) {
        CloseEverything();
        return nullptr;
    }
    S.scale = ScaleOfScreen(XResourceManagerString(XC.dpy));
    // The handlers go in before the window is mapped: a session manager or a script that sees the
    // window may end the program at once, and that end must save like any other.
    if (StartNativeLoop() != 0 || !OpenWindow(options)) {
        if (!ErrorText[0]) SetError("cannot open a window");
        CloseEverything();
        return nullptr;
    }
    XFlush(XC.dpy);
    TheBackend = {"x11",          GetDisplaySize,    GetScale,         WaitEvent,
                  NativeNowMs,    Present,           SetFullScreen,    SetTextInput,
                  Raise,          SetTitle,          WakeNativeLoop,   OpenX11Window,
                  PlaceX11Window, SetX11WindowTitle, PresentX11Window, CloseX11Window};
    return &TheBackend;
}

void DestroyX11Backend() {
    if (!XC.dpy) return;
    CloseEverything();
}

int X11EndingSignal() {
    return NativeEndingSignal();
}

const char* X11BackendError() {
    return ErrorText;
}
