// The choice of display backend. See display_backend.h. A backend built in has a row in kBackends,
// in the order they are tried.
#include "platform/native/display_backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef ORV_X11
#include "platform/x11/x11_backend.h"
#endif
#ifdef ORV_SDL
#include "platform/sdl/sdl_backend.h"
#endif

namespace {

// One built-in backend: how to open and close it, read its last error and its ending signal, and
// set its handler for a lost display.
struct BackendEntry {
    const char* name;
    const Backend* (*create)(const DisplayOptions& options);
    void (*destroy)();
    const char* (*error)();
    int (*endingSignal)();
    void (*setLostHandler)(void (*onLost)());
};

#ifdef ORV_X11
const Backend* OpenX11(const DisplayOptions& o) {
    return CreateX11Backend({o.title, o.width, o.height});
}
#endif
#ifdef ORV_SDL
const Backend* OpenSdl(const DisplayOptions& o) {
    return CreateSdlBackend({o.title, o.width, o.height});
}
#endif

// Rows are tried in order; with no backend compiled in the table is empty and CreateDisplayBackend
// reports none built in.
static const BackendEntry kBackends[] = {
#ifdef ORV_X11
    {"x11", OpenX11, DestroyX11Backend, X11BackendError, X11EndingSignal, SetX11DisplayLostHandler},
#endif
#ifdef ORV_SDL
    {"sdl", OpenSdl, DestroySdlBackend, SdlBackendError, SdlEndingSignal, SetSdlDisplayLostHandler},
#endif
};

// Open is the backend now open and is cleared by DestroyDisplayBackend; Last stays set so
// DisplayEndingSignal can still ask the last backend after it closes.
const BackendEntry* Open = nullptr;
const BackendEntry* Last = nullptr;
std::string ErrorText;

// ORVENDAL_BACKEND names one backend; unset or empty means every one is tried.
const char* Chosen() {
    const char* name = getenv("ORVENDAL_BACKEND");
    return name && name[0] ? name : nullptr;
}

}  // namespace

// Returns the first backend that opens, or only the named one. Failures gather as "name: error"
// joined by "; "; if nothing was tried, the name matched no row and the error lists the built-in
// names.
const Backend* CreateDisplayBackend(const DisplayOptions& options) {
    ErrorText.clear();
    const char* chosen = Chosen();
    std::string tried;
    for (const BackendEntry& entry : kBackends) {
        if (chosen && strcmp(chosen, entry.name) != 0) continue;
        if (const Backend* backend = entry.create(options)) {
            Open = Last = &entry;
            return backend;
        }
        tried += tried.empty() ? "" : "; ";
        tried += std::string(entry.name) + ": " + entry.error();
    }
    if (tried.empty()) {
        std::string built;
        for (const BackendEntry& entry : kBackends)
            built += std::string(built.empty() ? "" : ", ") + entry.name;
        ErrorText = std::string("no display backend named '") + (chosen ? chosen : "") +
                    "' (built in: " + (built.empty() ? "none" : built) + ")";
    } else {
        ErrorText = "no display available (" + tried + ")";
    }
    return nullptr;
}

void DestroyDisplayBackend() {
    if (Open) Open->destroy();
    Open = nullptr;
}

const char* DisplayBackendError() {
    return ErrorText.c_str();
}

int DisplayEndingSignal() {
    return Last ? Last->endingSignal() : 0;
}

void SetDisplayLostHandler(void (*onLost)()) {
    if (Open) Open->setLostHandler(onLost);
}

int DisplayIsWayland() {
    // A chosen backend name decides alone; otherwise Wayland is reported when DISPLAY is unset or
    // empty and WAYLAND_DISPLAY is set.
    if (const char* chosen = Chosen()) return !strcmp(chosen, "wayland");
    const char* x = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (!x || !x[0]) && wayland && wayland[0];
}
