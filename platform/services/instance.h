// The single-instance service: one running reader per user. A lock file decides which start is the
// first; a later start asks the first, over a local socket that only the same user may use, to come
// forward, and then ends. The first hears the request on its user-interface thread, through the
// window layer's queue. Which action a request leads to is the shell's choice (InstanceAction below
// offers the usual rule); this file owns only the lock, the socket and the hand-over.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlatformWindow;

constexpr uint32_t kInstanceMagic = 0x4956524F;  // "ORVI" in memory order
constexpr uint16_t kInstanceVersion = 1;
constexpr uint16_t kInstanceActivate = 1;  // a new start asks the running one to act

// What a later start sends: exactly this many bytes in one packet; anything else is dropped.
struct InstanceRequest {
    uint32_t magic;        // kInstanceMagic
    uint16_t version;      // kInstanceVersion
    uint16_t kind;         // kInstanceActivate
    uint32_t flags;        // the asking start's own flags (InstanceAcquire's `flags`), passed through
    int32_t pid;           // the asking process
    uint32_t reserved[4];  // 0
};
static_assert(sizeof(InstanceRequest) == 32, "the request's size is part of the protocol");

// Called on the user-interface thread, from inside the message loop, once per request.
using InstanceRequestFn = void (*)(const InstanceRequest& request);

constexpr size_t kInstanceNameMax = 64;

// The instance name for one display: one reader per user per display. `display` is the X display
// name ($DISPLAY; its screen number and a "unix" host are ignored) or, with wayland set, the Wayland
// compositor's name. Writes `base` followed by the display, spelled with name characters only, and
// returns 0; -1 for no display, a bad base or too small a buffer.
int InstanceNameForDisplay(const char* base, int wayland, const char* display, char* out, size_t size);

// Decides whether this process is the first instance of `name` (letters, digits, '.', '-', '_'; at
// most kInstanceNameMax characters) for the current user. The lock and the socket live in
// $XDG_RUNTIME_DIR/orvendal, or in /tmp/orvendal-<uid> when that variable does not name a folder of ours.
// Returns:
//   1  this is the first instance: requests from later starts will reach onRequest (see
//      InstanceAttach); call InstanceRelease before the process ends;
//   0  another instance runs and has received the request: the caller ends (exit code 0);
//  -1  the service could not be set up (folder, lock or socket); -2 another instance holds the lock
//      but did not answer within 10 s, while it is still starting or if it is stopped; -3 already
//      acquired in this process; -4 a bad name or no callback.
// On -2 the caller must not run: a live process holds the lock, and two readers would write the same
// settings. On the other negative results it may run as the first instance, without the service.
// `listen` says when the thread that answers later starts begins (below).
enum InstanceListen {
    kInstanceListenNow = 0,
    // From the first InstanceAttach: until then a later start's request waits in the socket, as it
    // does while the first instance is busy. For a program that opens its display right after
    // acquiring: the first thread of a process makes the C library lock every stdio call and every
    // allocation from then on, which makes the X input method's start (it parses the compose table
    // a character at a time) nearly twice as slow.
    kInstanceListenOnAttach = 1,
};
int InstanceAcquire(const char* name, InstanceRequestFn onRequest, uint32_t flags = 0,
                    InstanceListen listen = kInstanceListenNow);
// The activation token a start was given by its launcher (XDG_ACTIVATION_TOKEN), which a desktop may
// require before it lets the running reader's window come forward. A later start leaves it beside
// its request (a file of the service's private folder); the first takes it while it handles that
// request.
constexpr size_t kInstanceTokenMax = 255;
// Before InstanceAcquire: the token this start's request carries (copied). nullptr or "" carries
// none; a token longer than kInstanceTokenMax or with characters other than printable ASCII without
// spaces is dropped. Returns 0, or -1 when the token was dropped.
int InstanceSetToken(const char* token);
// In the first instance, from the request callback: the token that came with the latest request,
// written to `out` (0-terminated), after which it is gone. Returns its length, 0 when none came (or
// it does not fit in size - 1 bytes).
size_t InstanceTakeToken(char* out, size_t size);

// Starts handing requests to the user-interface thread through the window layer, which must be
// running; requests that came earlier are handed over now. InstanceAcquire does this itself when the
// layer already runs. The service keeps a hidden window of its own for this (class
// "OrvendalInstance"); StopWindowLayer ends the hand-over until the next InstanceAttach.
// Returns 0, -1 when the service is not held or the layer does not run, -2 when the window could
// not be made.
int InstanceAttach();
// Stops listening, removes the socket and gives up the lock. Requests not yet handled are dropped.
// Call on the user-interface thread.
void InstanceRelease();
// 1 while this process holds the service.
int InstanceHeld();

// The handheld's rule for a request, given the program's main window:
//   kInstanceShowThisWeek  the main window itself is the foreground window;
//   kInstanceNothing       one of its dialogs (a window it owns, at any depth) is the foreground window;
//   kInstanceBringForward  anything else (another program, or another window of ours, in front).
// With no main window (still starting, or gone) the answer is kInstanceNothing.
enum InstanceAction { kInstanceNothing = 0, kInstanceShowThisWeek = 1, kInstanceBringForward = 2 };
InstanceAction ChooseInstanceAction(PlatformWindow* mainWindow);
