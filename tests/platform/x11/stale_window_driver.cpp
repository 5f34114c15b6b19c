// Under a real X server: a message sent to a window that is gone (a wake-up or a client message
// meeting a dialog window closed in between) must not end the program, while the X11 backend runs
// and after it has ended. Prints "ok" and exits 0 when the process outlived both.
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/x11/x11_backend.h"

namespace {

// From a connection of its own: makes a window, destroys it, sends it a message and waits for the
// server's answer (BadWindow), which goes to the process's error handler.
bool SendToAGoneWindow() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(d, w);
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.format = 32;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

}  // namespace

int main() {
    X11Options options = {"stale window", 200, 200};
    if (!CreateX11Backend(options)) {
        std::fprintf(stderr, "no backend: %s\n", X11BackendError());
        return 2;
    }
    bool during = SendToAGoneWindow();
    DestroyX11Backend();
    bool after = SendToAGoneWindow();
    if (!during || !after) return 2;
    std::puts("ok");
    return 0;
}
