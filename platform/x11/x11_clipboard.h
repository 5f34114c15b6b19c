// The system clipboard under X11: the CLIPBOARD selection, through a connection and hidden window of
// its own (apart from the display's, so that a long transfer never holds up the window's events). It
// fills platform/services/clipboard_backend.h; the portable clipboard keeps the program's own
// contents, this only announces them and reads other programs'.
// X11 supports: owning CLIPBOARD and answering TARGETS, TIMESTAMP, MULTIPLE, UTF8_STRING and
//   text/plain;charset=utf-8 (from CF_UNICODETEXT), and text/rtf, application/rtf, text/richtext
//   (from "Rich Text Format"); INCR both ways for large data; reading another program's data (those
//   targets, or STRING as Latin-1 text) never waits more than kX11FetchTimeoutMs, whatever the other
//   program does; handing the data to a clipboard manager (SAVE_TARGETS) when the program ends.
#pragma once

#include <cstdint>

// Longest wait for another program's data, whole transfer included. An owner that lets a read run
// out of time is not asked again for a few seconds, so a command that reads several formats waits
// once.
constexpr int kX11FetchTimeoutMs = 1000;
// Longest wait for a clipboard manager to take the data at the end.
constexpr int kX11HandOverTimeoutMs = 2000;
// Data larger than this goes out in pieces of this size (INCR).
constexpr uint32_t kX11ChunkBytes = 256 * 1024;

// Installs the X11 clipboard as the clipboard's backend. The display (nullptr: $DISPLAY) is opened
// at the first use; when it cannot be, the clipboard stays in memory. `wake` (may be nullptr) is
// called from a watcher thread whenever the connection has something for PumpX11Clipboard.
void StartX11Clipboard(const char* displayName, void (*wake)());
// Serves what came on the connection: other programs' requests for the program's data and pieces
// of transfers under way. Never waits. Call it on the user-interface thread before every wait.
void PumpX11Clipboard();
// The connection's descriptor (readable when PumpX11Clipboard has work), or -1 when not open.
int X11ClipboardFd();
// Whether the program owns the CLIPBOARD selection now (after PumpX11Clipboard has seen the news).
int X11ClipboardOwned();
// With handOver, gives the program's data to a clipboard manager when the program owns the clipboard
// and a manager runs (waiting at most kX11HandOverTimeoutMs); then closes the connection and removes
// the backend. Safe to call when it was never started.
void StopX11Clipboard(int handOver);
