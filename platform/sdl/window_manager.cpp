// Finding the X window manager the way the desktop conventions let a client find it: the root
// window names the manager's check window, which names itself.
#include "platform/sdl/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The window that `owner`'s property `check` names, or None. A window that is gone (a manager that
// ended and left the root's property behind) makes an X error, which is ignored here.
Window CheckWindow(Display* d, Window owner, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(d, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = Window(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return named;
}

}  // namespace

int WindowManagerTakesFullScreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
    Display* d = info.info.x11.display;
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return 0;
    XSync(d, False);
    int (*old)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreXError);
    Window manager = CheckWindow(d, DefaultRootWindow(d), check);
    int runs = manager != None && CheckWindow(d, manager, check) == manager;
    XSync(d, False);
    XSetErrorHandler(old);
    return runs;
}
