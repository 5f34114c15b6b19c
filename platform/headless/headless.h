// The headless backend: the window layer without a display, for tests and orvendal-tool.
// Supports: a display area of any size at any scale (HiDPI: positions and sizes are device pixels), scripted
// input (taps, presses and drags by mouse or finger,
//   keys with modifiers, typed characters, the wheel, menu commands, resizes, focus, close and
//   session end, waits on a fake millisecond clock, the date and time zone), canvas snapshots as PNG,
//   a record of every present, of full-screen and text-input requests and of raise requests.
// Stands in for: the display's window, its input devices and the screen; message boxes are the
//   layer's own and are answered by the script's keys and taps, or in advance with "answer".
#pragma once

#include <cstdint>

#include "platform/window/backend.h"

// The backend record for StartWindowLayer. Its display starts at the size set by
// ResetHeadless (240 x 320 until then).
const Backend* HeadlessBackend();

// Forgets every queued event, record and answer, and sets the display size (device pixels), the
// clock (0 ms) and the scale (1).
void ResetHeadless(int32_t width, int32_t height);
// The display's scale the backend reports when the layer starts, in 120ths (kScaleOne is 1); call
// after ResetHeadless and before StartWindowLayer.
void HeadlessSetScale(int32_t scale);

// Appends the events of a script, one per line ('#' starts a comment):
//   tap X Y                 press and release the left button at (X, Y)
//   touch X Y               a finger's tap at (X, Y)
//   press X Y / release X Y / move X Y        the left button (prefix "finger" for a finger:
//                           "finger press X Y")
//   hover X Y               the pointer moves to (X, Y) with no button held
//   leave                   the pointer leaves the display
//   drag X1 Y1 X2 Y2 [N]    a finger pressed at X1 Y1, moved in N steps (default 8) to X2 Y2, lifted
//   key NAME                a key pressed and released; NAME is a key name with optional
//                           modifiers: "Down", "ctrl+F", "alt+F3", "shift+Tab", "Enter", "F1"
//   keydown NAME / keyup NAME
//   char C                  one typed character (UTF-8), or U+XXXX
//   text STRING             every character of the rest of the line (UTF-8)
//   wheel X Y STEPS         wheel at (X, Y), positive away from the user
//   command ID              the menu command ID for the active window
//   resize W H              the display area changes size (device pixels, as every position here)
//   scale S                 the display's scale changes to S ("2", "1.5")
//   activate 0|1            the display's window loses or gains the focus
//   close                   the user closes the display's window
//   quit                    the session ends
//   lowmemory               the system is short of memory
//   wait MS                 MS milliseconds pass on the fake clock
//   clock YYYY-MM-DD [HH:MM]  the local date and time the program sees from here on (SetFakeClock)
//   timezone NAME           the time zone's name the program sees from here on (SetFakeTimeZone)
//   answer ID               the next message box that opens returns ID at once (answers are
//                           taken in order when the script is loaded, whatever their line)
//   snapshot NAME           writes the canvas as NAME (a PNG; relative names go to the snapshot
//                           folder) when the script reaches this line
// Returns 0, or the (1-based) number of the first line that could not be read; nothing is
// appended then.
int HeadlessLoadScript(const char* script);
// Appends one event (its time is set when it is delivered).
void HeadlessQueueEvent(const BackendEvent& ev);
// Script items (events, waits, snapshots) not yet used.
int HeadlessPendingItems();
// Runs the layer until the script is used up and nothing is left to do: dispatches every message
// (with TranslateMessage), waiting through the script's waits. Returns the messages dispatched, or
// -1 when WM_QUIT arrived (it stays posted).
int HeadlessRun();
// Writes what the display shows now (the last present) as a PNG; returns 0 or -1.
int HeadlessSnapshot(const char* name);
// Where relative snapshot names go (default: $ORVENDAL_TEST_OUT, else test-out in the build folder;
// created when missing).
void HeadlessSetSnapshotFolder(const char* folder);
// Advances the fake clock (the layer sees the time pass at its next wait).
void HeadlessAdvanceClock(uint32_t ms);

// What the layer asked of the display.
struct HeadlessRecord {
    int presents;      // number of present calls
    Rect lastPresent;  // the area of the last one
    int fullScreen;    // current full-screen state
    int textInput;     // current text-input state
    int raises;        // raise requests
    char title[128];   // the window title, UTF-8
    int snapshotsWritten;
};
const HeadlessRecord& HeadlessState();
