// The wait both native backends share: poll() over the display connection's descriptors, a wake-up
// any thread may send (an eventfd) and the session's end by SIGTERM, SIGINT or SIGHUP (a self-pipe
// written by the handler), with a timeout. It owns those two descriptors and the signal handlers;
// the backend owns its connections and says which descriptors to watch.
#pragma once

#include <cstdint>

// Makes the wake-up descriptor and installs the signal handlers (the old ones are kept to restore).
// Returns 0, or -1 when a descriptor cannot be made. Only one loop exists at a time.
int StartNativeLoop();
// Restores the signal handlers and closes the descriptors. Safe when never started.
void StopNativeLoop();
// May be called from any thread and from a signal handler: makes the current or next wait return.
void WakeNativeLoop();
// The first of SIGTERM, SIGINT and SIGHUP that came since the loop started, or 0. Kept after stop.
int NativeEndingSignal();

// What a wait found (bits): a watched descriptor is readable, a wake-up came, a quit signal came.
constexpr int kLoopReadable = 1;
constexpr int kLoopWoken = 2;
constexpr int kLoopSignal = 4;
// Waits up to timeoutMs (< 0 without limit, 0 only looks) until one of fds (-1 entries are skipped)
// is readable, a wake-up comes or a quit signal comes. Returns the bits found (0 when the time ran
// out); a wake-up and a signal are taken (reported once each).
int WaitNativeLoop(const int* fds, int count, int32_t timeoutMs);
// Milliseconds of the monotonic clock.
uint32_t NativeNowMs();
