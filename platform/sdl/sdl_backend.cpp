// The SDL2 backend's window, presentation and event translation. See sdl_backend.h for what it
// supports. Everything here runs on the user-interface thread except wake and the signal watcher.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/single_threaded.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/draw/gdi.h"
#include "platform/native/program_icon.h"
#include "platform/sdl/sdl_clipboard.h"
#include "platform/sdl/sdl_windows.h"
#include "platform/sdl/window_manager.h"
#include "platform/services/resources.h"
#include "platform/services/system.h"
#include "platform/window/scale.h"
#include "platform/window/window.h"
#include "platform/x11/x11_clipboard.h"

namespace {

constexpr int32_t kPortraitWidth = 480;
constexpr int32_t kPortraitHeight = 800;
constexpr int32_t kMinWidth = 200;
constexpr int32_t kMinHeight = 240;
constexpr char kSignalQuit = 'q';
constexpr char kSignalStop = 's';

struct SdlState {
    SDL_Window* window;
    int32_t scale;  // the display's scale found at start, in 120ths
    uint32_t windowId;
    const Canvas* lastCanvas;  // the layer's canvas, whose address stays for the layer's life
    // What the window's surface holds: the whole of lastCanvas at this size, in this surface of this
    // size (SDL makes a new one, maybe at the same address, when the window's size changes).
    SDL_Surface* shownSurface;
    int32_t shownWidth, shownHeight, surfaceWidth, surfaceHeight;
    uint32_t wakeEvent;  // our user events: wake, and the session ending from a signal
    uint32_t quitEvent;
    std::deque<BackendEvent> ready;  // events made from one SDL event and not yet handed out
    int fingerDown;
    SDL_FingerID finger;
    int mouseHeld;         // the left button's press was handed out and its release not yet
    uint32_t copyButtons;  // buttons whose press was a touch screen's copy of a finger (bit 1 << n)
    int textInputAlways;   // no on-screen keyboard: typed text stays on, as a keyboard always types
    int redrawPending;     // the window lost its contents; shown again by the next frame or wait
    int coveringByHand;    // full screen without a window manager: the window moved over the display
    SDL_Rect windowed;     // where the window was before that
    struct sigaction oldTerm, oldInt, oldHup;
    int signalPipe[2];
    std::thread signalWatcher;
};

SdlState S;
Backend TheBackend;
char ErrorText[256];
// wake may come from any thread, also while the backend is being destroyed.
std::mutex WakeLock;
bool Open = false;
std::atomic<bool> WakePending{false};
volatile sig_atomic_t SignalWriteFd = -1;
volatile sig_atomic_t EndingSignal = 0;  // the first of our signals that came

struct KeyPair {
    SDL_Keycode sym;
    int vk;
};

static const KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},   {SDLK_TAB, VK_TAB},         {SDLK_RETURN, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},   {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_AC_BACK, VK_ESCAPE},   {SDLK_SPACE, VK_SPACE},     {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},    {SDLK_END, VK_END},         {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},        {SDLK_UP, VK_UP},           {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},        {SDLK_INSERT, VK_INSERT},   {SDLK_DELETE, VK_DELETE},
    {SDLK_LSHIFT, VK_SHIFT},     {SDLK_RSHIFT, VK_SHIFT},    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},    {SDLK_LALT, VK_MENU},       {SDLK_RALT, VK_MENU},
    {SDLK_APPLICATION, VK_APPS}, {SDLK_MENU, VK_APPS},
};

// The keypad's keys without Num Lock, as the navigation keys printed on them.
static const KeyPair kKeypadNavigation[] = {
    {SDLK_KP_8, VK_UP},     {SDLK_KP_2, VK_DOWN},        {SDLK_KP_4, VK_LEFT},  {SDLK_KP_6, VK_RIGHT},
    {SDLK_KP_7, VK_HOME},   {SDLK_KP_1, VK_END},         {SDLK_KP_9, VK_PRIOR}, {SDLK_KP_3, VK_NEXT},
    {SDLK_KP_0, VK_INSERT}, {SDLK_KP_PERIOD, VK_DELETE},
};

