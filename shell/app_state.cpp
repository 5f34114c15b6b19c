/*
 * Defines the program-wide state the header declares, and the guard around the exit sequence: a
 * run-once flag and an out-of-memory flag kept private here. CheckedAlloc and ReportOutOfMemory
 * reach the exit sequence through this guard. ResetAppState leaves the guard and the installed
 * sequence alone, and RearmExitSequence clears only the guard.
 */
#include "shell/app_state.h"

#include <cstdlib>
#include <cstring>

#include "platform/services/alloc.h"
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
bool outOfMemory;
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
    // The flag is set before the call, so if the sequence itself runs out of memory,
    // RunExitSequence returns 0 instead of recursing.
    exitSequenceRan = true;
    exitSequence();
    return 1;
}

void RearmExitSequence() {
    exitSequenceRan = false;
    outOfMemory = false;
}

int RanOutOfMemory() { return outOfMemory ? 1 : 0; }

int ExitSequenceRan() { return exitSequenceRan ? 1 : 0; }

void* CheckedAlloc(size_t size) {
    void* p = AllocMemory(size);
    if (p) return p;
    ReportOutOfMemory();
    return nullptr;
}

void ReportOutOfMemory() {
    // One message per run: the callers that unwind after it may ask again and fail again.
    if (!outOfMemory) MessageBox(nullptr, u"There is not enough memory, aborting", u"Error", MB_ICONHAND);
    outOfMemory = true;
    RunExitSequence();
}
