// Start-up and the end of a run: the maker's switches, the settings, the choice of lesson, the main
// window (class "Orvendal"), the message loop, and what a later start of the program asks of this
// one. The program's entry (platform/app/main.cpp) chooses the backend and holds the single-instance
// service; tests run the same steps on the headless backend.
#pragma once

#include <cstdint>

#include "platform/window/menu.h"

struct Backend;
struct InstanceRequest;
struct PlatformWindow;

constexpr char16_t kMainClassName[] = u"Orvendal";
constexpr char16_t kMainTitle[] = u"Orvendal";

constexpr int kMaxAccelerators = 32;

// What one run keeps between its start, its message loop and its end.
struct OrvendalRun {
    int layerStarted;                            // this run started the window layer (and stops it)
    int taskBarWasVisible;                       // the task bar was visible when the program started
    Accelerator accelerators[kMaxAccelerators];  // from the Go menu's shortcut labels
    int acceleratorCount;
    int firstFrameOnly;  // ORVENDAL_EXIT_AFTER_FIRST_FRAME=1: end after the first frame, ask nothing
};

// The whole run: StartOrvendal, the message loop, EndOrvendal. With ORVENDAL_EXIT_AFTER_FIRST_FRAME=1
// it ends right after the first frame has been presented, writing no settings (and a first run does
// not open the font dialog). Returns the exit code: the quit message's, 0 when the window could not
// be made, 1 when memory ran out before the window was up (nothing is written then).
int RunOrvendal(int argc, char** argv, const Backend* backend);

// Clears App, reads the maker's switches and the command line ("/today", in any case, as the whole
// command line), then StartMainWindow. Returns 0 with the main window up, -1 when it could not be
// made or memory ran out on the way (EndOrvendal still follows; nothing is saved in that case).
int StartOrvendal(OrvendalRun* run, int argc, char** argv, const Backend* backend);
// Starts the window layer on `backend`, loads the settings, settles the lesson, creates the main
// window and shows it with `showCommand`, painted; with no face name stored (a first run) it then
// runs the font dialog and applies its description to the view. Returns the window, or nullptr when
// the layer or the window could not be started, or memory ran out while the settings were read.
PlatformWindow* StartMainWindow(OrvendalRun* run, const Backend* backend, int showCommand);
// Registers the main window's class under `className`.
void RegisterMainClass(void* instance, const char16_t* className);
// Gets and dispatches messages, with the menu's shortcuts, until the quit message (its code is
// returned) or until the backend has nothing more to deliver (0).
int RunMessageLoop(OrvendalRun* run);
// Ends the run: destroys a main window that is still up (which runs the exit sequence if it has not
// run), gives the task bar back and stops the window layer.
void EndOrvendal(OrvendalRun* run);

// A later start of the program: This Week when the main window is in front, nothing while one of
// its dialogs is, otherwise the main window is brought forward. The single-instance service calls it
// on the user-interface thread.
void OnInstanceRequest(const InstanceRequest& request);
