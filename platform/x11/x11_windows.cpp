// Dialogs and message boxes as X windows of their own: titled with their captions, typed as dialogs
// (_NET_WM_WINDOW_TYPE_DIALOG) and transient for the display's window (WM_TRANSIENT_FOR), placed over
// it where the layer put them on the canvas. The layer draws each into a canvas the size of the
// display's; a window here shows its area of that canvas.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_internal.h"

namespace {

struct ApartWindow {
    int32_t id;
    Window window;
    Rect area;             // canvas coordinates
    const Canvas* canvas;  // the last presented, nullptr before the first
    X11Image image;
};

std::vector<ApartWindow> Windows;
int32_t NextId = 1;

ApartWindow* Find(int32_t id) {
    for (ApartWindow& w : Windows)
        if (w.id == id) return &w;
    return nullptr;
}

int32_t Width(const Rect& r) {
    return r.right - r.left;
}

int32_t Height(const Rect& r) {
    return r.bottom - r.top;
}

// A dialog keeps the place and size the program gives it.
void SetPlaceHints(Window window, int x, int y, const Rect& area) {
    XSizeHints hints = {};
    hints.flags = PPosition | USPosition | PMinSize | PMaxSize;
    hints.x = x;
    hints.y = y;
    hints.min_width = hints.max_width = Width(area);
    hints.min_height = hints.max_height = Height(area);
    XSetWMNormalHints(XC.dpy, window, &hints);
}

void Show(ApartWindow& w, const Rect& changed) {
    if (!w.canvas) return;
    PutCanvasArea(&w.image, w.window, w.canvas, changed, w.area.left, w.area.top, Width(w.area),
                  Height(w.area));
}

}  // namespace

int32_t OpenX11Window(const char16_t* title, const Rect& area) {
    Window main = MainX11Window();
    if (!main || RectEmpty(area) || X11DisplayLost()) return 0;
    int mx = 0, my = 0;
    MainWindowPosition(&mx, &my);
    XSetWindowAttributes attrs = {};
    attrs.background_pixmap = None;
    attrs.bit_gravity = NorthWestGravity;
    attrs.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                       PointerMotionMask | FocusChangeMask | StructureNotifyMask;
    Window window = XCreateWindow(XC.dpy, XC.root, mx + area.left, my + area.top, unsigned(Width(area)),
                                  unsigned(Height(area)), 0, XC.depth, InputOutput, XC.visual,
                                  CWBackPixmap | CWBitGravity | CWEventMask, &attrs);
    if (!window) return 0;
    SetCommonProperties(window);
    SetWindowTitle(window, title, nullptr);
    SetPlaceHints(window, mx + area.left, my + area.top, area);
    XSetTransientForHint(XC.dpy, window, main);
    Atom dialog = XC.atoms[kAtomNetWmWindowTypeDialog];
    XChangeProperty(XC.dpy, window, XC.atoms[kAtomNetWmWindowType], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    SelectX11Touch(window);
    XMapRaised(XC.dpy, window);
    ApartWindow w = {NextId++, window, area, nullptr, {}};
    Windows.push_back(w);
    // A window manager gives a new dialog the keyboard; on a bare X server the program does.
    if (!WindowManagerRuns()) FocusWindow(window);
    return w.id;
}

void PlaceX11Window(int32_t id, const Rect& area) {
    ApartWindow* w = Find(id);
    if (!w || RectEmpty(area)) return;
    int mx = 0, my = 0;
    MainWindowPosition(&mx, &my);
    SetPlaceHints(w->window, mx + area.left, my + area.top, area);
    XMoveResizeWindow(XC.dpy, w->window, mx + area.left, my + area.top, unsigned(Width(area)),
                      unsigned(Height(area)));
    w->area = area;
}

void SetX11WindowTitle(int32_t id, const char16_t* title) {
    if (ApartWindow* w = Find(id)) SetWindowTitle(w->window, title, nullptr);
}

void PresentX11Window(int32_t id, const Canvas* canvas, const Rect& changed) {
    ApartWindow* w = Find(id);
    if (!w || !canvas || X11DisplayLost()) return;
    w->canvas = canvas;
    Show(*w, changed);
}

void CloseX11Window(int32_t id) {
    for (size_t i = 0; i < Windows.size(); i++) {
        if (Windows[i].id != id) continue;
        ApartWindow w = Windows[i];
        Windows.erase(Windows.begin() + long(i));
        if (X11DisplayLost()) return;
        Window focus = None;
        int revert = 0;
        XGetInputFocus(XC.dpy, &focus, &revert);
        FreeX11Image(&w.image);
        XDestroyWindow(XC.dpy, w.window);
        // Without a window manager the keyboard would stay with no window of the program's.
        if (focus == w.window && !WindowManagerRuns())
            FocusWindow(Windows.empty() ? MainX11Window() : Windows.back().window);
        XFlush(XC.dpy);
        return;
    }
}

void CloseAllX11Windows() {
    while (!Windows.empty()) CloseX11Window(Windows.back().id);
    NextId = 1;
}

int32_t X11WindowOfEvent(Window window, Rect* area) {
    for (const ApartWindow& w : Windows) {
        if (w.window != window) continue;
        if (area) *area = w.area;
        return w.id;
    }
    return 0;
}

void RedrawX11Window(int32_t id) {
    ApartWindow* w = Find(id);
    if (w && !X11DisplayLost()) Show(*w, w->area);
}