int VkOfKey(const SDL_Keysym& key) {
    SDL_Keycode sym = key.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + (sym - SDLK_F1);
    for (const KeyPair& k : kKeys)
        if (k.sym == sym) return k.vk;
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_0) {
        if (key.mod & KMOD_NUM) return sym == SDLK_KP_0 ? '0' : '1' + (sym - SDLK_KP_1);
    }
    for (const KeyPair& k : kKeypadNavigation)
        if (k.sym == sym) return k.vk;
    // A layout whose letters are not Latin (Hebrew): the key's position names it, so that the
    // shortcuts stay where the user's fingers know them.
    SDL_Scancode sc = key.scancode;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return '0';
    return 0;
}

uint32_t ModsOf(uint16_t mod) {
    uint32_t m = 0;
    if (mod & KMOD_SHIFT) m |= kModShift;
    if (mod & KMOD_CTRL) m |= kModCtrl;
    if (mod & KMOD_ALT) m |= kModAlt;
    return m;
}

BackendEvent Blank(BackendEventType type) {
    BackendEvent ev = {};
    ev.type = type;
    ev.timeMs = SDL_GetTicks();
    return ev;
}

void Queue(const BackendEvent& ev) {
    S.ready.push_back(ev);
}

// Pointer events in a dialog's own window are at canvas coordinates too: the window shows its area.
void QueuePointer(BackendEventType type, int32_t x, int32_t y, int32_t button, int touch, uint32_t windowId) {
    BackendEvent ev = Blank(type);
    Rect area;
    ev.window = SdlWindowOfEvent(windowId, &area);
    if (ev.window) {
        x += area.left;
        y += area.top;
    }
    ev.x = x;
    ev.y = y;
    ev.button = button;
    ev.touch = touch;
    ev.mods = ModsOf(SDL_GetModState());
    Queue(ev);
}

void QueueText(const char* utf8) {
    char16_t units[SDL_TEXTINPUTEVENT_TEXT_SIZE + 1];
    int n = Utf8ToUtf16(utf8, units, int(sizeof(units) / sizeof(units[0])));
    for (int i = 0; i < n; i++) {
        char32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            i++;
        }
        BackendEvent ev = Blank(kEventText);
        ev.ch = c;
        ev.mods = ModsOf(SDL_GetModState());
        Queue(ev);
    }
}

void TranslateKey(const SDL_KeyboardEvent& key) {
    int vk = VkOfKey(key.keysym);
    if (!vk) return;
    BackendEvent ev = Blank(key.type == SDL_KEYDOWN ? kEventKeyDown : kEventKeyUp);
    ev.vk = vk;
    ev.mods = ModsOf(key.keysym.mod);
    ev.repeat = key.repeat ? 1 : 0;
    Queue(ev);
}

// A finger's normalised position in window pixels.
void FingerPosition(const SDL_TouchFingerEvent& f, int32_t* x, int32_t* y) {
    int w = 0, h = 0;
    SDL_Window* window = f.windowID ? SDL_GetWindowFromID(f.windowID) : nullptr;
    SDL_GetWindowSize(window ? window : S.window, &w, &h);
    *x = std::clamp(int32_t(std::lround(f.x * w)), 0, std::max(w - 1, 0));
    *y = std::clamp(int32_t(std::lround(f.y * h)), 0, std::max(h - 1, 0));
}

// Only the first finger down points; the others are ignored until it lifts. A finger that lands while
// the mouse's left button is held is ignored too: that press was its copy (see IsTouchCopy), which
// already made the tap.
void TranslateFinger(const SDL_TouchFingerEvent& f) {
    int32_t x, y;
    FingerPosition(f, &x, &y);
    if (f.type == SDL_FINGERDOWN) {
        if (S.fingerDown || S.mouseHeld) return;
        S.fingerDown = 1;
        S.finger = f.fingerId;
        QueuePointer(kEventPointerDown, x, y, 1, 1, f.windowID);
    } else if (S.fingerDown && f.fingerId == S.finger) {
        if (f.type == SDL_FINGERMOTION) {
            QueuePointer(kEventPointerMove, x, y, 1, 1, f.windowID);
        } else {
            S.fingerDown = 0;
            QueuePointer(kEventPointerUp, x, y, 1, 1, f.windowID);
        }
    }
}

