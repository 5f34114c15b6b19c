// orvendal: the reader in a real window. It hands over to a reader that already runs for this user
// on the same display (which comes forward, or shows This Week when it is in front), opens the
// window at the size the reader left it on the first display backend that can open
// (platform/native/display_backend.h), and runs the program on it. Exit code: the program's; 1
// when there is no display, the display went away (after the exit sequence), the running reader
// did not answer, or memory ran out before the window was up; 128 + the signal when SIGHUP or
// SIGINT ended the session (saved as on SIGTERM, which ends with the program's code).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/native/display_backend.h"
#include "platform/services/instance.h"
#include "platform/services/registry.h"
#include "platform/services/system.h"
#include "shell/app_state.h"
#include "shell/command_line.h"
#include "shell/settings_io.h"
#include "shell/startup.h"

namespace {

int NoBoxWithoutDisplay(PlatformWindow*, const char16_t*, const char16_t*, uint32_t) {
    return IDOK;
}

// Runs on the user-interface thread from inside the backend call that found the display gone: the
// exit sequence needs no display, so the settings are saved as at any other end. What it would say
// in a box it also says on standard error; a box now would reach for the display that is gone.
void OnDisplayLost() {
    SetMessageBoxHandler(NoBoxWithoutDisplay);
    SaveAndQuit();
    static const char kMessage[] = "orvendal: the connection to the display was lost\n";
    ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)ignored;
}

// The display the window will open on, as the single-instance name for it: X when DISPLAY is set
// and Wayland otherwise, unless ORVENDAL_BACKEND chooses. Returns 0, or -1 when there is none.
int InstanceNameForThisDisplay(char* name, size_t size) {
    const char* x = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    bool useWayland = DisplayIsWayland() || !x || !x[0];
    return InstanceNameForDisplay("orvendal", useWayland, useWayland ? wayland : x, name, size);
}

// Hands over to the reader already running on this display. Returns -1 to go on as the first
// reader, or the exit code to end with.
int HandOver() {
    char name[kInstanceNameMax + 1];
    if (InstanceNameForThisDisplay(name, sizeof name) != 0) {
        std::fprintf(stderr, "orvendal: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
        return 1;
    }
    // The service's thread starts when the shell attaches the service, after the first frame is
    // painted: opening the display runs faster in a process that is still single-threaded.
    switch (InstanceAcquire(name, OnInstanceRequest, 0, kInstanceListenOnAttach)) {
        case 0:
            return 0;
        case -2:
            std::fprintf(stderr,
                         "orvendal: a reader is already running on this display but did not answer; "
                         "not starting a second one\n");
            return 1;
        default:
            return -1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    switch (ReadCommandLine(argc, argv, stdout, stderr)) {
        case kShowHelp:
        case kShowVersion:
            return 0;
        case kBadUsage:
            return 2;
        case kRunReader:
            break;
    }
    int handedOver = HandOver();
    if (handedOver >= 0) return handedOver;
    DisplayOptions options = {};
    options.title = "Orvendal";
    ReadWindowSize(&options.width, &options.height);
    if (RanOutOfMemory()) {
        // Nothing was read whole: end without writing the settings back.
        RegReloadStore();
        InstanceRelease();
        return 1;
    }
    const Backend* backend = CreateDisplayBackend(options);
    if (!backend) {
        std::fprintf(stderr, "orvendal: %s\n", DisplayBackendError());
        InstanceRelease();
        return 1;
    }
    SetDisplayLostHandler(OnDisplayLost);
    int code = RunOrvendal(argc, argv, backend);
    InstanceRelease();
    DestroyDisplayBackend();
    int sig = DisplayEndingSignal();
    if (sig == SIGHUP || sig == SIGINT) {
        std::fprintf(stderr, "orvendal: ended by %s\n", sig == SIGHUP ? "SIGHUP" : "SIGINT");
        code = 128 + sig;
    }
    return code;
}
