#include "shell/app_state.h"

#include <cstdlib>
#include <cstring>

#include "platform/services/system.h"

AppState App;
int32_t IgnoreActivate;
int32_t FullScreen;
int32_t AllowSipInHebrewSearch;
PlatformWindow* TaskBarWindow;
PlatformFont* AboutLinkFont;
ConvBufferRec ConvBuffer = {nullptr, 0, 97};

namespace {
ExitSequenceFn exitSequence;
bool exitSequenceRan;
}  // namespace

void ResetAppState() {
    std::memset(&App, 0, sizeof App);
    IgnoreActivate = 0;
    FullScreen = 0;
    AllowSipInHebrewSearch = 0;
    TaskBarWindow = nullptr;
    AboutLinkFont = nullptr;
    ConvBuffer.alefOverride = 97;
}

void SetExitSequence(ExitSequenceFn fn) { exitSequence = fn; }

int RunExitSequence() {
    if (exitSequenceRan || !exitSequence) return 0;
    exitSequenceRan = true;
    exitSequence();
    return 1;
}

void RearmExitSequence() { exitSequenceRan = false; }

void* CheckedAlloc(size_t size) {
    void* p = std::malloc(size);
    if (p) return p;
    MessageBox(nullptr, u"There is not enough memory, aborting", u"Error", MB_ICONHAND);
    RunExitSequence();
    return nullptr;
}
