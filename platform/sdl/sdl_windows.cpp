// Dialogs and message boxes as desktop windows of their own. See sdl_windows.h. The layer draws each
// into a canvas the size of the display's; a window here shows its area of that canvas.
#include "platform/sdl/sdl_windows.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/draw/gdi.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_manager.h"
#include "platform/services/system.h"
#include "platform/window/scale.h"

namespace {

// One dialog or message box shown as a desktop window: id is the handle the layer uses, sdlId is
// SDL's window id, which SdlWindowOfEvent matches against events, area is its place on the canvas,
// and canvas is remembered so that RedrawSdlWindow can copy from it later, so that canvas must
// still be live when an exposure arrives.
struct ApartWindow {
    int32_t id;
    SDL_Window* window;
    uint32_t sdlId;
    Rect area;             // canvas coordinates
    const Canvas* canvas;  // the last presented, nullptr before the first
};

SDL_Window* MainWindow = nullptr;
// Kept in opening order, so back() is the newest window; CloseSdlWindow hands the keyboard to it.
std::vector<ApartWindow> Windows;
// Starts at 1 so that 0 can mean no window, both from OpenSdlWindow and from SdlWindowOfEvent;
// CloseAllSdlWindows resets it.
int32_t NextId = 1;

ApartWindow* Find(int32_t id) {
    for (ApartWindow& w : Windows)
        if (w.id == id) return &w;
    return nullptr;
}

bool X11Of(SDL_Window* window, Display** d, Window* x) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *d = info.info.x11.display;
    *x = info.info.x11.window;
    return true;
}

// Window managers treat a dialog as one: kept above its owner, not in the task bar, no maximise.
void MarkAsDialog(SDL_Window* window) {
    Display* d;
    Window x;
    if (!X11Of(window, &d, &x)) return;
    Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Replaces the window's type with the single 32-bit dialog atom; both atoms are interned with
    // False, so they are created if the server lacks them.
    XChangeProperty(d, x, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
}

// The UTF-8 of a title; the caller frees it with SDL_free. nullptr when out of memory.
char* TitleUtf8(const char16_t* title) {
    int n = 0;
    while (title && title[n]) n++;
    // A UTF-16 unit takes at most 3 bytes of UTF-8, and a surrogate pair's 2 units take 4, so n *
    // 3 + 1 always fits: a title of 4 units gets 13 bytes. A null title gives n = 0 and an empty
    // string.
    char* utf8 = static_cast<char*>(SDL_malloc(size_t(n) * 3 + 1));
    if (!utf8) return nullptr;
    utf8[0] = 0;
    if (n) Utf16ToUtf8(title, utf8, n * 3 + 1);
    return utf8;
}

// Where the canvas point (x, y) is on the desktop: the display's window shows the canvas from its
// top-left corner.
void DesktopPoint(int32_t x, int32_t y, int* dx, int* dy) {
    int mx = 0, my = 0;
    // With no main window the canvas origin is the desktop's (0, 0); with the main window at (100,
    // 50), canvas point (20, 30) lands at (120, 80).
    if (MainWindow) SDL_GetWindowPosition(MainWindow, &mx, &my);
    *dx = mx + x;
    *dy = my + y;
}

void CopyArea(const ApartWindow& w, const Rect& changed) {
    const Canvas* c = w.canvas;
    SDL_Surface* surface = c && c->pixels ? SDL_GetWindowSurface(w.window) : nullptr;
    if (!surface) return;
    // Clips the change to the window's area, the canvas and the surface's real size. Example: area
    // (100,200)-(400,500), change (0,0)-(150,250) and a 300 x 300 surface give
    // (100,200)-(150,250), copied to (0,0) in the window, 50 x 50.
    Rect r = IntersectRects(IntersectRects(changed, w.area), {0, 0, c->width, c->height});
    r = IntersectRects(r, {w.area.left, w.area.top, w.area.left + surface->w, w.area.top + surface->h});
    if (RectEmpty(r)) return;
    const uint32_t* from = c->pixels + size_t(r.top) * c->width + r.left;
    int32_t x = r.left - w.area.left, y = r.top - w.area.top;
    uint8_t* to = static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch +
                  size_t(x) * surface->format->BytesPerPixel;
    int32_t width = r.right - r.left, height = r.bottom - r.top;
    uint32_t format = surface->format->format;
    // Both formats keep 4 bytes per pixel in the canvas's layout, so rows are copied as they are;
    // any other surface format is converted from ARGB8888.
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        for (int32_t row = 0; row < height; row++)
            std::memcpy(to + size_t(row) * surface->pitch, from + size_t(row) * c->width, size_t(width) * 4);
    } else {
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, from, int(c->width * 4), format, to,
                          surface->pitch);
    }
    SDL_Rect shown = {x, y, width, height};
    // Only the copied rectangle, in window coordinates, is pushed to the screen.
    SDL_UpdateWindowSurfaceRects(w.window, &shown, 1);
}

}  // namespace

