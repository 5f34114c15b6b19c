// orvendal: the reader in a real window. It hands over to a reader that already runs for this user
// (which comes forward, or shows This Week when it is in front), opens the SDL window at the size
// the reader left it, and runs the program on it. Exit code: the program's, or 1 when there is no
// display.
#include <cstdio>

#include "platform/services/instance.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/command_line.h"
#include "shell/settings_io.h"
#include "shell/startup.h"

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
    int code = RunOrvendal(argc, argv, backend);
    InstanceRelease();
    DestroySdlBackend();
    return code;
}
