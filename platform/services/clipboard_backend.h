// What a backend fills in to give the clipboard (platform/services/clipboard.h) the system's real
// clipboard: announcing the program's own contents, and reading another program's. Without a
// clipboard backend the contents live only in memory (tests, the headless backend). No system type
// appears here; every operation runs on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct ClipboardBackend {
    const char* name;
    // CloseClipboard after the contents changed: the program's contents (ClipboardOwnData) are now
    // the system clipboard's; the backend takes the system clipboard and serves them from there on.
    void (*publish)();
    // 1 when another program's data is on the system clipboard now (reads then go to fetch), 0 when
    // the program's own contents are, or nothing is.
    int (*foreign)();
    // Reads one format of the other program's data into a buffer from malloc (*data, *size bytes;
    // the caller frees it). Returns 0, or -1 when the format is not there or the other program did
    // not answer in time.
    int (*fetch)(uint32_t format, void** data, size_t* size);
    // 1 when the other program offers the format.
    int (*offers)(uint32_t format);
};

// Installs the backend (nullptr: memory only again). The backend must outlive its installation.
void SetClipboardBackend(const ClipboardBackend* backend);
const ClipboardBackend* GetClipboardBackend();

// The program's own contents, for the backend that serves them: the data of a format, or nullptr
// (valid until the contents next change), and the formats held, in the order they were set.
const void* ClipboardOwnData(uint32_t format, size_t* size);
int ClipboardOwnFormats(uint32_t* out, int cap);
