// The SDL backend's answer to a broken display connection. Xlib reports it once, through its I/O
// error handler, from inside whatever call found the connection gone; its own handler would print
// and exit(), which runs the static destructors while other threads still run. Here the program's
// handler runs instead (it saves what it must, without the display), and the process then ends at
// once with _exit: nothing may touch the connection again, and no destructor may run behind it.
#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/sdl/sdl_backend.h"

namespace {

void (*LostHandler)() = nullptr;
volatile int Lost = 0;

int OnIoError(Display*) {
    if (!Lost) {
        Lost = 1;
        if (LostHandler) LostHandler();
    }
    _exit(kSdlDisplayLostExit);
}

}  // namespace

void SetSdlDisplayLostHandler(void (*onLost)()) {
    LostHandler = onLost;
    XSetIOErrorHandler(OnIoError);
}

int SdlDisplayLost() {
    return Lost;
}
