// What the X11 backend's files share: the connection, its atoms, the display's window and the
// images that present into windows. Internal to platform/x11.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

#include "platform/draw/canvas.h"

// A picture in the server's format for one window, in shared memory when the server can read ours.
struct X11Image {
    XImage* image;
    XShmSegmentInfo shm;
    int shared;
    int32_t width, height;
};

enum X11Atom {
    kAtomWmProtocols,
    kAtomWmDeleteWindow,
    kAtomNetWmPing,
    kAtomNetWmName,
    kAtomUtf8String,
    kAtomNetWmPid,
    kAtomNetWmWindowType,
    kAtomNetWmWindowTypeDialog,
    kAtomNetWmState,
    kAtomNetWmStateFullscreen,
    kAtomNetActiveWindow,
    kAtomNetSupportingWmCheck,
    kAtomNetWmIcon,
    kAtomNetStartupId,
    kAtomNetStartupInfoBegin,
    kAtomNetStartupInfo,
    kAtomResourceManager,
    kAtomCount
};

struct X11Connection {
    Display* dpy;
    int screen;
    Window root;
    Visual* visual;
    int depth;
    GC gc;
    Atom atoms[kAtomCount];
    int shmChecked, shmUsable;  // MIT-SHM looked for at the first present
    int shmPending;             // a shared image was put and the server may still be reading it
};

extern X11Connection XC;

// Puts the part `area` (canvas coordinates) of `canvas` into `window`, whose top-left pixel shows the
// canvas point (originX, originY) and whose size is width x height; makes or resizes `image` to fit.
void PutCanvasArea(X11Image* image, Window window, const Canvas* canvas, const Rect& area, int32_t originX,
                   int32_t originY, int32_t width, int32_t height);
void FreeX11Image(X11Image* image);
// Fills the window white (nothing drawn yet, or the canvas does not reach).
void ClearWindowWhite(Window window, int32_t x, int32_t y, int32_t width, int32_t height);

// Sets the properties every window of the program has: WM_CLASS, _NET_WM_PID and the protocols.
void SetCommonProperties(Window window);
// Sets WM_NAME and _NET_WM_NAME from UTF-16 (or UTF-8 when utf16 is nullptr).
void SetWindowTitle(Window window, const char16_t* utf16, const char* utf8);
// 1 when a window manager that follows the desktop conventions runs.
int WindowManagerRuns();
// Gives the keyboard to a window (no window manager does it).
void FocusWindow(Window window);

// Asks for XInput 2's touch events on a window, where the server has them (from the first wait on).
void SelectX11Touch(Window window);

// The display's window and where it lies on the screen.
Window MainX11Window();
void MainWindowPosition(int* x, int* y);

// The windows of their own (x11_windows.cpp).
int32_t OpenX11Window(const char16_t* title, const Rect& area);
void PlaceX11Window(int32_t id, const Rect& area);
void SetX11WindowTitle(int32_t id, const char16_t* title);
void PresentX11Window(int32_t id, const Canvas* canvas, const Rect& changed);
void CloseX11Window(int32_t id);
void CloseAllX11Windows();
// The id of the window of its own that is `window`, with its area of the canvas; 0 when none.
int32_t X11WindowOfEvent(Window window, Rect* area);
// Shows a window of its own again (exposed).
void RedrawX11Window(int32_t id);