void SetSdlMainWindow(SDL_Window* main) {
    MainWindow = main;
}

void SetSdlWindowClass(SDL_Window* window) {
    Display* d;
    Window x;
    if (!X11Of(window, &d, &x)) return;
    XClassHint* hint = XAllocClassHint();
    if (!hint) return;
    char name[] = "orvendal", cls[] = "Orvendal";
    hint->res_name = name;
    hint->res_class = cls;
    XSetClassHint(d, x, hint);
    XFree(hint);
    XFlush(d);
}

int32_t OpenSdlWindow(const char16_t* title, const Rect& area) {
    if (!MainWindow || RectEmpty(area) || SdlDisplayLost()) return 0;
    char* utf8 = TitleUtf8(title);
    if (!utf8) return 0;
    int x, y;
    DesktopPoint(area.left, area.top, &x, &y);
    // Created hidden, so its owner, class and dialog type are set before it is first shown.
    SDL_Window* window = SDL_CreateWindow(utf8, x, y, area.right - area.left, area.bottom - area.top,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
    SDL_free(utf8);
    if (!window) return 0;
    SDL_SetWindowModalFor(window, MainWindow);
    SetSdlWindowClass(window);
    MarkAsDialog(window);
    // The id is taken before the push, so the first window after a reset is 1.
    ApartWindow w = {NextId++, window, SDL_GetWindowID(window), area, nullptr};
    Windows.push_back(w);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    // A window manager gives a new dialog the keyboard; on a bare X server the program does.
    if (!WindowManagerTakesFullScreen(MainWindow)) SDL_SetWindowInputFocus(window);
    return w.id;
}

void PlaceSdlWindow(int32_t id, const Rect& area) {
    ApartWindow* w = Find(id);
    if (!w || RectEmpty(area)) return;
    int x, y;
    DesktopPoint(area.left, area.top, &x, &y);
    // The size is set only when the width or height changed; the position is always set.
    if (w->area.right - w->area.left != area.right - area.left ||
        w->area.bottom - w->area.top != area.bottom - area.top)
        SDL_SetWindowSize(w->window, area.right - area.left, area.bottom - area.top);
    SDL_SetWindowPosition(w->window, x, y);
    w->area = area;
}

void SetSdlWindowTitle(int32_t id, const char16_t* title) {
    ApartWindow* w = Find(id);
    // Nothing happens for an unknown id or when the title cannot be converted.
    char* utf8 = w ? TitleUtf8(title) : nullptr;
    if (!utf8) return;
    SDL_SetWindowTitle(w->window, utf8);
    SDL_free(utf8);
}

void PresentSdlWindow(int32_t id, const Canvas* canvas, const Rect& changed) {
    ApartWindow* w = Find(id);
    if (!w || !canvas || SdlDisplayLost()) return;
    // The canvas is kept even when nothing of it is copied, for later exposures.
    w->canvas = canvas;
    CopyArea(*w, changed);
}

void CloseSdlWindow(int32_t id) {
    for (size_t i = 0; i < Windows.size(); i++) {
        if (Windows[i].id != id) continue;
        SDL_Window* window = Windows[i].window;
        // Erased first, so events for it no longer map to an id; once the display is lost SDL is
        // not called.
        Windows.erase(Windows.begin() + long(i));
        if (SdlDisplayLost()) return;
        // Asked before SDL_DestroyWindow, which leaves the pointer dangling.
        bool hadKeyboard = SDL_GetKeyboardFocus() == window;
        SDL_DestroyWindow(window);
        // Without a window manager the keyboard would stay with no window of the program's.
        if (hadKeyboard && MainWindow && !WindowManagerTakesFullScreen(MainWindow)) {
            // The newest dialog still open gets the keyboard, or the main window when none is
            // left.
            SDL_Window* next = Windows.empty() ? MainWindow : Windows.back().window;
            SDL_SetWindowInputFocus(next);
        }
        return;
    }
}

void CloseAllSdlWindows() {
    while (!Windows.empty()) CloseSdlWindow(Windows.back().id);
    NextId = 1;
}

int32_t SdlWindowOfEvent(uint32_t sdlId, Rect* area) {
    for (const ApartWindow& w : Windows) {
        if (w.sdlId != sdlId) continue;
        // area may be null when only the id is wanted.
        if (area) *area = w.area;
        return w.id;
    }
    return 0;
}

void RedrawSdlWindow(int32_t id) {
    ApartWindow* w = Find(id);
    // The whole area is copied again, clipped as in CopyArea.
    if (w && w->canvas && !SdlDisplayLost()) CopyArea(*w, w->area);
}

double SdlXftDpi(SDL_Window* window) {
    Display* d;
    Window x;
    if (!X11Of(window, &d, &x)) return 0;
    return XftDpiFromResources(XResourceManagerString(d));
}