// A touch screen under X moves the system pointer too: a finger's press and release come twice, as
// finger events and as the pointer's button, and nothing marks the pointer's copy as made by a
// finger. Handing out both would make every tap two taps, the first at once and the second when the
// finger lifts, however long it was held. The finger's own events are the ones kept (they tell a tap
// from a drag), so a press is a copy when a finger is down already, when the touch screen reports
// one down, or when a finger's landing waits behind the press in SDL's queue.
bool IsTouchCopy() {
    if (S.fingerDown) return true;
    for (int i = 0; i < SDL_GetNumTouchDevices(); i++)
        if (SDL_GetNumTouchFingers(SDL_GetTouchDevice(i)) > 0) return true;
    SDL_Event next;
    return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FINGERDOWN, SDL_FINGERDOWN) > 0;
}

void TranslateButton(const SDL_MouseButtonEvent& b) {
    // SDL's own mouse copies of fingers, and the X buttons, are not pointer events of ours.
    if (b.which == SDL_TOUCH_MOUSEID || b.button < 1 || b.button > 3) return;
    uint32_t bit = 1u << b.button;
    if (b.type == SDL_MOUSEBUTTONDOWN) {
        if (IsTouchCopy()) {
            S.copyButtons |= bit;
            return;
        }
        if (b.button == SDL_BUTTON_LEFT) S.mouseHeld = 1;
        QueuePointer(kEventPointerDown, b.x, b.y, b.button, 0, b.windowID);
        return;
    }
    if (S.copyButtons & bit) {
        S.copyButtons &= ~bit;
        return;
    }
    if (b.button == SDL_BUTTON_LEFT) S.mouseHeld = 0;
    QueuePointer(kEventPointerUp, b.x, b.y, b.button, 0, b.windowID);
}

void TranslateWheel(const SDL_MouseWheelEvent& w) {
    if (w.which == SDL_TOUCH_MOUSEID || w.y == 0) return;
    BackendEvent ev = Blank(kEventWheel);
    ev.steps = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.y : w.y;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    ev.x = w.mouseX;
    ev.y = w.mouseY;
#else
    SDL_GetMouseState(&ev.x, &ev.y);
#endif
    Rect area;
    ev.window = SdlWindowOfEvent(w.windowID, &area);
    if (ev.window) {
        ev.x += area.left;
        ev.y += area.top;
    }
    ev.mods = ModsOf(SDL_GetModState());
    Queue(ev);
}

// Copies the canvas's area into the window's surface, clipped to both.
void CopyToSurface(const Canvas* c, const Rect& area, SDL_Surface* surface) {
    Rect r = {std::max(area.left, 0), std::max(area.top, 0), std::min({area.right, c->width, surface->w}),
              std::min({area.bottom, c->height, surface->h})};
    if (r.left >= r.right || r.top >= r.bottom) return;
    const uint32_t* from = c->pixels + size_t(r.top) * c->width + r.left;
    uint8_t* to = static_cast<uint8_t*>(surface->pixels) + size_t(r.top) * surface->pitch +
                  size_t(r.left) * surface->format->BytesPerPixel;
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    uint32_t format = surface->format->format;
    // X's usual 24-bit visual keeps the canvas's byte order; the canvas's alpha byte carries nothing.
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        for (int32_t y = 0; y < h; y++)
            std::memcpy(to + size_t(y) * surface->pitch, from + size_t(y) * c->width, size_t(w) * 4);
    } else {
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, from, int(c->width * 4), format, to,
                          surface->pitch);
    }
}

// Shows the whole canvas again, white where it does not reach: on a new surface, a canvas of a new
// size, and whenever the window's contents were lost. The canvas is in window pixels, as the
// window's surface is.
void Redraw() {
    S.redrawPending = 0;
    SDL_Surface* surface = S.window ? SDL_GetWindowSurface(S.window) : nullptr;
    if (!surface) return;
    const Canvas* c = S.lastCanvas;
    bool covered = c && c->pixels && c->width >= surface->w && c->height >= surface->h;
    if (!covered) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    if (c && c->pixels) CopyToSurface(c, {0, 0, c->width, c->height}, surface);
    SDL_UpdateWindowSurface(S.window);
    S.shownSurface = c ? surface : nullptr;
    S.shownWidth = c ? c->width : 0;
    S.shownHeight = c ? c->height : 0;
    S.surfaceWidth = surface->w;
    S.surfaceHeight = surface->h;
}

