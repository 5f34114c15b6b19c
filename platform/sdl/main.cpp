// orvendal: the reader in a real window. It hands over to a reader that already runs for this user
// on the same display (which comes forward, or shows This Week when it is in front), opens the SDL
// window at the size the reader left it, and runs the program on it. Exit code: the program's; 1
// when there is no display, the display went away (after the exit sequence), the running reader
// did not answer, or memory ran out before the window was up; 128 + the signal when SIGHUP or
// SIGINT ended the session (saved as on SIGTERM, which ends with the program's code).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_backend.h"
#include "platform/services/instance.h"
#include "platform/services/registry.h"
#include "platform/services/system.h"
#ifdef ORV_WAYLAND
#include "platform/wayland/wayland_backend.h"
#endif
#include "shell/app_state.h"
#include "shell/command_line.h"
#include "shell/settings_io.h"
#include "shell/startup.h"

namespace {

// The activation token this start's launcher gave it, for its own window or the running reader's.
char StartToken[kInstanceTokenMax + 1];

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

// The exit code after the session ended by `sig` (0: none): SIGHUP and SIGINT say so and end with
// 128 + the signal; SIGTERM ends with the program's own code.
int CodeAfterSignal(int code, int sig) {
    if (sig != SIGHUP && sig != SIGINT) return code;
    std::fprintf(stderr, "orvendal: ended by %s\n", sig == SIGHUP ? "SIGHUP" : "SIGINT");
    return 128 + sig;
}

void OnCompositorLost() {
    SetMessageBoxHandler(NoBoxWithoutDisplay);
    SaveAndQuit();
    static const char kMessage[] = "orvendal: the connection to the Wayland compositor was lost\n";
    ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)ignored;
}

// The session's display as the single-instance name: its Wayland compositor when one is reachable,
// whichever backend opens the window (a reader through XWayland and a native one of the same session
// are one reader), else the X display. Returns 0, or -1 when there is none.
int InstanceNameForThisDisplay(char* name, size_t size) {
#ifdef ORV_WAYLAND
    const char* wayland = nullptr;
    if (WaylandDisplayReachable(&wayland)) return InstanceNameForDisplay("orvendal", 1, wayland, name, size);
#endif
    const char* x = getenv("DISPLAY");
    if (x && x[0]) return InstanceNameForDisplay("orvendal", 0, x, name, size);
    return InstanceNameForDisplay("orvendal", 1, getenv("WAYLAND_DISPLAY"), name, size);
}

// Whether the window opens on the native Wayland backend: ORVENDAL_BACKEND=wayland or x11 chooses;
// otherwise Wayland when a compositor is reachable, X11 when not.
bool UseWayland() {
#ifdef ORV_WAYLAND
    const char* chosen = getenv("ORVENDAL_BACKEND");
    if (chosen && chosen[0]) return !std::strcmp(chosen, "wayland");
    return WaylandDisplayReachable(nullptr) != 0;
#else
    return false;
#endif
}

#ifdef ORV_WAYLAND
// The reader on the native Wayland backend. Returns the exit code.
int RunOnWayland(int argc, char** argv, int32_t width, int32_t height) {
    WaylandOptions options = {"Orvendal", width, height};
    const Backend* backend = CreateWaylandBackend(options);
    if (!backend) {
        std::fprintf(stderr, "orvendal: %s\n", WaylandBackendError());
        InstanceRelease();
        return 1;
    }
    SetWaylandDisplayLostHandler(OnCompositorLost);
    SetWaylandActivationToken(StartToken);
    int code = RunOrvendal(argc, argv, backend);
    InstanceRelease();
    DestroyWaylandBackend();
    return CodeAfterSignal(code, WaylandEndingSignal());
}
#endif

// A request from a later start: its launcher's activation token, when it brought one, lets the
// window come forward on a compositor that asks for one.
void OnRequestWithToken(const InstanceRequest& request) {
#ifdef ORV_WAYLAND
    char token[kInstanceTokenMax + 1];
    if (InstanceTakeToken(token, sizeof token)) SetWaylandActivationToken(token);
#endif
    OnInstanceRequest(request);
}

// Hands over to the reader already running on this display. Returns -1 to go on as the first
// reader, or the exit code to end with.
int HandOver() {
    char name[kInstanceNameMax + 1];
    if (InstanceNameForThisDisplay(name, sizeof name) != 0) {
        std::fprintf(stderr,
                     "orvendal: no display: no Wayland compositor (WAYLAND_DISPLAY, "
                     "$XDG_RUNTIME_DIR/wayland-0) and no X display (DISPLAY)\n");
        return 1;
    }
    // The service's thread starts when the shell attaches the service, after the first frame is
    // painted: opening the display runs faster in a process that is still single-threaded.
    // The token is for the window that comes forward, this start's or the running reader's; programs
    // started from the reader must not take it for theirs.
    if (const char* token = getenv("XDG_ACTIVATION_TOKEN"))
        snprintf(StartToken, sizeof StartToken, "%s", token);
    InstanceSetToken(StartToken);
    unsetenv("XDG_ACTIVATION_TOKEN");
    switch (InstanceAcquire(name, OnRequestWithToken, 0, kInstanceListenOnAttach)) {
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
    SdlOptions options = {};
    options.title = "Orvendal";
    ReadWindowSize(&options.width, &options.height);
    if (RanOutOfMemory()) {
        // Nothing was read whole: end without writing the settings back.
        RegReloadStore();
        InstanceRelease();
        return 1;
    }
#ifdef ORV_WAYLAND
    if (UseWayland()) return RunOnWayland(argc, argv, options.width, options.height);
#endif
    const Backend* backend = CreateSdlBackend(options);
    if (!backend) {
        std::fprintf(stderr, "orvendal: %s\n", SdlBackendError());
        InstanceRelease();
        return 1;
    }
    SetSdlDisplayLostHandler(OnDisplayLost);
    int code = RunOrvendal(argc, argv, backend);
    InstanceRelease();
    DestroySdlBackend();
    return CodeAfterSignal(code, SdlEndingSignal());
}
