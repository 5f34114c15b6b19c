// The X11 backend's answer to a broken display connection. Xlib reports it once, through its I/O
// error handler, from inside whatever call found the connection gone; its own handler would print
// and exit(), which runs the static destructors while other threads still run. Here the program's
// handler runs instead (it saves what it must, without the display), and the process then ends at
// once with _exit: nothing may touch the connection again, and no destructor may run behind it.
//
// One request error is harmless and is let go (LetStaleX11WindowErrorsGo): a message sent to one of the
// program's windows that closed in between (another program's, or another connection of ours) makes
// the server answer BadWindow, and Xlib's default handler would end the program for it.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include "platform/x11/x11_backend.h"

namespace {

void (*LostHandler)() = nullptr;
volatile int Lost = 0;
XErrorHandler PreviousErrorHandler = nullptr;

int OnIoError(Display*) {
    if (!Lost) {
        Lost = 1;
        if (LostHandler) LostHandler();
    }
    _exit(kX11DisplayLostExit);
}

int OnRequestError(Display* d, XErrorEvent* e) {
    if (e->request_code == X_SendEvent && e->error_code == BadWindow) return 0;
    return PreviousErrorHandler ? PreviousErrorHandler(d, e) : 0;
}

}  // namespace

void SetX11DisplayLostHandler(void (*onLost)()) {
    LostHandler = onLost;
    XSetIOErrorHandler(OnIoError);
}

void LetStaleX11WindowErrorsGo() {
    XErrorHandler previous = XSetErrorHandler(OnRequestError);
    if (previous != OnRequestError) PreviousErrorHandler = previous;
}

int X11DisplayLost() {
    return Lost;
}