// The program's windows have the focus while any of them has it: the focus passing from the display's
// window to a dialog's (or back) is no loss. SDL has moved its keyboard focus by the time the loss is
// read when both came together.
bool FocusStaysWithUs() {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (!focus) return false;
    uint32_t id = SDL_GetWindowID(focus);
    return id == S.windowId || SdlWindowOfEvent(id, nullptr) != 0;
}

void QueueFocus(int active) {
    BackendEvent ev = Blank(kEventFocus);
    ev.active = active;
    Queue(ev);
}

// A dialog's own window: shown again when exposed; closing it closes the dialog.
void TranslateApartWindowEvent(const SDL_WindowEvent& w, int32_t id) {
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            QueueFocus(1);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            S.mouseHeld = 0;
            if (!FocusStaysWithUs()) QueueFocus(0);
            break;
        case SDL_WINDOWEVENT_CLOSE: {
            BackendEvent ev = Blank(kEventClose);
            ev.window = id;
            Queue(ev);
            break;
        }
        case SDL_WINDOWEVENT_LEAVE:
            Queue(Blank(kEventPointerLeave));
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            RedrawSdlWindow(id);
            break;
        default:
            break;
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& w) {
    if (w.windowID != S.windowId) {
        if (int32_t id = SdlWindowOfEvent(w.windowID, nullptr)) TranslateApartWindowEvent(w, id);
        return;
    }
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            BackendEvent ev = Blank(kEventResize);
            ev.x = w.data1;
            ev.y = w.data2;
            Queue(ev);
            S.redrawPending = 1;
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            if (w.event == SDL_WINDOWEVENT_FOCUS_LOST) S.mouseHeld = 0;
            if (w.event == SDL_WINDOWEVENT_FOCUS_LOST && FocusStaysWithUs()) break;
            QueueFocus(w.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0);
            break;
        }
        case SDL_WINDOWEVENT_CLOSE:
            Queue(Blank(kEventClose));
            break;
        case SDL_WINDOWEVENT_LEAVE:
            Queue(Blank(kEventPointerLeave));
            break;
        // Several of these come at once (a new window is shown and exposed, a resize exposes it), and
        // the program's next frame often follows: the window is shown again once, by that frame or
        // before the next wait, whichever comes first.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            S.redrawPending = 1;
            break;
        default:
            break;
    }
}

// Turns one SDL event into backend events on S.ready. Returns 1 for our wake event.
int Translate(const SDL_Event& e) {
    if (e.type == S.wakeEvent) {
        WakePending = false;
        return 1;
    }
    if (e.type == S.quitEvent) {
        Queue(Blank(kEventQuit));
        return 0;
    }
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.windowID == S.windowId || e.key.windowID == 0 ||
                SdlWindowOfEvent(e.key.windowID, nullptr))
                TranslateKey(e.key);
            break;
        case SDL_TEXTINPUT:
            QueueText(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            TranslateButton(e.button);
            break;
        case SDL_MOUSEMOTION:
            // While a finger is down the pointer only follows it.
            if (e.motion.which == SDL_TOUCH_MOUSEID || S.fingerDown || S.copyButtons) break;
            QueuePointer(kEventPointerMove, e.motion.x, e.motion.y, int32_t(e.motion.state & 7), 0,
                         e.motion.windowID);
            break;
        case SDL_MOUSEWHEEL:
            TranslateWheel(e.wheel);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            TranslateFinger(e.tfinger);
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(e.window);
            break;
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            Queue(Blank(kEventQuit));
            break;
        case SDL_APP_LOWMEMORY:
            Queue(Blank(kEventLowMemory));
            break;
        default:
            break;
    }
    return 0;
}

bool TakeReady(BackendEvent* ev) {
    if (S.ready.empty()) return false;
    *ev = S.ready.front();
    S.ready.pop_front();
    return true;
}

// ---- The backend's operations ----------------------------------------------------------------

void GetDisplaySize(int32_t* width, int32_t* height) {
    int w = 0, h = 0;
    SDL_GetWindowSize(S.window, &w, &h);
    *width = w;
    *height = h;
}

void StartSignalWatcher();
void Wake();

