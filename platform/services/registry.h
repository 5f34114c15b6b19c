// The registry of the current user, kept in one human-readable settings file: keys with
// case-insensitive paths holding text, 32-bit number and byte values. This file owns the store's
// interface; the settings the program keeps in it are the shell's (shell/settings.h).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;

constexpr int kRegOk = 0;
constexpr int kRegNotFound = -1;      // no such key or value
constexpr int kRegNoMemory = -2;      // also: the store already holds as many keys or values as it takes
constexpr int kRegInvalid = -3;       // a path, name or size the store does not take, or a stale key
constexpr int kRegAccessDenied = -4;  // a write through a key opened for reading
constexpr int kRegMoreData = -5;      // the caller's buffer is too small; *size holds what is needed

struct RegKey;

// Key paths are relative to the current user's root ("" is the root itself), components separated
// by one backslash: no empty component, no control character, at most 255 characters each and 512
// in all. Values hold at most kRegMaxValueSize bytes; a nullptr or empty value name is the key's
// default value. Names are compared without regard to ASCII case and keep the spelling first stored.
constexpr uint32_t kRegMaxValueSize = 64 * 1024;

// Opens an existing key for reading. Returns kRegOk and *key, or kRegNotFound.
int RegOpenKey(const char16_t* path, RegKey** key);
// Opens a key for reading and writing, creating it and its parents when missing.
int RegCreateKey(const char16_t* path, RegKey** key);
void RegCloseKey(RegKey* key);
// With data nullptr: stores the value's type and size. Otherwise copies at most *size bytes;
// when the value is larger returns kRegMoreData with the needed size in *size.
int RegQueryValue(RegKey* key, const char16_t* name, uint32_t* type, uint8_t* data, uint32_t* size);
int RegSetValue(RegKey* key, const char16_t* name, uint32_t type, const uint8_t* data, uint32_t size);
int RegDeleteValue(RegKey* key, const char16_t* name);

// Writes the store's file when anything changed since it was read: a temporary file beside it,
// fsync, rename over the old one, fsync of the folder (its folder is created when missing). When the
// file that was read could not be read whole (lines it could not parse, an unreadable or oversized
// file), that file is first kept beside it as "<file>.damaged-YYYYMMDD-HHMMSS" (with "-2", "-3"...
// rather than replace an earlier copy); when it cannot be kept, nothing is written. Returns 0, or -1
// when the file could not be written. The store also flushes when the process exits normally.
int RegFlush();
// Merge rules for values of one key (see RegFlush). kRegMergeGroup: the named values go together,
// all of them this store's when it changed any, else all of them the file's. kRegMergeWordSet: each
// named value is a set of 16-bit words ended by a 0 word; the words this store added since it read
// the file are added to the file's set, those it removed are taken out of it.
constexpr int kRegMergeGroup = 1;
constexpr int kRegMergeWordSet = 2;
void RegSetMergeRule(const char16_t* keyPath, const char16_t* const* names, int count, int kind);

// When the file read could not be read whole: keeps it beside itself now, as RegFlush would before
// replacing it, so that the reader can say so at start. Returns 0 when kept (RegKeptDamagedFile()
// names the copy; the next RegFlush replaces the file without keeping it again), 1 when nothing
// was damaged (or the store was not read from its file), -1 when it could not be kept
// (RegFlushFailure() says why; RegFlush tries again).
int RegKeepDamagedFile();

// After a RegFlush that failed: why, in the system's words ("No space left on device"); "" after
// one that succeeded.
const char* RegFlushFailure();
// After a RegFlush or RegKeepDamagedFile that kept a damaged file aside: the name it was kept
// under; "" otherwise.
const char* RegKeptDamagedFile();
// The settings file: $ORVENDAL_SETTINGS when set, else $XDG_CONFIG_HOME/orvendal/settings.reg
// (XDG_CONFIG_HOME defaulting to ~/.config).
const char* RegStorePath();
// Forgets what was read, so that the next call reads the file again (tests, a restarted program
// in the same process). Unsaved changes are dropped.
void RegReloadStore();

// For tests and the fuzz target: replaces the store with one read from these bytes as if they were
// the settings file (nothing is read from or written to disk; a later RegFlush saves to RegStorePath()).
// Returns 0 when every line was read, 1 when some could not be and were left out.
int RegLoadStoreFromMemory(const uint8_t* data, size_t size);
// The store as its file would hold it: a new buffer of *size bytes, not 0-terminated, that the caller
// releases with free(); nullptr when out of memory.
char* RegFormatStore(size_t* size);
// The number of keys opened or created and not yet closed (tests check that nothing leaks a key).
int RegOpenKeyCount();
