// The clipboard: data in numbered formats that the program puts there and reads back, shared with
// other programs through the system's clipboard when a backend provides one (the X11 CLIPBOARD
// selection, or SDL's text clipboard) and held in memory otherwise (tests, the headless backend).
// This file owns the portable calls; platform/services/clipboard_backend.h is what a backend fills.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlatformWindow;

// UTF-16 text, ended by a zero unit; its size in bytes counts that zero when the writer includes it.
constexpr uint32_t CF_UNICODETEXT = 13;
// Registered formats take numbers from here up, one per name for the program's whole run.
constexpr uint32_t kFirstRegisteredClipboardFormat = 0xC000;

// Opens the clipboard for this thread's calls below; owner may be nullptr. Returns nonzero when it
// opened, 0 when it is already open. While open, data read from another program stays as it was
// read until CloseClipboard.
int OpenClipboard(PlatformWindow* owner);
// Closes it; when the contents changed while open, they become the system clipboard's contents now.
// Returns nonzero when it was open.
int CloseClipboard();
// Removes every format (also the system clipboard's, once closed). Nonzero when open.
int EmptyClipboard();
// Puts size bytes of data on the clipboard as the given format, replacing that format only. The
// clipboard keeps a COPY: the caller still owns data and frees it when it likes. data == nullptr
// with size 0 stores an empty entry. Returns nonzero on success, 0 when the clipboard is not open,
// the format is 0 or memory ran out.
int SetClipboardData(uint32_t format, const void* data, size_t size);
// The same without the copy, for large data: `block` (from AllocMemory or malloc) holds size bytes of
// data and room for two more, and from this call on belongs to the clipboard, which frees it when
// the entry goes or when it refuses the block (not open, format 0: returns 0).
int SetClipboardBlock(uint32_t format, void* block, size_t size);
// The data of a format, or nullptr when there is none (or the clipboard is not open). *size gets its
// size in bytes (size may be nullptr). The buffer belongs to the clipboard and stays valid until
// CloseClipboard, EmptyClipboard or a SetClipboardData of the same format; two zero bytes always
// follow its last byte (not counted in *size), so text can be read up to its terminator safely.
// Reading another program's clipboard waits for it at most about a second.
const void* GetClipboardData(uint32_t format, size_t* size);
// Nonzero when the clipboard holds data of the format. Need not be open.
int IsClipboardFormatAvailable(uint32_t format);
// The format number for a name such as u"Rich Text Format": the same number for the same name
// (compared exactly) for the program's whole run, kFirstRegisteredClipboardFormat or above. 0 for
// nullptr or an empty name.
uint32_t RegisterClipboardFormat(const char16_t* name);
// The name of a registered format (UTF-16, 0-terminated, at most cap - 1 units); returns its length,
// 0 for a format that was not registered.
int GetClipboardFormatName(uint32_t format, char16_t* out, int cap);