// The system clipboard: X11's selection through its own connection, or SDL's text clipboard
// where SDL shows the window without X.
void StartSystemClipboard() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !strcmp(driver, "x11"))
        StartX11Clipboard(nullptr, Wake);
    else
        UseSdlTextClipboard(1);
}

void StopSystemClipboard() {
    StopX11Clipboard(1);
    UseSdlTextClipboard(0);
}

int WaitEvent(BackendEvent* ev, int32_t timeoutMs) {
    if (TakeReady(ev)) return 1;
    if (timeoutMs != 0) StartSignalWatcher();
    uint32_t start = SDL_GetTicks();
    for (;;) {
        SDL_Event e;
        int got;
        if (timeoutMs != 0 && S.redrawPending) Redraw();
        PumpX11Clipboard();
        if (timeoutMs < 0) {
            got = SDL_WaitEvent(&e);
        } else {
            int32_t left = timeoutMs - int32_t(SDL_GetTicks() - start);
            got = left > 0 ? SDL_WaitEventTimeout(&e, left) : SDL_PollEvent(&e);
        }
        if (!got) return 0;
        int woke = Translate(e);
        if (TakeReady(ev)) return 1;
        if (woke) return 0;
    }
}

uint32_t NowMs() {
    return SDL_GetTicks();
}

void Present(const Canvas* canvas, const Rect& area) {
    if (!canvas || !canvas->pixels || !S.window || SdlDisplayLost()) return;
    S.lastCanvas = canvas;
    SDL_Surface* surface = SDL_GetWindowSurface(S.window);
    if (!surface) return;
    if (S.redrawPending || surface != S.shownSurface || surface->w != S.surfaceWidth ||
        surface->h != S.surfaceHeight || canvas->width != S.shownWidth || canvas->height != S.shownHeight) {
        Redraw();
        return;
    }
    CopyToSurface(canvas, area, surface);
    int32_t left = std::max(area.left, 0), top = std::max(area.top, 0);
    int32_t right = std::min({area.right, canvas->width, surface->w});
    int32_t bottom = std::min({area.bottom, canvas->height, surface->h});
    if (left >= right || top >= bottom) return;
    SDL_Rect changed = {left, top, right - left, bottom - top};
    SDL_UpdateWindowSurfaceRects(S.window, &changed, 1);
}

// Full screen where no window manager would carry it out (a bare X server, as on a kiosk or a
// handheld): the program moves its own window, without a frame, over the whole display, and puts it
// back where it was when full screen ends.
void CoverDisplayByHand(int on) {
    if (on && !S.coveringByHand) {
        SDL_GetWindowPosition(S.window, &S.windowed.x, &S.windowed.y);
        SDL_GetWindowSize(S.window, &S.windowed.w, &S.windowed.h);
        SDL_Rect display;
        int index = SDL_GetWindowDisplayIndex(S.window);
        if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) return;
        S.coveringByHand = 1;
        SDL_SetWindowBordered(S.window, SDL_FALSE);
        SDL_SetWindowPosition(S.window, display.x, display.y);
        SDL_SetWindowSize(S.window, display.w, display.h);
    } else if (!on && S.coveringByHand) {
        S.coveringByHand = 0;
        SDL_SetWindowBordered(S.window, SDL_TRUE);
        SDL_SetWindowSize(S.window, S.windowed.w, S.windowed.h);
        SDL_SetWindowPosition(S.window, S.windowed.x, S.windowed.y);
    }
}

