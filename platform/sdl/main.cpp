// orvendal: the reader in a real window. It hands over to a reader that already runs for this user
// (which comes forward, or shows This Week when it is in front), opens the SDL window at the size
// the reader left it, and runs the program on it. Exit code: the program's; 1 when there is no
// display or the display went away (after the exit sequence); 128 + the signal when SIGHUP or
// SIGINT ended the session (saved as on SIGTERM, which ends with the program's code).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/services/instance.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/command_line.h"
#include "shell/settings_io.h"
#include "shell/startup.h"

namespace {

// Runs on the user-interface thread from inside the backend call that found the display gone: the
// exit sequence needs no display, so the settings are saved as at any other end.
void OnDisplayLost() {
    SaveAndQuit();
    static const char kMessage[] = "orvendal: the connection to the display was lost\n";
    ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)ignored;
}

}  // namespace

int main(int argc, char** argv) {
    switch (ReadCommandLine(argc, argv, stdout, stderr)) {
        case kShowHelp:
        case kShowVersion: return 0;
        case kBadUsage: return 2;
        case kRunReader: break;
    }
    // The service's thread starts when the shell attaches the service, after the first frame is
    // painted: opening the display runs faster in a process that is still single-threaded.
    if (InstanceAcquire("orvendal", OnInstanceRequest, 0, kInstanceListenOnAttach) == 0) return 0;
    SdlOptions options = {};
    options.title = "Orvendal";
    ReadWindowSize(&options.width, &options.height);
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
    int sig = SdlEndingSignal();
    if (sig == SIGHUP || sig == SIGINT) {
        std::fprintf(stderr, "orvendal: ended by %s\n", sig == SIGHUP ? "SIGHUP" : "SIGINT");
        code = 128 + sig;
    }
    return code;
}