void SetFullScreen(int on) {
    if (S.coveringByHand || (on && !WindowManagerTakesFullScreen(S.window)))
        CoverDisplayByHand(on);
    else
        SDL_SetWindowFullscreen(S.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SetTextInput(int on) {
    if (on)
        SDL_StartTextInput();
    else if (!S.textInputAlways)
        SDL_StopTextInput();
}

void Raise() {
    if (SDL_GetWindowFlags(S.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(S.window);
    SDL_ShowWindow(S.window);
    SDL_RaiseWindow(S.window);
}

void SetTitle(const char16_t* title) {
    if (!title) return;
    int n = 0;
    while (title[n]) n++;
    char* utf8 = static_cast<char*>(SDL_malloc(size_t(n) * 3 + 1));
    if (!utf8) return;
    Utf16ToUtf8(title, utf8, n * 3 + 1);
    SDL_SetWindowTitle(S.window, utf8);
    SDL_free(utf8);
}

void Wake() {
    std::lock_guard<std::mutex> guard(WakeLock);
    if (!Open || WakePending.exchange(true)) return;
    SDL_Event e = {};
    e.type = S.wakeEvent;
    if (SDL_PushEvent(&e) != 1) WakePending = false;
}

// ---- Signals ---------------------------------------------------------------------------------
// The handler only writes a byte; the watcher thread turns it into an SDL event, which SDL cannot
// safely be asked for inside a handler. The handler is reset after one signal, so a second Ctrl+C
// ends a program that does not respond. The watcher starts when the program first waits for events:
// a quit can only be taken from a wait, a signal that came earlier waits in the pipe, and a start-up
// that stays single-threaded until its first frame is faster (one thread makes the C library lock
// every allocation and stdio call).

void OnQuitSignal(int sig) {
    int saved = errno;
    if (!EndingSignal) EndingSignal = sig;
    int fd = SignalWriteFd;
    if (fd >= 0) {
        char c = kSignalQuit;
        ssize_t ignored = write(fd, &c, 1);
        (void)ignored;
    }
    errno = saved;
}

void WatchSignals(int readFd) {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        char c;
        ssize_t n = read(readFd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == kSignalStop) return;
        SDL_Event e = {};
        e.type = S.quitEvent;
        SDL_PushEvent(&e);
    }
}

bool InstallSignals() {
    if (pipe2(S.signalPipe, O_CLOEXEC) != 0) return false;
    fcntl(S.signalPipe[1], F_SETFL, fcntl(S.signalPipe[1], F_GETFL) | O_NONBLOCK);
    SignalWriteFd = S.signalPipe[1];
    struct sigaction sa = {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &sa, &S.oldTerm);
    sigaction(SIGINT, &sa, &S.oldInt);
    sigaction(SIGHUP, &sa, &S.oldHup);
    return true;
}

void StartSignalWatcher() {
    if (S.signalPipe[0] >= 0 && !S.signalWatcher.joinable())
        S.signalWatcher = std::thread(WatchSignals, S.signalPipe[0]);
}

void RemoveSignals() {
    if (S.signalPipe[1] < 0) return;
    sigaction(SIGTERM, &S.oldTerm, nullptr);
    sigaction(SIGINT, &S.oldInt, nullptr);
    sigaction(SIGHUP, &S.oldHup, nullptr);
    SignalWriteFd = -1;
    char c = kSignalStop;
    while (write(S.signalPipe[1], &c, 1) < 0 && errno == EINTR) {
    }
    // exit() called on the watcher itself (Xlib's handler, from inside SDL_PushEvent) cannot join it.
    if (S.signalWatcher.joinable()) {
        if (S.signalWatcher.get_id() == std::this_thread::get_id())
            S.signalWatcher.detach();
        else
            S.signalWatcher.join();
    }
    close(S.signalPipe[0]);
    close(S.signalPipe[1]);
    S.signalPipe[0] = S.signalPipe[1] = -1;
}

// A process that ends through exit() without DestroySdlBackend (a library gives up) stops the watcher
// first: a joinable thread destroyed with S would end it in std::terminate.
void StopSignalsAtExit() {
    RemoveSignals();
}

void SetError(const char* what, const char* detail) {
    snprintf(ErrorText, sizeof(ErrorText), "%s (SDL: %s)", what, detail && detail[0] ? detail : "no detail");
    for (char* p = ErrorText; *p; p++)
        if (*p == '\n' || *p == '\r') *p = ' ';
}

// Gives the window the program icon; without it the window keeps the system's icon, which is no
// reason to fail the start.
void SetProgramIcon(SDL_Window* window) {
    int32_t w = 0, h = 0;
    uint32_t* pixels = LoadProgramIcon(&w, &h);
    SDL_Surface* icon =
        pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888)
               : nullptr;
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    free(pixels);
}

// The display's scale: the desktop's Xft.dpi on X, else the screen's physical resolution, else 1.
int32_t FindScale(SDL_Window* window) {
    if (int32_t scale = ScaleFromXftDpi(SdlXftDpi(window))) return scale;
    float ddpi = 0, hdpi = 0, vdpi = 0;
    int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, &hdpi, &vdpi) == 0)
        if (int32_t scale = ScaleFromPhysicalDpi(hdpi)) return scale;
    return kScaleOne;
}

// The window's size is logical (the saved size, the portrait default): it opens hidden, learns the
// display's scale from its X display, and is shown at that many device pixels.
bool OpenWindow(const SdlOptions& options) {
    S.window = SDL_CreateWindow(options.title ? options.title : "Orvendal", SDL_WINDOWPOS_UNDEFINED,
                                SDL_WINDOWPOS_UNDEFINED, kPortraitWidth, kPortraitHeight,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!S.window) {
        SetError("cannot open a window", SDL_GetError());
        return false;
    }
    S.scale = FindScale(S.window);
    int32_t scale = EffectiveScale(S.scale);
    int32_t w = options.width, h = options.height;
    SDL_Rect usable = {0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    int32_t usableW = int32_t(int64_t(usable.w) * kScaleOne / scale);
    int32_t usableH = int32_t(int64_t(usable.h) * kScaleOne / scale);
    if (w <= 0 || h <= 0) DefaultSdlWindowSize(usableW, usableH, &w, &h);
    // A kept size from a larger screen (or a hand-edited one) is fitted to this one.
    if (usableW > 0 && w > usableW) w = usableW;
    if (usableH > 0 && h > usableH) h = usableH;
    SDL_SetWindowSize(S.window, DeviceCoord(w, scale), DeviceCoord(h, scale));
    SDL_ShowWindow(S.window);
    S.windowId = SDL_GetWindowID(S.window);
    // Window lists and task bars group windows by WM_CLASS: the instance name is the program's, the
    // class its proper name. SDL sets both to one word, so on X the class hint is set again.
    SetSdlWindowClass(S.window);
    SetSdlMainWindow(S.window);
    SDL_SetWindowMinimumSize(S.window, DeviceCoord(kMinWidth, scale), DeviceCoord(kMinHeight, scale));
    // The program draws every pixel itself: the window's own surface (shared memory on X) takes the
    // canvas as it is, with no renderer, texture or GL driver between them.
    if (!SDL_GetWindowSurface(S.window)) {
        SetError("cannot draw in the window", SDL_GetError());
        return false;
    }
    // The program's first frame usually follows at once; a window still without one is made white
    // by the first wait. Clearing it here too cost a whole window of pixels and a round trip.
    S.redrawPending = 1;
    SetProgramIcon(S.window);
    return true;
}

// Stand-in drivers that show nothing; SDL falls back to them when no display can be opened, but a
// reader without a display must say so. SDL_VIDEODRIVER still picks any driver by name (tests).
bool IsStandInDriver(const char* name) {
    return !strcmp(name, "offscreen") || !strcmp(name, "dummy") || !strcmp(name, "evdev");
}

// Whether libdbus can reach a session bus: one is named, the user's bus socket is there, or it can
// start one through dbus-launch (which it looks for in /usr/bin and on PATH).
bool SessionBusReachable() {
    if (getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    struct stat st;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] && stat((std::string(runtime) + "/bus").c_str(), &st) == 0) return true;
    const char* path = getenv("PATH");
    std::string folders = std::string("/usr/bin:") + (path ? path : "");
    for (size_t at = 0; at <= folders.size();) {
        size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        std::string folder = end > at ? folders.substr(at, end - at) : ".";  // empty: the current folder
        if (access((folder + "/dbus-launch").c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// SDL_Init connects to the session bus (for input methods and the screen saver). When the session
// names no bus, libdbus forks to try dbus-launch; where that cannot succeed, an address that fails at
// once spares the fork. The process's environment is as before once SDL_Init returns, so programs the
// reader starts see the session as it is; it is touched only while no other thread could read it.
int InitSdlWithoutHopelessBusStart() {
    bool noBus = __libc_single_threaded && !SessionBusReachable();
    if (noBus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    int result = SDL_Init(SDL_INIT_EVENTS);
    if (noBus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return result;
}

bool InitVideo() {
    if (InitSdlWithoutHopelessBusStart() != 0) {
        SetError("cannot start SDL", SDL_GetError());
        return false;
    }
    const char* chosen = getenv("SDL_VIDEODRIVER");
    if (chosen && chosen[0]) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        SetError("cannot open a display", SDL_GetError());
        return false;
    }
    std::string tried;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || IsStandInDriver(name)) continue;
        // Without a compositor's name the Wayland library only complains on standard error.
        if (!strcmp(name, "wayland") && !getenv("WAYLAND_DISPLAY")) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        tried += tried.empty() ? "" : "; ";
        tried += std::string(name) + ": " + SDL_GetError();
    }
    SetError("no display available", tried.empty() ? "no video driver" : tried.c_str());
    return false;
}

void CloseEverything() {
    StopSystemClipboard();
    RemoveSignals();
    {
        std::lock_guard<std::mutex> guard(WakeLock);
        Open = false;
    }
    CloseAllSdlWindows();
    SetSdlMainWindow(nullptr);
    if (S.window) SDL_DestroyWindow(S.window);
    S.window = nullptr;
    S.shownSurface = nullptr;
    S.lastCanvas = nullptr;
    S.ready.clear();
    SDL_Quit();
}

}  // namespace

void DefaultSdlWindowSize(int32_t usableW, int32_t usableH, int32_t* width, int32_t* height) {
    double scale = 1.0;
    if (usableW > 0 && usableH > 0) {
        scale = std::min({1.0, 0.9 * usableW / kPortraitWidth, 0.9 * usableH / kPortraitHeight});
    }
    *width = std::max(kMinWidth, int32_t(std::lround(kPortraitWidth * scale)));
    *height = std::max(kMinHeight, int32_t(std::lround(kPortraitHeight * scale)));
}

const Backend* CreateSdlBackend(const SdlOptions& options) {
    ErrorText[0] = 0;
    if (S.window) {
        SetError("the display is already open", "");
        return nullptr;
    }
    S = {};
    S.signalPipe[0] = S.signalPipe[1] = -1;
    EndingSignal = 0;
    static bool stopAtExit = std::atexit(StopSignalsAtExit) == 0;
    (void)stopAtExit;
    // Our own handlers turn SIGTERM, SIGINT and SIGHUP into the session's end; closing the window is its own
    // event, not a quit; a reader must not keep the screen saver away.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#ifdef SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#endif
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The program draws every pixel itself; the window only shows the canvas. The window's native
    // surface (shared-memory images) does that without loading a GL driver, which on a machine
    // without a GPU costs more than all the rest of start-up. The environment's variable wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Before SDL's X11 driver starts: it keeps the handler it finds and puts it back as it closes its
    // connections, which is when the answer to a late wake-up is read.
    LetStaleWindowErrorsGo();
    if (!InitVideo()) {
        SDL_Quit();
        return nullptr;
    }
    // The handlers go in before the window is mapped: a session manager or a script that sees the
    // window may end the program at once, and that end must save like any other.
    InstallSignals();
    uint32_t events = SDL_RegisterEvents(2);
    if (events == uint32_t(-1) || !OpenWindow(options)) {
        if (!ErrorText[0]) SetError("cannot open a display", SDL_GetError());
        CloseEverything();
        return nullptr;
    }
    S.wakeEvent = events;
    S.quitEvent = events + 1;
    // Where typing brings up an on-screen keyboard, it stays down until there is somewhere to type (the
    // layer asks); SDL itself may have turned text input on as it started.
    S.textInputAlways = SDL_HasScreenKeyboardSupport() ? 0 : 1;
    if (S.textInputAlways)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
    WakePending = false;
    {
        std::lock_guard<std::mutex> guard(WakeLock);
        Open = true;
    }
    StartSystemClipboard();
    TheBackend = {"sdl",
                  GetDisplaySize,
                  [] { return S.scale; },
                  WaitEvent,
                  NowMs,
                  Present,
                  SetFullScreen,
                  SetTextInput,
                  Raise,
                  SetTitle,
                  Wake,
                  OpenSdlWindow,
                  PlaceSdlWindow,
                  SetSdlWindowTitle,
                  PresentSdlWindow,
                  CloseSdlWindow};
    return &TheBackend;
}

void DestroySdlBackend() {
    if (!S.window) return;
    CloseEverything();
}

int SdlEndingSignal() {
    return EndingSignal;
}

const char* SdlBackendError() {
    return ErrorText;
}
